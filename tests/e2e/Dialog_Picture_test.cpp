// Dialogs drawn over the game (--dialogs draw), headless: answered by replayed events and captured
// as presented with --screenshot STEP.FRAME. Pixels are probed where the layout puts each part.
#include "image/BM32_Bitmap.h"
#include "image/Image_File.h"
#include "tests/support/Test_Process.h"
#include "tests/support/Test_Sounds.h"
#include "tests/support/Test_Support.h"
#include "tests/support/Test_Video.h"

#include <fstream>
#include <gtest/gtest.h>

namespace vl::test {
namespace {

constexpr uint32_t kRoom = 0xFFFF0000, kBack = 0xFF208020, kMagenta = 0xFFFF00FF;
constexpr uint32_t kNormal = 0xFF0000C0, kHover = 0xFFC0C000, kPressed = 0xFF000000;

void WritePng(const std::filesystem::path& file, const TBitmap32& bmp) {
  const std::vector<uint8_t> png = BitmapToPng(bmp);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), long(png.size()));
}

bool Near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 8) return false;
  return true;
}

// Pixels in the rectangle that are none of the colours given: drawn text.
int32_t Others(const TBitmap32& shot, int32_t x, int32_t y, int32_t w, int32_t h,
               std::vector<uint32_t> colours) {
  int32_t n = 0;
  for (int32_t j = y; j < y + h; ++j)
    for (int32_t i = x; i < x + w; ++i)
      n += std::none_of(colours.begin(), colours.end(),
                        [&](uint32_t c) { return Near(shot.GetPixel(i, j), c); });
  return n;
}

class DialogPicture : public ::testing::Test {
protected:
  // A 320 x 240 red room whose instance runs code at its second step; the message dialog's
  // background is 200 x 120 green with a magenta corner whose bottom-left pixel is clear, and its
  // buttons are three 60 x 24 frames: blue, yellow under the mouse, black pressed.
  RProcessResult Play(const std::string& code, const std::string& replay, const std::string& shots) {
    const std::filesystem::path folder = dir.Path() / "game";
    std::filesystem::create_directories(folder);
    TBitmap32 back(200, 120, kBack);
    for (int32_t y = 110; y < 120; ++y)
      for (int32_t x = 0; x < 10; ++x) back.SetPixel(x, y, kMagenta);
    back.SetPixel(0, 119, kMagenta & 0xFFFFFF);
    WritePng(folder / "back.png", back);
    TBitmap32 buttons(180, 24);
    for (int32_t y = 0; y < 24; ++y)
      for (int32_t x = 0; x < 180; ++x)
        buttons.SetPixel(x, y, x < 60 ? kNormal : x < 120 ? kHover : kPressed);
    WritePng(folder / "buttons.png", buttons);
    std::ofstream(folder / "game.json") << R"j({
      "sprites": [{"name": "spr_buttons", "file": "buttons.png", "frames": 3}],
      "backgrounds": [{"name": "bck_dialog", "file": "back.png"}],
      "objects": [{"name": "obj", "events": [
        {"type": "create", "actions": [{"code": "n = 0; message_background(bck_dialog); message_button(spr_buttons); message_size(200, 120); message_text_font('Arial', 14, c_white, 1); message_button_font('Arial', 10, c_white, 0); message_input_color(c_yellow); message_input_font('Arial', 12, c_black, 0)"}]},
        {"type": "step", "actions": [{"code": "n += 1; if (n == 2) {)j" +
                                               code + R"j(}"}]}]}],
      "rooms": [{"name": "rm", "width": )j" + std::to_string(width) +
                                               R"j(, "height": )j" + std::to_string(height) +
                                               R"j(, "colour": 255, "show_colour": true,
                 "instances": [{"x": 0, "y": 0, "object": "obj"}]}]})j";
    std::ofstream(dir.Path() / "input.txt") << replay;
    return PackAndPlayHeadless(folder.string(), dir.Path().string(),
                               "--dialogs draw --steps " + std::to_string(steps) + " --replay input.txt " +
                                   shots);
  }
  std::unique_ptr<TBitmap32> Shot(const std::string& name) { return LoadImageFile(dir / name); }
  int32_t width = 320, height = 240; // the room's, and so the window's
  int32_t steps = 3;
  TScratchDir dir;
};

