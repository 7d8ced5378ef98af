/*
 * Moves self by the interaction rules and switches instances of the room being played between
 * active and deactivated. Moves probe places with Place_Free or Place_Empty, picked by the solid
 * flag in Free. Each probe stands self at the place and then puts it back. Self itself changes
 * only through its setters. Activation sets or clears i_deactivated while walking one list, then
 * calls UpdateActive once.
 */
#include "world/Interaction_Motion.h"

#include "library/Support_Random.h"
#include "world/Instance_Class.h"
#include "world/Interaction_Query.h"
#include "world/Object_Class.h"
#include "world/Room_Class.h"
#include "world/World_Run.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vl {

namespace {

constexpr double kDegrees = std::numbers::pi / 180;

bool Free(CInstance* self, double x, double y, bool solid) {
  return solid ? Place_Free(self, x, y) : Place_Empty(self, x, y);
}

// The steps of the contact and outside moves: maxdist rounded when above 0, else 1000.
int32_t StepLimit(double maxdist) {
  // maxdist 2.6 gives 3 steps. Zero, negatives and NaN fail the test and give 1000. The min keeps
  // huge values inside int32_t before the cast.
  return maxdist > 0 ? int32_t(std::min(std::nearbyint(maxdist), 2147483647.0)) : 1000;
}

// Whether an object is obj or descends from it; the walk stops on a parent cycle.
bool IsOrDescends(int32_t object, int32_t obj) {
  // At most Count() + 1 links are followed, so a parent cycle ends in false instead of looping.
  for (int32_t i = 0; i <= Objects().Count() && object >= 0; ++i) {
    if (object == obj) return true;
    const CObject* o = Objects().Get(object);
    if (!o) return false;
    object = o->o_parent;
  }
  return false;
}

// The region rule: a shaped instance by its box, any other by its position.
bool InRegion(const CInstance& inst, double left, double top, double width, double height) {
  if (inst.HasShape()) {
    const RBounds& b = inst.i_bbox;
    return left <= b.right && left + width >= b.left && top <= b.bottom && top + height >= b.top;
  }
  // Touching edges count. An instance without shape has the far-out kNoBox box, so its position
  // decides instead, edges included.
  return left <= inst.i_x && inst.i_x <= left + width && top <= inst.i_y && inst.i_y <= top + height;
}

// Only the flag changes during the walk of r_instance, and UpdateActive runs once afterwards, so
// the loop itself never changes the list it walks.
template <typename F>
void FlagActive(F flag) {
  CRoom* room = PlayState().ps_room;
  if (!room) return;
  for (const auto& inst : room->r_instance)
    if (flag(*inst)) inst->i_deactivated = true;
  room->UpdateActive();
}

template <typename F>
void UnflagDeactivated(F unflag) {
  CRoom* room = PlayState().ps_room;
  if (!room) return;
  for (const auto& inst : room->r_instance_deact)
    if (unflag(*inst)) inst->i_deactivated = false;
  room->UpdateActive();
}

} // namespace

void Move_Towards_Point(CInstance* self, double x, double y, double speed) {
  if (!self) return;
  self->SetHSpeed(x - self->i_x);
  self->SetVSpeed(y - self->i_y);
  self->SetSpeed(speed);
}

void Move_Snap(CInstance* self, double hsnap, double vsnap) {
  if (!self) return;
  double x = self->i_x, y = self->i_y;
  // Rounds to the nearest multiple: x 37 with hsnap 16 gives 16 * nearbyint(2.3125) = 32. A snap
  // of 0 or less leaves that axis as it is.
  if (hsnap > 0) x = hsnap * std::nearbyint(x / hsnap);
  if (vsnap > 0) y = vsnap * std::nearbyint(y / vsnap);
  self->SetPosition(x, y);
}

void Move_Wrap(CInstance* self, bool hor, bool vert, double margin) {
  const CRoom* room = PlayState().ps_room;
  if (!self || !room) return;
  double x = self->i_x, y = self->i_y;
  const double w = room->r_width, h = room->r_height;
  if (hor) {
    if (x < -margin)
      x += w + 2 * margin;
    else if (x > w + margin)
      x -= w + 2 * margin;
  }
  if (vert) {
    if (y < -margin)
      y += h + 2 * margin;
    else if (y > h + margin)
      y -= h + 2 * margin;
  }
  self->SetPosition(x, y);
}

void Move_Random(CInstance* self, double hsnap, double vsnap) {
  const CRoom* room = PlayState().ps_room;
  if (!self || !room) return;
  double ax = 0, wx = room->r_width, ay = 0, wy = room->r_height;
  if (self->HasShape()) {
    const RBounds& b = self->i_bbox;
    // The range keeps the box inside the room: x 100, box 84..115 and width 640 give x from 16 to
    // 625.
    ax = std::nearbyint(self->i_x - b.left), wx = std::nearbyint(self->i_x + room->r_width - b.right);
    ay = std::nearbyint(self->i_y - b.top), wy = std::nearbyint(self->i_y + room->r_height - b.bottom);
  }
  const double hs = std::nearbyint(hsnap), vs = std::nearbyint(vsnap);
  // A range that is empty the wrong way round (a box wider than the room) keeps that coordinate.
  const auto draw = [](double a, double w, double snap, double keep) {
    if (w - a < 0) return keep;
    // The span, capped so the uint64_t cast stays in range, bounds Random, and a is added. A
    // positive snap then floors n to a multiple.
    double n = a + double(Random(uint64_t(std::min(w - a, 4294967296.0))));
    if (snap > 0) n = snap * std::floor(n / snap);
    return n;
  };
  for (int32_t i = 0; i < 100; ++i) {
    const double nx = draw(ax, wx, hs, self->i_x), ny = draw(ay, wy, vs, self->i_y);
    if (Place_Free(self, nx, ny)) return self->SetPosition(nx, ny);
  }
}

