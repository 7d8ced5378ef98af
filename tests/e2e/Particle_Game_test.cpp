// Particles in whole games: systems drawn among the instances by depth, in both orders, with
// additive blending, by hand or not at all; and the effects' lifetimes at room speed 60 once the
// frames are counted, cleared at a room change.
#include "image/Image_File.h"
#include "tests/support/Test_Process.h"
#include "tests/support/Test_Support.h"

#include <gtest/gtest.h>

namespace vl::test {
namespace {

class ParticleGame : public ::testing::Test {
protected:
  RProcessResult Play(const std::string& project, const std::string& options) {
    return PlayProjectHeadless(project, dir.Path().string(), options);
  }
  TScratchDir dir;
};

// A blue block at depth 0 between a system in front (-10) and one behind (10); a system at
// -100000000 and one drawn by hand only when the block's draw event asks, one never drawn.
TEST_F(ParticleGame, SystemsAmongTheInstancesByDepth) {
  const RProcessResult r = Play(R"j({
    "scripts": [{"name": "square", "code":
      "var s, t; s = part_system_create(); part_system_depth(s, argument0); t = part_type_create(); part_type_shape(t, 2); part_type_size(t, 0.25, 0.25, 0, 0); part_type_life(t, 1000, 1000); part_type_color1(t, argument3); part_type_blend(t, argument4); part_particles_create(s, argument1, argument2, t, 1); return s"}],
    "objects": [
      {"name": "obj_block", "depth": 0, "events": [
        {"type": "create", "actions": [{"code":
          "square(-10, 30, 30, c_red, false); square(10, 70, 30, c_lime, false); square(-100000000, 10, 10, c_yellow, false); square(-10, 50, 30, c_red, true); manual = square(0, 50, 55, c_white, false); part_system_automatic_draw(manual, false); hidden = square(0, 90, 55, c_white, false); part_system_automatic_draw(hidden, false); ordered = square(-5, 10, 50, c_red, false); part_system_draw_order(ordered, false); t = part_type_create(); part_type_shape(t, 2); part_type_size(t, 0.25, 0.25, 0, 0); part_type_life(t, 1000, 1000); part_particles_create_color(ordered, 10, 50, t, c_aqua, 1)"}]},
        {"type": "draw", "actions": [{"code":
          "draw_set_color(c_blue); draw_rectangle(20, 10, 80, 48, false); part_system_drawit(manual)"}]}]}],
    "rooms": [{"name": "r", "width": 100, "height": 60, "colour": 0, "show_colour": true,
               "instances": [{"x": 0, "y": 0, "object": "obj_block"}]}]
  })j",
                                "--steps 2 --screenshot 2:shot.png");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto shot = LoadImageFile(dir / "shot.png");
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->GetPixel(30, 30), 0xFFFF0000u); // in front of the block
  EXPECT_EQ(shot->GetPixel(70, 30), 0xFF0000FFu); // behind it
  EXPECT_EQ(shot->GetPixel(50, 30), 0xFFFF00FFu); // added to it
  EXPECT_EQ(shot->GetPixel(10, 10), 0xFF000000u); // too deep to draw
  EXPECT_EQ(shot->GetPixel(50, 55), 0xFFFFFFFFu); // drawn by hand
  EXPECT_EQ(shot->GetPixel(90, 55), 0xFF000000u); // not drawn with the room
  EXPECT_EQ(shot->GetPixel(10, 50), 0xFFFF0000u); // newest first: the oldest on top
}

// At room speed 60 the effects' steps are halved once a second of frames has been counted: a small
// kind-1 effect made at step 70 lives 20 to 24 steps. A room change clears the effects.
TEST_F(ParticleGame, EffectsFollowTheCountedSpeedAndEndWithTheRoom) {
  const RProcessResult r = Play(R"j({
    "room_order": [0, 1],
    "objects": [{"name": "obj", "events": [{"type": "step", "actions": [{"code":
      "global.n += 1; if (global.n == 70 || global.n == 95) effect_create_below(1, 50, 50, 0, c_white); if (global.n == 88 || global.n == 94 || global.n == 95) show_debug_message(string(global.n) + ' ' + string(part_particles_count(0))); if (global.n == 95) room_goto_next(); if (global.n == 96) show_debug_message('next room ' + string(part_particles_count(0)))"}]},
      {"type": "other", "number": 2, "actions": [{"code": "global.n = 0"}]}]}],
    "rooms": [{"name": "a", "speed": 60, "instances": [{"x": 0, "y": 0, "object": "obj"}]},
              {"name": "b", "speed": 60, "instances": [{"x": 0, "y": 0, "object": "obj"}]}]
  })j",
                                "--steps 96");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "88 1\n94 0\n95 1\nnext room 0\n");
}

} // namespace
} // namespace vl::test
