/*
 * Keeps the game's render device and everything tied to it. GR_D3D_Init tries depth-buffer setups
 * in turn until the render factory makes a device, then sizes the render area, viewport and
 * camera, installs the device texture pool and pushes the stored render states, fog and lights.
 * The state setters write into gd_states and push them at once through ApplyStates, so a device
 * made or reset later gets the same states again. Texture ids index gd_textures; each creation
 * charges the device's padded size to the memory budget and each free or clear refunds it. A frame
 * ends in the host hook or in Present, and a failed Present leads to GR_D3D_Reset.
 */
#include "graphics/Graphics_Device.h"

#include "graphics/Graphics_3D.h"
#include "graphics/Graphics_Color.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Frame.h"
#include "graphics/Graphics_Primitive.h"
#include "graphics/Graphics_State.h"
#include "graphics/Graphics_Surface.h"
#include "graphics/Graphics_Text.h"
#include "graphics/Graphics_Transition.h"
#include "graphics/Graphics_Window.h"
#include "graphics/Room_Draw.h"
#include "image/Graphics_Texture.h"
#include "platform/Platform.h"
#include "platform/Platform_Memory.h"
#include "world/Variable_World.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace vl {

namespace {

// With no hook set the text is dropped, but callers still build the string first.
void Trace(const std::string& line) {
  if (const auto trace = GraphicsState().gs_host.gh_trace) trace(line);
}

// Null outside GR_D3D_Init … GR_D3D_Finish; most entries below test it before touching the device.
TRenderDevice* Device() {
  return GraphicsDevice().gd_device.get();
}

// What a texture holds on the device, padding included, charged to the game's memory budget.
int64_t TextureBytes(int32_t wt, int32_t ht) {
  // Widened to 64 bits before multiplying: a 2048 × 2048 texture charges 16777216 bytes, four per
  // pixel.
  return int64_t(wt) * ht * 4;
}

// Null for a negative, out-of-range or freed id; it does not check that a device exists.
RTexture* Valid(int32_t id) {
  auto& pool = GraphicsDevice().gd_textures;
  if (id < 0 || id >= int32_t(pool.size()) || !pool[size_t(id)].used) return nullptr;
  return &pool[size_t(id)];
}

// Sprite and background records make their textures here while the device exists.
class CDeviceTexturePool final : public CTexturePool {
public:
  // Never a render target; gives -1 when there is no device or a side is below 1.
  int32_t CreateTexture(int32_t w, int32_t h) override { return GR_Texture_Create_Empty(w, h, false); }
  bool FillTexture(int32_t id, const TBitmap32& bmp) override {
    const RTexture* texture = Valid(id);
    // A bitmap whose size differs from the slot's asked size is refused, because GR_Texture_Fill
    // reads exactly w × h pixels from it.
    if (!texture || bmp.s_w != texture->w || bmp.s_h != texture->h) return false;
    return GR_Texture_Fill(id, bmp.s_data.data());
  }
  void PreloadTexture(int32_t id) override { GR_Texture_Preload(id); }
  void FreeTexture(int32_t id) override { GR_Texture_Free(id); }
};

// Holds nothing of its own: it forwards to the installed game's device.
CDeviceTexturePool& DevicePool() {
  // Made on first use and kept to program end, so the address handed to SetTexturePool stays good.
  static CDeviceTexturePool pool;
  return pool;
}

RDisplayMode Screen() {
  // The desktop mode; the render area and back buffer are bounded by it.
  return Display().CurrentMode();
}

// Pushes the sync flag and the states of a quad draw (repeat off). Without a device it does
// nothing, so setters may run before GR_D3D_Init and their stored values still reach the device
// when it is made.
void ApplyStates() {
  RGraphicsDevice& gd = GraphicsDevice();
  if (!gd.gd_device) return;
  gd.gd_device->SetSynchronization(gd.gd_states.rs_synchronization);
  gd.gd_device->SetStates(GR_DrawStates(false));
}

void ApplyFog() {
  RGraphicsDevice& gd = GraphicsDevice();
  if (!gd.gd_device) return;
  const RRenderStates& rs = gd.gd_states;
  // The game fog colour becomes a vertex colour at full alpha; start and end go as floats.
  gd.gd_device->SetFog({VertexColor(rs.rs_fogcolour, 1), float(rs.rs_fogstart), float(rs.rs_fogend)});
}

// Each used slot is freed on the device when one exists, and its bytes are refunded either way;
// the slots are then forgotten, so the next id handed out is 0.
void ClearTextures() {
  RGraphicsDevice& gd = GraphicsDevice();
  for (RTexture& texture : gd.gd_textures) {
    if (!texture.used) continue;
    if (gd.gd_device) gd.gd_device->FreeTexture(texture.tex);
    ChargeMemory(-TextureBytes(texture.wt, texture.ht));
  }
  gd.gd_textures.clear();
}

// Shows the render area (0, 0, gd_width, gd_height) in the window's port at its client size, using
// the window's filter; callers have already checked for a device.
bool Present() {
  RGraphicsDevice& gd = GraphicsDevice();
  const RWindowPort port = Window_PresentPort();
  gd.gd_device->SetPresentFilter(WindowState().ws_filter);
  return gd.gd_device->Present({0, 0, gd.gd_width, gd.gd_height}, port.wp_port, port.wp_clientw,
                               port.wp_clienth, port.wp_colour);
}

// Up to three tries, five seconds apart, the last without anti-aliasing.
bool ResetDevice(int32_t samples) {
  RGraphicsDevice& gd = GraphicsDevice();
  // The first two tries keep the samples asked for.
  if (gd.gd_device->Reset(samples)) return true;
  Clock().SleepMicroseconds(5000000);
  if (gd.gd_device->Reset(samples)) return true;
  Clock().SleepMicroseconds(5000000);
  // Cleared before the last try, so later resets also ask for no anti-aliasing.
  gd.gd_aa = 0;
  return gd.gd_device->Reset(0);
}

// One creation try: the trace text written before it and the depth-buffer bits asked for.
struct RAttempt {
  const char* at_trace;
  int32_t at_depthbits;
};

// The depth buffer is the only difference that matters to OpenGL; the texts name the others too.
constexpr RAttempt kAttempts[] = {
    {"D3D Create Device :: H/W processing + D24S8 + Copy", 24},
    {"D3D Create Device :: H/W processing + D16 + Copy", 16},
    {"D3D Create Device :: H/W processing + D16 + Discard", 16},
    {"D3D Create Device :: S/W processing + D16 + Discard", 16},
};

} // namespace

