// Whole games: vlpack writes small projects, vlrun plays them headless, and the events' messages on
// standard output show what ran and in which order.
#include "image/BM32_Bitmap.h"
#include "tests/support/Test_Process.h"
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

// Each test gets a fresh scratch folder through dir, and Play writes, packs and runs the project
// there. Files a game writes by a relative path land in that folder and are read back from it:
// saves, the error log, Trace.log and included files. packing starts empty and keeps any vlpack
// options a test sets for every later Play in that test.
class GameRun : public ::testing::Test {
protected:
  // Packs the project (the text of its game.json) and plays it headless in the scratch folder, with
  // the user's settings in the scratch folder too; `after` follows the game on the command line.
  RProcessResult Play(const std::string& project, const std::string& options, const std::string& after = "") {
    // Every Play in a test writes to the same game folder and the same game.vlg, so a test that
    // plays several projects replaces the previous one each time. create_directories does nothing
    // when the folder is already there.
    const std::filesystem::path folder = dir.Path() / "game";
    std::filesystem::create_directories(folder);
    // The temporary stream is closed at the end of this statement, so game.json is complete on
    // disk before vlpack reads it.
    std::ofstream(folder / "game.json") << project;
    const std::string game = dir / "game.vlg";
    // With packing empty the command gets a doubled space, which the shell ignores.
    const RProcessResult packed = RunCommand(Quote(BuiltProgram("vlpack")) + " " + packing + " " +
                                             Quote(folder.string()) + " -o " + Quote(game));
    // EXPECT rather than ASSERT, because ASSERT_* macros only work in functions returning void. A
    // failed pack is recorded, but vlrun still runs on whatever game.vlg holds, so each test
    // checks the run's status too.
    EXPECT_EQ(packed.status, 0) << packed.err;
    // The cd makes the scratch folder the game's working folder. TMPDIR and XDG_CONFIG_HOME keep
    // temporary files and the user settings (config/vlrun/vlrun.conf, registry.txt,
    // gamecontrollerdb.txt) inside it as well. Whatever is in after comes past the game file,
    // where the game sees it as its parameters.
    return RunCommand("cd " + Quote(dir.Path().string()) + " && env TMPDIR=" + Quote(dir.Path().string()) +
                      " XDG_CONFIG_HOME=" + Quote(dir / "config") + " " + Quote(BuiltProgram("vlrun")) +
                      " --headless " + options + " " + Quote(game) + " " + after);
  }
  // Reads the whole log that the game writes when its settings ask for error writing. A missing
  // file gives an empty string, so an empty result also means nothing was logged.
  std::string ErrorLog() {
    std::ifstream log(dir / "game_errors.log");
    return {std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
  }
  TScratchDir dir;
  std::string packing; // vlpack's options
};

// Every event here prints its own name, so the output is the order in which the runner calls them.
TEST_F(GameRun, StepOrder) {
  const std::string project = R"j({
    "objects": [{"name": "obj_trace", "events": [
      {"type": "create", "actions": [{"code": "show_debug_message('create')"}]},
      {"type": "step", "number": 1, "actions": [{"code": "show_debug_message('begin step')"}]},
      {"type": "keyboard", "number": 0, "actions": [{"code": "show_debug_message('keyboard no key')"}]},
      {"type": "keypress", "number": 0, "actions": [{"code": "show_debug_message('key press no key')"}]},
      {"type": "keyrelease", "number": 0, "actions": [{"code": "show_debug_message('key release no key')"}]},
      {"type": "step", "number": 0, "actions": [{"code": "show_debug_message('step')"}]},
      {"type": "step", "number": 2, "actions": [{"code": "show_debug_message('end step')"}]},
      {"type": "draw", "actions": [{"code": "show_debug_message('draw')"}]},
      {"type": "other", "number": 2, "actions": [{"code": "show_debug_message('game start')"}]},
      {"type": "other", "number": 4, "actions": [{"code": "show_debug_message('room start')"}]},
      {"type": "other", "number": 5, "actions": [{"code": "show_debug_message('room end')"}]},
      {"type": "other", "number": 3, "actions": [{"code": "show_debug_message('game end')"}]}
    ]}],
    "rooms": [{"name": "rm", "instances": [{"x": 0, "y": 0, "object": "obj_trace"}]}]
  })j";
  // Two steps, then the limit ends the game, which brings the room end and game end events.
  const RProcessResult r = Play(project, "--steps 2");
  ASSERT_EQ(r.status, 0) << r.err;
  // The events one instance sees in each step, in order. The keyboard events for key 0 run every
  // step even with no key pressed.
  const RLines step = {
      "begin step", "keyboard no key", "key press no key", "key release no key", "step", "end step", "draw"};
  RLines expected = {"create", "game start", "room start", "draw"}; // the room is drawn as it starts
  // The create event comes before game start. The list is then the four opening lines, 2 × 7 step
  // lines and the two closing ones, 20 in all.
  for (int i = 0; i < 2; ++i) expected.insert(expected.end(), step.begin(), step.end());
  expected.insert(expected.end(), {"room end", "game end"});
  EXPECT_EQ(SplitLines(r.out), expected);
}

