// End to end: vlpack writes games and vlrun plays them headless.
#include "tests/support/Test_Process.h"
#include "tests/support/Test_Support.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace vl::test {
namespace {

// Writes in text mode, which is enough for the JSON and filler files here; the stream closes at
// the end of the statement.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path) << text;
}

// Runs the built vlpack and vlrun as shell commands; each test gets its own scratch folders, dir
// for games and projects and tmp for vlrun's temporary files.
class VlpackVlrun : public ::testing::Test {
protected:
  std::string Vlrun() const { return Quote(BuiltProgram("vlrun")); }
  std::string Vlpack() const { return Quote(BuiltProgram("vlpack")); }
  // Runs vlrun with the system temporary folder pointed into a scratch folder.
  RProcessResult Play(const std::string& args) {
    // Unsets temp and tmp and points TMPDIR at tmp, so vlrun's temporary files land in a folder
    // the test owns.
    return RunCommand("env -u temp -u tmp TMPDIR=" + Quote(tmp.Path().string()) + " " + Vlrun() + " " + args);
  }
  TScratchDir dir, tmp;
};

TEST_F(VlpackVlrun, ExampleGameStandaloneAndAppended) {
  // game is the standalone pack; app is the same game put onto a copy of vlrun with --runner.
  const std::string game = dir / "hello.vlg", app = dir / "hello";
  const RProcessResult packed =
      RunCommand(Vlpack() + " " + Quote(SourceFile("examples/hello")) + " -o " + Quote(game));
  // ASSERT stops the test if packing failed, since every later step needs the game.
  ASSERT_EQ(packed.status, 0);
  // One line on success: what the game holds and its size.
  EXPECT_EQ(packed.out, "wrote " + game + ": 2 objects, 3 rooms, 3.8 MB\n");
  // The pack holds at least 3,800,004 bytes, in line with the 3.8 MB that vlpack reports.
  EXPECT_GE(fs::file_size(game), 3800004u);
  RProcessResult r = Play("--headless " + Quote(game));
  EXPECT_EQ(r.status, 0) << r.err;

  // Debug information can hold the marker's byte pattern, so games go onto a stripped runner.
  const std::string runner = dir / "vlrun";
  // strip -o writes a stripped copy and leaves the built vlrun as it is.
  ASSERT_EQ(RunCommand("strip -o " + Quote(runner) + " " + Vlrun()).status, 0);
  ASSERT_EQ(RunCommand(Vlpack() + " " + Quote(SourceFile("examples/hello")) + " -o " + Quote(app) +
                       " --runner " + Quote(runner))
                .status,
            0);
  // The app runs directly, with no game argument, so it has to find the game inside itself.
  r = RunCommand("env TMPDIR=" + Quote(tmp.Path().string()) + " " + Quote(app) + " --headless");
  EXPECT_EQ(r.status, 0) << r.err;
  // The temporary folder is gone after the run.
  EXPECT_TRUE(fs::is_empty(tmp.Path()));
}