RGraphicsDevice& GraphicsDevice() {
  return GraphicsState().gs_device.Get();
}

// Texts and 3D state go first while the device still exists; GR_D3D_Finish then releases meshes,
// textures and the device before the record holding them is replaced.
void ResetGraphicsState() {
  ResetTextState(); // the default font's texture goes before the device
  Reset3DState();   // and the models' buffers
  GR_D3D_Finish();
  GraphicsDevice() = RGraphicsDevice();
  FrameState() = RFrameState();
  SurfaceState() = RSurfaceState();
  TransitionState() = RTransitionState();
  ResetDrawState();
  ResetPrimitiveState();
  ResetRoomDrawState();
}

void SetGraphicsTrace(void (*trace)(const std::string&)) {
  GraphicsState().gs_host.gh_trace = trace;
}

// ---- Device and frame cycle ---------------------------------------------------------------------

bool GR_D3D_Init(TGameWindow* window, int32_t width, int32_t height, bool synchronization) {
  // Stored first so ApplyStates at the end passes it to the new device.
  RGraphicsDevice& gd = GraphicsDevice();
  gd.gd_states.rs_synchronization = synchronization;
  const RDisplayMode screen = Screen();
  // The asked size cut to the screen: 800 × 600 on a 640 × 480 screen gives 640 × 480.
  gd.gd_width = std::min(width, screen.width);
  gd.gd_height = std::min(height, screen.height);
  // A 24-bit desktop (the usual X and Wayland visual) renders and reads back in 32 bits.
  if (screen.bits != 16 && screen.bits != 24 && screen.bits != 32) {
    Dialogs().ShowMessage(
        "This program requires 16-bit (High Color) or 32-bit (Full Color) mode. Please change "
        "this in your display properties and run again.");
    return false;
  }
  // The error of the last failed try, shown in the dialog when all four fail.
  int32_t error = 0;
  // From 24-bit depth down to 16, stopping at the first device made.
  for (const RAttempt& attempt : kAttempts) {
    Trace(attempt.at_trace);
    gd.gd_device = Services().sv_render->CreateDevice(window, {attempt.at_depthbits}, error);
    if (gd.gd_device) break;
  }
  if (!gd.gd_device) {
    Dialogs().ShowMessage(
        "D3D.CreateDevice() Error: Please check that your graphics card meets the minimum "
        "requirements and that your drivers are up-to-date. If your graphics card has little "
        "memory, try switching your computer to a lower resolution. (Error: " +
        std::to_string(error) + ")");
    return false;
  }
  Trace("D3D Create Device :: Success");
  gd.gd_device->SetBackBuffer(std::max(screen.width, 1), std::max(screen.height, 1)); // the screen's size
  // A query rather than a value, so the device is asked at call time; each supported count among
  // 2, 4, 8 and 16 sets its own bit, so 2 and 4 give 6, and no device gives 0.
  GameVariables().gv_displayaaquery = [] {
    int32_t supported = 0;
    if (TRenderDevice* device = GraphicsDevice().gd_device.get())
      for (int32_t samples : {2, 4, 8, 16})
        if (device->MultisampleSupported(samples)) supported |= samples;
    return supported;
  };
  Trace("D3D Create Device :: Clear");
  gd.gd_device->Clear(0, false);
  gd.gd_device->SetShownArea(gd.gd_width, gd.gd_height);
  GR_Set_Viewport({0, 0, gd.gd_width, gd.gd_height});
  GR_Set_Camera(0, 0, gd.gd_width, gd.gd_height, 0);
  Trace("D3D Create Device :: Texture Init");
  // Slots left from before are freed and refunded before the device pool is installed.
  ClearTextures();
  SetTexturePool(&DevicePool());
  Trace("D3D Create Device :: Settings Init");
  // States, fog and lights stored before the device existed reach it here.
  ApplyStates();
  ApplyFog();
  D3D_ApplyLights();
  Trace("D3D Create Device :: Finished");
  return true;
}

