#pragma once
// The drag-and-drop actions that draw: sprites, backgrounds, shapes, gradients, the drawing colour,
// text, the font, a variable, the score and the lives as text, the lives as images and the health
// bar. Positions are offsets from self when the action is relative.

#include <cstdint>

namespace vl {

// The game colour of a health bar's back colour code (0 none: -1) and the two colours a bar colour
// code runs between, from empty to full.
int32_t HealthBackColor(int32_t code);
struct RHealthBarColors {
  int32_t hb_empty = 0, hb_full = 0;
};
RHealthBarColors HealthBarColors(int32_t code);

void Register_Action_Draw();

} // namespace vl
