// The question actions that ask the world: free and occupied places, instance counts, dice,
// alignment, values and variables, score, lives and health, and the rooms around this one. Each
// answers a real that is true from 0.5 on; the dispatch applies the NOT option.

#include "library/Support_Random.h"
#include "script/Builtin.h"
#include "world/Function_Action.h"
#include "world/Instance_Class.h"
#include "world/Interaction_Query.h"
#include "world/Room_Class.h"
#include "world/Variable_World.h"
#include "world/World_Run.h"

#include <algorithm>
#include <cmath>

namespace vl {

namespace {

// The tolerance of comparisons in the language.
constexpr double kTolerance = 1e-13;

RValue Truth(bool b) {
  return RValue(b ? 1.0 : 0.0);
}

// With the relative flag set and an instance given, its position is added: self at x 100 and an
// argument of 8 give 108. Without an instance the argument is used as it stands.
double PointX(const CInstance* self, const RValue& v) {
  return PlayState().ps_argumentrelative && self ? self->i_x + ArgumentReal(v) : ArgumentReal(v);
}
double PointY(const CInstance* self, const RValue& v) {
  return PlayState().ps_argumentrelative && self ? self->i_y + ArgumentReal(v) : ArgumentReal(v);
}

// Objects: 0 only solid instances count, anything else every instance.
bool Empty(CInstance* self, const RValue* a) {
  const double x = PointX(self, a[0]), y = PointY(self, a[1]);
  return ArgumentWhole(a[2]) == 0 ? Place_Free(self, x, y) : Place_Empty(self, x, y);
}

void action_if_empty(RCall& c) {
  c.c_result = Truth(Empty(c.c_self, c.c_args));
}

// Uses the same three arguments as action_if_empty and gives the opposite answer.
void action_if_collision(RCall& c) {
  c.c_result = Truth(!Empty(c.c_self, c.c_args));
}

void action_if_object(RCall& c) {
  // The object argument goes through SelfOrOther with the current self and other. The answer is
  // true when Instance_Place finds any instance other than kNoone at the point.
  const int32_t obj = SelfOrOther(c.Whole(0), c.c_self, c.c_other);
  c.c_result =
      Truth(Instance_Place(c.c_self, PointX(c.c_self, c.Arg(1)), PointY(c.c_self, c.Arg(2)), obj) != kNoone);
}

void action_if_number(RCall& c) {
  // The count is wrapped as a real, so a string in argument 1 fails Action_Compare's kind check.
  const double count = Instance_Number(c.c_self, c.c_other, c.Whole(0));
  c.c_result = Truth(Action_Compare(RValue(count), c.Arg(1), c.Whole(2)));
}

// True about once in sides: a draw below round(sides × 1000) that falls below 1001, so that the
// chance is a little above 1 / sides.
void action_if_dice(RCall& c) {
  const double sides = c.Real(0);
  // A side count of 1 or less is always true. With 6 sides the bound is 6000, and 1001 of its
  // values succeed, about 0.167. The bound is capped at 4294967296.
  if (sides > 1)
    c.c_result = Truth(Random(uint64_t(std::min(std::nearbyint(sides * 1000), 4294967296.0))) < 1001);
  else
    c.c_result = Truth(true);
}

void action_if_aligned(RCall& c) {
  c.c_result = Truth(Place_Snapped(c.c_self, c.Real(0), c.Real(1)));
}

void action_if(RCall& c) {
  // A non-real argument, such as a string, counts as false and raises no error.
  c.c_result = Truth(c.Arg(0).IsReal() && IsTrue(c.Arg(0).Real()));
}

void action_if_variable(RCall& c) {
  c.c_result = Truth(Action_Compare(c.Arg(0), c.Arg(1), c.Whole(2)));
}

void action_if_score(RCall& c) {
  // The integer score is turned into a real, so only a real argument can be compared without the
  // mismatch error.
  c.c_result = Truth(Action_Compare(RValue(double(GameVariables().gv_score)), c.Arg(0), c.Whole(1)));
}

void action_if_life(RCall& c) {
  c.c_result = Truth(Action_Compare(RValue(double(GameVariables().gv_lives)), c.Arg(0), c.Whole(1)));
}

void action_if_health(RCall& c) {
  c.c_result = Truth(Action_Compare(RValue(GameVariables().gv_health), c.Arg(0), c.Whole(1)));
}

void action_if_previous_room(RCall& c) {
  // False only while the current room is the first in the room order; action_if_next_room does the
  // same for the last.
  c.c_result = Truth(PlayState().ps_roomindex != RoomOrderFirst());
}

void action_if_next_room(RCall& c) {
  c.c_result = Truth(PlayState().ps_roomindex != RoomOrderLast());
}

// Each entry gives the name, the wrapper, and the argument list. The list is as long as the
// indices the function reads; action_if_object, for example, reads arguments 0, 1 and 2.
const RBuiltin kQuestionActions[] = {
    {"action_if_empty", Builtin<action_if_empty>, "arg0, arg1, arg2"},
    {"action_if_collision", Builtin<action_if_collision>, "arg0, arg1, arg2"},
    {"action_if_object", Builtin<action_if_object>, "arg0, arg1:any, arg2:any"},
    {"action_if_number", Builtin<action_if_number>, "arg0, arg1:any, arg2"},
    {"action_if_dice", Builtin<action_if_dice>, "arg0"},
    {"action_if_aligned", Builtin<action_if_aligned>, "arg0, arg1"},
    {"action_if", Builtin<action_if>, "arg0:any"},
    {"action_if_variable", Builtin<action_if_variable>, "arg0:any, arg1:any, arg2"},
    {"action_if_score", Builtin<action_if_score>, "arg0:any, arg1"},
    {"action_if_life", Builtin<action_if_life>, "arg0:any, arg1"},
    {"action_if_health", Builtin<action_if_health>, "arg0:any, arg1"},
    {"action_if_previous_room", Builtin<action_if_previous_room>, ""},
    {"action_if_next_room", Builtin<action_if_next_room>, ""},
};

} // namespace

bool Action_Compare(const RValue& value1, const RValue& value2, int32_t operation) {
  // Values of different kinds report "Cannot compare arguments." and answer false whatever the
  // operation.
  if (value1.Kind() != value2.Kind()) {
    ReportFunctionError("Cannot compare arguments.");
    return false;
  }
  // Reals are compared by their difference and strings by the sign of CompareStrings.
  const double d = value1.IsReal() ? value1.Real() - value2.Real() : double(CompareStrings(value1, value2));
  // Operation 1 means less, 2 means greater, and any other value means equal within kTolerance. So
  // 0.1 + 0.2 and 0.3, which differ by about 5.5e-17, count as equal.
  if (operation == 1) return d < -kTolerance;
  if (operation == 2) return d > kTolerance;
  return -kTolerance < d && d < kTolerance;
}

// Adds every entry of kQuestionActions to the builtins in one call.
void Register_Action_Questions() {
  RegisterBuiltins(kQuestionActions);
}

} // namespace vl