// The dialog is centred: (60, 60) to (259, 179); its two buttons (1 and 3) sit side by side 8 apart,
// centred, 12 above its bottom: (96, 144) and (164, 144).
TEST_F(DialogPicture, AMessageDialogInTheGamesLookAnsweredByAShortcutLetter) {
  const RProcessResult r =
      Play("show_debug_message(string(show_message_ext('Pick one', '&Yes', '', '&No')))",
           "3 mouse_move 190 150\n4 char 110\n", "--screenshot 2.1:open.png --screenshot 2.2:hover.png");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "3\n");
  const auto open = Shot("open.png"), hover = Shot("hover.png");
  ASSERT_TRUE(open && hover) << r.err;
  ASSERT_EQ((std::pair{open->s_w, open->s_h}), (std::pair{320, 240}));
  EXPECT_TRUE(Near(open->GetPixel(10, 10), kRoom));       // the room around the dialog
  EXPECT_TRUE(Near(open->GetPixel(60 + 190, 62), kBack)); // the background, stretched onto the dialog
  // The background's transparent colour shows the room through the corner.
  EXPECT_TRUE(Near(open->GetPixel(60 + 5, 60 + 114), kRoom));
  EXPECT_TRUE(Near(open->GetPixel(60 + 15, 60 + 114), kBack));
  EXPECT_TRUE(Near(open->GetPixel(97, 145), kNormal));
  EXPECT_TRUE(Near(open->GetPixel(165, 145), kNormal));
  EXPECT_GT(Others(*open, 72, 72, 176, 24, {kBack}), 20);   // the text, in white
  EXPECT_GT(Others(*open, 97, 145, 58, 22, {kNormal}), 10); // the captions
  // The mouse over button 3 shows its second image.
  EXPECT_TRUE(Near(hover->GetPixel(97, 145), kNormal));
  EXPECT_TRUE(Near(hover->GetPixel(165, 145), kHover));
}

TEST_F(DialogPicture, AnInputDialogTakesTypedText) {
  const RProcessResult r = Play("show_debug_message(get_string('Name?', 'player'))",
                                "3 char 66\n3 char 111\n3 char 98\n4 key_down 13\n",
                                "--screenshot 2.1:preset.png --screenshot 2.2:typed.png");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Bob\n");
  const auto preset = Shot("preset.png"), typed = Shot("typed.png");
  ASSERT_TRUE(preset && typed) << r.err;
  // The field under the text, in the input colour: the preset selected, then the typed name
  // in black with the caret after it.
  int32_t fieldTop = -1;
  for (int32_t y = 60; y < 180 && fieldTop < 0; ++y)
    if (Near(typed->GetPixel(200, y), 0xFFFFFF00)) fieldTop = y;
  ASSERT_GT(fieldTop, 60);
  EXPECT_GT(Others(*preset, 76, fieldTop + 2, 60, 12, {0xFFFFFF00}), 20); // the selection
  EXPECT_GT(Others(*typed, 76, fieldTop + 2, 60, 12, {0xFFFFFF00}), 10);  // "Bob"
  EXPECT_EQ(Others(*typed, 150, fieldTop + 2, 90, 12, {0xFFFFFF00}), 0);  // and nothing after it
}