bool GR_D3D_Reset() {
  RGraphicsDevice& gd = GraphicsDevice();
  // Without a device there is nothing to reset and the caller sees failure.
  if (!gd.gd_device) return false;
  const RDisplayMode screen = Screen();
  // A sample count the device no longer supports is dropped to none before the reset.
  if (gd.gd_aa && !gd.gd_device->MultisampleSupported(gd.gd_aa)) gd.gd_aa = 0;
  // Render targets do not survive a reset; their owners make them again.
  Surface_FreeAll();
  // Render-target slots are freed as well, which refunds their bytes and opens their ids for
  // reuse.
  for (int32_t id = 0; id < int32_t(gd.gd_textures.size()); ++id)
    if (gd.gd_textures[size_t(id)].used && gd.gd_textures[size_t(id)].target) GR_Texture_Free(id);
  // A back buffer that cannot be sized, or a device that fails all three tries, marks the device
  // lost; gd_device itself is kept.
  if (!gd.gd_device->SetBackBuffer(std::max(screen.width, 1), std::max(screen.height, 1)) ||
      !ResetDevice(gd.gd_aa)) {
    gd.gd_lost = true;
    return false;
  }
  // Viewport and states are pushed again from the stored copies; the camera is not set again here.
  GR_Set_Viewport({0, 0, gd.gd_width, gd.gd_height});
  gd.gd_device->Clear(0, true);
  ApplyStates();
  ApplyFog();
  D3D_ApplyLights();
  return true;
}