TEST_F(GameRun, Alarms) {
  // Alarm 0 set to 1 fires in the next step; alarm 1 set to 0 never fires and becomes -1; alarm 3
  // has no event and keeps its value; an alarm event may set its alarm again.
  const std::string project = R"j({
    "objects": [{"name": "obj", "events": [
      {"type": "create", "actions": [{"code": "alarm[0] = 1; alarm[1] = 0; alarm[3] = 2; alarm[2] = 2; steps = 0"}]},
      {"type": "alarm", "number": 0, "actions": [{"code": "show_debug_message('alarm 0 at ' + string(steps))"}]},
      {"type": "alarm", "number": 1, "actions": [{"code": "show_debug_message('alarm 1')"}]},
      {"type": "alarm", "number": 2, "actions": [{"code": "show_debug_message('alarm 2 at ' + string(steps)); alarm[2] = 2"}]},
      {"type": "step", "number": 2, "actions": [{"code": "steps += 1; show_debug_message(string(alarm[1]) + ' ' + string(alarm[3]))"}]}
    ]}],
    "rooms": [{"name": "rm", "instances": [{"x": 0, "y": 0, "object": "obj"}]}]
  })j";
  // Five steps. steps counts end steps, so an alarm firing in step n reads n - 1.
  const RProcessResult r = Play(project, "--steps 5");
  ASSERT_EQ(r.status, 0) << r.err;
  // Traced: step 1 fires alarm 0 (set to 1) while steps is still 0, then the end step prints -1 2.
  // Alarm 2 counts 2 → 1 in step 1 and fires in step 2 at steps 1, setting itself back to 2, so it
  // fires again in step 4 at steps 3. Each of the five end steps prints -1 2.
  EXPECT_EQ(SplitLines(r.out),
            (RLines{"alarm 0 at 0", "-1 2", "alarm 2 at 1", "-1 2", "-1 2", "alarm 2 at 3", "-1 2", "-1 2"}));
}

// Room end runs for every instance before game end runs for any, and both follow the instances'
// room order, a before b.
TEST_F(GameRun, RoomEndBeforeGameEndForEveryInstance) {
  const std::string project = R"j({
    "objects": [{"name": "obj", "events": [
      {"type": "other", "number": 5, "actions": [{"code": "show_debug_message('room end ' + name)"}]},
      {"type": "other", "number": 3, "actions": [{"code": "show_debug_message('game end ' + name)"}]},
      {"type": "step", "actions": [{"code": "if (name == 'b' && ending) game_end()"}]}
    ]}],
    "rooms": [{"name": "rm", "instances": [
      {"x": 0, "y": 0, "object": "obj", "code": "name = 'a'; ending = false"},
      {"x": 0, "y": 0, "object": "obj", "code": "name = 'b'; ending = true"}]}]
  })j";
  // Ended by the game itself, and by --steps as the Esc key would.
  for (const std::string options : {"", "--steps 0", "--steps 3"}) {
    // With no options, b ends the game in its first step. --steps 0 ends it before any step runs,
    // and with --steps 3 b still ends it in step 1. The four lines must be identical in each case.
    const RProcessResult r = Play(project, options);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(SplitLines(r.out), (RLines{"room end a", "room end b", "game end a", "game end b"})) << options;
  }
}

TEST_F(GameRun, PersistentInstanceTravelsAndReplacesItsTwin) {
  // Room 1 holds an instance with the traveller's id: the traveller replaces it, and that instance
  // runs neither its creation code nor its create event.
  const std::string project = R"j({
    "room_order": [0, 1],
    "objects": [
      {"name": "obj_traveller", "persistent": true, "events": [
        {"type": "create", "actions": [{"code": "trips = 0; show_debug_message('traveller created')"}]},
        {"type": "other", "number": 4, "actions": [{"code": "trips += 1; show_debug_message('trips ' + string(trips))"}]},
        {"type": "step", "actions": [{"code": "if (trips == 1) room_goto(1) else game_end()"}]}
      ]},
      {"name": "obj_local", "events": [
        {"type": "create", "actions": [{"code": "show_debug_message('local ' + tag)"}]}
      ]}
    ],
    "rooms": [
      {"name": "rm_a", "instances": [{"x": 0, "y": 0, "object": "obj_traveller", "id": 100001}]},
      {"name": "rm_b", "instances": [
        {"x": 0, "y": 0, "object": "obj_local", "id": 100001, "code": "tag = 'twin'; show_debug_message('twin code')"},
        {"x": 0, "y": 0, "object": "obj_local", "id": 100002, "code": "tag = 'other'"}]}
    ]
  })j";
  // Ten steps is only an upper bound; the traveller's own game_end stops the run after its second
  // room start.
  const RProcessResult r = Play(project, "--steps 10");
  ASSERT_EQ(r.status, 0) << r.err;
  // Traced: the create event prints traveller created and the first room start trips 1, then the
  // step moves to rm_b. There the twin with id 100001 prints neither twin code nor local twin. The
  // instance with id 100002 runs its creation code, then its create event, local other. Only then
  // does the traveller's second room start print trips 2, after which its step calls game_end.
  EXPECT_EQ(SplitLines(r.out), (RLines{"traveller created", "trips 1", "local other", "trips 2"}));
}

TEST_F(GameRun, PersistentRoomKeepsItsInstancesAndSkipsCreation) {
  const std::string project = R"j({
    "room_order": [0, 1],
    "objects": [
      {"name": "obj_home", "events": [
        {"type": "create", "actions": [{"code": "visits = 0; show_debug_message('home created')"}]},
        {"type": "other", "number": 4, "actions": [{"code": "visits += 1; show_debug_message('visit ' + string(visits))"}]},
        {"type": "step", "actions": [{"code": "if (visits < 3) room_goto_next() else game_end()"}]}
      ]},
      {"name": "obj_away", "events": [
        {"type": "create", "actions": [{"code": "show_debug_message('away created')"}]},
        {"type": "step", "actions": [{"code": "room_goto_previous()"}]}
      ]}
    ],
    "rooms": [
      {"name": "rm_home", "persistent": true, "code": "show_debug_message('home code')",
       "instances": [{"x": 0, "y": 0, "object": "obj_home"}]},
      {"name": "rm_away", "instances": [{"x": 0, "y": 0, "object": "obj_away"}]}
    ]
  })j";
  // Twenty steps leave room for the three visits; obj_home ends the game itself after the third.
  const RProcessResult r = Play(project, "--steps 20");
  ASSERT_EQ(r.status, 0) << r.err;
  // Traced: home created comes before home code, so instance create events run before the room's
  // creation code. Each return to the persistent rm_home adds only a room start, with visits kept.
  // rm_away is not persistent, so it creates obj_away anew on each of its two visits.
  EXPECT_EQ(SplitLines(r.out), (RLines{"home created", "home code", "visit 1", "away created", "visit 2",
                                       "away created", "visit 3"}));
}

