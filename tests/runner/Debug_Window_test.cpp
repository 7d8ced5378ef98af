// What the debug window shows: watch values, the listings of globals, instances and locals, and
// which commands apply in which state.
#include "runner/Debug_Window.h"
#include "runner/Run_Main.h"
#include "script/Variable_Class.h"
#include "tests/runner/Run_Test_Support.h"
#include "world/Instance_Class.h"
#include "world/Room_Class.h"
#include "world/World_Run.h"

#include <gtest/gtest.h>

namespace vl::test {
namespace {

class DebugShows : public RunnerGame {};

TEST_F(DebugShows, WatchesAndListingsReadTheGame) {
  // Room() is called before Object(), as the dialog fixture does, ahead of Rooms().Get(0) below.
  Room();
  const int32_t obj = Object("obj_hero");
  On(obj, ev_create, 0, {"hp = 3; name = 'Al'; global.level = 2.5"});
  Rooms().Get(0)->AddInstance(obj, 16, 32);
  Compile();
  Game_Start();
  const CInstance& hero = *PlayState().ps_room->ObjectList(obj).at(0);
  // Whole numbers show without decimals (2.5 × 2 gives "5"), strings show quoted, and an
  // expression that does not compile shows "COMPILE ERROR".
  for (const auto& [expression, value] :
       std::vector<std::pair<std::string, std::string>>{{"1 + 2", "3"},
                                                        {"global.level * 2", "5"},
                                                        {"'a' + 'b'", "\"ab\""},
                                                        {"1 +", "COMPILE ERROR"},
                                                        {"instance_number(obj_hero)", "1"}})
    EXPECT_EQ(WatchValue(expression), value) << expression;
  // A real global is listed with two decimals, so 2.5 appears as "2.50".
  EXPECT_NE(ListGlobals().find("level = 2.50\n"), std::string::npos) << ListGlobals();
  // One line per instance: its id, two spaces, the object's name and its position.
  EXPECT_EQ(ListInstances(), std::to_string(hero.i_id) + "  obj_hero  (16, 32)\n");
  const std::string locals = ListLocals(hero.i_id);
  EXPECT_NE(locals.find("hp = 3\n"), std::string::npos) << locals;
  EXPECT_NE(locals.find("name = \"Al\"\n"), std::string::npos) << locals;
  EXPECT_EQ(ListLocals(-77), "There is no instance -77.\n");
}

// Run and Step only while paused, Pause only while running unpaused, Stop and Restart while running.
TEST(DebugCommands, ApplyWhereTheGameStateAllows) {
  RRunState& run = RunState();
  // The run state is global, so the two flags are saved here and restored at the end. The EXPECT
  // checks do not return early, so the restore always runs.
  const RRunState saved = {run.rs_running, run.rs_paused};
  struct RCase {
    bool running, paused;
    bool runs, pauses, steps, stops;
  };
  for (const RCase& c :
       {RCase{true, false, false, true, false, true}, RCase{true, true, true, false, true, true},
        RCase{false, false, false, false, false, false}}) {
    // The comma operator sets both flags in one statement.
    run.rs_running = c.running, run.rs_paused = c.paused;
    EXPECT_EQ(CDebugWindow::Enabled(EDebugCommand::Run), c.runs);
    EXPECT_EQ(CDebugWindow::Enabled(EDebugCommand::Pause), c.pauses);
    EXPECT_EQ(CDebugWindow::Enabled(EDebugCommand::Step), c.steps);
    EXPECT_EQ(CDebugWindow::Enabled(EDebugCommand::Stop), c.stops);
    // Restart is expected to be enabled exactly when Stop is.
    EXPECT_EQ(CDebugWindow::Enabled(EDebugCommand::Restart), c.stops);
  }
  run.rs_running = saved.rs_running, run.rs_paused = saved.rs_paused;
}

} // namespace
} // namespace vl::test