void GR_D3D_Finish() {
  RGraphicsDevice& gd = GraphicsDevice();
  if (!gd.gd_device) return;
  // Meshes, then textures, then the pool hook, then the device: sprite records stop reaching the
  // device before it is destroyed.
  D3D_DropMeshes();
  ClearTextures();
  SetTexturePool(nullptr);
  gd.gd_device.reset();
}

bool GR_D3D_Start_Frame() {
  // Only reports whether a device exists; the frame needs no other setup.
  return Device() != nullptr;
}

bool GR_D3D_End_Frame() {
  if (!Device()) return false;
  // A host present hook replaces the device's own present and always counts as success.
  if (const auto present = GraphicsState().gs_host.gh_present) {
    present();
    return true;
  }
  // A failed present is answered by a reset whose result becomes the frame's; Frame_Presented is
  // skipped then.
  if (!Present()) return GR_D3D_Reset();
  Frame_Presented();
  return true;
}

bool GR_D3D_Refresh() {
  if (!Device()) return false;
  // A frame already shown is presented again through Frame_Represent rather than from the back
  // buffer.
  if (Frame_Shown()) {
    Frame_Represent();
    return true;
  }
  if (const auto present = GraphicsState().gs_host.gh_present) {
    present();
    return true;
  }
  // Unlike GR_D3D_End_Frame, a failed present here does not try a reset.
  if (!Present()) return false;
  Frame_Presented();
  return true;
}

TRenderDevice* GR_Device() {
  return Device();
}

void GR_Set_RenderArea(int32_t width, int32_t height) {
  RGraphicsDevice& gd = GraphicsDevice();
  const RDisplayMode screen = Screen();
  width = std::min(width, screen.width);
  height = std::min(height, screen.height);
  // Cut first, then compared: asking 800 × 600 twice on a 640 × 480 screen changes nothing the
  // second time.
  if (width == gd.gd_width && height == gd.gd_height) return;
  gd.gd_width = width;
  gd.gd_height = height;
  // Without a device only the stored size changes.
  if (!gd.gd_device) return;
  gd.gd_device->SetShownArea(width, height);
  GR_Set_Viewport({0, 0, width, height});
  GR_Set_Camera(0, 0, width, height, 0);
}

void GR_Set_Viewport(const RRect& viewport) {
  GraphicsDevice().gd_viewport = viewport;
  if (TRenderDevice* device = Device()) device->SetViewport(viewport);
}

void GR_Set_Camera(double x, double y, double width, double height, double angle) {
  GraphicsDevice().gd_camera = {x, y, width, height, angle};
  TRenderDevice* device = Device();
  if (!device) return;
  // The centre of the room rectangle: x 100 with width 640 gives cx 420.
  const float cx = float(x + width / 2), cy = float(y + height / 2);
  // Degrees to radians, negated; the up vector leans by that turn, so angle 90 gives up (−1, 0,
  // 0).
  const float turn = float(-angle * std::numbers::pi / 180);
  const float w = float(width), h = float(height);
  const std::array<float, 3> up{std::sin(turn), std::cos(turn), 0};
  RMatrix view, projection;
  // The perspective eye sits one room width in front of the centre; the orthographic eye sits at a
  // fixed −16000.
  if (GraphicsDevice().gd_3d && GraphicsDevice().gd_states.rs_perspective) {
    view = MatrixLookAtLH({cx, cy, -w}, {cx, cy, 0}, up);
    projection = MatrixPerspectiveLH(1, h / w, 1, 32000);
  } else {
    view = MatrixLookAtLH({cx, cy, -16000}, {cx, cy, 0}, up);
    projection = MatrixOrthoLH(w, -h, 1, 32000); // y grows downwards
  }
  D3D_ApplyWorld();
  device->SetTransform(TTransform::View, view.data());
  device->SetTransform(TTransform::Projection, projection.data());
}

// ---- Render states ------------------------------------------------------------------------------

