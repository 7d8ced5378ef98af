#pragma once
// The sound resource functions: names, kinds, adding, replacing, discarding, restoring and deleting
// sounds while the game runs, and the action that replaces one.

namespace vl {

void Register_Function_SoundResource();

} // namespace vl
