// The action library's rules where they have edge cases: the directions of action_move, relative
// alarms, lives and health running out once, comparisons, dice, the random pick among objects,
// wrapping by the sprite size, mirroring, and the actions that are not available yet.
#include "data/Sprite_Class.h"
#include "library/Support_Random.h"
#include "runner/IO_Main.h"
#include "runner/Run_Main.h"
#include "script/Code_Function.h"
#include "tests/runner/Run_Test_Support.h"
#include "tests/support/Test_Sprites.h"
#include "world/Instance_Class.h"
#include "world/Object_Class.h"
#include "world/Room_Class.h"
#include "world/Sprite_Shape.h"
#include "world/Variable_World.h"
#include "world/World_Run.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace vl::test {
namespace {

// Fixture for calling builtin actions directly on instances in a started room, with errors
// gathered rather than stopping the run.
class Actions : public RunnerGame {
protected:
  void SetUp() override {
    RunnerGame::SetUp();
    // With errors answered by Ignore, each reported error ends up in platform.errors, where
    // Errors() reads it, and the action carries on.
    platform.errorAnswer = EErrorAnswer::Ignore;
    // Installs the fixture's own shapes; TearDown clears this pointer before the base TearDown, so
    // nothing is left pointing at a member of a finished fixture.
    SetSpriteShapes(&shapes);
    // A fixed seed makes every random draw (move directions, dice, random objects) the same from
    // run to run, so the counted results below repeat.
    SetRandomSeed(12345);
  }
  void TearDown() override {
    SetSpriteShapes(nullptr);
    RunnerGame::TearDown();
  }
  // Plays an empty room of the given size (once) and adds an instance of obj at (x, y).
  CInstance* Add(int32_t obj, double x = 0, double y = 0, int32_t width = 640, int32_t height = 480) {
    // Only the first call sets the size, compiles and starts the room; later calls reuse that
    // room, so their width and height are ignored and instances from earlier cases stay in it.
    if (!PlayState().ps_room) {
      CRoom* room = Rooms().Get(RunnerGame::Room());
      room->r_width = width;
      room->r_height = height;
      // The size is stored before Compile and Game_Start so the room that starts has it.
      Compile();
      Game_Start();
    }
    return PlayState().ps_room->AddInstance(obj, x, y);
  }
  // Calls the action as an action list would, with the relative flag given.
  RValue Act(const std::string& name, CInstance* self, std::vector<RValue> args, bool relative = false) {
    // A missing name or routine records a failure and returns an empty RValue instead of calling
    // through a null pointer.
    const RFunction* f = GetBuiltinFunction(FindBuiltinFunction(name));
    EXPECT_TRUE(f && f->f_routine) << name;
    if (!f || !f->f_routine) return RValue();
    // The test must pass exactly as many arguments as the function declares; resize then pads with
    // default RValues to 16 slots, so the routine's array always has 16 entries.
    EXPECT_EQ(int32_t(args.size()), f->f_argnumb) << name;
    args.resize(16);
    RValue result;
    // The relative flag is a play-state global, so it is set only around this one call and cleared
    // after, and later calls see it false.
    PlayState().ps_argumentrelative = relative;
    // The instance is passed both as self and as other, as an action list on that instance would
    // do.
    f->f_routine(self, self, f->f_argnumb, result, args.data());
    PlayState().ps_argumentrelative = false;
    return result;
  }
  bool Ask(const std::string& name, CInstance* self, std::vector<RValue> args, bool relative = false) {
    const RValue r = Act(name, self, std::move(args), relative);
    // Truth is a real of at least 0.5, so a string result or 0.4 counts as false.
    return r.IsReal() && r.Real() >= 0.5;
  }
  // The errors reported since the last call, their last lines joined with "|".
  std::string Errors() {
    std::string all;
    for (const std::string& e : platform.errors) {
      if (!all.empty()) all += '|';
      // Keeps only the text after the last carriage return; with none, rfind gives npos and npos +
      // 1 wraps to 0, so the whole message is kept.
      all += e.substr(e.rfind('\r') + 1);
    }
    // Clearing the list means each call reports only what came after the previous one, which the
    // per-case checks rely on.
    platform.errors.clear();
    return all;
  }