void GR_Set_Synchronization(bool on) {
  GraphicsDevice().gd_states.rs_synchronization = on;
  ApplyStates();
}

void GR_Set_Interpolation(bool on) {
  GraphicsDevice().gd_states.rs_interpolation = on;
  ApplyStates();
}

void GR_Set_TextureBlending(bool on) {
  GraphicsDevice().gd_states.rs_blending = on;
  ApplyStates();
}

void GR_Set_TextureRepeat(bool on) {
  GraphicsDevice().gd_states.rs_repeat = on;
  ApplyStates();
}

void GR_Set_Hidden(bool on) {
  GraphicsDevice().gd_states.rs_hidden = on;
  ApplyStates();
}

void GR_Set_Perspective(bool on) {
  // Stored only; it takes effect at the next GR_Set_Camera, not through ApplyStates.
  GraphicsDevice().gd_states.rs_perspective = on;
}

void GR_Set_Lighting(bool on) {
  GraphicsDevice().gd_states.rs_lighting = on;
  ApplyStates();
}

void GR_Set_Shading(bool smooth) {
  GraphicsDevice().gd_states.rs_shading = smooth;
  ApplyStates();
}

void GR_Set_Culling(bool on) {
  GraphicsDevice().gd_states.rs_culling = on;
  ApplyStates();
}

void GR_Set_Fog(bool on, int32_t colour, double start, double end) {
  RRenderStates& states = GraphicsDevice().gd_states;
  states.rs_fog = on;
  states.rs_fogcolour = colour;
  states.rs_fogstart = start;
  states.rs_fogend = end;
  // The on flag goes with the state set, while colour and range go through SetFog, so both are
  // pushed.
  ApplyStates();
  ApplyFog();
}

void GR_Set_BlendMode(int32_t mode) {
  switch (mode) {
  case 1: GR_Set_BlendModeExt(kBlendSrcAlpha, kBlendOne); break;
  case 2: GR_Set_BlendModeExt(kBlendSrcAlpha, kBlendInvSrcColour); break;
  case 3: GR_Set_BlendModeExt(kBlendZero, kBlendInvSrcColour); break;
  // Any mode other than 1, 2 or 3 falls back to source alpha over inverse source alpha.
  default: GR_Set_BlendModeExt(kBlendSrcAlpha, kBlendInvSrcAlpha); break;
  }
}

void GR_Set_BlendModeExt(int32_t src, int32_t dest) {
  RRenderStates& states = GraphicsDevice().gd_states;
  states.rs_blendsrc = src;
  states.rs_blenddest = dest;
  ApplyStates();
}

RDeviceStates GR_DrawStates(bool primitive) {
  const RGraphicsDevice& gd = GraphicsDevice();
  const RRenderStates& rs = gd.gd_states;
  RDeviceStates states;
  states.ds_linear = rs.rs_interpolation;
  states.ds_modulate = rs.rs_blending;
  // Only primitives may repeat; quads clamp whatever rs_repeat says.
  states.ds_repeat = primitive && rs.rs_repeat;
  states.ds_blendsrc = rs.rs_blendsrc;
  states.ds_blenddest = rs.rs_blenddest;
  // Depth test only in 3D mode with hidden on, and the alpha test follows it, so 2D drawing gets
  // neither.
  states.ds_depthtest = gd.gd_3d && rs.rs_hidden;
  states.ds_alphatest = states.ds_depthtest;
  states.ds_culling = rs.rs_culling;
  states.ds_gouraud = rs.rs_shading;
  states.ds_lighting = rs.rs_lighting;
  states.ds_fog = rs.rs_fog;
  return states;
}

void GR_Display_Reset(int32_t level) {
  RGraphicsDevice& gd = GraphicsDevice();
  // 16 or 3 give 0, like any level but 2, 4 or 8. The device is untouched here; the flag asks the
  // loop to reset.
  gd.gd_aa = (level == 2 || level == 4 || level == 8) ? level : 0;
  gd.gd_resetwanted = true;
}

