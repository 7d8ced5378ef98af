#pragma once
// The path functions: reading a path's properties and points, adding, changing, transforming and
// deleting paths while the game runs.

namespace vl {

void Register_Function_Path();

} // namespace vl
