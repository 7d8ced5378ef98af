// The question actions that ask the world: free and occupied places, instance counts, dice,
// alignment, values and variables, score, lives and health, and the rooms around this one. Each
// answers a real that is true from 0.5 on; the dispatch applies the NOT option.

#include "library/Support_Random.h"
#include "script/Code_Function.h"
#include "script/Code_Operator.h"
#include "world/Function_Action.h"
#include "world/Instance_Class.h"
#include "world/Interaction_Query.h"
#include "world/Room_Class.h"
#include "world/Variable_World.h"
#include "world/World_Report.h"
#include "world/World_Run.h"

#include <algorithm>
#include <cmath>

namespace vl {

namespace {

#define VL_ACTION_ARGS CInstance *self, CInstance *other, int32_t, RValue &r, const RValue *a

// The tolerance of comparisons in the language.
constexpr double kTolerance = 1e-13;

RValue Truth(bool b) {
  return RValue(b ? 1.0 : 0.0);
}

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

void action_if_empty(VL_ACTION_ARGS) {
  r = Truth(Empty(self, a));
}

void action_if_collision(VL_ACTION_ARGS) {
  r = Truth(!Empty(self, a));
}

void action_if_object(VL_ACTION_ARGS) {
  const int32_t obj = SelfOrOther(ArgumentWhole(a[0]), self, other);
  r = Truth(Instance_Place(self, PointX(self, a[1]), PointY(self, a[2]), obj) != kNoone);
}

void action_if_number(VL_ACTION_ARGS) {
  const double count = Instance_Number(self, other, ArgumentWhole(a[0]));
  r = Truth(Action_Compare(RValue(count), a[1], ArgumentWhole(a[2])));
}

// True about once in sides: a draw below round(sides × 1000) that falls below 1001, so that the
// chance is a little above 1 / sides.
void action_if_dice(VL_ACTION_ARGS) {
  const double sides = ArgumentReal(a[0]);
  if (sides > 1)
    r = Truth(Random(uint64_t(std::min(std::nearbyint(sides * 1000), 4294967296.0))) < 1001);
  else
    r = Truth(true);
}

void action_if_aligned(VL_ACTION_ARGS) {
  r = Truth(Place_Snapped(self, ArgumentReal(a[0]), ArgumentReal(a[1])));
}

void action_if(VL_ACTION_ARGS) {
  r = Truth(a[0].IsReal() && IsTrue(a[0].Real()));
}

void action_if_variable(VL_ACTION_ARGS) {
  r = Truth(Action_Compare(a[0], a[1], ArgumentWhole(a[2])));
}

void action_if_score(VL_ACTION_ARGS) {
  r = Truth(Action_Compare(RValue(double(GameVariables().gv_score)), a[0], ArgumentWhole(a[1])));
}

void action_if_life(VL_ACTION_ARGS) {
  r = Truth(Action_Compare(RValue(double(GameVariables().gv_lives)), a[0], ArgumentWhole(a[1])));
}

void action_if_health(VL_ACTION_ARGS) {
  r = Truth(Action_Compare(RValue(GameVariables().gv_health), a[0], ArgumentWhole(a[1])));
}

void action_if_previous_room(VL_ACTION_ARGS) {
  r = Truth(PlayState().ps_roomindex != RoomOrderFirst());
}

void action_if_next_room(VL_ACTION_ARGS) {
  r = Truth(PlayState().ps_roomindex != RoomOrderLast());
}

#undef VL_ACTION_ARGS

} // namespace

bool Action_Compare(const RValue& value1, const RValue& value2, int32_t operation) {
  if (value1.Kind() != value2.Kind()) {
    ReportEventError("Cannot compare arguments.", false);
    return false;
  }
  const double d = value1.IsReal() ? value1.Real() - value2.Real() : double(CompareStrings(value1, value2));
  if (operation == 1) return d < -kTolerance;
  if (operation == 2) return d > kTolerance;
  return -kTolerance < d && d < kTolerance;
}

void Register_Action_Questions() {
  RegisterFunction("action_if_empty", action_if_empty, 3);
  RegisterFunction("action_if_collision", action_if_collision, 3);
  RegisterFunction("action_if_object", action_if_object, 3);
  RegisterFunction("action_if_number", action_if_number, 3);
  RegisterFunction("action_if_dice", action_if_dice, 1);
  RegisterFunction("action_if_aligned", action_if_aligned, 2);
  RegisterFunction("action_if", action_if, 1);
  RegisterFunction("action_if_variable", action_if_variable, 3);
  RegisterFunction("action_if_score", action_if_score, 2);
  RegisterFunction("action_if_life", action_if_life, 2);
  RegisterFunction("action_if_health", action_if_health, 2);
  RegisterFunction("action_if_previous_room", action_if_previous_room, 0);
  RegisterFunction("action_if_next_room", action_if_next_room, 0);
}

} // namespace vl