// ---- Texture pool -------------------------------------------------------------------------------

int32_t GR_Texture_Create_Empty(int32_t width, int32_t height, bool renderTarget) {
  RGraphicsDevice& gd = GraphicsDevice();
  Trace("GR_Texture_Create_Empty :: Find an empty index");
  auto& pool = gd.gd_textures;
  int32_t id = 0;
  while (id < int32_t(pool.size()) && pool[size_t(id)].used) ++id;
  if (id == int32_t(pool.size())) pool.emplace_back();
  Trace(renderTarget ? "GR_Texture_Create_Empty :: Render Target" : "GR_Texture_Create_Empty :: Texture");
  Trace("GR_Texture_Create_Empty :: Found an empty index id=" + std::to_string(id));
  Trace("GR_Texture_Create_Empty :: Check Texture Requirements w=" + std::to_string(width) +
        " h=" + std::to_string(height));
  // -1 without a device or with a side below 1.
  if (!gd.gd_device || width < 1 || height < 1) return -1;
  int32_t wt = width, ht = height;
  // The device may change wt and ht to a size it can hold; w and h keep the asked size.
  gd.gd_device->TextureRequirements(wt, ht);
  Trace("GR_Texture_Create_Empty :: D3DXCreateTexture w=" + std::to_string(wt) + " h=" + std::to_string(ht));
  // Charged before the device allocates and refunded when it fails, so the budget counts the bytes
  // during creation.
  ChargeMemory(TextureBytes(wt, ht));
  const TTextureHandle handle = gd.gd_device->CreateTexture(wt, ht, renderTarget);
  if (!handle) {
    ChargeMemory(-TextureBytes(wt, ht));
    return -1;
  }
  pool[size_t(id)] = {handle, width, height, wt, ht, true, renderTarget};
  Trace("GR_Texture_Create_Empty :: Finished");
  return id;
}

bool GR_Texture_Fill(int32_t id, const uint32_t* pixels) {
  Trace("GR_Texture_Fill :: Started id=" + std::to_string(id));
  const RTexture* texture = Valid(id);
  if (!texture || !pixels || !Device()) return false;
  Trace("GR_Texture_Fill :: GetSurfaceLevel");
  const int32_t w = texture->w, h = texture->h;
  // Same size: the pixels load straight, with no padding row or column.
  if (w == texture->wt && h == texture->ht) {
    Trace("GR_Texture_Fill :: D3DXLoadSurfaceFromMemory");
    return Device()->LoadTexture(texture->tex, 0, 0, w, h, pixels);
  }
  // One more column and row repeat the image's edge, so filtering at the edge sees no garbage. An
  // image larger than the device's largest texture is cut to it, in both directions.
  const int32_t bw = std::min(w + 1, texture->wt), bh = std::min(h + 1, texture->ht);
  // A 30 × 20 image in a 32 × 32 texture fills a 31 × 21 buffer: row 20 repeats row 19 and column
  // 30 repeats column 29; the rest of the texture is not written.
  std::vector<uint32_t> buffer(size_t(bw) * size_t(bh));
  for (int32_t y = 0; y < bh; ++y) {
    const uint32_t* row = pixels + size_t(std::min(y, h - 1)) * size_t(w);
    uint32_t* out = buffer.data() + size_t(y) * size_t(bw);
    std::copy(row, row + std::min(w, bw), out);
    // Only when a spare column exists; when the image is cut, bw is at most w and no edge is
    // added.
    if (bw > w) out[w] = row[w - 1];
  }
  Trace("GR_Texture_Fill :: D3DXLoadSurfaceFromMemory");
  const bool loaded = Device()->LoadTexture(texture->tex, 0, 0, bw, bh, buffer.data());
  Trace("GR_Texture_Fill :: Finished");
  return loaded;
}

int32_t GR_Texture_Create_Bitmap(const TBitmap32& bmp) {
  const int32_t id = GR_Texture_Create_Empty(bmp.s_w, bmp.s_h, false);
  if (id < 0) return -1;
  // A failed fill frees the new slot so no half-made id is returned.
  if (!GR_Texture_Fill(id, bmp.s_data.data())) {
    GR_Texture_Free(id);
    return -1;
  }
  return id;
}

