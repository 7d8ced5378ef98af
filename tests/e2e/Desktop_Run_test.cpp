// How vlrun behaves as a desktop program: the folder a game plays in, its exit statuses and what a
// termination request does.
#include "tests/support/Test_Process.h"
#include "tests/support/Test_Support.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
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
  // Runs vlrun headless from the start folder with the user's folders in the scratch folder; env
  // sets further variables or sets these again.
  std::string Command(const std::string& arguments, const std::string& as = "", const std::string& env = "",
                      bool withoutHome = false) {
    for (const char* name : {"start", "data", "config", "state", "tmp"}) {
      fs::create_directories(dir.Path() / name);
      fs::permissions(dir.Path() / name, fs::perms::all);
    }
    return "cd " + Quote(dir / "start") + " && " + as + "env " + (withoutHome ? "-u HOME " : "") +
           "TMPDIR=" + Quote(dir / "tmp") + " XDG_DATA_HOME=" + Quote(dir / "data") +
           " XDG_CONFIG_HOME=" + Quote(dir / "config") + " XDG_STATE_HOME=" + Quote(dir / "state") + " " +
           env + " " + Runner(as) + " --headless " + arguments;
  }
  RProcessResult Play(const std::string& arguments, const std::string& as = "", const std::string& env = "",
                      bool withoutHome = false) {
    return RunCommand(Command(arguments, as, env, withoutHome));
  }
  // An unprivileged user cannot reach a checkout in root's home (0700): it runs a link to vlrun in
  // the scratch folder, or a copy on another file system.
  std::string Runner(const std::string& as) {
    if (as.empty()) return Quote(BuiltProgram("vlrun"));
    const fs::path runner = dir.Path() / "vlrun";
    std::error_code ec;
    if (!fs::exists(runner) && (fs::create_hard_link(BuiltProgram("vlrun"), runner, ec), ec))
      fs::copy_file(BuiltProgram("vlrun"), runner);
    return Quote(runner.string());
  }
  TScratchDir dir;
};

constexpr const char* kOutside = "Cannot write outside the game's folder in secure mode.";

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

// A read-only game plays in "<data>/vlrun/games/<id>-<hash>": the files shipped beside it are seen
// there, and copied only when written. As root every folder is writable, so the game then runs as an
// unprivileged user.
class ReadOnlyGame : public DesktopRun {
protected:
  void SetUp() override {
    as = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    std::string oneLine = kProject;
    std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
    game = Pack(oneLine, shipped);
    std::ofstream(shipped / "notes.txt") << "shipped";
    std::ofstream(shipped / "config.txt") << "shipped config";
    std::ofstream(shipped / "big.dat") << std::string(1000, 'x');
    fs::permissions(shipped / "config.txt",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    for (const fs::path& folder : {shipped, dir.Path()})
      fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  }
  // The game's working folders, by name.
  std::vector<std::string> GameFolders() {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir.Path() / "data" / "vlrun" / "games", ec), end; !ec && it != end; ++it)
      if (it->is_directory()) names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  static constexpr const char* kProject =
      R"j({"game_id": 4711, "objects": [{"name": "obj", "events": [{"type": "create", "actions": [{"code": "
    if (file_exists('save.sav')) {
      ini_open('opts.ini');
      show_debug_message('again ' + string(ini_read_real('o', 'v', 0)) + ' ' + string(file_exists('notes.txt')) + ' ' + string(file_exists('big.dat')));
      f = file_text_open_read('config.txt'); show_debug_message(file_text_read_string(f)); file_text_close(f);
      n = 0; for (s = file_find_first('*', 0); s != ''; s = file_find_next()) n += 1; file_find_close(); show_debug_message(string(n) + ' files')
    } else {
      f = file_text_open_read('notes.txt'); show_debug_message(file_text_read_string(f)); file_text_close(f);
      f = file_text_open_append('notes.txt'); file_text_write_string(f, ' more'); file_text_close(f);
      f = file_text_open_read('notes.txt'); show_debug_message(file_text_read_string(f)); file_text_close(f);
      file_delete('notes.txt');
      f = file_text_open_write('config.txt'); file_text_write_string(f, 'mine'); file_text_close(f);
      ini_open('opts.ini'); ini_write_real('o', 'v', 3); ini_close();
      game_save('save.sav')
    }
    game_end()"}]}]}], "rooms": [{"name": "rm", "instances": [{"x": 0, "y": 0, "object": "obj"}]}]})j";

