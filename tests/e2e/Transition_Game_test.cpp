// Room transitions in whole games: a kind drawn by a script, frame by frame through the presented
// frames, and transitions that are never played or whose function fails.
#include "image/Image_File.h"
#include "tests/support/Test_Process.h"
#include "tests/support/Test_Support.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace vl::test {
namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;

class Transitions : public ::testing::Test {
protected:
  RProcessResult Play(const std::string& project, const std::string& options) {
    return PlayProjectHeadless(project, dir.Path().string(), options);
  }
  std::string ErrorLog() const {
    std::ifstream log(dir / "game_errors.log");
    return {std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
  }
  TScratchDir dir;
};

// A left wipe drawn by a script, two steps: three frames at fractions 0, 0.5 and 1, one refresh
// period (1/60 s headless) apart, between the step that asked for it and the new room's first.
TEST_F(Transitions, AScriptKindFrameByFrame) {
  const RProcessResult r = Play(R"j({
    "scripts": [{"name": "scr_wipe", "code":
      "if (argument4 == 0) global.t0 = current_time; show_debug_message(string(argument0) + ' ' + string(argument1) + ' ' + string(argument2) + ' ' + string(argument3) + ' ' + string(argument4) + ' ' + string(round((current_time - global.t0) * 60 / 1000))); draw_surface(argument0, 0, 0); draw_surface_part(argument1, 0, 0, argument2 * argument4, argument3, 0, 0)"}],
    "room_order": [0, 1],
    "objects": [{"name": "obj", "events": [{"type": "step", "actions": [{"code":
      "if (room == r_red) { transition_steps = 0; show_debug_message(transition_steps); transition_steps = 2; show_debug_message(string(transition_define(30, 'scr_wipe')) + string(transition_exists(30)) + string(transition_exists(31)) + string(transition_define(1000000, 'scr_wipe')) + string(transition_exists(1000000)) + string(transition_define(3, 'no_such')) + string(transition_exists(3)) + string(transition_define(40, 'sin')) + string(transition_exists(40))); transition_kind = 30; room_goto_next() } else show_debug_message('kind ' + string(transition_kind) + ', surfaces ' + string(surface_exists(0) + surface_exists(1)))"}]}]}],
    "rooms": [
      {"name": "r_red", "width": 160, "height": 120, "colour": 255, "show_colour": true,
       "instances": [{"x": 0, "y": 0, "object": "obj"}]},
      {"name": "r_blue", "width": 160, "height": 120, "colour": 16711680, "show_colour": true,
       "instances": [{"x": 0, "y": 0, "object": "obj"}]}]
  })j",
                                "--steps 2 --screenshot 2.1:f1.png --screenshot 2.2:f2.png --screenshot "
                                "2.3:f3.png --screenshot 2.4:f4.png");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "1\n110100111\n0 1 160 120 0 0\n0 1 160 120 0.50 1\n0 1 160 120 1 2\nkind 0, surfaces 0\n");
  EXPECT_EQ(r.err,
            "vlrun: no screenshot " + dir / "f4.png" + ": frame 4 before step 2 was never presented\n");
  const auto f1 = LoadImageFile(dir / "f1.png"), f2 = LoadImageFile(dir / "f2.png"),
             f3 = LoadImageFile(dir / "f3.png");
  ASSERT_TRUE(f1 && f2 && f3);
  for (auto [x, y] : {std::pair{0, 0}, {159, 119}}) {
    EXPECT_EQ(f1->GetPixel(x, y), kRed);
    EXPECT_EQ(f3->GetPixel(x, y), kBlue);
  }
  EXPECT_EQ(f2->GetPixel(0, 0), kBlue);
  EXPECT_EQ(f2->GetPixel(79, 119), kBlue);
  EXPECT_EQ(f2->GetPixel(80, 0), kRed);
}

// Not played because automatic drawing is off, or because the room start asked for another room:
// no surface stays behind and drawing reaches the screen. A function that fails is reported at
// every frame and the game goes on.
TEST_F(Transitions, UnplayedOrFailingLeaveNothingBehind) {
  const RProcessResult r = Play(R"j({
    "settings": {"display_errors": false, "write_errors": true},
    "scripts": [{"name": "scr_bad", "code": "no_such_variable += 1"}],
    "room_order": [0, 1, 2, 3],
    "objects": [{"name": "obj", "events": [
      {"type": "other", "number": 4, "actions": [{"code": "if (room == r_pass) room_goto_next()"}]},
      {"type": "step", "actions": [{"code":
        "show_debug_message(room_get_name(room) + ' ' + string(surface_exists(0) + surface_exists(1))); if (room == r_first) { set_automatic_draw(false); transition_kind = 1; room_goto_next() } else if (room == r_manual) { set_automatic_draw(true); transition_steps = 1; transition_define(50, 'scr_bad'); transition_kind = 50; room_goto_next() }"}]}]}],
    "rooms": [
      {"name": "r_first", "instances": [{"x": 0, "y": 0, "object": "obj"}]},
      {"name": "r_manual", "instances": [{"x": 0, "y": 0, "object": "obj"}]},
      {"name": "r_pass", "instances": [{"x": 0, "y": 0, "object": "obj"}]},
      {"name": "r_last", "instances": [{"x": 0, "y": 0, "object": "obj"}]}]
  })j",
                                "--steps 4");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "r_first 0\nr_manual 0\nr_last 0\n");
  const std::string log = ErrorLog();
  size_t reports = 0;
  for (size_t at = log.find("ERROR in transition function scr_bad\r"); at != std::string::npos;
       at = log.find("ERROR in transition function scr_bad\r", at + 1))
    ++reports;
  EXPECT_EQ(reports, 2u) << log;
}

} // namespace
} // namespace vl::test
