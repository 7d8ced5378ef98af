#pragma once
// Motion planning without a grid: an instance steps straight at a goal, or around obstacles within
// a limited turn (the potential field), and the path variants record such steps without moving it.

#include <cstdint>

namespace vl {

class CInstance;
class CPath;

// The potential field's settings, one set for every instance, each at least 1.
struct RPotentialSettings {
  double ps_maxrot = 30;  // degrees the direction may turn in a step
  double ps_rotstep = 10; // the turn between the directions tried
  double ps_ahead = 3;    // how many steps ahead a direction must be free
  bool ps_onspot = true;  // a blocked instance turns in place
};

// What counts as an obstacle: kSolid (free of solid instances), the selector of every instance
// (-3), or an object, instance id, -1 self or -2 other that must not be met.
inline constexpr int32_t kObstacleSolid = -100;
struct RObstacle {
  int32_t ob_select = kObstacleSolid;
  CInstance* ob_other = nullptr;
};

bool LinearStep(CInstance& self, double gx, double gy, double step, const RObstacle& obstacle);
bool PotentialStep(CInstance& self, double gx, double gy, double step, const RObstacle& obstacle,
                   const RPotentialSettings& settings);
// The steps recorded into path; the instance ends where it started. False as well for a step of 0
// or less (and a factor below 1), the path then untouched.
bool LinearPath(CInstance& self, CPath& path, double gx, double gy, double step, const RObstacle& obstacle);
bool PotentialPath(CInstance& self, CPath& path, double gx, double gy, double step, double factor,
                   const RObstacle& obstacle, const RPotentialSettings& settings);

} // namespace vl