  // The wrap cases below assume the 8-pixel square these shapes give.
  CSquareSprite shapes{8, 0, 0};
};

// Wraps a literal as a string RValue, so actions receive a string rather than a real.
RValue S(const char* text) {
  return RValue(std::string_view(text));
}

// The nine characters run like a keypad from the bottom row up. Index 0 gives 225, 1 gives 270, 5
// gives 0, 6 gives 135 and 8 gives 45, while the centre, index 4, sets speed 0. A length other
// than nine, or a real, is reported and changes nothing, and any character other than '1' counts
// as unset. Relative adds the speed, so 3 + 2 = 5.
TEST_F(Actions, MoveTakesOneOfTheSetDirectionsAndTheFifthStops) {
  struct RCase {
    RValue directions;
    double speed;
    bool relative;
    double direction, speedAfter; // starting from direction 90 and speed 3
    std::string error;
  };
  const std::string wrong = "Wrong argument to action_move().";
  const RCase cases[] = {
      {S("000010000"), 5, false, 0, 0, ""},    {S("000000000"), 5, false, 90, 3, ""},
      {S("00001000"), 5, false, 90, 3, wrong}, {S("0000100000"), 5, false, 90, 3, wrong},
      {RValue(5.0), 5, false, 90, 3, wrong},   {S("000001000"), 4, false, 0, 4, ""},
      {S("010000000"), 2, false, 270, 2, ""},  {S("100000000"), 2, true, 225, 5, ""},
      {S("0000x0001"), 1, false, 45, 1, ""},   {S("000000100"), 1, false, 135, 1, ""},
  };
  const int32_t obj = Object("obj");
  for (const RCase& c : cases) {
    // Each case gets a fresh instance with direction 90 and speed 3, so "nothing set" can be seen
    // as those values staying.
    CInstance* inst = Add(obj, 50, 50);
    inst->SetDirection(90);
    inst->SetSpeed(3);
    Act("action_move", inst, {c.directions, RValue(c.speed)}, c.relative);
    EXPECT_NEAR(inst->i_direction, c.direction, 1e-9) << c.directions.Str();
    EXPECT_NEAR(inst->i_speed, c.speedAfter, 1e-9) << c.directions.Str();
    EXPECT_EQ(Errors(), c.error) << c.directions.Str();
  }
}

TEST_F(Actions, MoveDrawsAmongTheSetPositionsOnly) {
  CInstance* inst = Add(Object("obj"));
  std::set<double> seen;
  // With positions 0, 2 and 8 set, 200 draws under the fixed seed must give exactly the set {225,
  // 315, 45}: each one at least once and no other direction.
  for (int i = 0; i < 200; ++i) {
    Act("action_move", inst, {S("101000001"), RValue(1.0)});
    seen.insert(inst->i_direction);
  }
  EXPECT_EQ(seen, (std::set<double>{225, 315, 45}));
}

TEST_F(Actions, AlarmRelativeAddsOnlyToARunningAlarm) {
  struct RCase {
    int32_t current;
    double steps;
    bool relative;
    int32_t after;
  };
  // Relative adds only to a running alarm, so -1 with 10 gives 10 while 5 with 10 gives 15. 2.5
  // becomes 2, 7 - 2 = 5, and 2e9 + 2e9 stops at the int32 maximum, 2147483647.
  const RCase cases[] = {{-1, 10, true, 10},
                         {5, 10, true, 15},
                         {5, 10, false, 10},
                         {0, 3, true, 3},
                         {-1, 2.5, false, 2},
                         {7, -2, true, 5},
                         {2000000000, 2e9, true, 2147483647}};
  CInstance* inst = Add(Object("obj"));
  for (const RCase& c : cases) {
    inst->SetAlarm(4, c.current);
    Act("action_set_alarm", inst, {RValue(c.steps), RValue(4.0)}, c.relative);
    EXPECT_EQ(inst->GetAlarm(4), c.after) << c.current << " " << c.steps << " " << c.relative;
  }
}

TEST_F(Actions, LivesAndHealthRunOutOnceWhenTheyReachZero) {
  const int32_t obj = Object("obj");
  // Each event traces its value, so a step's Trace() is empty unless the event fired on that step.
  On(obj, ev_other, 6, {"trace('no more lives', lives)"});
  On(obj, ev_other, 9, {"trace('no more health', health)"});
  CInstance* inst = Add(obj);
  struct RStep {
    const char* action;
    double value;
    bool relative;
    std::string trace;
  };
  // The event fires on a step that brings the value from above zero to 0, never on one that goes
  // further below. Here 0 then -1 fires once, 3 - 1.5 = 1.5 is rounded to 2, and 2 - 2 = 0 fires
  // again. Health 10 - 10 fires, while 0 - 5 stays silent.
  const RStep steps[] = {
      {"action_set_life", 1, false, ""},
      {"action_set_life", 0, false, "no more lives 0"},
      {"action_set_life", -1, false, ""},
      {"action_set_life", 3, false, ""},
      {"action_set_life", -1.5, true, ""}, // 1.5 rounds to 2
      {"action_set_life", -2, true, "no more lives 0"},
      {"action_set_health", 10, false, ""},
      {"action_set_health", -10, true, "no more health 0"},
      {"action_set_health", -5, true, ""},
  };
  for (const RStep& s : steps) {
    Act(s.action, inst, {RValue(s.value)}, s.relative);
    EXPECT_EQ(Trace(), s.trace) << s.action << " " << s.value;
  }
  // Health is not held at zero: it stays at -5.
  EXPECT_EQ(GameVariables().gv_health, -5);
}

TEST_F(Actions, ScoreIsRoundedAndRelativeAdds) {
  CInstance* inst = Add(Object("obj"));
  // Set to 2.5 the score is 2, and 2 + 1.5 = 3.5 gives 4, so both halves land on the even
  // neighbour.
  Act("action_set_score", inst, {RValue(2.5)});
  EXPECT_EQ(GameVariables().gv_score, 2);
  Act("action_set_score", inst, {RValue(1.5)}, true);
  EXPECT_EQ(GameVariables().gv_score, 4);
  // Operation 0 asks equal, 1 smaller than and 2 larger than: with a score of 4, 4 == 4 holds, 4 <
  // 5 holds and 4 > 5 does not.
  EXPECT_TRUE(Ask("action_if_score", inst, {RValue(4.0), RValue(0.0)}));
  EXPECT_TRUE(Ask("action_if_score", inst, {RValue(5.0), RValue(1.0)}));
  EXPECT_FALSE(Ask("action_if_score", inst, {RValue(5.0), RValue(2.0)}));
}

TEST_F(Actions, CompareVariables) {
  struct RCase {
    RValue value1, value2;
    double operation;
    bool answer;
    std::string error;
  };
  const std::string cannot = "Cannot compare arguments.";
  // 0.1 + 0.2 is not exactly 0.3 in doubles, yet it compares equal. Strings compare by character
  // code, so "b" is larger than "B". An unknown operation (7) is silently false, and a string
  // against a real is reported and false.
  const RCase cases[] = {
      {RValue(3.0), RValue(5.0), 1, true, ""},
      {RValue(3.0), RValue(5.0), 2, false, ""},
      {RValue(5.0), RValue(3.0), 2, true, ""},
      {RValue(3.0), RValue(3.0), 0, true, ""},
      {RValue(0.1 + 0.2), RValue(0.3), 0, true, ""},
      {RValue(3.0), RValue(3.5), 7, false, ""},
      {S("abc"), S("abd"), 1, true, ""},
      {S("b"), S("B"), 2, true, ""},
      {S("same"), S("same"), 0, true, ""},
      {S("1"), RValue(1.0), 0, false, cannot},
      {RValue(1.0), S("1"), 1, false, cannot},
  };
  CInstance* inst = Add(Object("obj"));
  for (const RCase& c : cases) {
    EXPECT_EQ(Ask("action_if_variable", inst, {c.value1, c.value2, RValue(c.operation)}), c.answer)
        << c.value1.Str() << c.value1.Real() << " " << c.operation;
    EXPECT_EQ(Errors(), c.error);
  }
}

TEST_F(Actions, DiceWithOneSideOrFewerIsAlwaysTrueElseAboutOneInSides) {
  CInstance* inst = Add(Object("obj"));
  // Any count of sides at or below 1, fractions and negatives included, is true on every one of 50
  // throws.
  for (const double sides : {1.0, 0.0, -3.0, 0.5})
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(Ask("action_if_dice", inst, {RValue(sides)})) << sides;
  for (const double sides : {2.0, 6.0}) {
    int hits = 0;
    const int draws = 20000;
    for (int i = 0; i < draws; ++i) hits += Ask("action_if_dice", inst, {RValue(sides)});
    // The expected rate is 1001 / (sides × 1000): 0.5005 for 2 sides and about 0.1668 for 6. The
    // 0.015 margin is over four standard deviations for 20000 draws at 0.5 (about 0.0035).
    EXPECT_NEAR(double(hits) / draws, 1001 / (sides * 1000), 0.015) << sides;
  }
}

TEST_F(Actions, CreateObjectRandomDrawsOnlyExistingObjects) {
  for (int i = 0; i < 4; ++i) Object("o" + std::to_string(i));
  // The spawner is an instance of object index 0, at (100, 100).
  CInstance* spawner = Add(0, 100, 100);
  // Entries of -1 are skipped, so object 3 is the only choice. Relative places each one at (100 +
  // 5, 100 + 6) = (105, 106), which every one of the 30 must show.
  for (int i = 0; i < 30; ++i)
    Act("action_create_object_random", spawner,
        {RValue(-1.0), RValue(3.0), RValue(-1.0), RValue(-1.0), RValue(5.0), RValue(6.0)}, true);
  const auto& made = PlayState().ps_room->ObjectList(3);
  EXPECT_EQ(made.size(), 30u);
  for (const CInstance* inst : made) {
    EXPECT_EQ(inst->i_x, 105);
    EXPECT_EQ(inst->i_y, 106);
  }
  const size_t before = PlayState().ps_room->r_instance.size();
  // With 99 the only candidate and no such object, nothing is created and nothing is reported.
  Act("action_create_object_random", spawner,
      {RValue(-1.0), RValue(-1.0), RValue(99.0), RValue(-1.0), RValue(0.0), RValue(0.0)});
  EXPECT_EQ(PlayState().ps_room->r_instance.size(), before);
  EXPECT_EQ(Errors(), "");
}

TEST_F(Actions, CreateObjectMotionMovesBeforeTheCreateEvent) {
  const int32_t obj = Object("obj");
  On(obj, ev_create, 0, {"trace(speed, direction)"});
  CInstance* self = Add(Object("self"), 10, 20);
  // Relative places the new instance at (10 + 1, 20 + 2).
  Act("action_create_object_motion", self,
      {RValue(double(obj)), RValue(1.0), RValue(2.0), RValue(3.0), RValue(90.0)}, true);
  // The Create event already sees speed 3 and direction 90, so the motion is set before that event
  // runs.
  EXPECT_EQ(Trace(), "3 90");
  const CInstance* made = PlayState().ps_room->ObjectList(obj).front();
  EXPECT_EQ(made->i_x, 11);
  EXPECT_EQ(made->i_y, 22);
  // An object index with no object is reported, and the report names the index.
  Act("action_create_object", self, {RValue(7.0), RValue(0.0), RValue(0.0)});
  EXPECT_EQ(Errors(), "Creating instance for non-existing object: 7");
}

TEST_F(Actions, WrapByTheRoomAndTheScaledSpriteInTheDirectionOfMotion) {
  struct RCase {
    double x, y, hspeed, vspeed, direction, scale;
    int32_t sprite;
    double xAfter, yAfter;
  };
  // A room of 100 × 80 and a sprite 8 pixels square.
  const RCase cases[] = {
      {-1, 10, -2, 0, 0, 1, 0, 107, 10}, {100, 10, 2, 0, 0, 1, 0, -8, 10},  {-1, 10, 2, 0, 0, 1, 0, -1, 10},
      {99, 10, 2, 0, 0, 1, 0, 99, 10},   {50, -1, 0, -1, 1, 2, 0, 50, 95},  {50, -1, 0, -1, 0, 1, 0, 50, -1},
      {-1, 90, -1, 1, 2, 1, 0, 107, 2},  {-1, 10, -2, 0, 0, 1, -1, 99, 10}, {-1, -1, -1, -1, 1, 1, 0, -1, 87},
  };
  // The room is 100 by 80. Direction 0 wraps horizontally, 1 vertically and 2 both, only on the
  // side the instance moves towards. Moving left from -1 gives -1 + 100 + 8 = 107, and moving
  // right from 100 gives 100 - 100 - 8 = -8. At scale 2 the sprite counts 16, so -1 + 80 + 16 =
  // 95. Without a sprite nothing is added: -1 + 100 = 99. At 99, still inside, the instance stays.
  const int32_t obj = Object("obj");
  for (const RCase& c : cases) {
    CInstance* inst = Add(obj, c.x, c.y, 100, 80);
    inst->SetSpriteIndex(c.sprite);
    inst->SetImageScaleX(c.scale);
    inst->SetImageScaleY(c.scale);
    inst->SetHSpeed(c.hspeed);
    inst->SetVSpeed(c.vspeed);
    Act("action_wrap", inst, {RValue(c.direction)});
    EXPECT_EQ(inst->i_x, c.xAfter) << c.x << " " << c.y << " " << c.direction;
    EXPECT_EQ(inst->i_y, c.yAfter) << c.x << " " << c.y << " " << c.direction;
  }
}

TEST_F(Actions, SpriteTransformMirrors) {
  struct RCase {
    double mirror, xscale, yscale;
  };
  CInstance* inst = Add(Object("obj"));
  // Mirror 1 flips x, 2 flips y and 3 flips both; angle 45 is set every time.
  for (const RCase& c : {RCase{0, 2, 3}, RCase{1, -2, 3}, RCase{2, 2, -3}, RCase{3, -2, -3}}) {
    Act("action_sprite_transform", inst, {RValue(2.0), RValue(3.0), RValue(45.0), RValue(c.mirror)});
    EXPECT_EQ(inst->i_imagescalex, c.xscale) << c.mirror;
    EXPECT_EQ(inst->i_imagescaley, c.yscale) << c.mirror;
    EXPECT_EQ(inst->i_imageangle, 45);
  }
}

TEST_F(Actions, TimeLineSettings) {
  struct RCase {
    double start, loop;
    bool running, looping;
  };
  CInstance* inst = Add(Object("obj"));
  // Position 4.6 becomes 5. Start 0 runs the timeline while 1 and 2 do not, and loop 1 loops while
  // 0 and 2 do not.
  for (const RCase& c : {RCase{0, 1, true, true}, RCase{1, 0, false, false}, RCase{2, 2, false, false}}) {
    Act("action_timeline_set", inst, {RValue(3.0), RValue(4.6), RValue(c.start), RValue(c.loop)});
    EXPECT_EQ(inst->i_timelineindex, 3);
    EXPECT_EQ(inst->i_timelineposition, 5);
    EXPECT_EQ(inst->i_timelinerunning, c.running) << c.start;
    EXPECT_EQ(inst->i_timelineloop, c.looping) << c.loop;
  }
  // Relative adds to the position, 5 + 2 = 7; stop then puts it back to 0 and stops it.
  Act("action_set_timeline_position", inst, {RValue(2.0)}, true);
  EXPECT_EQ(inst->i_timelineposition, 7);
  Act("action_timeline_stop", inst, {});
  EXPECT_EQ(inst->i_timelineposition, 0);
  EXPECT_FALSE(inst->i_timelinerunning);
}

TEST_F(Actions, MouseButtonsHeldOrReleasedInThisStep) {
  struct RCase {
    int32_t held, released; // a button, or 0 for none
    double asked;
    bool answer;
  };
  // Asking 0 means no button: true only when none is held. A release this step counts like a hold
  // for its own button only, and 4 or -1 match nothing.
  const RCase cases[] = {{0, 0, 0, true},  {1, 0, 0, false}, {1, 0, 1, true}, {0, 1, 1, true},
                         {0, 2, 1, false}, {3, 0, 3, true},  {2, 0, 2, true}, {0, 0, 2, false},
                         {1, 0, 4, false}, {1, 0, -1, false}};
  CInstance* inst = Add(Object("obj"));
  for (const RCase& c : cases) {
    RStepInput& input = StepInput();
    input.Clear();
    // Buttons are bitset positions; 0 stands for "none", so it is never set.
    if (c.held) input.si_buttonheld.set(size_t(c.held));
    if (c.released) input.si_buttonreleased.set(size_t(c.released));
    EXPECT_EQ(Ask("action_if_mouse", inst, {RValue(c.asked)}), c.answer) << c.held << c.released << c.asked;
  }
}

TEST_F(Actions, DialogsShowTheTextAndClearTheInput) {
  CInstance* inst = Add(Object("obj"));
  // Key 65 is held so the test can see the message dialog clear the key state.
  StepInput().si_keyheld.set(65);
  Act("action_message", inst, {S("Hello")});
  EXPECT_FALSE(StepInput().si_keyheld.test(65));
  // A real shown in a message is written with two decimals ("3.50"); the question's 4, a whole
  // number, has none ("4").
  Act("action_message", inst, {RValue(3.5)});
  EXPECT_EQ(platform.buttonCaptions.back(), (std::array<std::string, 3>{"", "OK", ""}));
  StepInput().si_buttonheld.set(1);
  // Answer 3 is the third button and 1 the first, so only 1 makes the question true.
  platform.buttonAnswer = 3; // No
  EXPECT_FALSE(Ask("action_if_question", inst, {S("Quit?")}));
  EXPECT_FALSE(StepInput().si_buttonheld.test(1));
  platform.buttonAnswer = 1; // Yes
  EXPECT_TRUE(Ask("action_if_question", inst, {RValue(4.0)}));
  // The platform records the text of messages and questions alike, in the order shown.
  EXPECT_EQ(platform.questions, (std::vector<std::string>{"Hello", "3.50", "Quit?", "4"}));
}

TEST_F(Actions, CaptionSwitchesThePartsAndTheirLabels) {
  CInstance* inst = Add(Object("obj"));
  // Each flag turns a caption part off (0) or on (1), and its label is stored with it.
  Act("action_set_caption", inst, {RValue(0.0), S("S:"), RValue(1.0), S("L:"), RValue(1.0), S("H:")});
  const RGameVariables& v = GameVariables();
  EXPECT_FALSE(v.gv_showscore);
  EXPECT_TRUE(v.gv_showlives);
  EXPECT_TRUE(v.gv_showhealth);
  EXPECT_EQ(v.gv_captionscore + v.gv_captionlives + v.gv_captionhealth, "S:L:H:");
}

TEST_F(Actions, SpritesScalesAndImages) {
  // The sole sprite, index 0.
  ASSERT_EQ(Sprites().Add(), 0);
  CInstance* inst = Add(Object("obj"));
  Act("action_set_sprite", inst, {RValue(0.0), RValue(2.0)});
  EXPECT_EQ(inst->i_spriteindex, 0);
  EXPECT_EQ(inst->i_imagescalex, 2);
  EXPECT_EQ(inst->i_imagescaley, 2);
  // A scale of 0 keeps the scale as it was.
  Act("action_set_sprite", inst, {RValue(0.0), RValue(0.0)}); // no scale keeps the scale
  EXPECT_EQ(inst->i_imagescalex, 2);
  inst->i_imageindex = 3;
  // Image -1 keeps the current image index (3) while the speed is still set.
  Act("action_sprite_set", inst, {RValue(0.0), RValue(-1.0), RValue(0.5)});
  EXPECT_EQ(inst->i_imageindex, 3);
  EXPECT_EQ(inst->i_imagespeed, 0.5);
  Act("action_sprite_set", inst, {RValue(0.0), RValue(1.0), RValue(0.0)});
  EXPECT_EQ(inst->i_imageindex, 1);
  // A sprite index with no sprite is reported, yet the index is stored anyway.
  Act("action_sprite_set", inst, {RValue(5.0), RValue(0.0), RValue(1.0)});
  EXPECT_EQ(Errors(), "Setting instance to non-existing sprite: 5");
  EXPECT_EQ(inst->i_spriteindex, 5);
}

TEST_F(Actions, MotionRelativeAndAbsolute) {
  CInstance* inst = Add(Object("obj"), 10, 20);
  Act("action_set_motion", inst, {RValue(0.0), RValue(3.0)});
  // The relative motion adds a vector: 3 right plus 4 up gives hspeed 3 and vspeed -4, since y
  // grows downwards, and speed sqrt(9 + 16) = 5.
  Act("action_set_motion", inst, {RValue(90.0), RValue(4.0)}, true);
  EXPECT_NEAR(inst->i_hspeed, 3, 1e-9);
  EXPECT_NEAR(inst->i_vspeed, -4, 1e-9);
  EXPECT_NEAR(inst->i_speed, 5, 1e-9);
  Act("action_set_hspeed", inst, {RValue(1.0)}, true);
  EXPECT_NEAR(inst->i_hspeed, 4, 1e-9);
  Act("action_reverse_ydir", inst, {});
  EXPECT_NEAR(inst->i_vspeed, 4, 1e-9);
  Act("action_set_gravity", inst, {RValue(270.0), RValue(0.5)});
  // Relative gravity adds both parts: 270 + 10 = 280 and 0.5 + 0.25 = 0.75.
  Act("action_set_gravity", inst, {RValue(10.0), RValue(0.25)}, true);
  EXPECT_EQ(inst->i_gravitydir, 280);
  EXPECT_EQ(inst->i_gravity, 0.75);
  // From (10, 20), relative (5, -5) moves to (15, 15).
  Act("action_move_to", inst, {RValue(5.0), RValue(-5.0)}, true);
  EXPECT_EQ(inst->i_x, 15);
  EXPECT_EQ(inst->i_y, 15);
  // From (15, 15) towards (15, 0) is straight up, direction 90.
  Act("action_move_point", inst, {RValue(15.0), RValue(0.0), RValue(2.0)});
  EXPECT_NEAR(inst->i_direction, 90, 1e-9);
  EXPECT_NEAR(inst->i_speed, 2, 1e-9);
  // Back to (10, 20), where the instance was added.
  Act("action_move_start", inst, {});
  EXPECT_EQ(inst->i_x, 10);
  EXPECT_EQ(inst->i_y, 20);
  Act("action_path_position", inst, {RValue(0.75)});
  // 0.75 + 0.5 = 1.25, and the path position is held at 1.
  Act("action_path_position", inst, {RValue(0.5)}, true);
  EXPECT_EQ(inst->i_pathposition, 1);
}

// The actions kept for old games do nothing, silently.
TEST_F(Actions, ActionsKeptForOldGamesAreSilent) {
  CInstance* inst = Add(Object("obj"));
  // Capturing stderr lets the test see that the call writes nothing there.
  testing::internal::CaptureStderr();
  Act("action_fill_color", inst, {RValue(255.0)});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace
} // namespace vl::test
