/*
 * Keeps the installed sprite shapes in the world state; null means no sprite exists.
 */
#include "world/Sprite_Shape.h"

#include "world/World_State.h"

namespace vl {

const CSpriteShapes* SpriteShapes() {
  return WorldState().ws_host.wh_shapes;
}

void SetSpriteShapes(const CSpriteShapes* shapes) {
  WorldState().ws_host.wh_shapes = shapes;
}

} // namespace vl
