#pragma once
// Surfaces: off-screen images a game draws into and then draws with, each a render-target texture of
// the pool with its own depth buffer. The table's ids are its slots, the lowest free one taken; the
// target is a surface id, or -1 for the screen.

#include "image/BM32_Bitmap.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vl {

struct RSurface {
  int32_t tex = -1; // the pool's texture id
  int32_t w = 0, h = 0;
  bool used = false;
};

struct RSurfaceState {
  std::vector<RSurface> ss_table;
  int32_t ss_target = -1;
};

RSurfaceState& SurfaceState();

// -1 when the texture cannot be made.
int32_t Surface_Create(int32_t w, int32_t h);
bool Surface_Exists(int32_t id);
const RSurface* Surface_Get(int32_t id);
// Resets the target first when it is the target.
void Surface_Free(int32_t id);
// Every surface, before a device reset; the game remakes those it needs.
void Surface_FreeAll();
bool Surface_SetTarget(int32_t id);
bool Surface_ResetTarget();
// The device draws into the current target again (after something else drew elsewhere).
void Surface_RestoreTarget();
// The rectangle, x and y below 0 made 0 and the size cut to the surface; null when nothing is left
// or it cannot be read.
std::unique_ptr<TBitmap32> Surface_Read(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h);
// Copies the part (xs, ys, ws, hs) of src into dest at (x, y), clipped to both.
void Surface_CopyPart(int32_t dest, int32_t x, int32_t y, int32_t src, int32_t xs, int32_t ys, int32_t ws,
                      int32_t hs);

} // namespace vl
