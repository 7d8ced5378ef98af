#pragma once
// The motion-planning built-in functions (mp_) and the two step actions.

#include <cstdint>

namespace vl {

class CGrid;

// The grid of that id in the game being played, or null.
CGrid* MotionGrid(int32_t id);

struct RPotentialSettings;
// The potential field's settings in the game being played.
const RPotentialSettings& PotentialSettings();

void Register_Function_Motion();

} // namespace vl