TEST_F(GameRun, InstancesCreatedAndDestroyedFromCode) {
  // Errors go to the log only, so the missing object does not end the game.
  const std::string project = R"j({
    "settings": {"display_errors": false, "write_errors": true},
    "objects": [
      {"name": "obj_maker", "events": [
        {"type": "create", "actions": [{"code": "a = instance_create(5, 6, obj_made); show_debug_message('made ' + string(a)); instance_create(0, 0, 99)"}]},
        {"type": "step", "actions": [{"code": "with (obj_made) instance_destroy()"}]}
      ]},
      {"name": "obj_made", "events": [
        {"type": "create", "actions": [{"code": "show_debug_message('made create')"}]},
        {"type": "destroy", "actions": [{"code": "show_debug_message('made destroy')"}]},
        {"type": "step", "number": 2, "actions": [{"code": "show_debug_message('made end step')"}]}
      ]}
    ],
    "rooms": [{"name": "rm", "instances": [{"x": 0, "y": 0, "object": "obj_maker"}]}]
  })j";
  const RProcessResult r = Play(project, "--steps 2");
  ASSERT_EQ(r.status, 0) << r.err;
  // made create comes before the made line because instance_create runs the new instance's create
  // event before it returns the id, here 100002. The first step's with destroys that instance, so
  // its end step never prints.
  EXPECT_EQ(SplitLines(r.out), (RLines{"made create", "made 100002", "made destroy"}));
  // The failed instance_create(0, 0, 99) is written to game_errors.log, and the game still runs
  // its step, as made destroy shows.
  EXPECT_NE(ErrorLog().find("Creating instance for non-existing object: 99"), std::string::npos)
      << ErrorLog();
}

// The interaction functions reach the room from code: finding, counting, copying, moving and
// deactivating, with deactivated instances out of every search until they come back (a with over
// all still visits each instance once when its body deactivates some); and sleep.
TEST_F(GameRun, InteractionFunctionsFromCode) {
  const std::string project = R"j({
    "objects": [
      {"name": "obj_seeker", "events": [{"type": "create", "actions": [{"code": "
        near = instance_nearest(0, 0, obj_spot); show_debug_message(string(near.x) + ' ' + string(instance_number(obj_spot)));
        c = instance_copy(false); show_debug_message(string(instance_number(obj_seeker)) + ' ' + string(c.x));
        motion_set(90, 3); show_debug_message(string(round(vspeed)));
        instance_deactivate_object(obj_spot); show_debug_message(string(instance_exists(obj_spot)) + ' ' + string(instance_find(obj_spot, 0)));
        instance_activate_all(); show_debug_message(string(instance_number(obj_spot)));
        n = 0; with (all) { other.n += 1; if (object_index == obj_spot) instance_deactivate_object(id) }
        show_debug_message(string(n) + ' ' + string(instance_number(obj_spot))); instance_activate_all();
        t = current_time; sleep(1500); show_debug_message(string(current_time - t >= 1500));
        with (c) instance_destroy()"}]}]},
      {"name": "obj_spot"}
    ],
    "rooms": [{"name": "rm", "instances": [
      {"x": 50, "y": 0, "object": "obj_spot"}, {"x": 10, "y": 10, "object": "obj_spot"},
      {"x": 7, "y": 0, "object": "obj_seeker"}]}]
  })j";
  // JSON strings may not hold raw line breaks, so the multi-line code is flattened to one line
  // before packing; the JSON outside the string is unaffected.
  std::string oneLine = project;
  std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
  // One step is enough, since everything under test runs in the seeker's create event.
  const RProcessResult r = Play(oneLine, "--steps 1");
  ASSERT_EQ(r.status, 0) << r.err;
  // Traced: the spot at (10, 10) is nearer to (0, 0) than the one at (50, 0), and there are 2
  // spots. The copy doubles the seekers and keeps x 7. motion_set(90, 3) gives vspeed -3. With the
  // spots deactivated, instance_exists gives 0 and instance_find -4; reactivated, there are 2
  // again. with (all) visits the 2 spots, the seeker and its copy once each, so n = 4 and 0 spots
  // stay active. sleep(1500) gives 1.
  EXPECT_EQ(SplitLines(r.out),
            (RLines{"10 2", "2 7", "-3", "0 -4", "2", "4 0", "1"})); // sleep moves the virtual clock
}

TEST_F(GameRun, SavedGameLoadsInAnotherRunOfTheSameGameOnly) {
  // The saving run writes the file from its create event; the loading runs ask for it from theirs,
  // so the load comes before their first step and no room start follows it.
  const std::string saving = R"j({
    "game_id": 77,
    "objects": [{"name": "obj", "events": [
      {"type": "create", "actions": [{"code": "score = 42; x = 40; hp = 5; game_save('s.sav')"}]}
    ]}],
    "rooms": [{"name": "rm", "instances": [{"x": 0, "y": 0, "object": "obj"}]}]
  })j";
  // GAME is not valid JSON; the lambda below puts a number in its place before each packing.
  const std::string loading = R"j({
    "game_id": GAME,
    "settings": {"display_errors": false, "write_errors": true},
    "objects": [{"name": "obj", "events": [
      {"type": "create", "actions": [{"code": "game_load('s.sav')"}]},
      {"type": "other", "number": 4, "actions": [{"code": "show_debug_message('room start')"}]},
      {"type": "step", "actions": [{"code": "show_debug_message(string(x) + ' ' + string(score))"}]}
    ]}],
    "rooms": [{"name": "rm", "instances": [{"x": 0, "y": 0, "object": "obj"}]}]
  })j";
  auto game = [&](const std::string& id) {
    std::string text = loading;
    // Replaces the first GAME only, the one in game_id. text is a copy, so loading stays as
    // written for the next call.
    return text.replace(text.find("GAME"), 4, id);
  };
  // The saving run only has to leave s.sav in the scratch folder, where both loading runs look for
  // it.
  ASSERT_EQ(Play(saving, "--steps 1").status, 0);
  const RProcessResult same = Play(game("77"), "--steps 1");
  ASSERT_EQ(same.status, 0) << same.err;
  // x and score as the saving run left them, 40 and 42, with no room start line among the output.
  EXPECT_EQ(SplitLines(same.out), (RLines{"40 42"}));
  EXPECT_EQ(ErrorLog(), "");
  const RProcessResult other = Play(game("78"), "--steps 1");
  ASSERT_EQ(other.status, 0) << other.err;
  // The refused load leaves x at the room's 0 and score at 0, and again no room start line is
  // printed.
  EXPECT_EQ(SplitLines(other.out), (RLines{"0 0"}));
  // write_errors sends the refusal to game_errors.log, where the test looks for it.
  EXPECT_NE(ErrorLog().find("This is a save file for a different game!"), std::string::npos) << ErrorLog();
}