  std::string as, game;
  const fs::path shipped = dir.Path() / "installed";
};

TEST_F(ReadOnlyGame, ItsShippedFilesAreCopiedOnlyWhenWritten) {
  const RProcessResult first = Play(Quote(game), as);
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, "shipped\nshipped more\n");
  ASSERT_EQ(GameFolders().size(), 1u);
  const fs::path own = dir.Path() / "data" / "vlrun" / "games" / GameFolders()[0];
  EXPECT_EQ(GameFolders()[0].substr(0, 5), "4711-");
  // One line names the folder the game plays in.
  EXPECT_EQ(first.err, "vlrun: the game's folder is read-only; it plays in " + own.string() + "\n");
  for (const char* name : {"opts.ini", "save.sav"}) EXPECT_TRUE(fs::exists(own / name)) << name;
  EXPECT_EQ(ReadFile(own / "config.txt"), "mine"); // the shipped copy was read-only
  EXPECT_FALSE(fs::exists(own / "big.dat"));       // never written, never copied
  EXPECT_FALSE(fs::exists(own / "notes.txt"));     // copied, appended to, deleted
  EXPECT_FALSE(fs::exists(own / "game.vlg"));
  EXPECT_EQ(ReadFile(shipped / "notes.txt"), "shipped");
  EXPECT_EQ(ReadFile(shipped / "config.txt"), "shipped config");
  EXPECT_TRUE(fs::is_empty(dir.Path() / "start"));

  // The shipped file the game deleted stays deleted; the others are seen beside the game's own.
  const RProcessResult second = Play(Quote(game), as);
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out, "again 3 0 1\nmine\n5 files\n"); // big.dat, config.txt, game.vlg, opts.ini, save.sav
}

TEST_F(ReadOnlyGame, TwoGamesOfOneIdPlayInTwoFolders) {
  const fs::path other = dir.Path() / "other";
  fs::create_directories(other);
  fs::copy_file(game, other / "game.vlg");
  std::ofstream(other / "notes.txt") << "other";
  fs::permissions(other, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  ASSERT_EQ(Play(Quote(game), as).status, 0);
  const RProcessResult r = Play(Quote((other / "game.vlg").string()), as);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "other\nother more\n"); // its own files, nothing of the first game's
  EXPECT_EQ(GameFolders().size(), 2u);
}

TEST_F(ReadOnlyGame, AnEarlierFolderOfItsIdIsTakenOver) {
  // The earlier layout: "games/<id>" with a copy of every shipped file, recorded in "<id>.copies".
  const fs::path games = dir.Path() / "data" / "vlrun" / "games", earlier = games / "4711";
  fs::create_directories(earlier);
  for (const char* name : {"config.txt", "big.dat", "opts.ini"}) std::ofstream(earlier / name) << "old";
  std::ofstream(earlier / "save.sav") << "";
  std::ofstream(games / "4711.copies") << "100\tnotes.txt\n100\tconfig.txt\n100\tbig.dat\n";
  fs::permissions(dir.Path() / "data", fs::perms::all);
  for (const auto& entry : fs::recursive_directory_iterator(dir.Path() / "data"))
    fs::permissions(entry.path(), fs::perms::all);
  const RProcessResult r = Play(Quote(game), as);
  ASSERT_EQ(r.status, 0) << r.err;
  // Its saves are the game's again; the copy it had deleted stays deleted.
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "again 0 0 1");
  ASSERT_EQ(GameFolders().size(), 1u);
  EXPECT_NE(GameFolders()[0], "4711");
}

// A relative XDG folder does not count; without HOME either, no folder in /tmp is made up.
TEST_F(ReadOnlyGame, WithoutAFolderOfTheUsersItAsksForWorkdir) {
  const RProcessResult r = Play(Quote(game), as, "XDG_DATA_HOME=data", true);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("name one with --workdir"), std::string::npos) << r.err;
  fs::create_directories(dir.Path() / "mine");
  fs::permissions(dir.Path() / "mine", fs::perms::all);
  std::ofstream(dir.Path() / "mine" / "notes.txt") << "mine";
  fs::permissions(dir.Path() / "mine" / "notes.txt", fs::perms::all);
  const RProcessResult named =
      Play("--workdir " + Quote(dir / "mine") + " " + Quote(game), as, "XDG_DATA_HOME=data", true);
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(named.err, ""); // the folder the user named is not announced
}

