// Whole games built from action lists rather than code: vlpack packs them, vlrun plays them headless,
// and code actions print what the actions did.
#include "image/BM32_Bitmap.h"
#include "image/Image_File.h"
#include "tests/support/Test_Process.h"
#include "tests/support/Test_Sounds.h"
#include "tests/support/Test_Support.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <vector>

namespace vl::test {
namespace {

using RLines = std::vector<std::string>;

class ActionGame : public ::testing::Test {
protected:
  ActionGame() { std::filesystem::create_directories(folder); }
  // Packs the project (its game.json text, new lines allowed) and plays it headless in the scratch
  // folder; env goes before the runner on its command line.
  RProcessResult Play(std::string project, const std::string& options, const std::string& env = "") {
    std::replace(project.begin(), project.end(), '\n', ' ');
    std::ofstream(folder / "game.json") << project;
    const std::string game = dir / "game.vlg";
    const RProcessResult packed =
        RunCommand(Quote(BuiltProgram("vlpack")) + " " + Quote(folder.string()) + " -o " + Quote(game));
    EXPECT_EQ(packed.status, 0) << packed.err;
    return RunCommand("cd " + Quote(dir.Path().string()) + " && env TMPDIR=" + Quote(dir.Path().string()) +
                      " XDG_CONFIG_HOME=" + Quote(dir / "config") + " " + env + " " +
                      Quote(BuiltProgram("vlrun")) + " --headless " + options + " " + Quote(game));
  }
  std::string ErrorLog() { return ReadFile(dir / "game_errors.log"); }
  // An opaque square the given size, as a sprite file of the project.
  void Square(const std::string& name, int32_t size) {
    const std::vector<uint8_t> png = BitmapToPng(TBitmap32(size, size, 0xFF2040C0u));
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  }

  TScratchDir dir;
  std::filesystem::path folder = dir.Path() / "game";
};

// A ball started right by action_move bounces between two solid walls with action_bounce.
TEST_F(ActionGame, MoverBouncesBetweenWalls) {
  Square("block.png", 8);
  const RProcessResult r = Play(R"j({
    "sprites": [{"name": "spr_block", "file": "block.png"}],
    "objects": [
      {"name": "obj_wall", "sprite": 0, "solid": true},
      {"name": "obj_ball", "sprite": 0, "events": [
        {"type": "create", "actions": [{"function": "action_move", "args": ["'000001000'", "4"]}]},
        {"type": "collision", "number": "obj_wall", "actions": [{"function": "action_bounce", "args": ["0", "0"]}]},
        {"type": "step", "number": 2, "actions": [{"code": "show_debug_message(string(x))"}]}]}
    ],
    "rooms": [{"name": "rm", "width": 104, "height": 40, "instances": [
      {"x": 0, "y": 16, "object": "obj_wall"}, {"x": 88, "y": 16, "object": "obj_wall"},
      {"x": 40, "y": 16, "object": "obj_ball"}]}]
  })j",
                                "--steps 40");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<int> xs;
  for (const std::string& line : SplitLines(r.out)) xs.push_back(std::stoi(line));
  ASSERT_EQ(xs.size(), 40u);
  EXPECT_EQ(xs.front(), 44);
  EXPECT_GE(*std::min_element(xs.begin(), xs.end()), 8);  // never inside the left wall
  EXPECT_LE(*std::max_element(xs.begin(), xs.end()), 80); // nor the right one
  // Changes of direction, the steps that stand still at a wall left out.
  int turns = 0, last = 0;
  for (size_t i = 1; i < xs.size(); ++i) {
    const int d = (xs[i] > xs[i - 1]) - (xs[i] < xs[i - 1]);
    turns += d != 0 && last != 0 && d != last;
    if (d != 0) last = d;
  }
  EXPECT_GE(turns, 2) << r.out;
}

