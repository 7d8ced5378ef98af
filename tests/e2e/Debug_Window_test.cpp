// A game built in debug mode runs beside the debug window, drawn over it: the shortcuts pause and
// step the game, a click opens the messages' listing, and with nothing more to come the paused game
// ends.
#include "image/BM32_Bitmap.h"
#include "image/Image_File.h"
#include "tests/support/Test_Process.h"
#include "tests/support/Test_Support.h"

#include <fstream>
#include <gtest/gtest.h>

namespace vl::test {
namespace {

// Pixels of the area that differ from the one at its top-left corner.
int32_t Varied(const TBitmap32& shot, int32_t x, int32_t y, int32_t w, int32_t h) {
  int32_t n = 0;
  for (int32_t j = y; j < y + h; ++j)
    for (int32_t i = x; i < x + w; ++i) n += shot.GetPixel(i, j) != shot.GetPixel(x, y);
  return n;
}

TEST(DebugWindow, PausesStepsAndListsTheMessages) {
  const TScratchDir dir;
  const std::filesystem::path folder = dir.Path() / "game";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "game.json") << R"j({"debug": true,
    "objects": [{"name": "obj", "events": [{"type": "create", "actions": [{"code": "n = 0"}]},
      {"type": "step", "actions": [{"code": "n += 1; show_debug_message('step ' + string(n))"}]}]}],
    "rooms": [{"name": "rm", "width": 640, "height": 480, "colour": 255, "show_colour": true,
               "instances": [{"x": 0, "y": 0, "object": "obj"}]}]})j";
  // Ctrl+Alt+P before step 2 pauses the game after it; while paused, each replayed step's events
  // come in turn: the pointer to the window's Messages button, a press, a release, a move away, and
  // Ctrl+Alt+S, which runs step 3.
  std::ofstream(dir.Path() / "input.txt") << "2 key_down 17\n2 key_down 18\n2 key_down 80\n"
                                             "4 mouse_move 493 93\n5 mouse_down 1\n6 mouse_up 1\n"
                                             "7 mouse_move 10 470\n8 key_down 83\n";
  const RProcessResult r = PackAndPlayHeadless(folder.string(), dir.Path().string(),
                                               "--dialogs draw --steps 10 --replay input.txt "
                                               "--screenshot 3.1:paused.png --screenshot 3.5:listing.png");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "step 1\nstep 2\nstep 3\n");
  const auto paused = LoadImageFile(dir / "paused.png"), listing = LoadImageFile(dir / "listing.png");
  ASSERT_TRUE(paused && listing) << r.err;
  EXPECT_EQ(paused->GetPixel(100, 300), 0xFFFF0000u);  // the room
  EXPECT_NE(paused->GetPixel(470, 250), 0xFFFF0000u);  // the debug window at the right
  EXPECT_GT(Varied(*paused, 312, 30, 320, 100), 500);  // with its buttons
  EXPECT_EQ(Varied(*paused, 45, 60, 250, 250), 0);     // no listing yet
  EXPECT_GT(Varied(*listing, 45, 60, 250, 250), 1000); // the listing, with the two messages
}

} // namespace
} // namespace vl::test