TEST_F(GameRun, RestartRunsTheGameAgain) {
  const std::string project = R"j({
    "init_code": ["global.steps = 0"],
    "objects": [{"name": "obj", "events": [
      {"type": "other", "number": 2, "actions": [{"code": "show_debug_message('game start')"}]},
      {"type": "other", "number": 3, "actions": [{"code": "show_debug_message('game end')"}]},
      {"type": "step", "actions": [{"code": "global.steps += 1; if (global.steps == 2) game_restart()"}]}
    ]}],
    "rooms": [{"name": "rm", "instances": [{"x": 0, "y": 0, "object": "obj"}]}]
  })j";
  // Step 2 calls game_restart, which runs game end and then game start. The --steps limit then
  // ends the restarted game, which gives the last game end.
  const RProcessResult r = Play(project, "--steps 3");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(SplitLines(r.out), (RLines{"game start", "game end", "game start", "game end"}));
}

TEST_F(GameRun, RoomNumberBeyondTheRoomsIsFatal) {
  const std::string project = R"j({
    "objects": [{"name": "obj", "events": [
      {"type": "step", "actions": [{"code": "room_goto(7)"}, {"code": "show_debug_message('not reached')"}]},
      {"type": "other", "number": 3, "actions": [{"code": "show_debug_message('game end')"}]}
    ]}],
    "rooms": [{"name": "rm", "instances": [{"x": 0, "y": 0, "object": "obj"}]}]
  })j";
  const RProcessResult r = Play(project, "--steps 5");
  EXPECT_EQ(r.status, 3) << r.err; // ended after a fatal error
  // The fatal error is reported on standard error, naming the bad room number.
  EXPECT_NE(r.err.find("Unexisting room number: 7"), std::string::npos) << r.err;
  // Game end still runs after the fatal error, but not reached never prints: the action after
  // room_goto(7) does not run.
  EXPECT_EQ(SplitLines(r.out), (RLines{"game end"}));
}

// game start prints a random draw and every step restarts the game, so each run prints one draw
// per game started.
TEST_F(GameRun, SeedRepeatsRunsAndRestartsReseed) {
  const std::string project = R"j({
    "objects": [{"name": "obj", "events": [
      {"type": "other", "number": 2, "actions": [{"code": "show_debug_message(string(irandom(1000000)))"}]},
      {"type": "step", "actions": [{"code": "game_restart()"}]}
    ]}],
    "rooms": [{"name": "rm", "instances": [{"x": 0, "y": 0, "object": "obj"}]}]
  })j";
  // a and b repeat the same seed and step count and must print the same. c differs in seed and
  // takes one step, enough for one game start.
  const RProcessResult a = Play(project, "--seed 42 --steps 2"), b = Play(project, "--seed 42 --steps 2"),
                       c = Play(project, "--seed 43 --steps 1");
  ASSERT_EQ(a.status, 0) << a.err;
  const RLines lines = SplitLines(a.out);
  // Three lines: the first game start, and one more after each of the two steps' restarts.
  ASSERT_EQ(lines.size(), 3u);
  // Each restart reseeds from --seed, so every game start draws the same number.
  EXPECT_EQ(lines[0], lines[1]);
  EXPECT_EQ(lines[1], lines[2]);
  EXPECT_EQ(a.out, b.out);
  ASSERT_FALSE(c.out.empty());
  // Seed 43 must give a different first draw from seed 42.
  EXPECT_NE(SplitLines(c.out)[0], lines[0]);
}

TEST_F(GameRun, FramesPerSecondFollowTheRoomSpeedOnTheVirtualClock) {
  const std::string project = R"j({
    "objects": [{"name": "obj", "events": [
      {"type": "create", "actions": [{"code": "steps = 0"}]},
      {"type": "step", "actions": [{"code": "steps += 1; if (steps == 1 || steps == 40 || steps == 70) show_debug_message(string(fps))"}]}
    ]}],
    "rooms": [{"name": "rm", "speed": 30, "instances": [{"x": 0, "y": 0, "object": "obj"}]}]
  })j";
  // Seventy steps on a room of speed 30, so steps 40 and 70 both come after more than one second
  // of virtual time.
  const RProcessResult r = Play(project, "--steps 70");
  ASSERT_EQ(r.status, 0) << r.err;
  // fps reads 0 in the first step, before a second has passed, and 30 afterwards, matching the
  // room speed.
  EXPECT_EQ(SplitLines(r.out), (RLines{"0", "30", "30"}));
}

