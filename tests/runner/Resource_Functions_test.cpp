// The resource functions inside a running game: what they give for missing resources, their
// messages, and paths, scripts, objects and rooms changed while the game runs.
#include "library/Path_Class.h"
#include "runner/Run_Main.h"
#include "script/Code_Function.h"
#include "script/Script_Class.h"
#include "tests/runner/Run_Test_Support.h"
#include "world/Object_Class.h"
#include "world/Room_Class.h"
#include "world/World_Run.h"

#include <gtest/gtest.h>
#include <string>

namespace vl::test {
namespace {

class ResourceFunctions : public RunnerGame {
protected:
  void SetUp() override {
    RunnerGame::SetUp();
    // With errors answered by Ignore, each runtime error is added to platform.errors and the code
    // goes on, which the tests on reported messages depend on.
    platform.errorAnswer = EErrorAnswer::Ignore;
    // Room 0: Play places the controller in it, and the tests place their own instances in it
    // before calling Play.
    Room();
  }
  // Runs the code in the step event of one instance of a new object "controller" (index 0 when
  // it is the first), after start code that runs in its create event.
  void Play(const std::string& code, const std::string& start = "") {
    const int32_t controller = Object("controller");
    // An empty start adds no create event at all.
    if (!start.empty()) On(controller, ev_create, 0, {start});
    On(controller, ev_step, 0, {code});
    Rooms().Get(0)->AddInstance(controller, 0, 0);
    Compile();
    Game_Start();
    // Drops what the start of the game traced, so each test sees only the output of the steps it
    // runs.
    Trace();
    Run_Step();
  }
  // Joins the recorded errors one per line; an empty string means nothing was reported.
  std::string Errors() const {
    std::string all;
    for (const std::string& e : platform.errors) all += e + "\n";
    return all;
  }
  bool Reported(const std::string& message) const { return Errors().find(message) != std::string::npos; }
};

TEST_F(ResourceFunctions, MissingResourcesGiveTheirDefaults) {
  struct RCase {
    const char* call;
    const char* result;
  };
  const RCase cases[] = {
      {"sprite_exists(999)", "0"},
      {"sprite_get_name(999)", "<undefined>"},
      {"sprite_name(-1)", "<undefined>"},
      {"sprite_get_number(999)", "-1"},
      {"sprite_get_width(999)", "-1"},
      {"sprite_get_height(999)", "-1"},
      {"sprite_get_xoffset(999)", "-1"},
      {"sprite_get_yoffset(999)", "-1"},
      {"sprite_get_bbox_left(999)", "-1"},
      {"sprite_get_bbox_right(999)", "-1"},
      {"sprite_get_bbox_top(999)", "-1"},
      {"sprite_get_bbox_bottom(999)", "-1"},
      {"background_exists(999)", "0"},
      {"background_get_name(999)", "<undefined>"},
      {"background_get_width(999)", "-1"},
      {"background_get_height(999)", "-1"},
      {"sound_exists(999)", "0"},
      {"sound_get_name(999)", "<undefined>"},
      {"sound_get_kind(999)", "-1"},
      {"sound_get_preload(999)", "-1"},
      {"path_exists(999)", "0"},
      {"path_get_name(999)", "<undefined>"},
      {"path_get_length(999)", "-1"},
      {"path_get_kind(999)", "-1"},
      {"path_get_closed(999)", "-1"},
      {"path_get_precision(999)", "-1"},
      {"path_get_number(999)", "-1"},
      {"path_get_point_x(999, 0)", "-1"},
      {"path_get_point_y(999, 0)", "-1"},
      {"path_get_point_speed(999, 0)", "-1"},
      {"path_get_x(999, 0.5)", "-1"},
      {"path_get_y(999, 0.5)", "-1"},
      {"path_get_speed(999, 0.5)", "-1"},
      {"script_exists(999)", "0"},
      {"script_get_name(999)", "<undefined>"},
      {"'[' + script_get_text(999) + ']'", "[]"},
      {"timeline_exists(999)", "0"},
      {"timeline_get_name(999)", "<undefined>"},
      {"object_exists(999)", "0"},
      {"object_get_name(999)", "<undefined>"},
      {"object_get_sprite(999)", "-1"},
      {"object_get_solid(999)", "-1"},
      {"object_get_visible(999)", "-1"},
      {"object_get_depth(999)", "-1"},
      {"object_get_persistent(999)", "-1"},
      {"object_get_mask(999)", "-1"},
      {"object_get_parent(999)", "-1"},
      {"object_is_ancestor(999, 0)", "-1"},
      {"room_exists(999)", "0"},
      {"room_get_name(999)", "<undefined>"},
      {"room_instance_add(999, 0, 0, 0)", "-1"},
  };
  // One step event holds a trace call per case. The expected text joins the results with single
  // spaces, as trace output does across calls: the first two cases give
  // "trace(sprite_exists(999));trace(sprite_get_name(999));" and "0 <undefined>".
  std::string code, expected;
  for (const RCase& c : cases) {
    code += std::string("trace(") + c.call + ");";
    expected += (expected.empty() ? "" : " ") + std::string(c.result);
  }
  Play(code);
  EXPECT_EQ(Trace(), expected);
  // None of these lookups on a missing index reports an error. Existence checks give 0, names
  // "<undefined>", numbers -1, and the script text an empty string.
  EXPECT_EQ(Errors(), "");
}

TEST_F(ResourceFunctions, MissingResourcesAreReportedAndTheCodeGoesOn) {
  struct RCase {
    const char* call;
    const char* message;
  };
  const RCase cases[] = {
      {"sprite_replace(9, 'a.png', 1, 0, 0, 0, 0)", "Trying to replace non-existing sprite."},
      {"sprite_replace_sprite(9, 'a.vlspr')", "Trying to replace non-existing sprite."},
      {"sprite_delete(9)", "Trying to delete non-existing sprite."},
      {"sprite_duplicate(9)", "Trying to duplicate non-existing sprite."},
      {"sprite_assign(0, 9)", "Error assigning a sprite."},
      {"sprite_merge(9, 9)", "Trying to merge to non-existing sprite."},
      {"sprite_save(9, 0, 'a.png')", "Trying to save non-existing sprite bitmap."},
      {"sprite_save_strip(9, 'a.png')", "Trying to save non-existing sprite bitmap."},
      {"sprite_collision_mask(9, 0, 0, 0, 0, 0, 0, 0, 0)",
       "Trying to set collision mode for non-existing sprite."},
      {"sprite_add_from_screen(9, 0, 0, 8, 8, 0, 0)", "Trying to add to non-existing sprite."},
      {"sprite_add_from_surface(9, 0, 0, 0, 8, 8, 0, 0)", "Trying to add to non-existing sprite."},
      {"background_replace(9, 'a.png', 0, 0)", "Trying to replace non-existing background."},
      {"background_replace_background(9, 'a.vlbck')", "Trying to replace non-existing background."},
      {"background_delete(9)", "Trying to delete non-existing background."},
      {"background_duplicate(9)", "Trying to duplicate non-existing background."},
      {"background_assign(0, 9)", "Error assigning a background."},
      {"background_save(9, 'a.png')", "Trying to save non-existing background bitmap."},
      {"sound_replace(9, 'a.wav', 0, 1)", "Trying to replace non-existing sound."},
      {"sound_delete(9)", "Trying to delete non-existing sound."},
      {"path_delete(9)", "Trying to delete non-existing path."},
      {"path_duplicate(9)", "Trying to duplicate non-existing path."},
      {"path_assign(0, 9)", "Error assigning a path."},
      {"path_append(9, 9)", "Appending to non-existing path."},
      {"timeline_delete(9)", "Trying to delete non-existing timeline."},
      {"object_delete(9)", "Trying to delete non-existing object."},
      {"object_set_parent(0, 9)", "Setting a non-existing parent."},
      {"room_duplicate(9)", "Trying to duplicate non-existing room."},
      {"room_assign(9, 0)", "Error assigning a room."},
      {"room_tile_add(9, 9, 0, 0, 8, 8, 0, 0, 0)", "Background does not exist."},
      {"script_execute(9, 1, 2)", "Trying to execute non-existing script."},
  };
  std::string code;
  // Every call runs in the one step event, each wrapped in trace so that its result is used.
  for (const RCase& c : cases) code += std::string("trace(") + c.call + ");";
  // The closing trace shows the step was not cut short by the errors reported before it.
  Play(code + "trace('after')");
  EXPECT_NE(Trace().find("after"), std::string::npos);
  // Exactly one error per case. This is checked first so the indexed loop below stays inside
  // platform.errors.
  ASSERT_EQ(platform.errors.size(), std::size(cases)) << Errors();
  // Errors are matched in order to the calls that raised them; find lets a message carry more text
  // around it.
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_NE(platform.errors[i].find(cases[i].message), std::string::npos) << cases[i].call << "\n"
                                                                            << Errors();
}

TEST_F(ResourceFunctions, PathsAreBuiltChangedAndDeleted) {
  Play("p = path_add(); path_set_kind(p, 5); path_set_closed(p, 0); path_add_point(p, 0, 0, 100); "
       "path_add_point(p, 100, 0, 50); trace(path_get_name(p), path_get_number(p), path_get_length(p), "
       "path_get_kind(p), path_get_closed(p), path_get_x(p, 0.5), path_get_speed(p, 0.5), "
       "path_get_point_speed(p, 1000), path_get_point_x(p, 1000)); "
       "path_insert_point(p, 1, 50, 50, 100); path_change_point(p, 0, 0, 50, 100); path_shift(p, 10, 0); "
       "trace(path_get_number(p), path_get_point_x(p, 1), path_get_point_y(p, 0)); "
       "q = path_duplicate(p); path_reverse(q); path_append(p, q); path_delete_point(p, 0); "
       "trace(q, path_get_number(p), path_get_point_x(q, 0)); path_set_precision(q, 12); "
       "trace(path_get_precision(q)); path_assign(q, p); trace(path_get_number(q)); "
       "trace(path_delete(p), path_exists(p), path_get_name(p)); path_clear_points(q); "
       "trace(path_get_number(q))");
  // First trace: 2 points, length 100, kind 0 despite the set to 5, x 50 and speed 75 halfway
  // between speeds 100 and 50, and speed 1 with x 0 for point 1000 past the end. Inserting,
  // changing and shifting by 10 gives points (10,50), (60,50), (110,0). q is path 1. p holds 3 + 3
  // - 1 = 5 points, and reversed q starts at x 110. Precision 12 reads back 8, and q takes p's 5
  // points. Deletion gives 1, then 0 and "<undefined>". The cleared q has 0 points.
  EXPECT_EQ(Trace(), "__newpath0 2 100 0 0 50 75 1 0 3 60 50 1 5 110 8 5 1 0 <undefined> 0");
  EXPECT_EQ(Errors(), "");
}

TEST_F(ResourceFunctions, APathBeingFollowedCanBeDeleted) {
  Play("if (path_exists(0) && path_position > 0) trace(path_delete(0)); trace(x)",
       "p = path_add(); path_set_closed(p, 0); path_add_point(p, 0, 0, 100); path_add_point(p, 400, 0, 100); "
       "path_start(p, 4, 0, 1)");
  // Step one traces x 0 before any move. Step two deletes the path, tracing 1, then x 4. Step
  // three finds no path and traces x 4 again.
  Run_Step();
  Run_Step();
  // The instance stays where the path left it.
  EXPECT_EQ(Trace(), "0 1 4 4");
  EXPECT_EQ(Errors(), "");
}

TEST_F(ResourceFunctions, TimeLinesAreBuiltAtRunTimeAndDeletedWhileRunning) {
  Play("trace(timeline_exists(0), timeline_get_name(0))",
       "t = timeline_add(); timeline_moment_add(t, 0, 'trace(\"m0\")'); timeline_moment_add(t, 3, 'x = 1'); "
       "timeline_moment_add(t, 1, 'trace(\"m1\"); timeline_delete(timeline_index)'); "
       "timeline_moment_add(t, 2, 'trace(\"m2\")'); timeline_moment_clear(t, 3); timeline_index = t; "
       "timeline_running = 1");
  // Moment 3 is cleared before the time line starts, so x = 1 never runs. Moment 0 runs in the
  // first step ahead of the step event, so "m0" comes before "1 __newtimeline0".
  EXPECT_EQ(Trace(), "m0 1 __newtimeline0");
  // Step two runs moment 1 and then the step event's "0 <undefined>"; step three adds only the
  // step event's "0 <undefined>".
  Run_Step();
  Run_Step();
  // The moment that deleted its time line ran to its end; nothing of it runs after.
  EXPECT_EQ(Trace(), "m1 0 <undefined> 0 <undefined>");
  EXPECT_EQ(Errors(), "");
}

TEST_F(ResourceFunctions, ScriptsRunWithTheirArgumentsAndEveryFailureIsReported) {
  // Script 0 combines its two arguments. Script 1 compiles but reads a variable that is never set,
  // so it fails only when executed.
  const int32_t ok = Scripts().Add(), bad = Scripts().Add();
  Scripts().t_names = {"scr_ok", "scr_bad"};
  Scripts().Get(ok)->s_text = "return argument0 * 10 + argument1";
  Scripts().Get(bad)->s_text = "return argument0 + nothing_here";
  ASSERT_TRUE(Scripts().Get(ok)->Compile());
  ASSERT_TRUE(Scripts().Get(bad)->Compile());
  Play("trace(script_execute(0, 4, 2), script_get_text(0)); trace(script_execute(1, 1)); "
       "trace(script_execute(1, 2), script_exists(1), script_get_name(1))");
  // 4 * 10 + 2 gives 42. Each failed execution traces as ERROR, and the failing script still
  // exists under its name.
  EXPECT_EQ(Trace(), "42 return argument0 * 10 + argument1 ERROR ERROR 1 scr_bad");
  // Both failures are shown, each in the event that executed the script.
  ASSERT_EQ(platform.errors.size(), 2u) << Errors();
  for (const std::string& error : platform.errors) {
    EXPECT_NE(error.find("controller"), std::string::npos) << error;
    EXPECT_NE(error.find("nothing_here"), std::string::npos) << error;
  }
}

TEST_F(ResourceFunctions, ObjectPropertiesAndParentsWithTheCycleCheck) {
  Play("a = object_add(); b = object_add(); c = object_add(); "
       "trace(object_get_name(a), object_get_sprite(a), object_get_solid(a), object_get_visible(a), "
       "object_get_depth(a), object_get_persistent(a), object_get_mask(a), object_get_parent(a)); "
       "object_set_sprite(a, 3); object_set_solid(a, 0.5); object_set_visible(a, 0.4); "
       "object_set_depth(a, -2.5); object_set_persistent(a, 1); object_set_mask(a, 4); "
       "trace(object_get_sprite(a), object_get_solid(a), object_get_visible(a), object_get_depth(a), "
       "object_get_persistent(a), object_get_mask(a)); "
       "object_set_parent(b, a); object_set_parent(c, b); "
       "trace(object_is_ancestor(c, a), object_is_ancestor(c, c), object_is_ancestor(a, c)); "
       "object_set_parent(a, a); object_set_parent(a, c); trace(object_get_parent(a)); "
       "object_set_parent(c, -5); trace(object_get_parent(c), object_is_ancestor(c, a))");
  // a, b and c are objects 1, 2 and 3 after the controller. a starts with sprite -1, not solid,
  // visible, depth 0, not persistent, mask -1 and no parent. Solid 0.5 reads back 1, visible 0.4
  // reads back 0 and depth -2.5 reads back -2. c has a as ancestor through b but not itself, and c
  // is no ancestor of a. Both attempts to make a its own or c's child are refused, so a keeps
  // parent -1. Parent -5 leaves c with parent -1.
  EXPECT_EQ(Trace(), "__newobject1 -1 0 1 0 0 -1 -1 3 1 0 -2 1 4 1 0 0 -1 -1 0");
  // Only the two cycle attempts report errors; the negative parent does not.
  ASSERT_EQ(platform.errors.size(), 2u) << Errors();
  for (const std::string& error : platform.errors)
    EXPECT_NE(error.find("Creating a cycle in the parent relation."), std::string::npos) << error;
}

TEST_F(ResourceFunctions, EventsAddedAndClearedAtRunTimeAreDispatched) {
  Play("trace('c'); if (step == 0) { o = object_add(); object_event_add(o, ev_step, ev_step_normal, "
       "'trace(\"new\")'); instance_create(0, 0, o); object_event_add(controller, ev_alarm, 0, "
       "'trace(\"alarm\")'); alarm[0] = 1 } if (step == 2) object_event_clear(object_index, ev_step, 0); "
       "step += 1",
       "step = 0");
  // The new object's instance reacts in the step that made it, after the controller.
  EXPECT_EQ(Trace(), "c new");
  // The alarm set to 1 in the first step fires in the second, ahead of the step event. In the
  // third step the controller clears its own step event, so from the fourth step only the new
  // object's instance traces.
  Run_Step();
  EXPECT_EQ(Trace(), "alarm c new");
  Run_Step();
  EXPECT_EQ(Trace(), "c new");
  Run_Step();
  EXPECT_EQ(Trace(), "new");
  EXPECT_EQ(Errors(), "");
}

TEST_F(ResourceFunctions, AParentSetAtRunTimeGivesItsEventsAndInstancesToItsChildren) {
  // The controller is object 2, after a base with a step event and a kid without events.
  const int32_t base = Object("base"), kid = Object("kid");
  On(base, ev_step, 0, {"trace('base')"});
  // Only the kid has an instance, and base has none, so instance_number(base) counts the kid only
  // once it becomes base's child.
  Rooms().Get(0)->AddInstance(kid, 0, 0);
  Play("if (object_get_parent(kid) < 0) { trace(instance_number(base)); object_set_parent(kid, base); "
       "trace(instance_number(base)) }");
  // The kid comes before the controller in the list of the step being dispatched: it reacts from
  // the next step on.
  EXPECT_EQ(Trace(), "0 1");
  // From the next step on, the kid runs the step event it takes from base.
  Run_Step();
  EXPECT_EQ(Trace(), "base");
  EXPECT_EQ(Errors(), "");
}

TEST_F(ResourceFunctions, ActionsAddedToAnEventWhileItRunsRunForTheInstancesAfter) {
  const int32_t unit = Object("unit");
  On(unit, ev_step, 0,
     {"trace('step'); if (x == 0) object_event_add(object_index, ev_step, 0, 'trace(\"added\")')"});
  Rooms().Get(0)->AddInstance(unit, 0, 0);
  Rooms().Get(0)->AddInstance(unit, 8, 0);
  Play("");
  // The first instance ran its event as it stood. The second, at x 8, already runs the added
  // action after its own.
  EXPECT_EQ(Trace(), "step step added");
  EXPECT_EQ(Errors(), "");
}

TEST_F(ResourceFunctions, APersistentRoomEnteredAgainKnowsTheParentsSetMeanwhile) {
  // Room 1 comes after room 0 in the order. Room 0 is persistent, so its kid instance is kept
  // while room 1 runs.
  Room();
  Rooms().t_order = {0, 1};
  Rooms().Get(0)->r_persistent = true;
  const int32_t base = Object("base"), kid = Object("kid");
  Rooms().Get(0)->AddInstance(kid, 0, 0);
  Compile();
  Game_Start();
  Room_Change(1);
  // Calls the builtin routine directly, with no self or other and the indexes as reals, to set
  // kid's parent while room 0 is stored and not running.
  const RFunction* set = GetBuiltinFunction(FindBuiltinFunction("object_set_parent"));
  ASSERT_NE(set, nullptr);
  RValue result, args[2] = {RValue(double(kid)), RValue(double(base))};
  set->f_routine(nullptr, nullptr, 2, result, args);
  Room_Change(0);
  // Back in room 0, the stored kid instance counts as an instance of base.
  EXPECT_EQ(PlayState().ps_room->Obj_Number_Recursive(base), 1);
  EXPECT_EQ(Errors(), "");
}

TEST_F(ResourceFunctions, AnObjectDeletedWhileItsInstancesLiveLeavesThemWithoutEvents) {
  // The doomed object is 0, the controller 1: the doomed instances step first.
  const int32_t doomed = Object("doomed");
  On(doomed, ev_step, 0,
     {"trace('step', object_exists(object_index)); object_delete(object_index); "
      "trace(object_get_name(object_index))"});
  // Its "end" never appears in the trace: the object is deleted in the first normal step.
  On(doomed, ev_step, ev_step_end, {"trace('end')"});
  Rooms().Get(0)->AddInstance(doomed, 0, 0);
  Rooms().Get(0)->AddInstance(doomed, 8, 0);
  // The controller traces the instance count and whether object 0 still exists.
  Play("trace(instance_count, object_exists(0))");
  // The first instance deletes its object: the second runs none of its events any more.
  EXPECT_EQ(Trace(), "step 1 <undefined> 3 0");
  // In later steps neither doomed instance traces anything, yet all three instances are still
  // counted.
  Run_Step();
  Run_Step();
  EXPECT_EQ(Trace(), "3 0 3 0");
  EXPECT_EQ(Errors(), "");
}

TEST_F(ResourceFunctions, StoredRoomsChangeAndTheirChecksComeInOrder) {
  Play("r = room_add(); room_set_width(r, 300); room_set_height(r, 200); room_set_caption(r, 'cap'); "
       "room_set_persistent(r, 1); room_set_code(r, 'x = 1'); room_set_background_color(r, c_red, 0); "
       "room_set_view_enabled(r, 1); "
       "room_set_background(r, 2, 1, 1, 0, 5, 6, 0, 1, 1.5, 2, 0.5); room_set_background(r, 8, 1, 1, 0, 5, "
       "6, 0, 1, 1.5, 2, 0.5); room_set_view(r, 1, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0); "
       "trace(room_get_name(r), room_instance_add(r, 10, 20, controller)); "
       "b = background_create_color(4, 4, c_white); "
       "trace(room_tile_add(r, b, 0, 0, 4, 4, 1, 2, 3), room_tile_add(999, b, 0, 0, 4, 4, 1, 2, 3)); "
       "trace(room_tile_add_ext(r, b, 0, 0, 4, 4, 1, 2, 3, 2, 3, 0.5)); "
       "d = room_duplicate(r); room_tile_clear(r); room_instance_clear(r); trace(d, room_exists(d)); "
       "room_assign(0, d)");
  // r is room 1 after room 0. The instance added to it gets id 100002, and the two tiles get
  // 10000001 and 10000002. A tile for the missing room 999 gives -1 without an error. The
  // duplicate is room 2.
  EXPECT_EQ(Trace(), "__newroom1 100002 10000001 -1 10000002 2 1");
  EXPECT_EQ(Errors(), "");
  const CRoom& stored = *Rooms().Get(1);
  EXPECT_EQ(stored.r_width, 300);
  EXPECT_EQ(stored.r_caption, "cap");
  EXPECT_TRUE(stored.r_persistent);
  EXPECT_EQ(stored.r_code, "x = 1");
  // c_red is stored as 0x0000FF, with red in the low byte. The 0 passed with it leaves r_showcolor
  // off.
  EXPECT_EQ(stored.r_color, 0x0000FF);
  EXPECT_FALSE(stored.r_showcolor);
  EXPECT_TRUE(stored.r_enableviews);
  EXPECT_EQ(stored.r_tile.size(), 0u);
  EXPECT_EQ(stored.Number(), 0);
  // Background 2 holds visible, foreground, not tiled horizontally, tiled vertically, x 5,
  // horizontal speed 1.5 and alpha 0.5, in the order they were passed.
  const CBack& b = stored.r_background[2];
  EXPECT_TRUE(b.visible && b.foreground && !b.htiled && b.vtiled);
  EXPECT_EQ(b.x, 5);
  EXPECT_EQ(b.hspeed, 1.5);
  EXPECT_EQ(b.alpha, 0.5);
  // View 1's values follow the call's order after the visible flag: xview is the first, hport the
  // eighth, vspeed the twelfth, and the object index 0 comes last.
  const CView& v = stored.r_view[1];
  EXPECT_TRUE(v.visible);
  EXPECT_EQ(v.xview, 1);
  EXPECT_EQ(v.hport, 8);
  EXPECT_EQ(v.vspeed, 12);
  EXPECT_EQ(v.index, 0);
  // The duplicate kept what the room held then, and room 0 became a copy of it.
  for (int32_t r : {2, 0}) {
    EXPECT_EQ(Rooms().Get(r)->r_tile.size(), 2u);
    EXPECT_EQ(Rooms().Get(r)->r_tile[1].xscale, 2);
    EXPECT_EQ(Rooms().Get(r)->Number(), 1);
  }
}

} // namespace
} // namespace vl::test