TEST_F(VlpackVlrun, RunnerHoldingTheMarkerPatternIsRefused) {
  // A runner of 3,900,000 zero bytes with an eight-byte pattern written at offset 3,850,000;
  // vlpack is expected to refuse it before writing anything.
  std::string runner(3900000, '\0');
  const char pattern[] = {'x', 0, 'x', '\xF7', '\x67', 'x', '\x14', 'x'};
  runner.replace(3850000, 8, pattern, 8);
  WriteFile(dir / "runner", runner);
  const RProcessResult r = RunCommand(Vlpack() + " " + Quote(SourceFile("examples/hello")) + " -o " +
                                      Quote(dir / "app") + " --runner " + Quote(dir / "runner"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("holds the marker's byte pattern"), std::string::npos) << r.err;
  // A refusal leaves no partial app behind.
  EXPECT_FALSE(fs::exists(dir / "app"));
}

TEST_F(VlpackVlrun, WindowBackendWithoutADisplay) {
  const std::string game = dir / "window.vlg";
  ASSERT_EQ(RunCommand(Vlpack() + " " + Quote(SourceFile("examples/hello")) + " -o " + Quote(game)).status,
            0);
  // SDL's dummy video driver lets the window backend start without a display, which is why
  // --headless is left out here.
  const RProcessResult r = RunCommand("env SDL_VIDEODRIVER=dummy TMPDIR=" + Quote(tmp.Path().string()) + " " +
                                      Vlrun() + " " + Quote(game));
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(VlpackVlrun, TraceLogBesideTheGame) {
  const std::string game = dir / "traced.vlg";
  ASSERT_EQ(RunCommand(Vlpack() + " " + Quote(SourceFile("examples/hello")) + " -o " + Quote(game)).status,
            0);
  ASSERT_EQ(Play("--headless " + Quote(game) + " --QXTrace").status, 0);
  // Trace.log is looked for in dir, the folder that holds the game.
  std::ifstream log(dir / "Trace.log");
  std::string first, second, line, last;
  std::getline(log, first), std::getline(log, second);
  while (std::getline(log, line)) last = line;
  // The log opens with a line of 86 asterisks, then a line naming vlrun, and its last line is
  // Ready.
  EXPECT_EQ(first, std::string(86, '*'));
  EXPECT_NE(second.find("vlrun"), std::string::npos);
  EXPECT_EQ(last, "Ready");

  // --verbose also copies each line to standard error, after the time of day.
  const RProcessResult verbose = Play("--headless --verbose " + Quote(game));
  ASSERT_EQ(verbose.status, 0) << verbose.err;
  // The stamp is the text from the start of Ready's line up to its space; if that line is the
  // first, rfind gives npos, and npos + 1 wraps to 0 while the length wraps to ready, so the stamp
  // still starts at offset 0.
  const size_t ready = verbose.err.find(" Ready\n");
  ASSERT_NE(ready, std::string::npos) << verbose.err;
  const std::string stamp =
      verbose.err.substr(verbose.err.rfind('\n', ready) + 1, ready - verbose.err.rfind('\n', ready) - 1);
  EXPECT_EQ(stamp.size(), 12u) << stamp; // hh:mm:ss.mmm
  EXPECT_EQ(stamp[2], ':') << stamp;
  EXPECT_EQ(stamp[8], '.') << stamp;
}

TEST_F(VlpackVlrun, FailuresHaveMessagesAndStatuses) {
  const std::string notGame = dir / "notgame.bin";
  WriteFile(notGame, std::string(100, 'x'));
  struct RCase {
    std::string args;
    int status;
    std::string err;
  };
  // Load failures exit with 1 and print two lines, the runner's own error text and then vlrun
  // naming the file, with the system's reason when there is one; bad options exit with 2.
  const RCase cases[] = {
      {"--headless " + Quote(dir / "missing.vlg"), 1,
       "Error: Cannot read the game file.\nvlrun: " + (dir / "missing.vlg") +
           " could not be loaded or prepared: No such file or directory\n"},
      {"--headless " + Quote(notGame), 1,
       "Error: Not a valid game file.\nvlrun: " + notGame + " could not be loaded or prepared\n"},
      {"--headless --steps -3 x", 2, ""},
      {"--headless --bogus", 2, ""},
  };
  for (const RCase& c : cases) {
    const RProcessResult r = Play(c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    // An empty err means only the status is checked.
    if (!c.err.empty()) {
      EXPECT_EQ(r.err, c.err) << c.args;
    }
  }
  // Without a game, and with none appended to it, vlrun shows how to use it.
  const RProcessResult bare = Play("--headless");
  // Status 2 matches the bad-option cases: a missing game counts as a usage error.
  EXPECT_EQ(bare.status, 2);
  EXPECT_NE(bare.err.find("Usage: vlrun [OPTIONS] [GAME]"), std::string::npos) << bare.err;
}

TEST_F(VlpackVlrun, CorruptGameExitsWithoutADialog) {
  const std::string game = dir / "corrupt.vlg";
  ASSERT_EQ(RunCommand(Vlpack() + " " + Quote(SourceFile("examples/hello")) + " -o " + Quote(game)).status,
            0);
  {
    // Opening for both input and output keeps the file's contents; output alone would truncate it.
    std::fstream f(game, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(-5, std::ios::end);
    // The byte five from the end is overwritten; the inner scope closes the stream, so the change
    // is on disk before vlrun reads it.
    f.put('\x5A');
  }
  const RProcessResult r = Play("--headless " + Quote(game));
  EXPECT_EQ(r.status, 1);
  // All of standard error is compared, so any extra output fails the test.
  EXPECT_EQ(r.err, "vlrun: the game data is corrupt (checksum mismatch)\n");
}

// vlpack refuses a project that cannot run, naming the file, the line and the key of each problem,
// with the runner's own texts for code that does not compile.
TEST_F(VlpackVlrun, ProjectsThatCannotRunAreRefused) {
  fs::create_directory(dir.Path() / "bad");
  // Every case rewrites this one game.json, so the expected line numbers count lines of each
  // case's own project text.
  const std::string file = (dir.Path() / "bad" / "game.json").string();
  struct RCase {
    std::string what, project;
    std::vector<std::string> messages;
  };
  // A room placing one instance of obj, appended to projects that need one; it begins with a
  // newline, which moves the rooms key down a line.
  const std::string room = R"j(
  "rooms": [{"name": "rm", "instances": [{"object": "obj"}]}])j";
  const RCase cases[] = {
      {"script error",
       "{\n  \"scripts\": [\n    {\"name\": \"ok\", \"code\": \"return 1\"},\n"
       "    {\"name\": \"broken\", \"code\": \"a = 1;\\r\\nb = ;\"}\n  ]\n}",
       {file + ":4: scripts[1]: COMPILATION ERROR in Script: broken\nError in code at line 2:\n   \nb = ;\n"
               "       ^\nat position 6: Unexpected symbol in expression.\n"}},
      {"room order",
       R"j({"room_order": [0, 3],)j" + room + "\n,\n\"objects\": [{\"name\": \"obj\"}]}",
       {file + ":1: room_order[1]: room 3 does not exist\n"}},
      {"unknown function",
       R"j({"objects": [{"name": "obj", "events": [{"type": "create", "actions": [
         {"function": "show_debug_message", "args": ["'hi'"]},
         {"function": "no_such_function"},
         {"code": "x = 1\ny = frobnicate(2)"}]}]}],)j" +
           room + "}",
       {file + ":3: objects[0].events[0].actions[1]: Failed to locate action function no_such_function\n",
        file + ":4: objects[0].events[0].actions[2]: FATAL ERROR in\naction number 3\nof Create Event\n"
               "for object obj:\n\nCOMPILATION ERROR in code action\nError in code at line 2:\n"
               "   y = frobnicate(2)\n      ^\nat position 5: Unknown function or script: frobnicate\n"}},
      {"argument and references",
       R"j({"objects": [{"name": "obj", "sprite": 2, "events": [{"type": "step", "number": 1, "actions": [
         {"function": "show_debug_message", "args": ["x +"]}]}]}],)j" +
           room + "}",
       {file + ":1: objects[0].sprite: sprite 2 does not exist\n",
        file + ":2: objects[0].events[0].actions[0].args[0]: FATAL ERROR in\naction number 1\nof Begin Step "
               "Event\nfor object obj:\n\nCOMPILATION ERROR in argument 0\nError in expression:x +\n"
               " position 3: Unexpected symbol in expression.\n"}},
      {"function action arguments",
       R"j({"objects": [{"name": "obj", "events": [{"type": "create", "actions": [
         {"function": "draw_rectangle_color", "args": ["0", "0", "10", "10"]},
         {"function": "sound_play", "args": ["boom"], "arg_kinds": [1]}]}]}],)j" +
           room + "}",
       {file + ":2: objects[0].events[0].actions[0]: Action function draw_rectangle_color takes 9 "
               "arguments, not 4\n",
        file + ":3: objects[0].events[0].actions[1].args[0]: Action function sound_play takes a number as "
               "ind, not text\n"}},
      {"wrong type",
       "{\"objects\": [\n  {\"name\": \"obj\",\n   \"depth\": \"deep\"}]," + room + "}",
       {file + ":3: objects[0].depth: type must be number, but is string\n"}},
      {"missing file",
       "{\"sprites\": [{\"name\": \"s\",\n \"file\": \"nope.png\"}]}",
       {file + ":1: sprites[0]: cannot read " + (dir.Path() / "bad" / "nope.png").string() +
        ": No such file or directory\n"}},
      {"syntax", "{\"rooms\": [\n  {\"name\": }]}", {file + ":2:12: syntax error while parsing value"}},
      {"bad font",
       "{\"fonts\": [null,\n  {\"name\": \"fnt_a\",\n   \"first\": 64, \"last\": 40}]}",
       {file + ":3: fonts[1].last: a font's last code 40 is below its first code 64\n"}},
      {"names used twice",
       "{\"scripts\": [{\"name\": \"scr\", \"code\": \"\"},\n  {\"name\": \"scr\", \"code\": \"\"}],\n"
       " \"objects\": [{\"name\": \"obj\"}, {\"name\": \"scr\"}, {\"name\": \"obj\"}]}",
       {file + ":2: scripts[1].name: script 0 is named scr too: names of one kind must differ\n",
        file + ":3: objects[2].name: object 0 is named obj too: names of one kind must differ\n"}},
      {"font name is a constant",
       "{\"fonts\": [{\"name\": \"fnt_a\"}],\n \"scripts\": [{\"name\": \"s\", \"code\": \"fnt_a = 2\"}]}",
       {file + ":2: scripts[0]: COMPILATION ERROR in Script: s\n"}},
  };
  for (const RCase& c : cases) {
    WriteFile(file, c.project);
    // The output name is the same each time; a refused project must leave it absent, as checked
    // below.
    const RProcessResult r = RunCommand(Vlpack() + " " + Quote(dir / "bad") + " -o " + Quote(dir / "x.vlg"));
    EXPECT_EQ(r.status, 1) << c.what;
    for (const std::string& message : c.messages)
      EXPECT_NE(r.err.find("vlpack: " + message), std::string::npos) << c.what << "\n" << r.err;
    EXPECT_FALSE(fs::exists(dir / "x.vlg")) << c.what;
  }
  // --no-check writes what the runner will refuse, for trying its own messages.
  WriteFile(file, cases[2].project);
  // cases[2] is the unknown-function project; with --no-check vlpack writes it and exits 0.
  EXPECT_EQ(RunCommand(Vlpack() + " --no-check " + Quote(dir / "bad") + " -o " + Quote(dir / "x.vlg")).status,
            0);
}