// A spawner sets its alarm again from the alarm event and creates one of two objects each time,
// relative to itself; the -1 slots are never drawn.
TEST_F(ActionGame, SpawnerWithAlarmsAndRandomObjects) {
  const RProcessResult r = Play(R"j({
    "objects": [
      {"name": "obj_spawner", "events": [
        {"type": "create", "actions": [{"function": "action_set_alarm", "args": ["3", "0"]}]},
        {"type": "alarm", "number": 0, "actions": [
          {"function": "action_create_object_random", "args": ["obj_a", "-1", "obj_b", "-1", "10", "5"], "relative": true},
          {"function": "action_set_alarm", "args": ["3", "0"], "relative": true}]}]},
      {"name": "obj_a", "events": [{"type": "create", "actions": [{"code": "show_debug_message('a ' + string(x) + ' ' + string(y))"}]}]},
      {"name": "obj_b", "events": [{"type": "create", "actions": [{"code": "show_debug_message('b ' + string(x) + ' ' + string(y))"}]}]}
    ],
    "rooms": [{"name": "rm", "instances": [{"x": 50, "y": 60, "object": "obj_spawner"}]}]
  })j",
                                "--steps 30 --seed 7");
  ASSERT_EQ(r.status, 0) << r.err;
  const RLines lines = SplitLines(r.out);
  EXPECT_GE(lines.size(), 9u) << r.out; // every third step
  EXPECT_LE(lines.size(), 10u) << r.out;
  const auto count = [&](const std::string& line) { return std::count(lines.begin(), lines.end(), line); };
  EXPECT_EQ(count("a 60 65") + count("b 60 65"), long(lines.size())) << r.out;
  EXPECT_GT(count("a 60 65"), 0);
  EXPECT_GT(count("b 60 65"), 0);
}

// Questions with else and NOT; a question without a player answers Yes; comparing a string with a
// real is reported and answers false.
TEST_F(ActionGame, QuestionsWithElseAndNot) {
  const RProcessResult r = Play(R"j({
    "settings": {"display_errors": false, "write_errors": true},
    "objects": [{"name": "obj", "events": [{"type": "create", "actions": [
      {"function": "action_if_variable", "args": ["3", "5", "1"], "question": true},
      {"code": "show_debug_message('smaller')"}, {"kind": "else"}, {"code": "show_debug_message('not smaller')"},
      {"function": "action_if_variable", "args": ["3", "5", "1"], "question": true, "not": true},
      {"code": "show_debug_message('NOT smaller')"}, {"kind": "else"}, {"code": "show_debug_message('NOT not smaller')"},
      {"function": "action_if_dice", "args": ["1"], "question": true},
      {"code": "show_debug_message('dice')"},
      {"function": "action_if", "args": ["x > 2"], "question": true},
      {"kind": "begin"}, {"code": "show_debug_message('x large')"}, {"code": "show_debug_message('still')"}, {"kind": "end"},
      {"kind": "else"}, {"code": "show_debug_message('x small')"},
      {"function": "action_if_question", "args": ["'Go on?'"], "question": true},
      {"code": "show_debug_message('yes')"},
      {"function": "action_if_number", "args": ["obj", "1", "0"], "question": true},
      {"code": "show_debug_message('one obj')"},
      {"function": "action_if_variable", "args": ["'a'", "1", "0"], "question": true},
      {"code": "show_debug_message('compared')"}, {"kind": "else"}, {"code": "show_debug_message('cannot')"},
      {"function": "action_if_next_room", "question": true}, {"code": "show_debug_message('next room')"},
      {"function": "action_message", "args": ["'Hello there'"]}
    ]}]}],
    "rooms": [{"name": "rm", "instances": [{"x": 7, "y": 0, "object": "obj"}]}]
  })j",
                                "--steps 1");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(SplitLines(r.out),
            (RLines{"smaller", "NOT not smaller", "dice", "x large", "still", "yes", "one obj", "cannot"}));
  EXPECT_NE(ErrorLog().find("Cannot compare arguments."), std::string::npos) << ErrorLog();
  EXPECT_NE(r.err.find("Go on? [Yes]"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Hello there"), std::string::npos) << r.err;
}

// Lives and health run down from action lists; each runs out once, and the score question sees
// the relative additions.
TEST_F(ActionGame, ScoreLivesAndHealthRunOut) {
  const RProcessResult r = Play(R"j({
    "objects": [{"name": "obj", "events": [
      {"type": "create", "actions": [
        {"function": "action_set_life", "args": ["2"]}, {"function": "action_set_health", "args": ["100"]},
        {"function": "action_set_score", "args": ["0"]}]},
      {"type": "step", "actions": [
        {"function": "action_set_life", "args": ["-1"], "relative": true},
        {"function": "action_set_health", "args": ["-40"], "relative": true},
        {"function": "action_set_score", "args": ["10"], "relative": true},
        {"code": "show_debug_message(string(lives) + ' ' + string(health) + ' ' + string(score))"},
        {"function": "action_if_score", "args": ["30", "0"], "question": true},
        {"code": "show_debug_message('thirty')"}]},
      {"type": "other", "number": 6, "actions": [{"code": "show_debug_message('no more lives')"}]},
      {"type": "other", "number": 9, "actions": [{"code": "show_debug_message('no more health')"}]}
    ]}],
    "rooms": [{"name": "rm", "instances": [{"x": 0, "y": 0, "object": "obj"}]}]
  })j",
                                "--steps 4");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(SplitLines(r.out), (RLines{"1 60 10", "no more lives", "0 20 20", "no more health", "-1 -20 30",
                                       "thirty", "-2 -60 40"}));
}

