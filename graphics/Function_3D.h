#pragma once
// The d3d_ built-in functions: 3D mode and its render states, primitives, shapes, projections,
// transforms, lights and models.

namespace vl {

void Register_Function_3D();

} // namespace vl