// The worked example of the guide to writing games packs and prints what the guide says it prints.
TEST_F(VlpackVlrun, TheGuidesWorkedExamplePlaysAsShown) {
  std::ifstream in(SourceFile("docs/writing-games.md"));
  const std::string guide{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Takes the guide's first json fence; 8 is the length of the opening fence line, so the project
  // text runs from just after it to the next closing fence.
  const size_t start = guide.find("```json\n"), stop = guide.find("```\n", start + 8);
  ASSERT_NE(stop, std::string::npos);
  fs::create_directory(dir.Path() / "bounce");
  WriteFile(dir / "bounce/game.json", guide.substr(start + 8, stop - start - 8));
  // The shown output follows the first line ending in bounce.vlg after the project; 11 skips that
  // text and its newline.
  const size_t shown = guide.find("bounce.vlg\n", stop);
  ASSERT_NE(shown, std::string::npos);
  std::string expected;
  std::istringstream lines(guide.substr(shown + 11));
  // Collects the lines that follow while they are indented by four spaces, stripping the indent,
  // and stops at the first line without it: "    42" becomes "42" plus a newline.
  for (std::string line; std::getline(lines, line) && line.rfind("    ", 0) == 0;)
    expected += line.substr(4) + "\n";
  ASSERT_EQ(RunCommand(Vlpack() + " " + Quote(dir / "bounce") + " -o " + Quote(dir / "bounce.vlg")).status,
            0);
  const RProcessResult r = Play("--headless " + Quote(dir / "bounce.vlg"));
  EXPECT_EQ(r.status, 0) << r.err;
  // Standard output must equal the guide's text exactly, line for line.
  EXPECT_EQ(r.out, expected);
}

TEST_F(VlpackVlrun, ProjectErrorsAreReported) {
  fs::create_directory(dir.Path() / "bad");
  WriteFile(dir / "bad/game.json", R"({"game_id": 1, "setings": {}})");
  RProcessResult r = RunCommand(Vlpack() + " " + Quote(dir / "bad") + " -o " + Quote(dir / "x.vlg"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(":1: setings: unknown key \"setings\""), std::string::npos) << r.err;
  // A missing loading image is reported with both the key path and the file, with the system's
  // reason.
  WriteFile(dir / "bad/game.json", R"({"settings": {"loading_image": "nothere.png"}})");
  r = RunCommand(Vlpack() + " " + Quote(dir / "bad") + " -o " + Quote(dir / "x.vlg"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("settings.loading_image: cannot read"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("nothere.png: No such file or directory"), std::string::npos) << r.err;
}

// The forms the runner takes beyond the language are warnings: shown with their place, the game
// written; with --warnings-as-errors nothing is written.
TEST_F(VlpackVlrun, LenientFormsAreWarnings) {
  fs::create_directory(dir.Path() / "lenient");
  // The first code line uses an empty index and the second ends a call with a comma; both are
  // accepted with a warning.
  WriteFile(dir / "lenient/game.json",
            R"j({"scripts": [{"name": "s", "code": "a[] = 1;\nshow_debug_message(a[0], )"}],
    "rooms": [{"name": "rm"}]})j");
  const std::string command = Vlpack() + " " + Quote(dir / "lenient") + " -o " + Quote(dir / "x.vlg");
  RProcessResult r = RunCommand(command);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("scripts[0]: Warning in code at line 1:"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("an empty index, taken as [0]"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Warning in code at line 2:"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("a comma after the last argument, taken as nothing"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(dir / "x.vlg"));
  // Removed so that the next run's refusal shows as the file's absence.
  fs::remove(dir / "x.vlg");
  r = RunCommand(command + " --warnings-as-errors");
  EXPECT_EQ(r.status, 1);
  // With --warnings-as-errors the two warnings are the two problems reported.
  EXPECT_NE(r.err.find("vlpack: 2 problems; nothing written"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir / "x.vlg"));
}

// Code may come from files of the project or as an array of lines wherever code goes; an error in a
// code file is named at its file, line and column, the key path after it.
TEST_F(VlpackVlrun, CodeFilesAndLinesWithErrorsWhereEditorsJump) {
  fs::create_directories(dir.Path() / "coded" / "code");
  WriteFile(dir / "coded/code/hello.vls", "show_debug_message('hello from a file')");
  WriteFile(dir / "coded/code/room.vls", "show_debug_message('room ' + string(room_width))");
  // Code comes in each form: files for an action, a trigger condition and a room, and arrays of
  // lines for a script and an action.
  WriteFile(dir / "coded/game.json", R"j({
    "scripts": [{"name": "twice", "code": ["var n;", "n = argument0 * 2;", "return n;"]}],
    "triggers": [{"name": "never", "condition": {"file": "code/never.vls"}}],
    "objects": [{"name": "o", "events": [{"type": "create", "actions": [{"code": {"file": "code/hello.vls"}},
      {"code": ["show_debug_message(twice(21));", "game_end()"]}]}]}],
    "rooms": [{"name": "rm", "width": 200, "code": {"file": "code/room.vls"},
               "instances": [{"x": 0, "y": 0, "object": "o"}]}]})j");
  // never.vls has to exist by the time vlpack runs.
  WriteFile(dir / "coded/code/never.vls", "return false");
  const std::string pack = Vlpack() + " " + Quote(dir / "coded") + " -o " + Quote(dir / "coded.vlg");
  RProcessResult r = RunCommand(pack);
  ASSERT_EQ(r.status, 0) << r.err;
  r = Play("--headless " + Quote(dir / "coded.vlg"));
  // Expected order: the instance's create actions print the file's greeting and twice(21) = 42,
  // then the room's code prints its width, 200.
  EXPECT_EQ(r.out, "hello from a file\n42\nroom 200\n") << r.err;

  // Breaks hello.vls on its third line: in "b = a +* 2;" the * is the eighth character, hence :3:8
  // below.
  WriteFile(dir / "coded/code/hello.vls", "var a;\na = 1;\nb = a +* 2;");
  r = RunCommand(pack);
  EXPECT_EQ(r.status, 1);
  const std::string file = (dir.Path() / "coded" / "code" / "hello.vls").string();
  // For a code file, file:line:column comes first and the key path follows in parentheses.
  EXPECT_NE(r.err.find(file + ":3:8: Unexpected symbol in expression. (objects[0].events[0].actions[0])"),
            std::string::npos)
      << r.err;
  // An object with a text key is not one of the accepted code forms.
  WriteFile(dir / "coded/game.json", R"j({"scripts": [{"name": "s", "code": {"text": "x"}}]})j");
  r = RunCommand(pack);
  EXPECT_NE(r.err.find("code is a text, an array of lines or {\"file\": NAME}"), std::string::npos) << r.err;
}

// vlpack --new writes a project that packs and plays as it is, never into a folder that holds
// anything; --run plays what was written, with vlrun's options after --.
TEST_F(VlpackVlrun, ANewProjectPacksAndPlays) {
  const std::string folder = dir / "mine";
  RProcessResult r = RunCommand(Vlpack() + " --new " + Quote(folder));
  ASSERT_EQ(r.status, 0) << r.err;
  // A second --new into the now non-empty folder is refused with 1.
  EXPECT_EQ(RunCommand(Vlpack() + " --new " + Quote(folder)).status, 1);
  // Everything after -- goes to vlrun: 30 headless steps, with a screenshot at step 30.
  r = RunCommand(Vlpack() + " " + Quote(folder) + " -o " + Quote(dir / "mine.vlg") +
                 " --run -- --headless --steps 30 --screenshot 30:" + Quote(dir / "shot.png"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("1 sprite, 1 sound, 1 font, 1 object, 1 room"), std::string::npos) << r.out;
  // The new project packs and plays with nothing on standard error, not even warnings.
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(fs::exists(dir / "shot.png")) << "vlrun played it";
  // Packing without an output path exits with 2.
  EXPECT_EQ(RunCommand(Vlpack() + " " + Quote(folder)).status, 2) << "no -o";
}

// An alarm event beyond the twelve alarms is a warning: it never happens. So is a font face that is
// not installed, naming the face that stands in for it.
TEST_F(VlpackVlrun, AlarmsBeyondElevenAndMissingFacesAreWarnings) {
  fs::create_directory(dir.Path() / "alarms");
  // Alarm 11 is the last valid one and draws no warning; the lower-case dejavu sans face is
  // expected to be installed on the machine running the test.
  WriteFile(dir / "alarms/game.json", R"j({"objects": [{"name": "o", "events": [
      {"type": "alarm", "number": 11}, {"type": "alarm", "number": 12}]}], "rooms": [{"name": "rm"}],
    "fonts": [{"name": "f", "family": "dejavu sans"}, {"name": "g", "family": "No Such Face Anywhere"}]})j");
  const RProcessResult r = RunCommand(Vlpack() + " " + Quote(dir / "alarms") + " -o " + Quote(dir / "x.vlg"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("objects[0].events[1].number: Warning: alarm 12 never goes off (alarms are 0 to 11)"),
            std::string::npos)
      << r.err;
  // Nothing is reported for events[0], the alarm 11 event.
  EXPECT_EQ(r.err.find("events[0]"), std::string::npos) << r.err;
  // Only the text up to the opening quote of the substitute face's name is checked.
  EXPECT_NE(r.err.find("fonts[1].family: Warning: the face \"No Such Face Anywhere\" is not installed; \""),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("fonts[0]"), std::string::npos) << "an installed face, whatever its letter case";
}

} // namespace
} // namespace vl::test