// A script run by action_execute_script gets five arguments; one that fails is reported and the
// event goes on; action_inherited runs the parent's event.
TEST_F(ActionGame, ScriptsAndInheritedEvents) {
  const RProcessResult r = Play(R"j({
    "settings": {"display_errors": false, "write_errors": true},
    "scripts": [{"name": "scr_sum", "code": "show_debug_message(string(argument0 + argument1 + argument2 + argument3 + argument4))"},
                {"name": "scr_bad", "code": "show_debug_message(nothing_here)"}],
    "objects": [
      {"name": "obj_parent", "events": [{"type": "create", "actions": [{"code": "show_debug_message('parent create')"}]}]},
      {"name": "obj_child", "parent": "obj_parent", "events": [{"type": "create", "actions": [
        {"function": "action_execute_script", "args": ["scr_sum", "1", "2", "3", "4", "5"]},
        {"function": "action_execute_script", "args": ["scr_bad", "0", "0", "0", "0", "0"]},
        {"function": "action_inherited"},
        {"code": "show_debug_message('child create')"}]}]}
    ],
    "rooms": [{"name": "rm", "instances": [{"x": 0, "y": 0, "object": "obj_child"}]}]
  })j",
                                "--steps 1");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(SplitLines(r.out), (RLines{"15", "parent create", "child create"}));
  EXPECT_NE(ErrorLog().find("nothing_here"), std::string::npos) << ErrorLog();
}

// A draw event made of drawing actions alone, read back from the screenshot of its first step:
// shapes relative to the instance at (40, 30), a horizontal gradient, the health bar at half with
// its coded colours, one image per life, self's frame; a missing sprite is reported.
TEST_F(ActionGame, DrawingActionsReachTheScreen) {
  Square("block.png", 8);
  const RProcessResult r =
      Play(R"j({
    "settings": {"display_errors": false, "write_errors": true},
    "sprites": [{"name": "spr_block", "file": "block.png"}],
    "objects": [{"name": "obj", "events": [
      {"type": "create", "actions": [
        {"function": "action_set_health", "args": ["50"]}, {"function": "action_set_life", "args": ["3"]}]},
      {"type": "draw", "actions": [
        {"function": "action_color", "args": ["c_red"]},
        {"function": "action_draw_rectangle", "args": ["0", "0", "9", "9", "0"], "relative": true},
        {"function": "action_draw_ellipse", "args": ["70", "-10", "90", "10", "0"], "relative": true},
        {"function": "action_draw_line", "args": ["60", "90", "100", "90"]},
        {"function": "action_draw_gradient_hor", "args": ["0", "100", "63", "109", "c_blue", "c_lime"]},
        {"function": "action_draw_health", "args": ["0", "20", "59", "29", "4", "13"], "relative": true},
        {"function": "action_draw_life_images", "args": ["100", "100", "spr_block"]},
        {"function": "action_draw_sprite", "args": ["spr_block", "-40", "-30", "-1"], "relative": true},
        {"function": "action_draw_sprite", "args": ["7", "0", "0", "0"]}]}]}],
    "rooms": [{"name": "rm", "width": 160, "height": 120, "colour": 0,
               "instances": [{"x": 40, "y": 30, "object": "obj"}]}]
  })j",
           "--steps 1 --screenshot 1:shot.png", "LP_NATIVE_VECTOR_WIDTH=128 LIBGL_ALWAYS_SOFTWARE=1");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(ErrorLog().find("Trying to draw a non-existing sprite."), std::string::npos) << ErrorLog();
  std::unique_ptr<TBitmap32> shot = LoadImageFile(dir / "shot.png");
  ASSERT_NE(shot, nullptr);
  constexpr uint32_t red = 0xFFFF0000u, black = 0xFF000000u, white = 0xFFFFFFFFu, lime = 0xFF00FF00u;
  constexpr uint32_t block = 0xFF2040C0u;
  struct RPixel {
    int32_t x, y;
    uint32_t colour;
  };
  const RPixel pixels[] = {
      {40, 30, red},     {49, 39, red},     {50, 39, black},   {39, 30, black}, // the rectangle
      {120, 30, red},    {120, 21, red},    {131, 30, black},                   // the ellipse
      {80, 90, red},     {80, 89, black},   {80, 91, black},                    // the line
      {45, 55, lime},    {80, 55, white},   {60, 50, black},   {80, 59, black}, // the bar and its border
      {101, 101, block}, {117, 107, block}, {125, 101, black},                  // three lives
      {0, 0, block},     {7, 7, block},     {8, 8, black},                      // self's frame
  };
  for (const RPixel& p : pixels) EXPECT_EQ(shot->GetPixel(p.x, p.y), p.colour) << p.x << ", " << p.y;
  // The gradient runs from blue on the left to lime on the right.
  const uint32_t left = shot->GetPixel(0, 104), right = shot->GetPixel(63, 104);
  EXPECT_GT(left & 0xFF, 0xF0u);
  EXPECT_LT((left >> 8) & 0xFF, 0x10u);
  EXPECT_GT((right >> 8) & 0xFF, 0xF0u);
  EXPECT_LT(right & 0xFF, 0x10u);
}