// The menu opens at the pointer (40, 40): "First", a separator and "Second" below it.
TEST_F(DialogPicture, AMenuChosenWithTheMouse) {
  const RProcessResult r = Play("show_debug_message(string(show_menu('First|-|&Second|Third', -5)))",
                                "1 mouse_move 40 40\n3 mouse_move 60 85\n4 mouse_down 1\n4 mouse_up 1\n",
                                "--screenshot 2.1:menu.png --screenshot 2.2:lit.png");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "1\n");
  const auto menu = Shot("menu.png"), lit = Shot("lit.png");
  ASSERT_TRUE(menu && lit) << r.err;
  constexpr uint32_t kFace = 0xFFF0F0F0, kLit = 0xFF0078D7;
  EXPECT_TRUE(Near(menu->GetPixel(10, 10), kRoom));
  EXPECT_TRUE(Near(menu->GetPixel(44, 85), kFace));
  EXPECT_TRUE(Near(lit->GetPixel(44, 85), kLit));
  EXPECT_TRUE(Near(lit->GetPixel(44, 46), kFace));
  EXPECT_GT(Others(*lit, 50, 76, 60, 18, {kLit}), 10); // "Second" in white
}

// The table window, 360 x 400, centred in the 320 x 240 window: scaled to 0.6 and placed at
// (52, 0) to (267, 239). Rank 2 is the new one, typed into.
TEST_F(DialogPicture, TheHighScoreTableTakesATypedName) {
  const RProcessResult r = Play(
      "highscore_clear(); highscore_add('Ann', 90); highscore_add('Cy', 10); "
      "highscore_set_colors(c_navy, c_yellow, c_white); highscore_show(50); "
      "show_debug_message(highscore_name(2) + ' ' + string(highscore_value(2)) + ' ' + highscore_name(3))",
      "3 char 65\n3 char 108\n4 key_down 13\n", "--screenshot 2.2:table.png");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Al 50 Cy\n");
  const auto table = Shot("table.png");
  ASSERT_TRUE(table) << r.err;
  constexpr uint32_t kNavy = 0xFF000080;
  EXPECT_TRUE(Near(table->GetPixel(20, 120), kRoom));
  EXPECT_TRUE(Near(table->GetPixel(60, 200), kNavy));
  // Scaled down, the text is smoothed: counted by its hue.
  int32_t yellow = 0, white = 0;
  for (int32_t y = 0; y < 240; ++y)
    for (int32_t x = 52; x < 268; ++x) {
      const uint32_t p = table->GetPixel(x, y);
      const int32_t red = p >> 16 & 0xFF, green = p >> 8 & 0xFF, blue = p & 0xFF;
      yellow += red > 128 && green > 128 && blue < 96;
      white += red > 160 && green > 160 && blue > 160;
    }
  EXPECT_GT(yellow, 20); // the new entry
  EXPECT_GT(white, 100); // the caption, the other ranks and the footer
}

// The error window (501 x 387 with its caption and border) fits a 640 x 480 window, centred at
// (69, 46); I ignores the error and the game goes on (Abort would end it with status 3).
TEST_F(DialogPicture, TheErrorWindowFitsTheScreenAndIsIgnoredByItsLetter) {
  width = 640, height = 480;
  const RProcessResult r = Play("a = 1; b = undefined_thing", "3 char 105\n", "--screenshot 2.1:error.png");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto error = Shot("error.png");
  ASSERT_TRUE(error) << r.err;
  ASSERT_EQ((std::pair{error->s_w, error->s_h}), (std::pair{640, 480}));
  constexpr uint32_t kCaption = 0xFF003399, kFace = 0xFFF0F0F0, kMemo = 0xFFFFFFFF;
  EXPECT_TRUE(Near(error->GetPixel(60, 40), kRoom));
  EXPECT_TRUE(Near(error->GetPixel(69 + 300, 46 + 4), kCaption));
  EXPECT_TRUE(Near(error->GetPixel(69 + 3, 46 + 30), kFace));
  EXPECT_TRUE(Near(error->GetPixel(69 + 400, 46 + 300), kMemo));
  EXPECT_TRUE(Near(error->GetPixel(69 + 501 + 2, 46 + 200), kRoom));
  EXPECT_GT(Others(*error, 78, 80, 400, 200, {kMemo}), 200); // the message in the memo
}

