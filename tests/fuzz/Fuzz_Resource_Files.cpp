// Fuzzes the files games add as sprites and backgrounds while they run, through the built-in
// functions that read them: the first byte chooses the function and the file's extension, the
// rest is the file. What loads is then merged, masked, given alpha, duplicated, saved and deleted
// as games do, and the tables must come back to where they were.
#include "data/Background_Class.h"
#include "data/Sprite_Class.h"
#include "library/Function_Background.h"
#include "library/Function_Sprite.h"
#include "script/Code_Function.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace vl;

// A folder of this process's own, removed as the process ends.
struct RScratch {
  RScratch() { std::filesystem::create_directories(path); }
  ~RScratch() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("vl_fuzz_resources_" + std::to_string(std::random_device{}()));
};

const std::filesystem::path& Folder() {
  static const RScratch scratch;
  return scratch.path;
}

RValue Call(const char* name, std::vector<RValue> args) {
  const RFunction* f = GetBuiltinFunction(FindBuiltinFunction(name));
  if (!f) std::abort();
  RValue result;
  args.resize(16);
  f->f_routine(nullptr, nullptr, f->f_argnumb, result, args.data());
  return result;
}

RValue Text(const std::string& s) {
  return RValue(std::string_view(s));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = (Register_Function_Sprite(), Register_Function_Background(), true);
  (void)registered;
  if (size < 1) return 0;
  static const char* const extensions[] = {".png", ".gif", ".vlspr", ".bmp", ".vlbck", ".jpg"};
  const uint8_t choice = data[0];
  const std::string file = (Folder() / (std::string("in") + extensions[choice % 6])).string();
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
  const std::string out = (Folder() / "out.png").string();

  double ind = -1;
  switch (choice % 6) {
  case 0:
  case 1:
  case 5:
    ind = Call("sprite_add", {Text(file), double((choice >> 3) % 5), double(choice & 0x40 ? 1 : 0),
                              double(choice >> 7), 1, 2})
              .Real();
    break;
  case 2: ind = Call("sprite_add_sprite", {Text(file)}).Real(); break;
  case 3:
    ind = Call("background_add", {Text(file), double(choice >> 7), double((choice >> 6) & 1)}).Real();
    break;
  default: ind = Call("background_add_background", {Text(file)}).Real(); break;
  }
  const bool sprite = choice % 6 != 3 && choice % 6 != 4;
  if (ind < 0) {
    if (Sprites().Count() != 0 || Backgrounds().Count() != 0) std::abort();
    return 0;
  }
  // Loading large images is fuzzed; working on them only costs time, linear in their pixels.
  const double pixels =
      sprite ? Call("sprite_get_width", {ind}).Real() * Call("sprite_get_height", {ind}).Real() *
                   Call("sprite_get_number", {ind}).Real()
             : Call("background_get_width", {ind}).Real() * Call("background_get_height", {ind}).Real();
  if (pixels > 1 << 20) {
    Call(sprite ? "sprite_delete" : "background_delete", {ind});
    Sprites().ClearAll();
    Backgrounds().ClearAll();
    return 0;
  }
  if (sprite) {
    const double copy = Call("sprite_duplicate", {ind}).Real();
    Call("sprite_merge", {ind, copy});
    Call("sprite_set_alpha_from_sprite", {copy, ind});
    Call("sprite_collision_mask", {ind, double(choice & 1), double((choice >> 1) % 3), -3, 1, 400, 2,
                                   double((choice >> 3) % 4), double(choice)});
    Call("sprite_save", {ind, 1, Text(out)});
    Call("sprite_save_strip", {copy, Text(out)});
    Call("sprite_delete", {copy});
    Call("sprite_delete", {ind});
    for (const CSprite* spr : {Sprites().Get(0), Sprites().Get(1)})
      if (spr) std::abort();
  } else {
    const double copy = Call("background_duplicate", {ind}).Real();
    Call("background_set_alpha_from_background", {copy, ind});
    Call("background_save", {copy, Text(out)});
    Call("background_delete", {copy});
    Call("background_delete", {ind});
  }
  Sprites().ClearAll();
  Backgrounds().ClearAll();
  return 0;
}