// Text drawn by actions looks as the same text drawn by code: a variable in its number format, and
// the score after its caption, relative to the instance at (40, 30).
TEST_F(ActionGame, TextActionsDrawAsDrawTextDoes) {
  const RProcessResult r =
      Play(R"j({
    "objects": [{"name": "obj", "events": [
      {"type": "create", "actions": [{"function": "action_set_score", "args": ["30"]}]},
      {"type": "draw", "actions": [
        {"function": "action_color", "args": ["c_white"]},
        {"function": "action_font", "args": ["-1", "0"]},
        {"function": "action_draw_variable", "args": ["3.14159", "0", "0"]},
        {"code": "draw_text(100, 0, '3.14')"},
        {"function": "action_draw_score", "args": ["-40", "10", "'Score: '"], "relative": true},
        {"code": "draw_text(100, 40, 'Score: 30')"}]}]}],
    "rooms": [{"name": "rm", "width": 200, "height": 80, "colour": 0,
               "instances": [{"x": 40, "y": 30, "object": "obj"}]}]
  })j",
           "--steps 1 --screenshot 1:shot.png", "LP_NATIVE_VECTOR_WIDTH=128 LIBGL_ALWAYS_SOFTWARE=1");
  ASSERT_EQ(r.status, 0) << r.err;
  std::unique_ptr<TBitmap32> shot = LoadImageFile(dir / "shot.png");
  ASSERT_NE(shot, nullptr);
  int32_t lit = 0, differing = 0;
  for (int32_t y = 0; y < 80; ++y)
    for (int32_t x = 0; x < 100; ++x) {
      lit += shot->GetPixel(x, y) != 0xFF000000u;
      differing += shot->GetPixel(x, y) != shot->GetPixel(x + 100, y);
    }
  EXPECT_GT(lit, 50); // the texts are there
  EXPECT_EQ(differing, 0);
}