// Its trace goes to the user's state folder, and standard error says where.
TEST_F(ReadOnlyGame, ItsTraceGoesToTheStateFolder) {
  const RProcessResult r = Play("--QXTrace " + Quote(game), as);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(GameFolders().size(), 1u);
  const fs::path trace = dir.Path() / "state" / "vlrun" / GameFolders()[0] / "Trace.log";
  EXPECT_NE(ReadFile(trace).find("vlrun game runner"), std::string::npos);
  EXPECT_NE(r.err.find("the trace goes to " + trace.string()), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(shipped / "Trace.log"));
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

// Without X or Wayland, SDL would fall back to a driver that shows nothing: a player is told instead.
// A driver asked for by name still draws off-screen.
TEST_F(DesktopRun, WithoutADisplayItSaysSo) {
  const std::string game = Pack(OneRoom("game_end()"), dir.Path() / "games");
  const std::string command =
      "cd " + Quote(dir.Path().string()) +
      " && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0 ";
  const RProcessResult r = RunCommand(command + Quote(BuiltProgram("vlrun")) + " --steps 5 " + Quote(game));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("vlrun: cannot open a display; use --headless to run without one\n"),
            std::string::npos)
      << r.err;
  const RProcessResult named = RunCommand(command + "SDL_VIDEODRIVER=offscreen " +
                                          Quote(BuiltProgram("vlrun")) + " --steps 5 " + Quote(game));
  EXPECT_EQ(named.status, 0) << named.err;
}

// What vlrun was asked to write but could not (a full disk) is reported and ends with status 1; a
// game that ended after a fatal error keeps its status 3.
TEST_F(DesktopRun, OutputsThatCannotBeWrittenAreReported) {
  const fs::path games = dir.Path() / "games";
  const std::string ends = Pack(OneRoom("game_end()"), games, "ends.vlg");
  const std::string fails = Pack(OneRoom("x = undefined_thing + 1"), games, "fails.vlg");
  const struct {
    std::string arguments;
    int status;
    const char* line;
  } cases[] = {
      {"--audio-capture /dev/full " + Quote(ends), 1,
       "vlrun: cannot write the audio capture /dev/full: No space left on device\n"},
      {"--record /dev/full " + Quote(ends), 1,
       "vlrun: cannot write the recording /dev/full: No space left on device\n"},
      {"--audio-capture /dev/full --steps 3 " + Quote(fails), 3,
       "vlrun: cannot write the audio capture /dev/full: No space left on device\n"},
  };
  for (const auto& c : cases) {
    const RProcessResult r = Play(c.arguments);
    EXPECT_EQ(r.status, c.status) << c.arguments << ": " << r.err;
    EXPECT_NE(r.err.find(c.line), std::string::npos) << c.arguments << ": " << r.err;
  }
}

// Runs a program with its standard error in errFile; its exit status and the most memory it held,
// in KiB.
std::pair<int, long> StatusAndPeakMemory(const std::vector<std::string>& arguments,
                                         const std::string& errFile) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return {-1, 0};
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
}