uint32_t VideoColour(int n) {
  return n == 0 ? 0xFF10E0A0u : 0xFF2040F0u;
}

// An image unscaled in the middle of the splash colour with the close button at the top right; rich
// text on the tooltip colour; a video's first picture fitted into the window. Each splash's frame is
// followed by the game's, shown again when it closes.
TEST_F(DialogPicture, SplashesShowTheirImageTextAndVideo) {
  WritePng(dir.Path() / "img.png", TBitmap32(40, 30, 0xFF00FFFF));
  std::ofstream(dir.Path() / "t.rtf")
      << R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\colortbl;\red0\green0\blue255;})"
         R"(\f0\fs40\cf1 Big blue words\par})";
  WriteRawVideo(dir / "v.avi", 64, 48, 2, VideoColour);
  const RProcessResult r =
      Play("splash_set_color(c_black); splash_set_scale(1); show_image('img.png', 0, 0); "
           "splash_set_scale(-1); show_text('t.rtf', 0, c_black, 0); show_video('v.avi', 0, 0)",
           "", "--screenshot 2.1:image.png --screenshot 2.3:text.png --screenshot 2.5:video.png");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto image = Shot("image.png"), text = Shot("text.png"), video = Shot("video.png");
  ASSERT_TRUE(image && text && video) << r.err;
  EXPECT_TRUE(Near(image->GetPixel(10, 100), 0xFF000000));
  EXPECT_TRUE(Near(image->GetPixel(141, 106), 0xFF00FFFF));
  EXPECT_TRUE(Near(image->GetPixel(178, 133), 0xFF00FFFF));
  EXPECT_TRUE(Near(image->GetPixel(138, 103), 0xFF000000));
  EXPECT_TRUE(Near(image->GetPixel(298, 2), 0xFFF0F0F0)); // the close button
  constexpr uint32_t kTooltip = 0xFFFFFFE1;
  EXPECT_TRUE(Near(text->GetPixel(300, 200), kTooltip));
  int32_t blue = 0;
  for (int32_t y = 0; y < 60; ++y)
    for (int32_t x = 0; x < 280; ++x) blue += Near(text->GetPixel(x, y), 0xFF0000FF);
  EXPECT_GT(blue, 50);
  for (auto [x, y] : {std::pair{1, 1}, {160, 120}, {318, 238}})
    EXPECT_TRUE(Near(video->GetPixel(x, y), 0xFF10E0A0));
}

// A video's sound track plays through the game's mixer while the splash is open (replayed mouse
// moves keep it open, a tenth of a second of the virtual clock for ten of them).
TEST_F(DialogPicture, AVideosSoundReachesTheCapture) {
  WriteRawVideo(dir / "v.avi", 16, 12, 5, VideoColour, 22050);
  std::string moves;
  for (int step = 3; step < 30; ++step) moves += std::to_string(step) + " mouse_move 5 5\n";
  const RProcessResult r = Play("show_video('v.avi', 0, 0)", moves, "--audio-capture sound.wav");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_GT(Loudness(ReadFile(dir.Path() / "sound.wav")), 0.01);
}

// The colour dialog (380 x 250) centred at (130, 115) in a 640 x 480 window: the square in the
// preset's hue, the new colour beside the old; typing replaces the red field, Enter takes it.
TEST_F(DialogPicture, TheColourDialogTakesTypedFields) {
  width = 640, height = 480;
  const RProcessResult r =
      Play("show_debug_message(string(get_color(c_red)))", "3 char 49\n3 char 50\n3 char 56\n4 key_down 13\n",
           "--screenshot 2.1:colour.png");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "128\n");
  const auto colour = Shot("colour.png");
  ASSERT_TRUE(colour) << r.err;
  EXPECT_TRUE(Near(colour->GetPixel(130 + 247, 115 + 51), 0xFFFF0000)); // the new colour
  EXPECT_TRUE(Near(colour->GetPixel(130 + 317, 115 + 51), 0xFFFF0000)); // the old one
  EXPECT_TRUE(Near(colour->GetPixel(130 + 14, 115 + 38), 0xFFFFFFFF));  // the square: white
  EXPECT_TRUE(Near(colour->GetPixel(130 + 14, 115 + 193), 0xFF000000)); // black
  const uint32_t hue = colour->GetPixel(130 + 169, 115 + 38);           // and the hue
  EXPECT_GT(hue >> 16 & 0xFF, 220u);
  EXPECT_LT(hue >> 8 & 0xFF, 40u);
}