// A time line set to start later runs once started, speeds up, pauses and stops; the game saved by
// an action is loaded back by another at the end of the step.
TEST_F(ActionGame, TimeLinesAndSavedGames) {
  const RProcessResult r = Play(R"j({
    "time_lines": [{"name": "tl", "moments": [
      {"step": 1, "actions": [{"code": "show_debug_message('moment 1 at ' + string(steps))"}]},
      {"step": 3, "actions": [{"code": "show_debug_message('moment 3 at ' + string(steps))"},
                              {"function": "action_set_timeline_speed", "args": ["2"]}]},
      {"step": 7, "actions": [{"code": "show_debug_message('moment 7 at ' + string(steps))"},
                              {"function": "action_timeline_pause"}]},
      {"step": 9, "actions": [{"code": "show_debug_message('moment 9 at ' + string(steps))"}]}]}],
    "objects": [{"name": "obj", "events": [
      {"type": "create", "actions": [
        {"code": "steps = 0"}, {"function": "action_timeline_set", "args": ["tl", "0", "1", "0"]},
        {"function": "action_save_game", "args": ["'a.sav'"]}, {"code": "steps = 100"},
        {"function": "action_load_game", "args": ["'a.sav'"]}]},
      {"type": "step", "number": 1, "actions": [
        {"code": "steps += 1"},
        {"function": "action_if_variable", "args": ["steps", "2", "0"], "question": true},
        {"function": "action_timeline_start"},
        {"function": "action_if_variable", "args": ["steps", "8", "0"], "question": true},
        {"function": "action_timeline_stop"}]},
      {"type": "step", "number": 2, "actions": [
        {"code": "show_debug_message(string(steps) + ' ' + string(timeline_position))"}]}]}],
    "rooms": [{"name": "rm", "instances": [{"x": 0, "y": 0, "object": "obj"}]}]
  })j",
                                "--steps 9");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(SplitLines(r.out), (RLines{"1 0", "2 1", "moment 1 at 3", "3 2", "4 3", "moment 3 at 5", "5 4",
                                       "6 6", "moment 7 at 7", "7 8", "8 0", "9 0"}));
}

// Sleeping waits on the game's clock (which jumps headless), after a redraw when asked, also from a
// draw event; full screen is set, unset and switched; the cursor sprite is kept and the window's own
// cursor hidden.
TEST_F(ActionGame, SleepFullScreenAndCursor) {
  const RProcessResult r = Play(R"j({
    "objects": [{"name": "obj", "events": [{"type": "create", "actions": [
      {"code": "t = current_time"}, {"function": "action_sleep", "args": ["1500", "1"]},
      {"code": "show_debug_message(string(current_time - t >= 1500))"},
      {"function": "action_fullscreen", "args": ["2"]}, {"code": "show_debug_message(string(window_get_fullscreen()))"},
      {"function": "action_fullscreen", "args": ["0"]}, {"code": "show_debug_message(string(window_get_fullscreen()))"},
      {"function": "action_fullscreen", "args": ["3"]}, {"code": "show_debug_message(string(window_get_fullscreen()))"},
      {"function": "action_fullscreen", "args": ["1"]}, {"code": "show_debug_message(string(window_get_fullscreen()))"},
      {"function": "action_set_cursor", "args": ["3", "0"]},
      {"code": "show_debug_message(string(cursor_sprite) + ' ' + string(window_get_cursor()))"},
      {"function": "action_set_cursor", "args": ["-1", "1"]},
      {"code": "show_debug_message(string(cursor_sprite) + ' ' + string(window_get_cursor()))"}]},
      {"type": "draw", "actions": [{"function": "action_sleep", "args": ["10", "1"]}, {"code": "show_debug_message('drawn')"}]}]}],
    "rooms": [{"name": "rm", "instances": [{"x": 0, "y": 0, "object": "obj"}]}]
  })j",
                                "--steps 1");
  ASSERT_EQ(r.status, 0) << r.err;
  // The sleep of the create event draws the room first; a sleep with redraw in the draw event draws
  // it once more, not again from inside that drawing.
  EXPECT_EQ(SplitLines(r.out), (RLines{"drawn", "1", "1", "0", "1", "0", "3 -1", "-1 0", "drawn", "drawn"}));
}

// Rooms changed by actions, with the questions about the rooms around; the game ends by an action.
TEST_F(ActionGame, RoomsAndTheGame) {
  const RProcessResult r = Play(R"j({
    "room_order": [0, 1, 2],
    "objects": [{"name": "obj", "persistent": true, "events": [
      {"type": "other", "number": 4, "actions": [
        {"code": "show_debug_message('room ' + string(room))"},
        {"function": "action_if_previous_room", "question": true}, {"code": "show_debug_message('has previous')"},
        {"function": "action_if_next_room", "question": true}, {"code": "show_debug_message('has next')"}]},
      {"type": "step", "actions": [
        {"code": "visits += 1"},
        {"function": "action_if_variable", "args": ["visits", "1", "0"], "question": true}, {"function": "action_next_room", "args": ["0"]},
        {"function": "action_if_variable", "args": ["visits", "2", "0"], "question": true}, {"function": "action_another_room", "args": ["2", "0"]},
        {"function": "action_if_variable", "args": ["visits", "3", "0"], "question": true}, {"function": "action_previous_room", "args": ["0"]},
        {"function": "action_if_variable", "args": ["visits", "4", "0"], "question": true}, {"function": "action_current_room", "args": ["0"]},
        {"function": "action_if_variable", "args": ["visits", "5", "0"], "question": true}, {"function": "action_end_game"}]},
      {"type": "other", "number": 3, "actions": [{"code": "show_debug_message('game end')"}]}]}],
    "rooms": [
      {"name": "r0", "instances": [{"x": 0, "y": 0, "object": "obj", "code": "visits = 0"}]},
      {"name": "r1"}, {"name": "r2"}]
  })j",
                                "--steps 50");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(SplitLines(r.out),
            (RLines{"room 0", "has next", "room 1", "has previous", "has next", "room 2", "has previous",
                    "room 1", "has previous", "has next", "room 1", "has previous", "has next", "game end"}));
}

