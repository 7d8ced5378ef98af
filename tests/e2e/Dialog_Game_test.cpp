// Dialogs in a game played headless: each prints on standard error and takes its default answer,
// and the high-score table outlives the run in the user's registry.
#include "tests/support/Test_Process.h"
#include "tests/support/Test_Support.h"

#include <fstream>
#include <gtest/gtest.h>

namespace vl::test {
namespace {

// Packs a one-object game whose create event runs the given code and plays it headless for one
// step, so each test checks what that code printed on standard output and standard error. Every
// Play in a test rebuilds the same game but points the runner's config folder at the same scratch
// path, so anything stored there carries over to the next Play in that test.
class DialogGame : public ::testing::Test {
protected:
  RProcessResult Play(const std::string& code) {
    const std::filesystem::path folder = dir.Path() / "game";
    std::filesystem::create_directories(folder);
    // The code is spliced raw into a JSON string, so it must use single quotes and no backslashes.
    std::ofstream(folder / "game.json") << R"j({"objects": [{"name": "obj", "events": [
      {"type": "create", "actions": [{"code": ")j" +
                                               code + R"j("}]}]}],
      "rooms": [{"name": "rm", "instances": [{"x": 0, "y": 0, "object": "obj"}]}]})j";
    const std::string game = dir / "game.vlg";
    const RProcessResult packed =
        RunCommand(Quote(BuiltProgram("vlpack")) + " " + Quote(folder.string()) + " -o " + Quote(game));
    // A failed pack is only an expectation, so the run is still attempted and its error also
    // shows.
    EXPECT_EQ(packed.status, 0) << packed.err;
    return RunCommand("cd " + Quote(dir.Path().string()) +
                      " && env XDG_CONFIG_HOME=" + Quote(dir / "config") + " " +
                      Quote(BuiltProgram("vlrun")) + " --headless --steps 1 " + Quote(game));
  }
  TScratchDir dir;
};

TEST_F(DialogGame, DialogsPrintAndTakeTheirDefaults) {
  const RProcessResult r =
      Play("show_message('Hello#there'); a = show_message_ext('Pick', '', '&Two', 'Three'); "
           "b = get_string('Name?', 'player'); c = get_integer('N?', 7.5); d = show_menu('A|-|B', 9); "
           "show_debug_message(string(a) + ' ' + b + ' ' + string(c) + ' ' + string(d))");
  ASSERT_EQ(r.status, 0) << r.err;
  // Each dialog's default: the button marked with &, 2 here; the preset 'player'; 7.5 rounded to
  // 8; the menu's given 9.
  EXPECT_EQ(SplitLines(r.out), (std::vector<std::string>{"2 player 8 9"}));
  for (const char* line :
       {"Hello\nthere [OK]\n", "Pick [Two]\n", "Name? [player]\n", "N? [8]\n", "menu: A|-|B\n"})
    EXPECT_NE(r.err.find(line), std::string::npos) << line << " in\n" << r.err;
}

TEST_F(DialogGame, HighScoresOutliveTheRun) {
  // The first run only writes the table; the second, a new process, reads it back.
  ASSERT_EQ(Play("highscore_clear(); highscore_add('me', 50); highscore_add('you', 70)").status, 0);
  const RProcessResult r = Play("show_debug_message(highscore_name(1) + ' ' + highscore_name(2) + ' ' + "
                                "string(highscore_value(2)) + ' ' + highscore_name(3))");
  ASSERT_EQ(r.status, 0) << r.err;
  // Sorted by score, 70 puts 'you' at rank 1 and 'me' at 2; an empty rank 3 reads as <nobody>.
  EXPECT_EQ(SplitLines(r.out), (std::vector<std::string>{"you me 50 <nobody>"}));
}

} // namespace
} // namespace vl::test