// An action whose function is not found at load calls nothing: as a question it answers false.
TEST_F(GameRun, UnlocatedActionFunctionAnswersFalse) {
  const std::string project = R"j({
    "objects": [{"name": "obj", "events": [
      {"type": "create", "actions": [
        {"function": "no_such_function", "question": true},
        {"code": "show_debug_message('true')"},
        {"kind": "else"},
        {"code": "show_debug_message('false')"},
        {"function": "no_such_function"},
        {"code": "show_debug_message('went on')"}
      ]}
    ]}],
    "rooms": [{"name": "rm", "instances": [{"x": 0, "y": 0, "object": "obj"}]}]
  })j";
  packing = "--no-check"; // vlpack itself refuses such a project
  const RProcessResult r = Play(project, "--steps 1");
  ASSERT_EQ(r.status, 0) << r.err;
  // The failure is reported on standard error when the game loads.
  EXPECT_NE(r.err.find("Failed to locate action function no_such_function"), std::string::npos) << r.err;
  // The unlocated question answers false, so the else branch runs and prints false. The unlocated
  // plain action does nothing, and the next action prints went on.
  EXPECT_EQ(SplitLines(r.out), (RLines{"false", "went on"}));
}

// Packs the bundled hello example from the source tree. There is no --steps, so the game ends
// itself after its three rooms.
TEST_F(GameRun, ExampleGameWalksThroughItsRooms) {
  const std::string game = dir / "hello.vlg";
  ASSERT_EQ(RunCommand(Quote(BuiltProgram("vlpack")) + " " + Quote(SourceFile("examples/hello")) + " -o " +
                       Quote(game))
                .status,
            0);
  // No cd here: the game runs from the test's own working folder.
  const RProcessResult r = RunCommand("env TMPDIR=" + Quote(dir.Path().string()) + " " +
                                      Quote(BuiltProgram("vlrun")) + " --headless " + Quote(game));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(SplitLines(r.out), (RLines{"Hello, world", "Room 1", "Leaving the hall after 3 steps", "Room 2",
                                       "Leaving the garden after 3 steps", "Room 3",
                                       "Leaving the tower after 3 steps", "Goodbye after 3 rooms"}));
}

TEST_F(GameRun, WorldExampleMovesAlongItsPathAndInherits) {
  const std::string game = dir / "world.vlg";
  ASSERT_EQ(RunCommand(Quote(BuiltProgram("vlpack")) + " " + Quote(SourceFile("examples/world")) + " -o " +
                       Quote(game))
                .status,
            0);
  const RProcessResult r =
      RunCommand("env TMPDIR=" + Quote(dir.Path().string()) + " " + Quote(BuiltProgram("vlrun")) +
                 " --headless --steps 100 " + Quote(game));
  ASSERT_EQ(r.status, 0) << r.err;
  // Standard error must be empty: the example loads and runs without a warning.
  EXPECT_EQ(r.err, "");
  // The child object inherits the ball's alarm and game-end events. Drawing keeps the instances
  // sorted by depth, so the child (depth 0) comes before the ball (depth -1).
  EXPECT_EQ(SplitLines(r.out), (RLines{"object 2 ticked 3 times", "object 0 ticked 3 times"}));
}

