// A game steered by a replay file: vlpack packs it, vlrun plays it headless with --replay, and what
// the events print shows that the keys, characters, mouse, joystick and close button arrived at the
// steps the file names. Recording that run writes the same events again.
#include "tests/support/Test_Process.h"
#include "tests/support/Test_Support.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <vector>

namespace vl::test {
namespace {

constexpr const char* kProject = R"j({
  "settings": {"close_is_esc": false},
  "objects": [{"name": "player", "events": [
    {"type": "keyboard", "number": 39, "actions": [{"code": "x += 4"}]},
    {"type": "keypress", "number": 32, "actions": [{"code": "show_debug_message('jump at ' + string(x))"}]},
    {"type": "keypress", "number": 13, "actions": [{"code": "show_debug_message('name ' + keyboard_string)"}]},
    {"type": "mouse", "number": 53, "actions": [{"code": "show_debug_message('click ' + string(mouse_x) + ' ' + string(mouse_y))"}]},
    {"type": "mouse", "number": 21, "actions": [{"code": "show_debug_message('fire ' + string(joystick_check_button(1, 1)))"}]},
    {"type": "other", "number": 30, "actions": [{"code": "show_debug_message('close')"}]},
    {"type": "other", "number": 3, "actions": [{"code": "show_debug_message('x ' + string(x))"}]}
  ]}],
  "rooms": [{"name": "rm", "instances": [{"x": 0, "y": 0, "object": "player"}]}]
})j";

constexpr const char* kReplay =
    R"(# right for four steps, a jump on the way, a click, fire, a name, the close button
1 key_down 39
3 key_down 32
3 key_up 32
5 key_up 39
6 mouse_move 200 100
6 mouse_down 1
7 mouse_up 1
7 joy_button_down 1 1
8 joy_button_up 1 1
8 char 66
8 char 111
9 key_down 13
9 char 13
10 close
)";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

class InputReplay : public ::testing::Test {
protected:
  void SetUp() override {
    const std::filesystem::path folder = dir.Path() / "game";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "game.json") << kProject;
    const RProcessResult packed = RunCommand(Quote(BuiltProgram("vlpack")) + " " + Quote(folder.string()) +
                                             " -o " + Quote(dir / "game.vlg"));
    ASSERT_EQ(packed.status, 0) << packed.err;
  }
  // Headless, or in a window of SDL's off-screen driver (whose drivers keep a little memory at exit).
  RProcessResult Play(const std::string& options, bool windowed = false) {
    return RunCommand("cd " + Quote(dir.Path().string()) + " && env TMPDIR=" + Quote(dir.Path().string()) +
                      " XDG_CONFIG_HOME=" + Quote(dir / "config") +
                      (windowed ? " SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 " : " ") +
                      Quote(BuiltProgram("vlrun")) + (windowed ? " " : " --headless ") + options + " " +
                      Quote(dir / "game.vlg"));
  }
  TScratchDir dir;
};

TEST_F(InputReplay, TheReplaySteersTheGameAndARecordingWritesItAgain) {
  std::ofstream(dir / "replay.txt") << kReplay;
  const RProcessResult r = Play("--steps 10 --replay replay.txt --record again.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines(r.out),
            (std::vector<std::string>{"jump at 12", "click 200 100", "fire 1", "name Bo", "close", "x 16"}));
  EXPECT_EQ(Lines(ReadFile(dir / "again.txt")), Lines(kReplay));
  // The recording plays the same game.
  const RProcessResult again = Play("--steps 10 --replay again.txt");
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, r.out);
}

// In a window the replay comes beside the devices, and the window counts as having the keyboard.
TEST_F(InputReplay, InAWindowToo) {
  std::ofstream(dir / "replay.txt") << kReplay;
  const RProcessResult r = Play("--steps 10 --replay replay.txt", true);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines(r.out),
            (std::vector<std::string>{"jump at 12", "click 200 100", "fire 1", "name Bo", "close", "x 16"}));
}

// The pointer functions read where the last event put the pointer, replayed events too, at call time.
TEST(InputReplayPointer, ThePointerFunctionsSeeReplayedMoves) {
  TScratchDir dir;
  std::filesystem::create_directories(dir.Path() / "game");
  std::ofstream(dir.Path() / "game" / "game.json") << R"j({
    "objects": [{"name": "o", "events": [{"type": "step", "actions": [{"code":
      "if (mouse_x == 30) { show_debug_message(string(window_mouse_get_x()) + ' ' + string(window_mouse_get_y()) + ' ' + string(window_view_mouse_get_x(0)) + ' ' + string(window_views_mouse_get_y()) + ' ' + string(display_mouse_get_x() - window_get_x())); game_end() }"}]}]}],
    "rooms": [{"name": "rm", "width": 100, "height": 100, "instances": [{"x": 0, "y": 0, "object": "o"}]}]})j";
  std::ofstream(dir / "replay.txt") << "2 mouse_move 30 40\n";
  const RProcessResult r =
      PackAndPlayHeadless(dir / "game", dir.Path().string(), "--steps 5 --replay replay.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "30 40 30 40 30\n");
}

