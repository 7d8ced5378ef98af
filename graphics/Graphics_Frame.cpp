/*
 * Keeps one render target the size of the window's client area and composes the last room frame
 * into it as the window shows it. The caller can then draw over that frame in client pixels before
 * it is presented in place of the game's frame. Frame_Begin saves the camera, viewport, 3D flag,
 * render states and world transform in the shared frame state, and Frame_End restores them, so the
 * two calls must be paired. Each presentation made here passes through Frame_Presented, which
 * counts it. When Frame_CountFrom asked for that number, it reads the target back into a bitmap
 * that waits for Frame_TakeCapture.
 */
#include "graphics/Graphics_Frame.h"

#include "graphics/Graphics_3D.h"
#include "graphics/Graphics_State.h"
#include "graphics/Graphics_Surface.h"
#include "graphics/Graphics_Window.h"

#include <algorithm>

namespace vl {

namespace {

// The frame's render target, made again when the window's size changed or a reset took it.
bool Target(int32_t width, int32_t height) {
  RFrameState& fs = FrameState();
  // The target is reused only while the pool still holds it at the same size. Otherwise it is
  // freed and made again.
  if (fs.fs_texture >= 0 && GR_Texture_Exists(fs.fs_texture) && fs.fs_width == width &&
      fs.fs_height == height)
    return true;
  if (fs.fs_texture >= 0 && GR_Texture_Exists(fs.fs_texture)) GR_Texture_Free(fs.fs_texture);
  fs.fs_texture = GR_Texture_Create_Empty(width, height, true);
  fs.fs_width = width;
  fs.fs_height = height;
  // The size is recorded even when creation fails; fs_texture is then negative and the caller gets
  // false.
  return fs.fs_texture >= 0;
}

TTextureHandle Handle(int32_t id) {
  // Indexes the device's texture pool directly by id; callers pass the target id kept in the frame
  // state.
  return GraphicsDevice().gd_textures[size_t(id)].tex;
}

// The room frame as the window shows it, in the frame's target.
bool Compose() {
  const RGraphicsDevice& gd = GraphicsDevice();
  const RWindowPort port = Window_PresentPort();
  // A zero-sized client area still gets a 1 × 1 target.
  const int32_t width = std::max(port.wp_clientw, 1), height = std::max(port.wp_clienth, 1);
  if (!gd.gd_device || !Target(width, height)) return false;
  gd.gd_device->SetPresentFilter(WindowState().ws_filter);
  // Copies the device's drawn area (0, 0, gd_width, gd_height) into the window's port inside the
  // target, with port.wp_colour for the part outside the port.
  return gd.gd_device->CopyToTarget(Handle(FrameState().fs_texture), {0, 0, gd.gd_width, gd.gd_height},
                                    port.wp_port, port.wp_colour);
}

std::unique_ptr<TBitmap32> ReadTarget() {
  RFrameState& fs = FrameState();
  TRenderDevice* device = GraphicsDevice().gd_device.get();
  auto bitmap = std::make_unique<TBitmap32>(fs.fs_width, fs.fs_height);
  // The target must be bound to read it back. The current surface target and the device viewport
  // are put back afterwards whether or not the read succeeded, and a failed read gives null.
  const bool read = device->SetTarget(Handle(fs.fs_texture)) &&
                    device->ReadBack(0, 0, fs.fs_width, fs.fs_height, bitmap->s_data.data());
  Surface_RestoreTarget();
  device->SetViewport(GraphicsDevice().gd_viewport);
  return read ? std::move(bitmap) : nullptr;
}

} // namespace

RFrameState& FrameState() {
  return GraphicsState().gs_frame.Get();
}

bool Frame_Begin(int32_t& width, int32_t& height) {
  RGraphicsDevice& gd = GraphicsDevice();
  RFrameState& fs = FrameState();
  // A second Begin before End fails, so the saved game state is never overwritten.
  if (fs.fs_drawing || !Compose()) return false;
  width = fs.fs_width;
  height = fs.fs_height;
  fs.fs_drawing = true;
  fs.fs_camera = gd.gd_camera;
  fs.fs_viewport = gd.gd_viewport;
  fs.fs_3d = gd.gd_3d;
  fs.fs_states = gd.gd_states;
  // Saves the game's world transform and leaves identity, so drawing over the game is not
  // transformed.
  fs.fs_world = std::exchange(D3DState().d3_world, MatrixIdentity());
  gd.gd_device->SetTarget(Handle(fs.fs_texture));
  GR_Set_Viewport({0, 0, width, height});
  gd.gd_3d = false;
  gd.gd_states = RRenderStates{};
  gd.gd_device->SetStates(GR_DrawStates(false));
  // A camera of the target's size at (0, 0) with angle 0 maps one unit to one client pixel.
  GR_Set_Camera(0, 0, width, height, 0);
  return true;
}

void Frame_End() {
  RGraphicsDevice& gd = GraphicsDevice();
  RFrameState& fs = FrameState();
  if (!fs.fs_drawing) return;
  fs.fs_drawing = false;
  // The surface or back-buffer target goes back first, then the saved flags, states, world,
  // viewport and camera.
  Surface_RestoreTarget();
  gd.gd_3d = fs.fs_3d;
  gd.gd_states = fs.fs_states;
  D3DState().d3_world = fs.fs_world;
  gd.gd_device->SetStates(GR_DrawStates(false));
  GR_Set_Viewport(fs.fs_viewport);
  const auto& [x, y, w, h, angle] = fs.fs_camera;
  GR_Set_Camera(x, y, w, h, angle);
  // Set before presenting, so Frame_Presented sees Frame_Shown true and captures this target
  // rather than composing a new one.
  fs.fs_shown = true;
  gd.gd_device->PresentTarget(Handle(fs.fs_texture), fs.fs_width, fs.fs_height);
  Frame_Presented();
}

void Frame_Close() {
  RFrameState& fs = FrameState();
  if (fs.fs_texture >= 0 && GR_Texture_Exists(fs.fs_texture)) GR_Texture_Free(fs.fs_texture);
  fs.fs_texture = -1;
  // The 3D refresh only follows a frame that was actually shown.
  if (!fs.fs_shown) return;
  fs.fs_shown = false;
  GR_D3D_Refresh();
}

bool Frame_Shown() {
  const RFrameState& fs = FrameState();
  return fs.fs_shown && fs.fs_texture >= 0 && GR_Texture_Exists(fs.fs_texture);
}

void Frame_Represent() {
  const RFrameState& fs = FrameState();
  GraphicsDevice().gd_device->PresentTarget(Handle(fs.fs_texture), fs.fs_width, fs.fs_height);
}

void Frame_CountFrom(std::vector<int32_t> frames) {
  RFrameState& fs = FrameState();
  fs.fs_presented = 0;
  fs.fs_wanted = std::move(frames);
}

void Frame_Presented() {
  RFrameState& fs = FrameState();
  // Numbers start at 1: the first presentation after Frame_CountFrom is frame 1.
  const int32_t frame = ++fs.fs_presented;
  if (std::find(fs.fs_wanted.begin(), fs.fs_wanted.end(), frame) == fs.fs_wanted.end()) return;
  if (!GraphicsDevice().gd_device) return;
  // A frame of the game alone is composed as the window shows it.
  const bool over = Frame_Shown();
  // With no overlay shown, a temporary target is composed and freed right after the read, so no
  // window-sized texture stays behind.
  if (!over && !Compose()) return;
  std::unique_ptr<TBitmap32> captured = ReadTarget();
  if (!over) {
    GR_Texture_Free(fs.fs_texture);
    fs.fs_texture = -1;
  }
  if (captured) fs.fs_captured.emplace_back(frame, std::move(captured));
}

std::unique_ptr<TBitmap32> Frame_TakeCapture(int32_t frame) {
  auto& captured = FrameState().fs_captured;
  // The first stored capture with that number is handed over and removed, so a second request for
  // it gives null.
  for (auto it = captured.begin(); it != captured.end(); ++it) {
    if (it->first != frame) continue;
    std::unique_ptr<TBitmap32> bitmap = std::move(it->second);
    captured.erase(it);
    return bitmap;
  }
  return nullptr;
}

} // namespace vl
