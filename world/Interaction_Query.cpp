/*
 * Answers the place, point, shape, find, count and distance queries on the room being played.
 * Every search runs through FirstSelected, which returns the first instance chosen by obj that a
 * test accepts. Instance_Find counts inside its test. Instance_Nearest and Distance_To_Object
 * record the best inside theirs and return false to keep walking. With a bounded box,
 * FirstSelected may take candidates from Query_Candidates instead of walking the lists. Place
 * tests move self through AtPlace and put it back afterwards.
 */
#include "world/Interaction_Query.h"

#include "world/Instance_Class.h"
#include "world/Query_Grid.h"
#include "world/Room_Class.h"
#include "world/World_Run.h"
#include "world/World_State.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace vl {

namespace {

const CRoom* Room() {
  return PlayState().ps_room;
}

// An id lookup checks both flags, while the list walks below test only i_marked.
bool Live(const CInstance* inst) {
  return inst && !inst->i_marked && !inst->i_deactivated;
}

// The box a query's shape lies in, a pixel wider on every side; none for coordinates beyond any
// room (or not numbers), whose queries scan.
std::optional<RBounds> BoxAround(double x1, double y1, double x2, double y2) {
  // This also catches NaN, since every comparison with it is false. Point (3.5, -0.2) gives left
  // 2, top -2, right 4, bottom 0.
  for (double v : {x1, y1, x2, y2})
    if (!(v > -1e9 && v < 1e9)) return std::nullopt;
  const auto low = [](double a, double b) { return int32_t(std::floor(std::min(a, b))) - 1; };
  const auto high = [](double a, double b) { return int32_t(std::floor(std::max(a, b))) + 1; };
  return RBounds{low(x1, x2), low(y1, y2), high(x1, x2), high(y1, y2)};
}

// A box far out is none: its queries scan, as those of places beyond any room do.
std::optional<RBounds> BoxOf(const CInstance& inst) {
  const RBounds& b = inst.i_bbox;
  for (int32_t v : {b.left, b.top, b.right, b.bottom})
    if (v <= -1000000000 || v >= 1000000000) return std::nullopt;
  // One pixel wider on every side, like BoxAround.
  return RBounds{b.left - 1, b.top - 1, b.right + 1, b.bottom + 1};
}

// The first active, unmarked instance that obj selects and test accepts, in search order. With a
// box that every accepted instance's box meets, a grid may give the instances to try.
template <typename F>
CInstance* FirstSelected(int32_t obj, F test, const std::optional<RBounds>& near = std::nullopt) {
  const CRoom* room = Room();
  if (!room) return nullptr;
  // Tests never run queries, so one buffer serves every call.
  std::vector<CInstance*>& candidates = WorldState().ws_candidates;
  // An id never uses the grid. When Query_Candidates returns false, the list walks below run
  // instead.
  if (near && obj < kFirstInstanceId && Query_Candidates(*room, obj, *near, candidates)) {
    for (CInstance* inst : candidates)
      if (!inst->i_marked && test(*inst)) return inst;
    return nullptr;
  }
  if (obj == kSelectAll) {
    for (const auto& inst : room->r_instance)
      if (!inst->i_marked && test(*inst)) return inst.get();
    return nullptr;
  }
  if (obj >= kFirstInstanceId) {
    CInstance* inst = room->FindInstance(obj);
    return Live(inst) && test(*inst) ? inst : nullptr;
  }
  for (CInstance* inst : room->ObjectListRecursive(obj))
    if (!inst->i_marked && test(*inst)) return inst;
  return nullptr;
}

int32_t IdOf(const CInstance* inst) {
  return inst ? inst->i_id : kNoone;
}

// Runs test with self standing at (x, y), then puts self back.
template <typename F>
auto AtPlace(CInstance* self, double x, double y, F test) {
  // The result is taken before self moves back.
  const double ox = self->i_x, oy = self->i_y;
  self->SetPosition(x, y);
  const auto result = test();
  self->SetPosition(ox, oy);
  return result;
}

// Per axis: 0 when v lies between the edges, else the distance to the nearer one.
double Gap(double v, double low, double high) {
  // v 12 with edges 0..10 gives 2.
  return v < low ? low - v : v > high ? v - high : 0;
}

} // namespace

int32_t SelfOrOther(int32_t obj, const CInstance* self, const CInstance* other) {
  if (obj == -1) return IdOf(self);
  if (obj == -2) return IdOf(other);
  return obj;
}

bool Place_Free(CInstance* self, double x, double y) {
  // BoxOf runs inside AtPlace, after self has moved, so the grid box is that of the tried place.
  if (!self) return true;
  return AtPlace(self, x, y, [&] {
    return !FirstSelected(
        kSelectAll,
        [&](const CInstance& inst) {
          return &inst != self && inst.i_solid && self->Collision_Instance(inst, true);
        },
        BoxOf(*self));
  });
}

bool Place_Empty(CInstance* self, double x, double y) {
  if (!self) return true;
  return AtPlace(self, x, y, [&] {
    // No box is passed, so every instance of r_instance is tested, solid or not.
    return !FirstSelected(kSelectAll, [&](const CInstance& inst) {
      return &inst != self && self->Collision_Instance(inst, true);
    });
  });
}

int32_t Instance_Place(CInstance* self, double x, double y, int32_t obj) {
  if (!self) return kNoone;
  return AtPlace(self, x, y, [&] {
    return IdOf(FirstSelected(
        obj, [&](const CInstance& inst) { return &inst != self && self->Collision_Instance(inst, true); },
        BoxOf(*self)));
  });
}

