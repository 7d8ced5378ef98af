// How vlrun behaves as a desktop program: the folder a game plays in, its exit statuses and what a
// termination request does.
#include "tests/support/Test_Process.h"
#include "tests/support/Test_Support.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <thread>
#include <unistd.h>

namespace vl::test {
namespace {

namespace fs = std::filesystem;

class DesktopRun : public ::testing::Test {
protected:
  // Packs the project (the text of its game.json) into folder/name.
  std::string Pack(const std::string& project, const fs::path& folder, const std::string& name = "game.vlg") {
    const fs::path source = dir.Path() / "project";
    fs::create_directories(source);
    std::ofstream(source / "game.json") << project;
    fs::create_directories(folder);
    const std::string game = (folder / name).string();
    const RProcessResult packed =
        RunCommand(Quote(BuiltProgram("vlpack")) + " " + Quote(source.string()) + " -o " + Quote(game));
    EXPECT_EQ(packed.status, 0) << packed.err;
    return game;
  }
  // Runs vlrun headless from the start folder with the user's folders in the scratch folder.
  std::string Command(const std::string& arguments, const std::string& as = "") {
    for (const char* name : {"start", "data", "config", "tmp"}) {
      fs::create_directories(dir.Path() / name);
      fs::permissions(dir.Path() / name, fs::perms::all);
    }
    return "cd " + Quote(dir / "start") + " && " + as + "env TMPDIR=" + Quote(dir / "tmp") +
           " XDG_DATA_HOME=" + Quote(dir / "data") + " XDG_CONFIG_HOME=" + Quote(dir / "config") + " " +
           Quote(BuiltProgram("vlrun")) + " --headless " + arguments;
  }
  RProcessResult Play(const std::string& arguments, const std::string& as = "") {
    return RunCommand(Command(arguments, as));
  }
  TScratchDir dir;
};

std::string OneRoom(const std::string& createCode) {
  return R"j({"objects": [{"name": "obj", "events": [{"type": "create", "actions": [{"code": ")j" +
         createCode +
         R"j("}]}]}], "rooms": [{"name": "rm", "instances": [{"x": 0, "y": 0, "object": "obj"}]}]})j";
}

TEST_F(DesktopRun, AGameInAWritableFolderWritesBesideItself) {
  const std::string game =
      Pack(OneRoom("f = file_text_open_write('out.txt'); file_text_write_string(f, 'hi'); "
                   "file_text_close(f); show_debug_message(working_directory); game_end()"),
           dir.Path() / "games");
  const RProcessResult r = Play(Quote(game));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir.Path() / "games" / "out.txt"), "hi");
  EXPECT_TRUE(fs::is_empty(dir.Path() / "start"));
  EXPECT_EQ(r.out, (dir.Path() / "games").string() + "\n");

  // --workdir names the folder outright; relative to the start folder, made when missing.
  const RProcessResult named = Play("--workdir saves " + Quote(game));
  ASSERT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(ReadFile(dir.Path() / "start" / "saves" / "out.txt"), "hi");
}