int32_t GR_Texture_Create_Alpha(int32_t width, int32_t height, const uint8_t* alpha) {
  if (width < 1 || height < 1 || !alpha) return -1;
  TBitmap32 bmp(width, height);
  // White with the byte as alpha: 0x80 gives 0x80FFFFFF. alpha must hold width × height bytes.
  for (size_t i = 0; i < bmp.s_data.size(); ++i) bmp.s_data[i] = uint32_t(alpha[i]) << 24 | 0xFFFFFF;
  return GR_Texture_Create_Bitmap(bmp);
}

void GR_Texture_Free(int32_t id) {
  Trace("GR_Texture_Free :: " + std::to_string(id));
  RTexture* texture = Valid(id);
  if (!texture) return;
  if (Device()) Device()->FreeTexture(texture->tex);
  ChargeMemory(-TextureBytes(texture->wt, texture->ht));
  *texture = RTexture();
  Trace("GR_Texture_Free :: Finished");
}

bool GR_Texture_Exists(int32_t id) {
  return Valid(id) != nullptr;
}

double GR_Texture_Width(int32_t id) {
  const RTexture* texture = Valid(id);
  // A 30-wide image in a 32-wide texture gives 0.9375.
  return texture ? double(texture->w) / texture->wt : 1;
}

double GR_Texture_Height(int32_t id) {
  const RTexture* texture = Valid(id);
  return texture ? double(texture->h) / texture->ht : 1;
}

// OpenGL keeps every texture resident: preloading and priorities have nothing to do.
void GR_Texture_Preload(int32_t) {}
void GR_Texture_Set_Priority(int32_t, int32_t) {}

void GR_Texture_Set(int32_t id) {
  if (!Device()) return;
  const RTexture* texture = Valid(id);
  // An invalid or freed id binds handle 0.
  Device()->SetTexture(texture ? texture->tex : 0);
}

// ---- Read-back ----------------------------------------------------------------------------------

std::unique_ptr<TBitmap32> GR_Read_RenderArea(int32_t x, int32_t y, int32_t width, int32_t height) {
  const RGraphicsDevice& gd = GraphicsDevice();
  if (!gd.gd_device) return nullptr;
  x = std::max(x, 0);
  y = std::max(y, 0);
  // Cut after the origin is clamped: x −10, width 100 becomes x 0, width 100; x 600, width 100 in
  // a 640-wide area becomes width 40.
  width = std::min(width, gd.gd_width - x);
  height = std::min(height, gd.gd_height - y);
  if (width < 1 || height < 1) return nullptr;
  auto bmp = std::make_unique<TBitmap32>(width, height);
  // A failed read drops the bitmap and gives null.
  if (!gd.gd_device->ReadBack(x, y, width, height, bmp->s_data.data())) return nullptr;
  return bmp;
}

std::unique_ptr<TBitmap32> GR_Read_Whole() {
  const RGraphicsDevice& gd = GraphicsDevice();
  return GR_Read_RenderArea(0, 0, gd.gd_width, gd.gd_height);
}

uint32_t GR_Read_Pixel(int32_t x, int32_t y) {
  std::unique_ptr<TBitmap32> bmp = GR_Read_RenderArea(x, y, 1, 1);
  if (!bmp) return 0;
  // Read-back is 0xAARRGGBB; PixelColor swaps red and blue and drops alpha. A black pixel also
  // gives 0.
  return uint32_t(PixelColor(bmp->s_data[0]));
}

void GR_Wait_VSync() {
  if (Device()) Device()->WaitForRetrace();
}

void GR_Screen_Redraw() {
  Room_Draw();
  // The room just drawn is presented; GR_D3D_Start_Frame then only checks that the device is still
  // there.
  GR_D3D_End_Frame();
  GR_D3D_Start_Frame();
}

} // namespace vl