bool Place_Snapped(const CInstance* self, double hsnap, double vsnap) {
  if (!self) return false;
  // x 32.0004 with snap 16 leaves 0.0004 and counts as snapped, while x 33 leaves 1. A snap of 0
  // or less accepts any value.
  const auto snapped = [](double v, double snap) {
    if (snap <= 0) return true;
    const double rest = v - snap * std::round(v / snap);
    return std::fabs(rest) < 0.001;
  };
  return snapped(self->i_x, hsnap) && snapped(self->i_y, vsnap);
}

bool Position_Empty(double x, double y) {
  return !FirstSelected(
      kSelectAll, [&](const CInstance& inst) { return inst.Collision_Point(true, x, y); },
      BoxAround(x, y, x, y));
}

int32_t Instance_Position(double x, double y, int32_t obj) {
  return IdOf(FirstSelected(
      obj, [&](const CInstance& inst) { return inst.Collision_Point(true, x, y); }, BoxAround(x, y, x, y)));
}

int32_t Collision_Shape(const CInstance* self, EShape shape, double x1, double y1, double x2, double y2,
                        int32_t obj, bool prec, bool notme) {
  if (obj == -1 || obj == -2) return kNoone; // not translated here
  // The point shape's box comes from (x1, y1) alone.
  return IdOf(FirstSelected(
      obj,
      [&](const CInstance& inst) {
        if (notme && &inst == self) return false;
        switch (shape) {
        case EShape::kPoint: return inst.Collision_Point(prec, x1, y1);
        case EShape::kRectangle: return inst.Collision_Rectangle(prec, x1, y1, x2, y2);
        case EShape::kEllipse: return inst.Collision_Ellipse(prec, x1, y1, x2, y2);
        case EShape::kLine: return inst.Collision_Line(prec, x1, y1, x2, y2);
        }
        return false;
      },
      shape == EShape::kPoint ? BoxAround(x1, y1, x1, y1) : BoxAround(x1, y1, x2, y2)));
}

bool Instance_Exists(const CInstance* self, const CInstance* other, int32_t obj) {
  // Self and other are judged by the pointer alone: present and unmarked. Deactivation is not
  // checked here.
  if (obj == -1) return self && !self->i_marked;
  if (obj == -2) return other && !other->i_marked;
  return FirstSelected(obj, [](const CInstance&) { return true; }) != nullptr;
}

int32_t Instance_Number(const CInstance* self, const CInstance* other, int32_t obj) {
  // Self, other and ids count as 0 or 1 through Instance_Exists. For other values, the unmarked
  // list entries are counted.
  if (obj == -1 || obj == -2 || obj >= kFirstInstanceId) return Instance_Exists(self, other, obj) ? 1 : 0;
  const CRoom* room = Room();
  if (!room) return 0;
  const auto unmarked = [](const auto& list) {
    return int32_t(std::count_if(list.begin(), list.end(), [](const auto& inst) { return !inst->i_marked; }));
  };
  if (obj == kSelectAll) return unmarked(room->r_instance);
  return unmarked(room->ObjectListRecursive(obj));
}

int32_t Instance_Find(int32_t obj, int32_t n) {
  if (n < 0) return kNoone;
  // An id selects one instance, so only n 0 can find it.
  if (obj >= kFirstInstanceId && n > 0) return kNoone;
  int32_t seen = 0;
  // The test accepts the nth instance walked, counting from 0: n 2 returns the third.
  return IdOf(FirstSelected(obj, [&](const CInstance&) { return seen++ == n; }));
}

int32_t Instance_Nearest(double x, double y, int32_t obj, bool furthest) {
  if (obj >= kFirstInstanceId) return kNoone;
  // Compares squared distances of positions. -1 lets any instance win when furthest, and 1e10
  // limits nearest to within 100000 pixels. Ties keep the earlier instance.
  double best = furthest ? -1 : 1e10;
  const CInstance* found = nullptr;
  FirstSelected(obj, [&](const CInstance& inst) {
    const double dx = inst.i_x - x, dy = inst.i_y - y, d = dx * dx + dy * dy;
    if (furthest ? d > best : d < best) best = d, found = &inst;
    return false;
  });
  return IdOf(found);
}

double Distance_To_Point(const CInstance* self, double x, double y) {
  if (!self) return 0;
  const RBounds& b = self->i_bbox;
  // Zero inside or on self's box: box 0..10 by 0..10 and point (13, 14) give hypot(3, 4) = 5.
  return std::hypot(Gap(x, b.left, b.right), Gap(y, b.top, b.bottom));
}

double Distance_To_Object(const CInstance* self, const CInstance* other, int32_t obj) {
  // kFar is returned for a null self and when nothing is measured.
  constexpr double kFar = 1000000;
  if (!self) return kFar;
  double best = kFar;
  const auto measure = [&](const CInstance& inst) {
    if (&inst == self || inst.i_marked) return false;
    const RBounds &a = self->i_bbox, &b = inst.i_bbox;
    // Gap between the boxes per axis, 0 where they overlap: a.right 10 and b.left 13 give gx 3.
    const double gx = std::max({0.0, double(b.left) - a.right, double(a.left) - b.right});
    const double gy = std::max({0.0, double(b.top) - a.bottom, double(a.top) - b.bottom});
    best = std::min(best, std::hypot(gx, gy));
    return false;
  };
  // Only -2 is handled here; every other value goes to FirstSelected as it is.
  if (obj == -2) {
    if (other) measure(*other);
  } else {
    FirstSelected(obj, measure);
  }
  return best;
}

} // namespace vl