// Headless there is no desktop chooser: the runner's own lists the folder (its parent, subfolders,
// then the files of the filter) and takes a typed name.
TEST_F(DialogPicture, TheRunnersOwnFileChooserTakesATypedName) {
  width = 640, height = 480;
  std::ofstream(dir.Path() / "a.txt") << "a";
  std::ofstream(dir.Path() / "b.png") << "b";
  std::filesystem::create_directories(dir.Path() / "sub");
  const RProcessResult r =
      Play("show_debug_message(get_open_filename('Text files|*.txt|All files|*.*', '')); "
           "show_debug_message(get_open_filename('Text files|*.txt', 'none.txt'))",
           "3 char 97\n3 char 46\n3 char 116\n3 char 120\n3 char 116\n4 key_down 13\n"
           "5 key_down 13\n6 key_down 27\n",
           "--screenshot 2.1:files.png");
  ASSERT_EQ(r.status, 0) << r.err;
  // The second chooser's missing file cannot be opened: Enter does nothing there, Esc cancels.
  EXPECT_EQ(r.out, dir / "a.txt" + "\n\n");
  const auto files = Shot("files.png");
  ASSERT_TRUE(files) << r.err;
  // Six rows of 18 pixels in the list (../, game/, sub/, the run's temporary folder, a.txt,
  // input.txt; not b.png), then none.
  const int32_t listx = 80 + 10, listy = 70 + 52;
  for (int32_t row = 0; row < 6; ++row)
    EXPECT_GT(Others(*files, listx + 4, listy + 2 + 18 * row, 200, 18, {0xFFFFFFFF}), 10) << row;
  EXPECT_EQ(Others(*files, listx + 4, listy + 2 + 108, 200, 36, {0xFFFFFFFF}), 0);
}

// A splash in a window of its own that does not interrupt stays over the game while it goes on,
// until its delay runs out: the image (40 x 30, the window adapted to it) less the close button
// (24 x 24) at its top right. The game presents frames of its own with screen_refresh in steps 3
// and 8.
TEST_F(DialogPicture, ASplashThatDoesNotInterruptStaysOverTheGoingGame) {
  steps = 9;
  WritePng(dir.Path() / "img.png", TBitmap32(40, 30, 0xFF00FFFF));
  const RProcessResult r =
      Play("splash_set_main(0); splash_set_interrupt(0); splash_show_image('img.png', 100); "
           "show_debug_message('went on')} if (n == 3 || n == 8) {screen_refresh()",
           "", "--screenshot 3.1:over.png --screenshot 8.1:gone.png");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "went on\n");
  const auto over = Shot("over.png"), gone = Shot("gone.png");
  ASSERT_TRUE(over && gone) << r.err;
  const auto count = [](const TBitmap32& shot, uint32_t colour) {
    return std::count_if(shot.s_data.begin(), shot.s_data.end(), [&](uint32_t p) { return Near(p, colour); });
  };
  EXPECT_EQ(count(*over, 0xFF00FFFF), 40 * 30 - 24 * 24);
  EXPECT_EQ(count(*gone, 0xFF00FFFF), 0); // 100 ms later it closed by itself
  EXPECT_EQ(count(*gone, kRoom), 320 * 240);
}

