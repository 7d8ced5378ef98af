#pragma once
// The particle actions: one system of their own with tables of 16 particle types and 16 emitters
// that the actions name by number, made on first use, and the ready-made effect.

namespace vl {

void Register_Action_Particle();

} // namespace vl
