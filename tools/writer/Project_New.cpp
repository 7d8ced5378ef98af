/*
 * Writes a starter project into an empty or new folder. The files are game.json from a fixed text,
 * a player image drawn in code and stored as PNG, and a short beep built sample by sample as a WAV
 * file. WriteNewProject refuses a folder that already holds anything, creates the folder, and then
 * writes the three files in order, stopping at the first that fails. The JSON names the files
 * player.png and beep.wav, so those names must match the names used in the Write calls below.
 */
#include "tools/writer/Project_New.h"

#include "image/BM32_Bitmap.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

namespace vl {

namespace fs = std::filesystem;

namespace {

// The sprite origin [16, 16] is the centre of the 32 x 32 image that PlayerImage draws. The clamps
// to 16 in the step code keep that centred disc wholly inside the room.
constexpr const char* kGameJson = R"j({
  "settings": {"window_colour": 0},
  "sprites": [{"name": "spr_player", "file": "player.png", "origin": [16, 16]}],
  "sounds": [{"name": "snd_beep", "file": "beep.wav"}],
  "fonts": [{"name": "fnt_main", "family": "DejaVu Sans", "size": 14}],
  "objects": [{"name": "obj_player", "sprite": "spr_player", "events": [
    {"type": "step", "actions": [{"code": [
      "// Each step (30 a second) the arrow keys move the player, which stays in the room.",
      "if (keyboard_check(vk_left)) x -= 4;",
      "if (keyboard_check(vk_right)) x += 4;",
      "if (keyboard_check(vk_up)) y -= 4;",
      "if (keyboard_check(vk_down)) y += 4;",
      "x = max(16, min(room_width - 16, x));",
      "y = max(16, min(room_height - 16, y));"
    ]}]},
    {"type": "keypress", "number": "vk_space", "actions": [{"code": [
      "// Pressing space plays the sound.",
      "sound_play(snd_beep);"
    ]}]},
    {"type": "draw", "actions": [{"code": [
      "// With a draw event the object draws itself: its sprite, then a line of text.",
      "draw_sprite(sprite_index, -1, x, y);",
      "draw_set_font(fnt_main);",
      "draw_set_color(c_white);",
      "draw_text(8, 8, 'Arrow keys move, space beeps, Esc ends the game.');"
    ]}]}]}],
  "rooms": [{"name": "rm_main", "caption": "A new game", "width": 640, "height": 480, "colour": 4202512,
             "instances": [{"x": 320, "y": 240, "object": "obj_player"}]}]
}
)j";

// A 32 x 32 yellow disc on a clear background.
TBitmap32 PlayerImage() {
  // Every pixel starts fully transparent, and only pixels inside the disc are set.
  TBitmap32 image(32, 32, 0x00000000u);
  // The centre is 15.5 so that the disc is symmetric over pixels 0 to 31. For example, pixel (1,
  // 16) gives 14.5² + 0.5² = 210.5 ≤ 225 and is set, while pixel (0, 16) gives 240.5 and stays
  // clear.
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 32; ++x)
      if ((x - 15.5) * (x - 15.5) + (y - 15.5) * (y - 15.5) <= 15 * 15) image.SetPixel(x, y, 0xFFFFD030u);
  return image;
}

// A tenth of a second of a 880 Hz tone, 16-bit mono at 22 050 Hz, faded in and out over 5 ms so
// that it does not click.
std::string BeepWave() {
  // kFrames is 2205 samples. kFade is 110, because the integer division drops the .25 of 22050 /
  // 200.
  constexpr int32_t kRate = 22050, kFrames = kRate / 10, kFade = kRate / 200;
  std::string out;
  // Appends the low `bytes` bytes of v, lowest first, which is the little-endian order that RIFF
  // needs.
  const auto put = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += char((v >> (8 * i)) & 0xFF);
  };
  out += "RIFF";
  // The RIFF size counts everything after this field: 36 bytes of header up to the data, plus 4410
  // bytes of samples.
  put(36 + kFrames * 2, 4);
  out += "WAVEfmt ";
  // The fmt chunk: chunk size 16, format 1 (PCM), one channel, the sample rate, the byte rate
  // (rate × 2), block align 2, and 16 bits per sample.
  put(16, 4), put(1, 2), put(1, 2), put(kRate, 4), put(kRate * 2, 4), put(2, 2), put(16, 2);
  out += "data";
  put(kFrames * 2, 4);
  for (int32_t i = 0; i < kFrames; ++i) {
    // The gain rises from 0 to 1 over the first 110 frames and falls over the last 110. For
    // example, i = 55 gives 0.5, and the last frame (i = 2204) gives 0.
    const double fade = std::min({1.0, double(i) / kFade, double(kFrames - 1 - i) / kFade});
    // The peak of 12000 stays below the 16-bit limit. Casting through int16_t and then uint16_t
    // keeps the two's-complement bits of negative samples for put.
    put(uint16_t(int16_t(std::lround(12000 * fade * std::sin(2 * std::numbers::pi * 880 * i / kRate)))), 2);
  }
  return out;
}

bool Write(const fs::path& file, const std::string& bytes, std::string& error) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
  // The stream is false both when the file could not be opened and when the write failed.
  if (out) return true;
  error = "cannot write " + file.string();
  return false;
}

} // namespace

bool WriteNewProject(const std::string& folder, std::string& error) {
  std::error_code ec;
  // If exists fails, it reports false and reading goes on. A real problem then shows up as the
  // error from create_directories.
  if (fs::exists(folder, ec) && !fs::is_empty(folder, ec)) {
    error = folder + " is there and not empty: a new project goes into a new folder";
    return false;
  }
  // An existing empty folder is not an error here; only a failure sets ec.
  fs::create_directories(folder, ec);
  if (ec) {
    error = "cannot make " + folder + ": " + ec.message();
    return false;
  }
  const std::vector<uint8_t> png = BitmapToPng(PlayerImage());
  // The && chain stops at the first failed write and leaves its message in error. Any files
  // written before it stay on disk.
  return Write(fs::path(folder) / "game.json", kGameJson, error) &&
         Write(fs::path(folder) / "player.png", std::string(png.begin(), png.end()), error) &&
         Write(fs::path(folder) / "beep.wav", BeepWave(), error);
}

} // namespace vl