// A huge file is refused in the memory a small one takes: holes are passed over, and the data behind
// a marker is verified piece by piece before any of it is loaded.
TEST_F(DesktopRun, AHugeFileIsRefusedInBoundedMemory) {
  const std::string small = dir / "small.vlg", err = dir / "err.txt";
  std::ofstream(small) << "not a game";
  const long baseline = StatusAndPeakMemory({BuiltProgram("vlrun"), "--headless", small}, err).second;
  const struct {
    bool marked;
    uint64_t size;
    const char* message;
  } cases[] = {
      {false, uint64_t(3) << 30, "Error: Not a valid game file.\n"},
      {true, uint64_t(512) << 20, "vlrun: the game data is corrupt (checksum mismatch)\n"},
  };
  const fs::path huge = dir.Path() / "huge.vlg";
  for (const auto& c : cases) {
    {
      std::ofstream out(huge, std::ios::binary | std::ios::trunc);
      out << "not a game";
      if (c.marked) {
        out.seekp(4000000);
        const char marker[] = {0, 0, 0, char(0xF7), 0x67, 0, 0x14, 0};
        out.write(marker, sizeof marker);
      }
    }
    fs::resize_file(huge, c.size); // sparse: all holes past the first bytes
    const auto [status, peak] =
        StatusAndPeakMemory({BuiltProgram("vlrun"), "--headless", huge.string()}, err);
    EXPECT_EQ(status, 1) << c.marked;
    EXPECT_LT(peak, baseline + 64 * 1024) << "KiB, marked: " << c.marked;
    EXPECT_NE(ReadFile(err).find(c.message), std::string::npos) << ReadFile(err);
  }
  const RProcessResult folder = Play(Quote(dir.Path().string()));
  EXPECT_EQ(folder.status, 1);
  EXPECT_EQ(folder.err.substr(0, folder.err.find('\n')), "Error: Cannot read the game file.");
}

// A termination request closes the error window the runner draws with its default answer (Abort):
// the run ends with status 3. The game writes "ready.txt" just before its error.
TEST_F(DesktopRun, TerminationClosesTheErrorWindow) {
  if (RunCommand("command -v xvfb-run").status != 0) GTEST_SKIP() << "no xvfb-run";
  const std::string game =
      Pack(OneRoom("f = file_text_open_write('ready.txt'); file_text_close(f); x = undefined_thing + 1"),
           dir.Path() / "games");
  fs::create_directories(dir.Path() / "tmp");
  std::ofstream(dir.Path() / "window.sh") << R"(
"$1" --workdir . "$2" > out.txt 2>&1 &
p=$!
i=0
while [ ! -e ready.txt ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i + 1)); done
[ -e ready.txt ] || echo "the error never came"
sleep 0.5
kill -TERM $p
i=0
while kill -0 $p 2>/dev/null && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
kill -0 $p 2>/dev/null && echo "vlrun did not end" && kill -KILL $p
wait $p
echo "status $?"
)";
  const RProcessResult r =
      RunCommand("cd " + Quote(dir.Path().string()) + " && env TMPDIR=" + Quote(dir / "tmp") +
                 " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 xvfb-run -a sh window.sh " +
                 Quote(BuiltProgram("vlrun")) + " " + Quote(game));
  EXPECT_EQ(r.out, "status 3\n") << r.err << ReadFile(dir.Path() / "out.txt");
}

// In secure mode nothing a game writes leaves its working and temporary folders: not by a path name
// (each function with its own message, or the general one), and not by a plain name whose link
// leads outside. Reading by path stays allowed.
TEST_F(DesktopRun, SecureModeKeepsWritesInTheGamesFolders) {
  const fs::path games = dir.Path() / "games", outside = dir.Path() / "outside";
  fs::create_directories(outside);
  std::ofstream(outside / "kept.txt") << "kept";
  const std::string prefs =
      Pack(OneRoom("registry_write_real_ext('\\\\Software\\\\Velmora\\\\Version 8.1\\\\Preferences', "
                   "'Warning', 1); game_end()"),
           games, "prefs.vlg");
  ASSERT_EQ(Play(Quote(prefs)).status, 0);
  fs::create_symlink(outside / "kept.txt", games / "link.txt");
  fs::create_symlink(outside / "linked.png", games / "linked.png");
  const std::string out = outside.string();
  const struct {
    std::string code, message;
  } cases[] = {
      {"f = file_text_open_write('link.txt')", "In secure mode you cannot write file link.txt"},
      {"f = file_text_open_write('data\\\\save.txt')", "In secure mode you cannot write file data\\save.txt"},
      {"ini_open('" + out + "/opts.ini'); ini_write_real('a', 'b', 1)", kOutside},
      {"b = background_create_color(4, 4, c_red); background_save(b, '" + out + "/back.png')", kOutside},
      {"b = background_create_color(4, 4, c_red); background_save(b, 'linked.png')", kOutside},
      {"action_snapshot('" + out + "/shot.png')", kOutside},
      {"s = surface_create(4, 4); surface_save(s, '" + out + "/surface.png')", kOutside},
      {"screen_save_part('" + out + "/part.bmp', 0, 0, 4, 4)", kOutside},
      {"game_save('C:save.sav')", "In secure mode you cannot save game to file C:save.sav"},
  };
  for (const auto& c : cases) {
    const std::string game = Pack(OneRoom(c.code + "; game_end()"), games);
    const RProcessResult r = Play(Quote(game));
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.code << "\n" << r.err;
  }
  EXPECT_EQ(ReadFile(outside / "kept.txt"), "kept");
  for (const char* name : {"opts.ini", "back.png", "linked.png", "shot.png", "surface.png", "part.bmp"})
    EXPECT_FALSE(fs::exists(outside / name)) << name;
  EXPECT_FALSE(fs::exists(dir.Path() / "data" / "vlrun" / "drive_c" / "save.sav"));
  // Reading by path, and writing a plain name in the game's folder, stay allowed.
  const RProcessResult allowed = Play(Quote(Pack(
      OneRoom("f = file_text_open_read('" + out +
              "/kept.txt'); show_debug_message(file_text_read_string(f)); "
              "file_text_close(f); f = file_text_open_write('mine.txt'); file_text_write_string(f, 'ok'); "
              "file_text_close(f); game_end()"),
      games)));
  EXPECT_EQ(allowed.out, "kept\n") << allowed.err;
  EXPECT_EQ(ReadFile(games / "mine.txt"), "ok");
}