// Every resource section of game.json gets at least one entry. The files are small: the sound and
// the library hold only a few bytes, while the picture is a real PNG made from a bitmap.
TEST_F(GameRun, GameWithEverySectionLoadsAndRuns) {
  const std::filesystem::path folder = dir.Path() / "every";
  std::filesystem::create_directories(folder);
  const auto put = [&](const std::string& name, const std::string& text) {
    std::ofstream(folder / name, std::ios::binary) << text;
  };
  put("jump.wav", "RIFF");
  put("info.rtf", "{\\rtf1 How to play}");
  put("kept.txt", "kept");
  put("removed.txt", "removed");
  // The script file holds three scripts, each after a #define line, with Windows line ends.
  // ext_init and ext_final are named below as the extension's init and final functions.
  put("tools.script", "#define ext_init\r\nshow_debug_message(\"init \" + string(ext_const))\r\n"
                      "#define ext_final\r\nshow_debug_message(\"final\")\r\n"
                      "#define ext_twice\r\nreturn argument0 * 2\r\n");
  put("tools.dll", "MZ");
  // A 3 × 2 grey bitmap, so the sprite's size is known: sprite_width * 10 + sprite_height gives
  // 32.
  const std::vector<uint8_t> png = BitmapToPng(TBitmap32(3, 2, 0xFF808080u));
  put("grey.png", std::string(png.begin(), png.end()));
  put("game.json", R"j({
    "sprites": [{"name": "spr_grey", "file": "grey.png"}],
    "backgrounds": [{"name": "bck_grey", "file": "grey.png"}],
    "sounds": [{"name": "snd_jump", "file": "jump.wav", "kind": "multimedia"}],
    "time_lines": [{"name": "tl_waves", "moments": [{"step": 3, "actions": [{"code": "x = 1"}]}]}],
    "included_files": [{"file": "kept.txt", "remove_at_end": false}, {"file": "removed.txt"}],
    "game_info": {"file": "info.rtf", "caption": "Help"},
    "extensions": [{"name": "tools", "key": 99, "files": [
      {"file": "tools.script", "kind": "script", "init": "ext_init", "final": "ext_final",
       "functions": [{"name": "ext_init"}, {"name": "ext_final"}, {"name": "ext_twice", "args": 1}],
       "constants": [{"name": "ext_const", "value": "3"}]},
      {"file": "tools.dll", "kind": "library",
       "functions": [{"name": "native", "external": "Native", "args": 2, "convention": "cdecl"}]}]}],
    "objects": [{"name": "obj", "sprite": 0, "events": [
      {"type": "create", "actions": [{"code": "show_debug_message(ext_twice(21)); show_debug_message(snd_jump + tl_waves + spr_grey + bck_grey); show_debug_message(sprite_width * 10 + sprite_height); show_debug_message(native(1, 2)); show_debug_message(native(3, 4))"}]},
      {"type": "other", "number": 3, "actions": [{"code": "show_debug_message('end')"}]}]}],
    "rooms": [{"name": "room0", "instances": [{"x": 0, "y": 0, "object": "obj"}]}]
  })j");
  const std::string game = dir / "every.vlg";
  const RProcessResult packed =
      RunCommand(Quote(BuiltProgram("vlpack")) + " " + Quote(folder.string()) + " -o " + Quote(game));
  ASSERT_EQ(packed.status, 0) << packed.err;
  // Run from the scratch folder, so the included files are written there, as checked below.
  const RProcessResult r =
      RunCommand("cd " + Quote(dir.Path().string()) + " && env TMPDIR=" + Quote(dir.Path().string()) + " " +
                 Quote(BuiltProgram("vlrun")) + " --headless --steps 2 " + Quote(game));
  ASSERT_EQ(r.status, 0) << r.err;
  // Traced: init 3 comes from ext_init reading ext_const, before the create event. ext_twice(21)
  // gives 42, and the four resources' numbers add to 0. The 3 × 2 sprite gives 32, and both native
  // calls give 0. end is the game end event, and final, the extension's final function, follows
  // it.
  EXPECT_EQ(SplitLines(r.out), (RLines{"init 3", "42", "0", "32", "0", "0", "end", "final"}));
  // The Windows library was named once, when its function was bound.
  const RLines said = SplitLines(r.err);
  // Exactly one line on standard error, although native is called twice.
  ASSERT_EQ(said.size(), 1u) << r.err;
  EXPECT_NE(said[0].find("tools.dll: it is a Windows library"), std::string::npos) << said[0];
  // Included files were written to the working folder; the one marked for it was removed at the end.
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "kept.txt"));
  // removed.txt's entry sets no remove_at_end, so its removal shows that removing at the end is
  // the default.
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "removed.txt"));
}

// The window takes the room's size times the scale, centred on the 1024 x 768 screen (or the one
// --screen-size gives); --scale and --fullscreen / --windowed override what the game says.
TEST_F(GameRun, WindowFollowsTheRoomAndTheCommandLine) {
  const std::string project = R"j({
    "settings": {"scaling": 200, "fullscreen": true},
    "objects": [{"name": "obj", "events": [{"type": "step", "actions": [{"code":
      "show_debug_message(string(window_get_fullscreen()) + ' ' + string(window_get_x()) + ' ' + string(window_get_y()) + ' ' + string(window_get_width()) + ' ' + string(window_get_height()) + ' ' + string(window_get_region_scale()))"}]}]}],
    "rooms": [{"name": "rm", "width": 160, "height": 120, "instances": [{"x": 0, "y": 0, "object": "obj"}]}]
  })j";
  // Each case pairs vlrun options with the one line the step prints: fullscreen, x, y, width,
  // height and region scale.
  struct RCase {
    const char* options;
    const char* line;
  } cases[] = {
      {"--steps 1", "1 0 0 1024 768 2"},
      {"--steps 1 --windowed", "0 352 264 320 240 2"},
      {"--steps 1 --windowed --scale 3", "0 272 204 480 360 3"},
      {"--steps 1 --screen-size 1280x800", "1 0 0 1280 800 2"},
      {"--steps 1 --windowed --screen-size 1280x800", "0 480 280 320 240 2"},
  };
  // Traced for the 160 × 120 room at scaling 200. Windowed, the window is 320 × 240 at ((1024 −
  // 320) / 2, (768 − 240) / 2) = (352, 264). --scale 3 makes it 480 × 360 at (272, 204), and on a
  // 1280 × 800 screen the 320 × 240 window sits at (480, 280). In full screen it takes the whole
  // screen at (0, 0), and the region scale stays 2.
  for (const RCase& c : cases) {
    const RProcessResult r = Play(project, c.options);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(SplitLines(r.out), RLines{c.line}) << c.options;
  }
  // Both flags at once is a wrong command line, status 2.
  EXPECT_EQ(Play(project, "--fullscreen --windowed").status, 2);
  // Screen sizes rejected as wrong command lines: a zero width, no height, a third part, no width,
  // and a width of 20000.
  for (const char* size : {"0x600", "800", "800x600x2", "x600", "20000x600"})
    EXPECT_EQ(Play(project, std::string("--screen-size ") + size).status, 2) << size;
}