// Alt+Enter is the runner's: it switches full screen whatever the game's F4 setting, and the game
// sees neither the press nor the release of that Enter; Alt itself, and Enter alone, reach it.
// --resizable and --stretch leave what the game reads of its window as it was.
TEST(InputReplayRunnerKeys, AltEnterSwitchesFullScreenUnseen) {
  TScratchDir dir;
  std::filesystem::create_directories(dir.Path() / "game");
  std::ofstream(dir.Path() / "game" / "game.json")
      << R"j({"settings": {"f4_fullscreen": false, "sizeable": false},
    "objects": [{"name": "o", "events": [{"type": "step", "actions": [{"code":
      "show_debug_message(string(window_get_fullscreen()) + ' ' + string(keyboard_check(vk_enter)) + string(keyboard_check_released(vk_enter)) + ' ' + string(keyboard_check(vk_alt)) + ' ' + string(window_get_sizeable()) + ' ' + string(window_get_region_scale()))"}]}]}],
    "rooms": [{"name": "rm", "width": 100, "height": 100, "instances": [{"x": 0, "y": 0, "object": "o"}]}]})j";
  std::ofstream(dir / "replay.txt") << "2 key_down 18\n3 key_down 13\n4 key_up 13\n4 key_up 18\n"
                                       "5 key_down 13\n6 key_up 13\n";
  const RProcessResult r = PackAndPlayHeadless(dir / "game", dir.Path().string(),
                                               "--steps 6 --replay replay.txt --resizable --stretch integer");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(SplitLines(r.out), (std::vector<std::string>{"0 00 0 0 1", "0 00 1 0 1", "1 00 1 0 1",
                                                         "1 00 0 0 1", "1 10 0 0 1", "1 01 0 0 1"}));
}

// Ctrl+F12 writes the player's screenshot to the pictures folder of user-dirs.dirs, under vlrun,
// named after the game file, and says where once; the game does not see that F12, only F12 alone.
TEST(InputReplayRunnerKeys, CtrlF12WritesThePlayersScreenshot) {
  TScratchDir dir;
  std::filesystem::create_directories(dir.Path() / "game");
  std::filesystem::create_directories(dir.Path() / "config");
  std::ofstream(dir.Path() / "game" / "game.json") << R"j({"objects": [{"name": "o", "events": [
    {"type": "step", "actions": [{"code": "if (keyboard_check_pressed(vk_f12)) show_debug_message('seen')"}]},
    {"type": "draw", "actions": [{"code": "draw_set_color(c_red); draw_rectangle(0, 0, 9, 9, false)"}]}]}],
    "rooms": [{"name": "rm", "width": 40, "height": 30, "instances": [{"x": 0, "y": 0, "object": "o"}]}]})j";
  std::ofstream(dir.Path() / "config" / "user-dirs.dirs")
      << "# written by a desktop\nXDG_PICTURES_DIR=\"$HOME/Shots\"\n";
  std::ofstream(dir / "replay.txt") << "2 key_down 17\n3 key_down 123\n4 key_up 123\n4 key_up 17\n"
                                       "5 key_down 123\n6 key_up 123\n";
  ASSERT_EQ(RunCommand(Quote(BuiltProgram("vlpack")) + " " + Quote((dir.Path() / "game").string()) + " -o " +
                       Quote((dir.Path() / "my game.vlg").string()))
                .status,
            0);
  const RProcessResult r =
      RunCommand("cd " + Quote(dir.Path().string()) + " && env HOME=" + Quote(dir.Path().string()) +
                 " XDG_CONFIG_HOME=" + Quote((dir.Path() / "config").string()) +
                 " TMPDIR=" + Quote(dir.Path().string()) + " " + Quote(BuiltProgram("vlrun")) +
                 " --headless --steps 7 --replay replay.txt 'my game.vlg'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "seen\n"); // F12 alone is the game's
  const std::filesystem::path folder = dir.Path() / "Shots" / "vlrun";
  EXPECT_EQ(r.err, "vlrun: screenshots go to " + folder.string() + "\n");
  std::vector<std::filesystem::path> shots;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) shots.push_back(entry.path());
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].filename().string().rfind("my game ", 0), 0u) << shots[0];
  EXPECT_EQ(shots[0].extension(), ".png");
}

TEST_F(InputReplay, AMalformedLineStopsTheRunBeforeTheGame) {
  std::ofstream(dir / "replay.txt") << "1 key_down 39\n2 kye_down 40\n";
  const RProcessResult r = Play("--steps 10 --replay replay.txt");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("replay.txt: line 2: unknown event \"kye_down\""), std::string::npos) << r.err;
  // A file without end, a line without end and a huge word: refused, with no more than a word's start.
  const RProcessResult endless = Play("--steps 10 --replay /dev/zero");
  EXPECT_EQ(endless.status, 1);
  EXPECT_NE(endless.err.find("/dev/zero: longer than 16 MB"), std::string::npos) << endless.err;
  std::ofstream(dir / "long.txt") << "1 key_down " << std::string(5000, '9') << "\n";
  const RProcessResult longLine = Play("--steps 10 --replay long.txt");
  EXPECT_NE(longLine.err.find("line 1: longer than 4096 characters"), std::string::npos) << longLine.err;
  std::ofstream(dir / "word.txt") << "1 " << std::string(1000, 'x') << "\n";
  const RProcessResult word = Play("--steps 10 --replay word.txt");
  EXPECT_NE(word.err.find("unknown event \"" + std::string(40, 'x') + "...\""), std::string::npos)
      << word.err;
  const RProcessResult missing = Play("--replay nothing.txt");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("nothing.txt: No such file or directory"), std::string::npos) << missing.err;
}

} // namespace
} // namespace vl::test