namespace vl::test {
namespace {

TEST(VlrunListFunctions, NamesInTableOrder) {
  // Runs the built vlrun directly, with no fixture and no scratch folders, since no game is given.
  const RProcessResult r = RunCommand(Quote(BuiltProgram("vlrun")) + " --list-functions");
  ASSERT_EQ(r.status, 0);
  std::vector<std::string> names;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) names.push_back(line);
  // Index of a name, or names.size() when it is absent, so a missing name compares after every
  // present one.
  auto at = [&](const std::string& name) {
    return std::find(names.begin(), names.end(), name) - names.begin();
  };
  // Guards the comparisons below against show_debug_message being absent.
  ASSERT_LT(at("show_debug_message"), long(names.size()));
  // Families register in their fixed order: math before game-level functions before data structures.
  EXPECT_LT(at("random"), at("show_error"));
  EXPECT_LT(at("show_error"), at("show_debug_message"));
  EXPECT_LT(at("show_debug_message"), at("ds_list_create"));
}

// No function goes missing as the families move from one way of registering to another: the table
// holds every name of Function_Names.txt and no other (a new function adds its name there), and the
// long form gives each one its number of arguments.
TEST(VlrunListFunctions, EveryNameOfTheListWithItsArity) {
  const RProcessResult r = RunCommand(Quote(BuiltProgram("vlrun")) + " --list-functions=long");
  ASSERT_EQ(r.status, 0);
  std::vector<std::string> names;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string name, arity;
    words >> name >> arity;
    // The arity is all digits or the one range 0-16; any other form fails with the line shown.
    EXPECT_TRUE(arity == "0-16" ||
                (!arity.empty() && arity.find_first_not_of("0123456789") == std::string::npos))
        << line;
    names.push_back(name);
  }
  // Sorted before comparing, so Function_Names.txt must hold one name per line, already in the
  // same byte order, with the same names the table lists.
  std::sort(names.begin(), names.end());
  std::vector<std::string> listed;
  std::ifstream list(SourceFile("tests/tools/Function_Names.txt"));
  for (std::string name; std::getline(list, name);) listed.push_back(name);
  EXPECT_EQ(names, listed);
}

} // namespace
} // namespace vl::test
