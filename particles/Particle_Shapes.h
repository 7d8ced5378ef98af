#pragma once
// The 14 built-in particle shapes: white 64 × 64 images, origin at the centre, whose alpha draws the
// shape: 0 dot, 1 disk, 2 square, 3 bar, 4 star, 5 ring, 6 sphere, 7 glow, 8 glow with a core,
// 9 rays, 10 cloud, 11 smoke, 12 mottled ball, 13 snowflake.

#include <memory>
#include <vector>

namespace vl {

class CSprite;

// Made with their textures: each takes the next texture id.
std::vector<std::unique_ptr<CSprite>> Make_ParticleShapes();

} // namespace vl
