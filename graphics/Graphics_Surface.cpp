/*
 * Keeps surfaces as slots of a table, each one backed by a render-target texture of the device's
 * pool. Setting a target points the device at that texture and resets the viewport and camera to
 * cover it. Resetting does the same for the back buffer. Reading back and copying redirect the
 * device for a moment, then restore the current target, the viewport and, for a copy, the states
 * and the camera. Freed slots keep their place and are reused lowest first, so the ids of the
 * other surfaces do not change.
 */
#include "graphics/Graphics_Surface.h"

#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_State.h"

#include <algorithm>

namespace vl {

namespace {

TTextureHandle Handle(const RSurface& surface) {
  // The caller must already have checked the surface with Surface_Get; the texture id is used
  // unchecked.
  return GraphicsDevice().gd_textures[size_t(surface.tex)].tex;
}

// The camera and viewport over the whole of the target, surface or render area.
void Cover(int32_t w, int32_t h) {
  GR_Set_Viewport({0, 0, w, h});
  GR_Set_Camera(0, 0, w, h, 0);
}

} // namespace

RSurfaceState& SurfaceState() {
  return GraphicsState().gs_surfaces.Get();
}

int32_t Surface_Create(int32_t w, int32_t h) {
  if (!GR_Device() || w < 1 || h < 1) return -1;
  const int32_t tex = GR_Texture_Create_Empty(w, h, true);
  if (tex < 0) return -1;
  auto& table = SurfaceState().ss_table;
  // The lowest unused slot is reused. If slots 0 to 2 exist and 1 was freed, the next surface gets
  // id 1.
  auto slot = std::find_if(table.begin(), table.end(), [](const RSurface& s) { return !s.used; });
  if (slot == table.end()) slot = table.insert(table.end(), RSurface());
  *slot = {tex, w, h, true};
  return int32_t(slot - table.begin());
}

bool Surface_Exists(int32_t id) {
  const auto& table = SurfaceState().ss_table;
  // A slot whose texture no longer exists in the pool also counts as gone.
  return id >= 0 && id < int32_t(table.size()) && table[size_t(id)].used &&
         GR_Texture_Exists(table[size_t(id)].tex);
}

const RSurface* Surface_Get(int32_t id) {
  return Surface_Exists(id) ? &SurfaceState().ss_table[size_t(id)] : nullptr;
}

void Surface_Free(int32_t id) {
  if (!Surface_Exists(id)) return;
  // The device is sent back to the screen before its texture is freed.
  if (SurfaceState().ss_target == id) Surface_ResetTarget();
  RSurface& surface = SurfaceState().ss_table[size_t(id)];
  GR_Texture_Free(surface.tex);
  // Only marks the slot unused; the table never shrinks.
  surface = RSurface();
}

void Surface_FreeAll() {
  for (int32_t id = 0; id < int32_t(SurfaceState().ss_table.size()); ++id) Surface_Free(id);
}

bool Surface_SetTarget(int32_t id) {
  TRenderDevice* device = GR_Device();
  const RSurface* surface = Surface_Get(id);
  if (!device || !surface) return false;
  RSurfaceState& state = SurfaceState();
  // Setting the current target again leaves the camera and viewport untouched.
  if (state.ss_target == id) return true;
  // Returning to the screen first restores the screen's camera. If the device then refuses the new
  // target, the target stays -1.
  if (state.ss_target >= 0) Surface_ResetTarget();
  if (!device->SetTarget(Handle(*surface))) return false;
  state.ss_target = id;
  Cover(surface->w, surface->h);
  return true;
}

bool Surface_ResetTarget() {
  RSurfaceState& state = SurfaceState();
  TRenderDevice* device = GR_Device();
  if (state.ss_target < 0 || !device) return false;
  state.ss_target = -1;
  device->SetTarget(0);
  // The camera is set to cover the back buffer.
  Cover(GraphicsDevice().gd_width, GraphicsDevice().gd_height);
  return true;
}

void Surface_RestoreTarget() {
  TRenderDevice* device = GR_Device();
  if (!device) return;
  const RSurface* surface = Surface_Get(SurfaceState().ss_target);
  // Leaves ss_target, the camera and the viewport as they are. A target that no longer exists
  // falls back to the screen.
  device->SetTarget(surface ? Handle(*surface) : 0);
}

std::unique_ptr<TBitmap32> Surface_Read(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
  TRenderDevice* device = GR_Device();
  const RSurface* surface = Surface_Get(id);
  if (!device || !surface) return nullptr;
  x = std::max(x, 0), y = std::max(y, 0);
  // The size is cut only at the far edge. On a surface 100 wide, x = 90 and w = 50 give w = 10,
  // while x = -5 becomes 0 and w stays 50.
  w = std::min(w, surface->w - x), h = std::min(h, surface->h - y);
  if (w <= 0 || h <= 0) return nullptr;
  auto bitmap = std::make_unique<TBitmap32>(w, h);
  device->SetTarget(Handle(*surface));
  const bool read = device->ReadBack(x, y, w, h, bitmap->s_data.data());
  Surface_RestoreTarget();
  // The stored viewport is put back after the read has redirected the device.
  device->SetViewport(GraphicsDevice().gd_viewport);
  return read ? std::move(bitmap) : nullptr;
}

void Surface_CopyPart(int32_t dest, int32_t x, int32_t y, int32_t src, int32_t xs, int32_t ys, int32_t ws,
                      int32_t hs) {
  const RSurface* to = Surface_Get(dest);
  const RSurface* from = Surface_Get(src);
  TRenderDevice* device = GR_Device();
  if (!to || !from || !device) return;
  // A destination before the surface's start moves the source's start and shrinks it; then the
  // rectangle is cut to the source, whose negative start moves the destination; then to the
  // destination.
  if (x < 0) xs -= x, ws += x, x = 0;
  if (y < 0) ys -= y, hs += y, y = 0;
  if (xs < 0) x -= xs, ws += xs, xs = 0;
  if (ys < 0) y -= ys, hs += ys, ys = 0;
  ws = std::min({ws, from->w - xs, to->w - x});
  hs = std::min({hs, from->h - ys, to->h - y});
  if (ws <= 0 || hs <= 0) return;
  // A copy replaces what was there, alpha included, texel for texel.
  RGraphicsDevice& gd = GraphicsDevice();
  // Saved so that everything can be put back after the draw below.
  const RRenderStates states = gd.gd_states;
  const std::array<double, 5> camera = gd.gd_camera;
  const RRect viewport = gd.gd_viewport;
  gd.gd_states.rs_blendsrc = kBlendOne, gd.gd_states.rs_blenddest = kBlendZero;
  gd.gd_states.rs_interpolation = false, gd.gd_states.rs_blending = true;
  device->SetStates(GR_DrawStates(false));
  device->SetTarget(Handle(*to));
  Cover(to->w, to->h);
  GR_Draw_Part(from->tex, xs, ys, ws, hs, x, y, 1, 1, 0, 0xFFFFFF, 1);
  // Restores the states and then the target before the viewport and camera, so that they apply to
  // the target the game had.
  gd.gd_states = states;
  device->SetStates(GR_DrawStates(false));
  Surface_RestoreTarget();
  GR_Set_Viewport(viewport);
  GR_Set_Camera(camera[0], camera[1], camera[2], camera[3], camera[4]);
}

} // namespace vl