// Instances from actions: created relative to self with a motion, changed into another object with
// its events, destroyed at a point and destroyed themselves; a path started and ended.
TEST_F(ActionGame, InstancesAndPaths) {
  Square("block.png", 8);
  const RProcessResult r = Play(R"j({
    "sprites": [{"name": "spr_block", "file": "block.png"}],
    "paths": [{"name": "pth", "closed": false, "points": [[0, 0], [100, 0]]}],
    "objects": [
      {"name": "obj_maker", "events": [
        {"type": "create", "actions": [
          {"function": "action_create_object_motion", "args": ["obj_a", "5", "0", "2", "180"], "relative": true},
          {"function": "action_create_object", "args": ["obj_a", "200", "200"]},
          {"function": "action_kill_position", "args": ["200", "200"]},
          {"function": "action_path", "args": ["pth", "10", "0", "1"]}]},
        {"type": "step", "number": 2, "actions": [
          {"code": "show_debug_message('maker ' + string(x) + ' ' + string(y))"},
          {"function": "action_if_variable", "args": ["x", "20", "0"], "question": true},
          {"kind": "begin"}, {"function": "action_path_end"}, {"function": "action_kill_object"}, {"kind": "end"}]},
        {"type": "destroy", "actions": [{"code": "show_debug_message('maker destroyed')"}]}]},
      {"name": "obj_a", "sprite": 0, "events": [
        {"type": "create", "actions": [{"code": "show_debug_message('a ' + string(x) + ' ' + string(speed) + ' ' + string(direction))"}]},
        {"type": "step", "actions": [{"function": "action_change_object", "args": ["obj_b", "1"]}]},
        {"type": "destroy", "actions": [{"code": "show_debug_message('a destroyed ' + string(x))"}]}]},
      {"name": "obj_b", "events": [
        {"type": "create", "actions": [{"code": "show_debug_message('b ' + string(x))"}]}]}
    ],
    "rooms": [{"name": "rm", "instances": [{"x": 10, "y": 30, "object": "obj_maker"}]}]
  })j",
                                "--steps 3");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(SplitLines(r.out), (RLines{"a 15 2 180", "a 200 0 0", "a destroyed 200", "a destroyed 15", "b 15",
                                       "maker 10 0", "maker 20 0", "maker destroyed"}));
}

// Events that perform themselves through function actions alone end the game with an error, as
// code nested too deeply does, instead of overflowing the stack.
TEST_F(ActionGame, ActionsNestedTooDeeplyEndTheGame) {
  for (const char* action : {R"({"function": "action_create_object", "args": ["obj", "0", "0"]})",
                             R"({"function": "event_user", "args": ["0"]})"}) {
    std::string project = R"j({
      "settings": {"display_errors": false, "write_errors": true},
      "objects": [{"name": "obj", "events": [
        {"type": "create", "actions": [ACTION]}, {"type": "other", "number": 10, "actions": [ACTION]}]}],
      "rooms": [{"name": "rm", "instances": [{"x": 0, "y": 0, "object": "obj"}]}]
    })j";
    for (size_t at; (at = project.find("ACTION")) != std::string::npos;) project.replace(at, 6, action);
    const RProcessResult r = Play(project, "--steps 1");
    EXPECT_EQ(r.status, 3) << action << r.err;
    EXPECT_NE(ErrorLog().find("Actions are nested too deeply."), std::string::npos) << ErrorLog();
  }
}