TEST_F(DesktopRun, AGameInAReadOnlyFolderPlaysInItsOwnDataFolder) {
  // As root every folder is writable: the game then runs as an unprivileged user.
  const std::string as = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  const fs::path shipped = dir.Path() / "installed";
  const std::string project =
      R"j({"game_id": 4711, "objects": [{"name": "obj", "events": [{"type": "create", "actions": [{"code": "
    if (file_exists('mine.txt')) {
      ini_open('opts.ini');
      show_debug_message('again ' + string(ini_read_real('o', 'v', 0)) + ' ' + string(file_exists('notes.txt')) + ' ' + string(file_exists('save.sav')))
    } else {
      f = file_text_open_read('notes.txt'); show_debug_message(file_text_read_string(f)); file_text_close(f);
      f = file_text_open_append('notes.txt'); file_text_write_string(f, ' more'); file_text_close(f);
      f = file_text_open_read('notes.txt'); show_debug_message(file_text_read_string(f)); file_text_close(f);
      file_delete('notes.txt');
      f = file_text_open_write('mine.txt'); file_text_close(f);
      ini_open('opts.ini'); ini_write_real('o', 'v', 3); ini_close();
      game_save('save.sav')
    }
    game_end()"}]}]}], "rooms": [{"name": "rm", "instances": [{"x": 0, "y": 0, "object": "obj"}]}]})j";
  std::string oneLine = project;
  std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
  const std::string game = Pack(oneLine, shipped);
  std::ofstream(shipped / "notes.txt") << "shipped";
  fs::permissions(shipped, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);

  const RProcessResult first = Play(Quote(game), as);
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, "shipped\nshipped more\n");
  const fs::path own = dir.Path() / "data" / "vlrun" / "games" / "4711";
  for (const char* name : {"mine.txt", "opts.ini", "save.sav"}) EXPECT_TRUE(fs::exists(own / name)) << name;
  EXPECT_FALSE(fs::exists(own / "game.vlg")); // the game itself is not copied
  EXPECT_EQ(ReadFile(shipped / "notes.txt"), "shipped");
  EXPECT_TRUE(fs::is_empty(dir.Path() / "start"));

  // The copy deleted by the game stays deleted until the shipped file is newer.
  const RProcessResult second = Play(Quote(game), as);
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out, "again 3 0 1\n");
  std::ofstream(shipped / "notes.txt") << "updated";
  fs::last_write_time(shipped / "notes.txt",
                      fs::last_write_time(shipped / "notes.txt") + std::chrono::seconds(5));
  const RProcessResult third = Play(Quote(game), as);
  ASSERT_EQ(third.status, 0) << third.err;
  EXPECT_EQ(third.out, "again 3 1 1\n");
}

TEST_F(DesktopRun, ExitStatusSaysHowTheGameEnded) {
  const fs::path games = dir.Path() / "games";
  struct RCase {
    std::string what, arguments;
    int status;
  };
  const std::string ends = Pack(OneRoom("game_end()"), games, "ends.vlg");
  const std::string fails = Pack(OneRoom("x = undefined_thing + 1"), games, "fails.vlg");
  std::ofstream(games / "broken.vlg") << "not a game";
  const RCase cases[] = {
      {"game end", Quote(ends), 0},
      {"steps", "--steps 0 " + Quote(ends), 0},
      {"missing file", "--steps 3 " + Quote(fails + "x"), 1},
      {"fatal error", "--steps 5 " + Quote(fails), 3},
      {"not a game", Quote((games / "broken.vlg").string()), 1},
      {"wrong option", "--steps -4 " + Quote(ends), 2},
  };
  for (const RCase& c : cases) {
    const RProcessResult r = Play(c.arguments);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
    if (c.status != 0) {
      EXPECT_NE(r.err.find("vlrun: "), std::string::npos) << c.what << ": " << r.err;
    }
  }
}

TEST_F(DesktopRun, TerminationRunsGameEndAndRemovesTheTemporaryFolder) {
  const std::string game = Pack(R"j({"objects": [{"name": "obj", "events": [
        {"type": "create", "actions": [{"code": "show_debug_message('started')"}]},
        {"type": "other", "number": 3, "actions": [{"code": "show_debug_message('game end')"}]}]}],
      "rooms": [{"name": "rm", "speed": 30, "instances": [{"x": 0, "y": 0, "object": "obj"}]}]})j",
                                dir.Path() / "games");
  // Headless without --steps, the game runs until the signal comes; exec keeps the process id.
  std::string command = Command(Quote(game));
  command.replace(command.find(" && ") + 4, 0, "exec ");
  command = "(" + command + ") > " + Quote(dir / "out.txt") + " 2>&1 & echo $!";
  const RProcessResult started = RunCommand(command);
  const std::string pid = started.out.substr(0, started.out.find('\n'));
  for (int i = 0; i < 200 && ReadFile(dir.Path() / "out.txt").find("started") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  RunCommand("kill -TERM " + pid);
  for (int i = 0; i < 200 && RunCommand("kill -0 " + pid + " 2>/dev/null").status == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(ReadFile(dir.Path() / "out.txt"), "started\ngame end\n");
  EXPECT_TRUE(fs::is_empty(dir.Path() / "tmp"));
}

} // namespace
} // namespace vl::test
