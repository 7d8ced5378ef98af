#pragma once
// The ready-made effects: twelve kinds drawn with a fixed set of particle types in two systems of
// their own, one behind nearly everything and one in front, tuned to look the same at any room
// speed.

#include <cstdint>

namespace vl {

// The effect of the kind (0..11; others make nothing) at (x, y): size 0 small, 2 large, any other
// medium. The systems and types are made first when missing.
void Effect_Create(bool above, int32_t kind, double x, double y, int32_t size, int32_t color);
// Removes every particle of both systems: effect_clear and every room change.
void Effect_Clear();

void Register_Function_Effect();

} // namespace vl
