#pragma once
// The background functions: reading a background's size, creating, adding, replacing, saving and
// deleting backgrounds while the game runs, and the action that replaces one.

namespace vl {

void Register_Function_Background();

} // namespace vl