// The config file gives defaults: its main section, then the game's id's section, then its file's;
// the command line wins over all. --print-config says where each setting comes from.
TEST_F(GameRun, ConfigFileDefaultsAndWhatWinsOverThem) {
  const std::string project = R"j({
    "objects": [{"name": "obj", "events": [{"type": "step", "actions": [{"code":
      "show_debug_message(string(window_get_fullscreen()) + ' ' + string(window_get_width()) + ' ' + string(window_get_height()))"}]}]}],
    "rooms": [{"name": "rm", "width": 160, "height": 120, "instances": [{"x": 0, "y": 0, "object": "obj"}]}]
  })j";
  // Play points XDG_CONFIG_HOME at config in the scratch folder, so vlrun reads its config file
  // from config/vlrun there.
  std::filesystem::create_directories(dir.Path() / "config" / "vlrun");
  const auto configure = [&](const std::string& text) {
    // Each call replaces the whole file, so no case inherits the previous one's settings.
    std::ofstream(dir.Path() / "config" / "vlrun" / "vlrun.conf") << text;
  };
  struct RCase {
    const char* config;
    const char* options;
    const char* line;
  } cases[] = {
      {"scale = 3\nfullscreen = no\n", "--steps 1", "0 480 360"},
      {"scale = 3\nfullscreen = no\n[id 0]\nscale = 2\n", "--steps 1", "0 320 240"},
      {"scale = 3\nfullscreen = no\n[id 0]\nscale = 2\n[file game.vlg]\nscale = 4\n", "--steps 1",
       "0 640 480"},
      {"scale = 3\n[file game.vlg]\nfullscreen = yes\n", "--steps 1 --windowed --scale 1", "0 160 120"},
  };
  // Traced: scale 3 windowed gives 480 × 360. The [id 0] section applies to this project, which
  // sets no game_id, and its scale 2 gives 320 × 240. The [file game.vlg] section then overrides
  // both with 4, giving 640 × 480. In the last case, --windowed and --scale 1 beat the file
  // section's fullscreen and the main scale, giving 160 × 120.
  for (const RCase& c : cases) {
    configure(c.config);
    const RProcessResult r = Play(project, c.options);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(SplitLines(r.out), RLines{c.line}) << c.config << c.options;
  }
  // colour sits on the fourth line of this file and the file section's volume on the sixth, which
  // the checks below expect in their messages. [id 5] names an id this game does not have.
  configure(
      "# mine\nscale = 3\nvolume = 40\ncolour = red\n[file game.vlg]\nvolume = 60\n[id 5]\nscale = 1\n");
  // --print-config prints every setting with where it came from, and --scale 2 on the command line
  // beats scale = 3 from the file.
  const RProcessResult printed = Play(project, "--print-config --scale 2");
  ASSERT_EQ(printed.status, 0) << printed.err;
  const std::string conf = (dir.Path() / "config" / "vlrun" / "vlrun.conf").string();
  const RLines lines = SplitLines(printed.out);
  // Eleven lines in all; only some are checked, by position.
  ASSERT_EQ(lines.size(), 11u) << printed.out;
  EXPECT_EQ(lines[0], "stretch = (the game's scale in a window, fit in full screen)  # default");
  EXPECT_EQ(lines[2], "scale = 2  # command line");
  // volume 60 from the file section wins over the main section's 40.
  EXPECT_EQ(lines[4], "volume = 60  # " + conf + ":6 [file game.vlg]");
  EXPECT_EQ(lines[8], "dead-zone = (0)  # default");
  EXPECT_EQ(lines[10], "# [id 5] applies to a game of that id once it is read, below its [file] section");
  // The unknown key is only a warning: the run still exits with status 0.
  EXPECT_NE(printed.err.find(conf + ":4: unknown key \"colour\""), std::string::npos) << printed.err;
  // A config file named with --config must exist, whereas the earlier tests run with no config
  // file at all and exit with status 0.
  EXPECT_EQ(Play(project, "--config missing.conf --steps 1").status, 2);
  // Controller mappings that cannot be read are said, and the game plays on; a readable file is taken
  // (headless has no pads to map: none of its lines are).
  configure("");
  // A missing mappings file named with --controller-db is reported on standard error, but the game
  // still runs to status 0.
  RProcessResult pads = Play(project, "--steps 1 --controller-db nopads.txt");
  EXPECT_EQ(pads.status, 0) << pads.err;
  EXPECT_NE(
      pads.err.find("vlrun: cannot read the controller mappings " + (dir.Path() / "nopads.txt").string()),
      std::string::npos)
      << pads.err;
  // With no --controller-db, vlrun takes gamecontrollerdb.txt from its config folder. --QXTrace
  // writes Trace.log in the working folder, where the count of mappings taken is read back.
  std::ofstream(dir.Path() / "config" / "vlrun" / "gamecontrollerdb.txt") << "# pads\n";
  pads = Play(project, "--steps 1 --QXTrace");
  EXPECT_EQ(pads.status, 0) << pads.err;
  std::ifstream trace(dir.Path() / "Trace.log");
  const std::string traced{std::istreambuf_iterator<char>(trace), std::istreambuf_iterator<char>()};
  EXPECT_NE(traced.find("Controller mappings: 0 taken from " +
                        (dir.Path() / "config" / "vlrun" / "gamecontrollerdb.txt").string()),
            std::string::npos)
      << traced;
}

// A function action may give its function fewer arguments than the function reads (a game file can
// say anything); the rest read 0, never past the action's own arguments.
TEST_F(GameRun, FunctionActionsGiveZerosBeyondTheirArguments) {
  // Packing without checks, so the short argument list reaches the game file as written.
  packing = "--no-check";
  const RProcessResult r = Play(R"j({"objects": [{"name": "obj", "events": [
      {"type": "draw", "actions": [{"function": "draw_rectangle_color", "args": ["0", "0", "10", "10"]}]},
      {"type": "create", "actions": [{"code": "show_debug_message('drawn')"}]}]}],
    "rooms": [{"name": "rm", "instances": [{"x": 0, "y": 0, "object": "obj"}]}]})j",
                                "--steps 2");
  ASSERT_EQ(r.status, 0) << r.err;
  // Two steps draw twice with the short list; the run must still end with status 0 and only the
  // create event's line.
  EXPECT_EQ(SplitLines(r.out), RLines{"drawn"});
}

