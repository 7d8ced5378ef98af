#pragma once
// The room functions: setting the properties, backgrounds, views, instances and tiles of stored
// rooms, and adding, duplicating and assigning rooms while the game runs. The room being played is
// a copy and does not change.

namespace vl {

void Register_Function_Room();

} // namespace vl