// The snapshot writes the screen as PNG for a ".png" name in any case, as a bitmap otherwise.
TEST_F(ActionGame, SnapshotWritesPngOrBitmap) {
  const RProcessResult r = Play(R"j({
    "settings": {"display_errors": false, "write_errors": true},
    "objects": [{"name": "obj", "events": [{"type": "step", "actions": [
      {"function": "action_snapshot", "args": ["'shot.PNG'"]},
      {"function": "action_snapshot", "args": ["'shot.bmp'"]},
      {"function": "action_snapshot", "args": ["''"]}]}]}],
    "rooms": [{"name": "rm", "width": 64, "height": 48, "colour": 255, "instances": [{"x": 0, "y": 0, "object": "obj"}]}]
  })j",
                                "--steps 2");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string png = ReadFile(dir / "shot.PNG"), bmp = ReadFile(dir / "shot.bmp");
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  std::unique_ptr<TBitmap32> image = DecodeImage(reinterpret_cast<const uint8_t*>(png.data()), png.size());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->s_w, 64);
  EXPECT_EQ(image->s_h, 48);
  EXPECT_TRUE(
      std::all_of(image->s_data.begin(), image->s_data.end(), [](uint32_t p) { return p >> 24 == 0xFF; }));
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_NE(ErrorLog().find("Trying to save screen to empty image file name."), std::string::npos)
      << ErrorLog();
}

// A sound played by the actions is playing until stopped; a missing one is reported.
TEST_F(ActionGame, SoundsPlayAndStop) {
  std::ofstream(folder / "tone.wav", std::ios::binary) << WaveBytes(std::vector<int16_t>(88200, 1000));
  const RProcessResult r = Play(R"j({
    "settings": {"display_errors": false, "write_errors": true},
    "sounds": [{"name": "snd_tone", "file": "tone.wav"}],
    "objects": [{"name": "obj", "events": [{"type": "create", "actions": [
      {"function": "action_sound", "args": ["snd_tone", "1"]},
      {"function": "action_if_sound", "args": ["snd_tone"], "question": true}, {"code": "show_debug_message('playing')"},
      {"function": "action_end_sound", "args": ["snd_tone"]},
      {"function": "action_if_sound", "args": ["snd_tone"], "question": true, "not": true}, {"code": "show_debug_message('stopped')"},
      {"function": "action_if_sound", "args": ["5"], "question": true, "not": true}, {"code": "show_debug_message('no sound 5')"},
      {"function": "action_sound", "args": ["5", "0"]},
      {"function": "action_end_sound", "args": ["5"]}]}]}],
    "rooms": [{"name": "rm", "instances": [{"x": 0, "y": 0, "object": "obj"}]}]
  })j",
                                "--steps 1");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(SplitLines(r.out), (RLines{"playing", "stopped", "no sound 5"}));
  const std::string log = ErrorLog();
  EXPECT_NE(log.find("Trying to play non-existing sound."), std::string::npos) << log;
  EXPECT_NE(log.find("Trying to stop non-existing sound."), std::string::npos) << log;
}

// The web page: refused in secure mode, and a failure to open it is reported.
TEST_F(ActionGame, WebpageMessages) {
  const std::string project = R"j({
    "settings": {"display_errors": false, "write_errors": true},
    "objects": [{"name": "obj", "events": [{"type": "create", "actions": [
      {"function": "action_webpage", "args": ["'http://example.invalid/'"]}]}]}],
    "rooms": [{"name": "rm", "instances": [{"x": 0, "y": 0, "object": "obj"}]}]
  })j";
  // No opener on the search path.
  std::filesystem::create_directories(dir.Path() / "empty");
  RProcessResult r = Play(project, "--steps 1", "PATH=" + Quote(dir / "empty"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(ErrorLog().find("Failed to open the webpage."), std::string::npos) << ErrorLog();
  std::filesystem::create_directories(dir.Path() / "config" / "vlrun");
  std::ofstream(dir.Path() / "config" / "vlrun" / "registry.txt")
      << "vlrun registry 1\nkey HKEY_CURRENT_USER\\Software\\Velmora\\Version%208.1\\Preferences\ndword "
         "Warning 1\n";
  r = Play(project, "--steps 1", "PATH=" + Quote(dir / "empty"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(ErrorLog().find("In secure mode you cannot open webpages."), std::string::npos) << ErrorLog();
}

} // namespace
} // namespace vl::test