// draw_highscore in a draw event: a row of 20 pixels per rank from (10, 10), each name from the left
// edge and each score ending at x 200.
TEST(DrawHighscore, NamesFromTheLeftScoresEndingAtTheRight) {
  const TScratchDir dir;
  const std::filesystem::path folder = dir.Path() / "game";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "game.json") << R"j({"objects": [{"name": "obj", "events": [
      {"type": "create", "actions": [{"code": "highscore_clear(); highscore_add('Ann', 90); highscore_add('Bo', 7)"}]},
      {"type": "draw", "actions": [{"code": "draw_set_color(c_white); draw_highscore(10, 10, 200, 210)"}]}]}],
    "rooms": [{"name": "rm", "width": 320, "height": 240, "colour": 0, "show_colour": true,
               "instances": [{"x": 0, "y": 0, "object": "obj"}]}]})j";
  const RProcessResult r =
      PackAndPlayHeadless(folder.string(), dir.Path().string(), "--steps 1 --screenshot 1:hs.png");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto shot = LoadImageFile(dir / "hs.png");
  ASSERT_TRUE(shot);
  // The text's columns in a band: the leftmost and rightmost lit column.
  const auto extent = [&](int32_t top) {
    int32_t left = 320, right = -1;
    for (int32_t y = top; y < top + 20; ++y)
      for (int32_t x = 0; x < 320; ++x)
        if ((shot->GetPixel(x, y) & 0xFFFFFF) != 0) left = std::min(left, x), right = std::max(right, x);
    return std::pair{left, right};
  };
  for (int32_t rank = 0; rank < 10; ++rank) {
    const auto [left, right] = extent(10 + 20 * rank);
    EXPECT_LE(std::abs(left - 10), 2) << rank;   // the name
    EXPECT_LE(std::abs(right - 199), 2) << rank; // the score's last pixel
  }
  EXPECT_EQ(extent(210).second, -1); // nothing below the ten ranks
}

// The game information in its own place: 600 x 400 under a caption bar, centred in a 640 x 480
// window at (19, 27), the rich text on its white; Esc closes it.
TEST_F(DialogPicture, TheGameInformationShowsItsRichText) {
  width = 640, height = 480;
  std::ofstream(dir.Path() / "info.rtf")
      << R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\colortbl;\red0\green0\blue255;})"
         R"(\f0\fs48\cf1 How to play\par\cf0\fs24 Jump with space.\par})";
  const RProcessResult r = Play("load_info('info.rtf'); show_info(); show_debug_message('closed')",
                                "3 key_down 27\n", "--screenshot 2.1:info.png");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "closed\n");
  const auto info = Shot("info.png");
  ASSERT_TRUE(info) << r.err;
  EXPECT_TRUE(Near(info->GetPixel(10, 10), kRoom));
  EXPECT_TRUE(Near(info->GetPixel(19 + 300, 27 + 4), 0xFF003399)); // the caption bar
  EXPECT_TRUE(Near(info->GetPixel(19 + 300, 27 + 300), 0xFFFFFFFF));
  int32_t blue = 0, black = 0;
  for (int32_t y = 27 + 24; y < 27 + 110; ++y)
    for (int32_t x = 19; x < 19 + 400; ++x) {
      blue += Near(info->GetPixel(x, y), 0xFF0000FF);
      black += Near(info->GetPixel(x, y), 0xFF000000);
    }
  EXPECT_GT(blue, 100); // the heading
  EXPECT_GT(black, 30); // the line under it
}

// The dialog's frame, then the game's shown again: no third.
TEST_F(DialogPicture, AFrameNeverPresentedIsNamed) {
  const RProcessResult r = Play("show_message('Hi')", "", "--screenshot 2.3:none.png");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(
      r.err.find("vlrun: no screenshot " + dir / "none.png" + ": frame 3 before step 2 was never presented"),
      std::string::npos)
      << r.err;
}

} // namespace
} // namespace vl::test