// The backend is picked by name; --headless is one of the names, and a second, different choice or
// an unknown name is a wrong command line.
TEST_F(GameRun, TheBackendIsChosenByName) {
  const std::string project = R"j({"objects": [{"name": "obj", "events": [{"type": "create", "actions": [
      {"code": "show_debug_message('started')"}]}]}],
    "rooms": [{"name": "rm", "instances": [{"x": 0, "y": 0, "object": "obj"}]}]})j";
  // This Play also leaves game.vlg in the scratch folder for the direct runs below.
  ASSERT_EQ(Play(project, "--steps 1").status, 0);
  // These runs call vlrun directly, with no env settings; the cd lets them name game.vlg by a
  // relative path.
  const std::string vlrun = "cd " + Quote(dir.Path().string()) + " && " + Quote(BuiltProgram("vlrun"));
  const RProcessResult named = RunCommand(vlrun + " --backend headless --steps 1 game.vlg");
  ASSERT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(SplitLines(named.out), RLines{"started"});
  const RProcessResult unknown = RunCommand(vlrun + " --backend teletype game.vlg");
  // An unknown backend name is a command-line error, status 2, and the message names the option.
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("--backend"), std::string::npos) << unknown.err;
  // --headless is itself a backend choice, so adding a different one is refused.
  EXPECT_EQ(RunCommand(vlrun + " --headless --backend sdl game.vlg").status, 2);
}

TEST_F(GameRun, SecureModeAndParametersComeFromTheStartup) {
  const std::string project = R"j({
    "game_id": 31,
    "objects": [{"name": "obj", "events": [{"type": "create", "actions": [
      {"code": "show_debug_message('secure ' + string(secure_mode))"},
      {"code": "var p; p = parameter_string(0); show_debug_message(string_copy(p, string_length(p) - 7, 8))"},
      {"code": "var i; for (i = 1; i <= parameter_count(); i += 1) show_debug_message(parameter_string(i))"},
      {"code": "registry_write_string('runs', registry_read_string('runs') + 'x')"},
      {"code": "show_debug_message('runs ' + registry_read_string('runs')); game_end()"}]}]}],
    "rooms": [{"name": "rm", "instances": [{"x": 0, "y": 0, "object": "obj"}]}]
  })j";
  // No --steps: the create event ends the game itself. Everything after -- belongs to the game,
  // and the shell quotes keep two words as one parameter.
  RProcessResult r = Play(project, "", "-- -level \"two words\"");
  ASSERT_EQ(r.status, 0) << r.err;
  // parameter_string(0) is the game's path; string_copy from string_length − 7 for 8 characters
  // keeps its last 8, game.vlg. The registry value starts empty, so the first run stores x.
  EXPECT_EQ(SplitLines(r.out), (RLines{"secure 0", "game.vlg", "-level", "two words", "runs x"}));

  // The preference in the user's store turns secure mode on for the next run.
  std::ofstream(dir / "config/vlrun/registry.txt", std::ios::app)
      << "key HKEY_CURRENT_USER\\Software\\Velmora\\Version%208.1\\Preferences\ndword Warning 1\n";
  r = Play(project, "");
  ASSERT_EQ(r.status, 0) << r.err;
  // secure mode is now 1 and there are no parameters after the game. runs reads the x from before
  // and adds one, giving xx.
  EXPECT_EQ(SplitLines(r.out), (RLines{"secure 1", "game.vlg", "runs xx"}));
}

// A game that grows without bound ends with one message and status 3 before the machine runs short,
// whatever it fills; what it wrote before stays written.
TEST_F(GameRun, RunawayGamesEndAtTheMemoryLimit) {
  // Each runaway fills memory in a different way: instances, a list, a map with long keys, an
  // array of long strings, a two-dimensional array, rooms and backgrounds.
  const char* runaways[] = {
      "repeat (100000000) instance_create(0, 0, other)",
      "l = ds_list_create(); repeat (100000000) ds_list_add(l, 1)",
      "m = ds_map_create(); s = string_repeat('x', 1000000); "
      "for (i = 0; i < 100000; i += 1) ds_map_add(m, s + string(i), 1)",
      "for (i = 0; i < 100000; i += 1) a[i mod 30000] = string_repeat('y', 100000)",
      "for (i = 0; i < 32000; i += 1) for (j = 0; j < 32000; j += 1) g[i, j] = 1",
      "repeat (1000000) room_add()",
      "repeat (1000) background_create_color(1024, 1024, c_red)",
  };
  for (const char* code : runaways) {
    // The runaway is pasted into a JSON string. It uses only single quotes, so the JSON stays
    // valid.
    const std::string project = R"j({
      "objects": [{"name": "obj", "events": [{"type": "create", "actions": [
        {"code": "f = file_text_open_write('kept.txt'); file_text_write_string(f, 'kept'); file_text_writeln(f)"},
        {"code": ")j" + std::string(code) +
                                R"j("},
        {"code": "show_debug_message('not reached')"}]}]}, {"name": "other"}],
      "rooms": [{"name": "rm", "instances": [{"x": 0, "y": 0, "object": "obj"}]}]
    })j";
    // The whole runaway sits in the create event, so the 64 MB limit is met before any step.
    const RProcessResult r = Play(project, "--steps 5 --memory-limit 64");
    EXPECT_EQ(r.status, 3) << code << "\n" << r.err;
    // Exactly one line on standard error, whatever was filled.
    EXPECT_EQ(SplitLines(r.err), RLines{"Out of memory: the game used more than 64 MB."}) << code;
    // The action after the runaway never prints.
    EXPECT_EQ(r.out, "") << code;
    // The first action's text, with the CR LF that file_text_writeln adds, is on disk although the
    // game never closed the file.
    EXPECT_EQ(ReadFile(dir / "kept.txt"), "kept\r\n") << code;
  }
  // A limit of 0 is a wrong command line, status 2, even for a game with one empty room.
  EXPECT_EQ(Play(R"j({"rooms": [{"name": "rm"}]})j", "--memory-limit 0").status, 2);
}

} // namespace
} // namespace vl::test