void Move_Contact(CInstance* self, double dir, double maxdist, bool solid) {
  if (!self || !Free(self, self->i_x, self->i_y, solid)) return;
  // Moves one pixel per step along dir, with y negated so 90 degrees moves toward smaller y. The
  // loop stops before a step that would not be free.
  const double dx = std::cos(dir * kDegrees), dy = -std::sin(dir * kDegrees);
  for (int32_t i = 0, n = StepLimit(maxdist); i < n; ++i) {
    const double nx = self->i_x + dx, ny = self->i_y + dy;
    if (!Free(self, nx, ny, solid)) break;
    self->SetPosition(nx, ny);
  }
}

bool Move_Outside(CInstance* self, double dir, double maxdist, bool solid) {
  if (!self) return true;
  const double dx = std::cos(dir * kDegrees), dy = -std::sin(dir * kDegrees);
  for (int32_t i = 0, n = StepLimit(maxdist); i < n && !Free(self, self->i_x, self->i_y, solid); ++i)
    self->SetPosition(self->i_x + dx, self->i_y + dy);
  return Free(self, self->i_x, self->i_y, solid);
}

void Move_Bounce(CInstance* self, bool advanced, bool solid) {
  if (!self) return;
  bool bounce = false;
  if (!Free(self, self->i_x, self->i_y, solid)) {
    self->SetPosition(self->i_xprevious, self->i_yprevious);
    bounce = true;
  }
  if (advanced) {
    // The direction is rounded to tens (47 gives 50). o lowers and r raises the angle by 10 per
    // try, up to 35 tries each, until a probe one speed length away is free. Each failed probe
    // marks a bounce.
    const double m = 10 * std::nearbyint(self->i_direction / 10), sp = self->i_speed;
    const auto free = [&](double angle) {
      return Free(self, self->i_x + std::cos(angle * kDegrees) * sp,
                  self->i_y - std::sin(angle * kDegrees) * sp, solid);
    };
    double o = m, r = m;
    for (int32_t i = 0; i < 35; ++i) {
      o -= 10;
      if (free(o)) break;
      bounce = true;
    }
    for (int32_t i = 0; i < 35; ++i) {
      r += 10;
      if (free(r)) break;
      bounce = true;
    }
    // The new direction mirrors m about the middle of the two free angles: m 0, with o free at -90
    // and r at 90, gives -90 + 90 + 180 - 0 = 180.
    if (bounce) self->SetDirection(o + r + 180 - m);
    return;
  }
  const double x = self->i_x, y = self->i_y, hs = self->i_hspeed, vs = self->i_vspeed;
  const bool h = Free(self, x + hs, y, solid), v = Free(self, x, y + vs, solid),
             d = Free(self, x + hs, y + vs, solid);
  // Both components reverse when both axes are blocked, or on a corner hit where each axis alone
  // is free but the diagonal is not. Otherwise only a blocked axis reverses.
  if ((!h && !v) || (h && v && !d)) {
    self->SetHSpeed(-hs);
    self->SetVSpeed(-vs);
  } else if (!h) {
    self->SetHSpeed(-hs);
  } else if (!v) {
    self->SetVSpeed(-vs);
  }
}

void Deactivate_All(CInstance* self, bool notme) {
  FlagActive([&](const CInstance& inst) { return !(notme && &inst == self); });
}

void Deactivate_Object(CInstance* self, CInstance* other, int32_t obj) {
  // -1 and -2 become the id of self or other, or kNoone when it is missing, and then go to the id
  // branch.
  const int32_t id = obj == -1   ? (self ? self->i_id : kNoone)
                     : obj == -2 ? (other ? other->i_id : kNoone)
                                 : obj;
  if (obj == -1 || obj == -2 || obj >= kFirstInstanceId) {
    FlagActive([&](const CInstance& inst) { return inst.i_id == id; });
  } else if (obj == kSelectAll) {
    FlagActive([](const CInstance&) { return true; });
  } else if (obj >= 0) {
    FlagActive([&](const CInstance& inst) { return IsOrDescends(inst.i_objectindex, obj); });
  }
}

void Deactivate_Region(CInstance* self, double left, double top, double width, double height, bool inside,
                       bool notme) {
  FlagActive([&](const CInstance& inst) {
    return !(notme && &inst == self) && InRegion(inst, left, top, width, height) == inside;
  });
}

void Activate_All() {
  UnflagDeactivated([](const CInstance&) { return true; });
}

void Activate_Object(CInstance* self, CInstance* other, int32_t obj) {
  // Self and other match by address, not by id, so a null pointer activates nothing.
  if (obj == -1 || obj == -2) {
    const CInstance* which = obj == -1 ? self : other;
    return UnflagDeactivated([&](const CInstance& inst) { return &inst == which; });
  }
  if (obj == kSelectAll) return Activate_All();
  if (obj >= kFirstInstanceId)
    return UnflagDeactivated([&](const CInstance& inst) { return inst.i_id == obj; });
  if (obj >= 0)
    UnflagDeactivated([&](const CInstance& inst) { return IsOrDescends(inst.i_objectindex, obj); });
}

void Activate_Region(double left, double top, double width, double height, bool inside) {
  UnflagDeactivated(
      [&](const CInstance& inst) { return InRegion(inst, left, top, width, height) == inside; });
}

} // namespace vl
