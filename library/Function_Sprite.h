#pragma once
// The sprite functions: reading a sprite's properties, adding, replacing, merging, saving and
// deleting sprites while the game runs, their collision masks, and the action that replaces one.

namespace vl {

void Register_Function_Sprite();

} // namespace vl