// Two games writing the registry at once keep every value of both.
TEST_F(DesktopRun, TwoGamesWritingTheRegistryAtOnceKeepAllValues) {
  std::string commands;
  for (const char* prefix : {"a", "b"}) {
    const std::string game = Pack(OneRoom(std::string("for (i = 0; i < 100; i += 1) registry_write_real('") +
                                          prefix + "' + string(i), i); game_end()"),
                                  dir.Path() / prefix);
    commands += "(" + Command(Quote(game)) + ") & ";
  }
  ASSERT_EQ(RunCommand(commands + "wait").status, 0);
  int values = 0;
  for (const std::string& line : SplitLines(ReadFile(dir.Path() / "config" / "vlrun" / "registry.txt")))
    values += line.starts_with("binary a") || line.starts_with("binary b");
  EXPECT_EQ(values, 200);
}

// A save killed at any moment leaves the player's previous save or the new one, never a part: every
// save of this game has the same size, and a torn one would be shorter.
TEST_F(DesktopRun, AKilledSaveLeavesAWholeSave) {
  const std::string game = Pack(R"j({"objects": [{"name": "obj", "events": [
        {"type": "create", "actions": [{"code": "global.big = string_repeat('ab', 1000000)"}]},
        {"type": "step", "actions": [{"code": "game_save('save.sav')"}]}]}],
      "rooms": [{"name": "rm", "instances": [{"x": 0, "y": 0, "object": "obj"}]}]})j",
                                dir.Path() / "games");
  const fs::path save = dir.Path() / "games" / "save.sav";
  ASSERT_EQ(Play("--steps 1 " + Quote(game)).status, 0);
  const uintmax_t size = fs::file_size(save);
  ASSERT_EQ(Play("--steps 3 " + Quote(game)).status, 0);
  ASSERT_EQ(fs::file_size(save), size);
  std::ofstream(dir.Path() / "kill.sh") << R"sh(
for d in 0.05 0.1 0.15 0.2 0.25 0.3 0.35 0.4 0.45 0.5 0.55 0.6 0.65 0.7 0.75 0.8; do
  "$1" --headless "$2" & p=$!
  sleep $d
  kill -KILL $p
  wait $p 2>/dev/null
  [ "$(stat -c %s "$3")" = "$4" ] || echo "torn after $d s"
done
)sh";
  const RProcessResult r =
      RunCommand("cd " + Quote(dir.Path().string()) + " && sh kill.sh " + Quote(BuiltProgram("vlrun")) + " " +
                 Quote(game) + " " + Quote(save.string()) + " " + std::to_string(size));
  EXPECT_EQ(r.out, "") << r.err;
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
