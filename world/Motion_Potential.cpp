/*
 * Moves an instance one step toward a goal point, either straight at it or, for the potential
 * field, along the first direction fanned out from the goal direction that passes the turn limit
 * and the placement tests. Every placement question goes through Free, which applies the chosen
 * obstacle rule at a point. The path functions call the step functions over and over, appending
 * each position to a path, and wrap the walk in Restoring so the instance ends with its starting
 * position and direction. Step functions return true only once the goal counts as reached; a
 * blocked or turned instance gives false.
 */
#include "world/Motion_Potential.h"

#include "library/Function_Math.h"
#include "library/Path_Class.h"
#include "world/Instance_Class.h"
#include "world/Interaction_Query.h"

#include <cmath>
#include <numbers>

namespace vl {

namespace {

// The selector picks the placement test: solid instances only, every instance, or one object or
// instance resolved through SelfOrOther, where the point is free when Instance_Place meets none of
// it.
bool Free(CInstance& self, const RObstacle& obstacle, double x, double y) {
  if (obstacle.ob_select == kObstacleSolid) return Place_Free(&self, x, y);
  if (obstacle.ob_select == kSelectAll) return Place_Empty(&self, x, y);
  const int32_t obj = SelfOrOther(obstacle.ob_select, &self, obstacle.ob_other);
  return Instance_Place(&self, x, y, obj) == kNoone;
}

// Folds an angle into [0, 360) by whole turns: -30 becomes 330 and 725 becomes 5.
double Normal(double a) {
  while (a < 0) a += 360;
  while (a >= 360) a -= 360;
  return a;
}

// The smaller way round between two directions, 0 to 180: 350 and 10 differ by 340, so 20 is
// returned.
double AngleBetween(double a, double b) {
  const double d = std::abs(Normal(a) - Normal(b));
  return d > 180 ? 360 - d : d;
}

// Turns to the point and moves there.
void MoveTo(CInstance& self, double x, double y) {
  self.SetDirection(PointDirection(self.i_x, self.i_y, x, y));
  self.SetPosition(x, y);
}

// Whether the instance can step in direction a: within the turn, free ahead and free at the step.
bool TryDirection(CInstance& self, double a, double step, const RObstacle& obstacle,
                  const RPotentialSettings& settings) {
  // A direction farther than ps_maxrot from the current heading is refused before any placement
  // test.
  if (AngleBetween(self.i_direction, a) > settings.ps_maxrot) return false;
  // Degrees to radians; y is subtracted below because room y grows downward, so 90 degrees moves
  // toward smaller y.
  const double t = a * std::numbers::pi / 180, cx = std::cos(t), cy = std::sin(t);
  const double ahead = step * settings.ps_ahead;
  // The lookahead point is tested first, so a direction clear for one step but blocked further out
  // is refused: with step 4 and ps_ahead 3 the point 12 pixels out must be free.
  if (!Free(self, obstacle, self.i_x + cx * ahead, self.i_y - cy * ahead)) return false;
  const double x = self.i_x + cx * step, y = self.i_y - cy * step;
  if (!Free(self, obstacle, x, y)) return false;
  // Only a direction passing both tests is taken, turning and moving the instance together.
  self.SetDirection(a);
  self.SetPosition(x, y);
  return true;
}

// Runs f with the instance's position and direction put back afterwards.
template <class F>
bool Restoring(CInstance& self, F f) {
  // Saved before f, which may step the instance many times, so the caller sees it unmoved whatever
  // f returns.
  const double x = self.i_x, y = self.i_y, direction = self.i_direction;
  const bool result = f();
  self.SetPosition(x, y);
  self.SetDirection(direction);
  return result;
}

// Empties the path and opens it, kind 0, with the instance's current position as its first point.
void StartPath(CPath& path, const CInstance& self) {
  path.Clear();
  path.SetKind(0);
  path.SetClosed(false);
  path.AddPoint(self.i_x, self.i_y, 100);
}

} // namespace

bool LinearStep(CInstance& self, double gx, double gy, double step, const RObstacle& obstacle) {
  // Standing on the goal counts as reached without any placement test.
  if (self.i_x == gx && self.i_y == gy) return true;
  const double dx = gx - self.i_x, dy = gy - self.i_y, d = std::sqrt(dx * dx + dy * dy);
  // A goal within one step is landed on exactly rather than overshot: 3 pixels away with step 4
  // gives the goal itself.
  const bool reached = d <= step;
  const double tx = reached ? gx : self.i_x + dx * step / d, ty = reached ? gy : self.i_y + dy * step / d;
  // A blocked target leaves the instance where it is, yet reached is still returned as computed
  // from the distance.
  if (Free(self, obstacle, tx, ty)) MoveTo(self, tx, ty);
  return reached;
}

bool PotentialStep(CInstance& self, double gx, double gy, double step, const RObstacle& obstacle,
                   const RPotentialSettings& settings) {
  // As in LinearStep, a goal within a step returns true whether or not that spot was free.
  if (self.i_x == gx && self.i_y == gy) return true;
  const double dx = gx - self.i_x, dy = gy - self.i_y;
  if (std::sqrt(dx * dx + dy * dy) <= step) {
    if (Free(self, obstacle, gx, gy)) MoveTo(self, gx, gy);
    return true;
  }
  const double g = PointDirection(self.i_x, self.i_y, gx, gy);
  // Tries directions alternating to both sides of the goal direction, widening by ps_rotstep: with
  // 10, g, g, g-10, g+10 and so on up to g±170; the first that passes moves the instance.
  for (double e = 0; e < 180; e += settings.ps_rotstep)
    if (TryDirection(self, g - e, step, obstacle, settings) ||
        TryDirection(self, g + e, step, obstacle, settings))
      return false;
  // With every direction refused, the heading may turn by ps_maxrot in place so the next call fans
  // out from a new direction.
  if (settings.ps_onspot) self.SetDirection(self.i_direction + settings.ps_maxrot);
  return false;
}

bool LinearPath(CInstance& self, CPath& path, double gx, double gy, double step, const RObstacle& obstacle) {
  // The negated test also rejects a NaN step, and returns before Restoring so the path is not
  // cleared.
  if (!(step > 0)) return false;
  return Restoring(self, [&] {
    path.Clear();
    path.SetKind(0);
    path.SetClosed(false);
    while (true) {
      path.AddPoint(self.i_x, self.i_y, 100);
      const double x = self.i_x, y = self.i_y;
      if (LinearStep(self, gx, gy, step, obstacle)) break;
      // Neither reached nor moved means blocked; LinearStep would repeat the same refused step
      // forever, so the walk fails here.
      if (self.i_x == x && self.i_y == y) return false;
    }
    path.AddPoint(gx, gy, 100);
    return true;
  });
}

bool PotentialPath(CInstance& self, CPath& path, double gx, double gy, double step, double factor,
                   const RObstacle& obstacle, const RPotentialSettings& settings) {
  if (!(factor >= 1) || !(step > 0)) return false;
  // The step bound grows with the allowed length: factor 2, distance 100 and step 5 give
  // 2*100/5+1000 = 1040 steps, capped at a million.
  const double e = std::hypot(gx - self.i_x, gy - self.i_y);
  // A boxed-in instance never lengthens the path: the steps a free walk of that length takes, with
  // room to turn, bound the search.
  const double bound = std::min(factor * e / step + 1000, 1e6);
  return Restoring(self, [&] {
    StartPath(path, self);
    for (double steps = 0; steps < bound; ++steps) {
      if (PotentialStep(self, gx, gy, step, obstacle, settings)) {
        path.AddPoint(gx, gy, 100);
        return true;
      }
      path.AddPoint(self.i_x, self.i_y, 100);
      // The recorded path may not exceed factor times the straight distance: with factor 2 and
      // distance 100, a path past 200 pixels fails.
      if (path.Length() > factor * e) return false;
    }
    return false;
  });
}

} // namespace vl
