// OpenGL 3.3 core or OpenGL ES 3.0 contexts without a window: EGL on Mesa's surfaceless platform.
#include "platform/Platform_Os.h"
#include "platform/render/gl/Platform_Gl.h"
#include "platform/render/gl/Platform_Gl_Api.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace vl {

namespace {

class TEglContext final : public TGlContext {
public:
  TEglContext(EGLDisplay display, EGLContext context, bool es)
      : m_display(display), m_context(context), m_es(es) {}
  // The display stays initialized for the process: terminating it unloads the driver, which leaves
  // its own allocations behind.
  ~TEglContext() override {
    eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(m_display, m_context);
  }
  bool MakeCurrent() override {
    return eglGetCurrentContext() == m_context ||
           eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context);
  }
  bool IsEs() const override { return m_es; }
  void* Proc(const char* name) override { return reinterpret_cast<void*>(eglGetProcAddress(name)); }
  bool HasWindow() const override { return false; }
  void DrawableSize(int32_t& width, int32_t& height) override { width = height = 0; }
  void SwapBuffers() override {}
  void SetSwapInterval(int32_t) override {}
  void WaitForRetrace() override {}

private:
  EGLDisplay m_display;
  EGLContext m_context;
  bool m_es;
};

std::unique_ptr<TGlContext> CreateEglContext() {
  auto getDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getDisplay) return nullptr;
  EGLDisplay display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) return nullptr;
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) return nullptr;
  const bool es = GlEsWanted();
  const EGLint configWanted[] = {EGL_RENDERABLE_TYPE, es ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT,
                                 EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configs = 0;
  if (!eglChooseConfig(display, configWanted, &config, 1, &configs) || configs < 1)
    config = EGL_NO_CONFIG_KHR; // surfaceless contexts need no configuration
  const EGLint desktopWanted[] = {EGL_CONTEXT_MAJOR_VERSION,
                                  3,
                                  EGL_CONTEXT_MINOR_VERSION,
                                  3,
                                  EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                  EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                  EGL_NONE};
  const EGLint esWanted[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  EGLContext context = EGL_NO_CONTEXT;
  if (eglBindAPI(es ? EGL_OPENGL_ES_API : EGL_OPENGL_API))
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, es ? esWanted : desktopWanted);
  if (context == EGL_NO_CONTEXT) {
    eglTerminate(display);
    return nullptr;
  }
  return std::make_unique<TEglContext>(display, context, es);
}

} // namespace

bool GlEsWanted() {
  return GetEnvironment("VL_GL") == "es";
}

std::string EglOpenGlVersion() {
  std::unique_ptr<TGlContext> context = CreateEglContext();
  if (!context || !context->MakeCurrent()) return {};
  const auto getString = reinterpret_cast<decltype(&glGetString)>(context->Proc("glGetString"));
  if (!getString) return {};
  const auto* version = reinterpret_cast<const char*>(getString(GL_VERSION));
  const auto* renderer = reinterpret_cast<const char*>(getString(GL_RENDERER));
  if (!version) return {};
  // OpenGL ES names itself ("OpenGL ES 3.2 Mesa ..."); desktop versions are bare numbers.
  const std::string name = std::string_view(version).starts_with("OpenGL") ? "" : "OpenGL ";
  return name + version + (renderer ? std::string(" (") + renderer + ")" : "");
}

namespace {

std::unique_ptr<TRenderDevice> CreateEglDevice(const RDeviceRequest& request) {
  std::unique_ptr<TRenderDevice> device;
  if (std::unique_ptr<TGlContext> context = CreateEglContext())
    device = CreateGlDevice(std::move(context), request);
  if (device) return device;
  std::fprintf(stderr, "vlrun: no %s context through EGL; nothing is drawn\n",
               GlEsWanted() ? "OpenGL ES 3.0" : "OpenGL 3.3 core");
  return CreateNullDevice();
}

// Loading the driver is most of the cost of starting without a window, so the device is made when
// the first operation needs it. Settings and clears that come before are kept, in order, and
// handed over then; a run that ends before it draws (a test that only computes) never loads it.
class TDeferredDevice final : public TRenderDevice {
public:
  explicit TDeferredDevice(const RDeviceRequest& request) : m_request(request) {}

  // Kept until the device is made; the back buffer of these sizes is then made as well.
  bool SetBackBuffer(int32_t width, int32_t height) override {
    if (m_device) return m_device->SetBackBuffer(width, height);
    Keep({EKept::BackBuffer, 0, {}, {}, false, [=](TRenderDevice& d) { d.SetBackBuffer(width, height); }});
    return true;
  }
  bool Reset(int32_t samples) override { return Device().Reset(samples); }
  bool MultisampleSupported(int32_t samples) override { return Device().MultisampleSupported(samples); }
  void SetShownArea(int32_t width, int32_t height) override {
    if (m_device) return m_device->SetShownArea(width, height);
    m_shown = RRect{0, 0, width, height};
  }
  void Clear(uint32_t colour, bool depth) override {
    if (m_device) return m_device->Clear(colour, depth);
    KeepClear(depth, [=](TRenderDevice& d) { d.Clear(colour, depth); });
  }
  void ClearDepth() override { Device().ClearDepth(); }
  void SetViewport(const RRect& viewport) override {
    if (m_device) return m_device->SetViewport(viewport);
    m_viewport = viewport;
  }
  void SetTransform(TTransform which, const float matrix[16]) override {
    if (m_device) return m_device->SetTransform(which, matrix);
    std::array<float, 16> copy;
    std::copy(matrix, matrix + 16, copy.begin());
    KeepSetting(EKept::Transform, int32_t(which),
                [=](TRenderDevice& d) { d.SetTransform(which, copy.data()); });
  }
  void SetStates(const RDeviceStates& states) override {
    if (m_device) return m_device->SetStates(states);
    KeepSetting(EKept::States, 0, [=](TRenderDevice& d) { d.SetStates(states); });
  }
  void SetLighting(const RDeviceLighting& lighting) override {
    if (m_device) return m_device->SetLighting(lighting);
    KeepSetting(EKept::Lighting, 0, [=](TRenderDevice& d) { d.SetLighting(lighting); });
  }
  void SetFog(const RDeviceFog& fog) override {
    if (m_device) return m_device->SetFog(fog);
    KeepSetting(EKept::Fog, 0, [=](TRenderDevice& d) { d.SetFog(fog); });
  }
  void SetTexture(TTextureHandle texture) override {
    if (m_device) return m_device->SetTexture(texture);
    KeepSetting(EKept::Texture, 0, [=](TRenderDevice& d) { d.SetTexture(texture); });
  }
  void Draw(TPrimitive primitive, const RVertex* vertices, int32_t count) override {
    Device().Draw(primitive, vertices, count);
  }
  TBufferHandle CreateBuffer(const RVertex* vertices, int32_t count) override {
    return Device().CreateBuffer(vertices, count);
  }
  void DrawBuffer(TBufferHandle buffer, TPrimitive primitive, int32_t count) override {
    Device().DrawBuffer(buffer, primitive, count);
  }
  void FreeBuffer(TBufferHandle buffer) override {
    if (m_device) m_device->FreeBuffer(buffer);
  }
  void TextureRequirements(int32_t& width, int32_t& height) override {
    Device().TextureRequirements(width, height);
  }
  TTextureHandle CreateTexture(int32_t width, int32_t height, bool renderTarget) override {
    return Device().CreateTexture(width, height, renderTarget);
  }
  bool LoadTexture(TTextureHandle texture, int32_t x, int32_t y, int32_t w, int32_t h,
                   const uint32_t* pixels) override {
    return Device().LoadTexture(texture, x, y, w, h, pixels);
  }
  void FreeTexture(TTextureHandle texture) override { Device().FreeTexture(texture); }
  bool SetTarget(TTextureHandle target) override { return Device().SetTarget(target); }
  bool ReadBack(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t* pixels) override {
    return Device().ReadBack(x, y, w, h, pixels);
  }
  // Without a window presenting shows nothing; before the device exists nothing waits to be drawn.
  bool Present(const RRect& source, const RRect& destination, int32_t clientw, int32_t clienth,
               uint32_t colour) override {
    return !m_device || m_device->Present(source, destination, clientw, clienth, colour);
  }
  bool CopyToTarget(TTextureHandle target, const RRect& source, const RRect& destination,
                    uint32_t colour) override {
    return Device().CopyToTarget(target, source, destination, colour);
  }
  bool PresentTarget(TTextureHandle target, int32_t width, int32_t height) override {
    return !m_device || m_device->PresentTarget(target, width, height);
  }
  void SetSynchronization(bool wait) override {
    if (m_device) return m_device->SetSynchronization(wait);
    KeepSetting(EKept::Synchronization, 0, [=](TRenderDevice& d) { d.SetSynchronization(wait); });
  }
  void WaitForRetrace() override { Device().WaitForRetrace(); }
  void SetBatching(bool on) override {
    if (m_device) return m_device->SetBatching(on);
    KeepSetting(EKept::Batching, 0, [=](TRenderDevice& d) { d.SetBatching(on); });
  }
  RDeviceStats Stats() const override { return m_device ? m_device->Stats() : RDeviceStats{}; }

private:
  // A game that never draws sets the same areas and clears the same way every frame: a clear that a
  // later one undoes is dropped, and the areas are kept as values, so that such a game never makes
  // the device. The list stays bounded all the same; beyond this many operations the device is
  // made anyway.
  static constexpr size_t kMaxKept = 256;

  using TOperation = std::function<void(TRenderDevice&)>;
  enum class EKept {
    BackBuffer,
    Clear,
    Transform,
    States,
    Lighting,
    Fog,
    Texture,
    Synchronization,
    Batching
  };
  struct RKept {
    EKept k_kind;
    int32_t k_key = 0; // the transform
    // A clear's areas, which decide the pixels it fills; unset ones keep the device's own.
    std::optional<RRect> k_viewport, k_shown;
    bool k_depth = false;
    TOperation k_operation;
  };
  static bool SameArea(const std::optional<RRect>& a, const std::optional<RRect>& b) {
    if (!a || !b) return !a && !b;
    return a->x == b->x && a->y == b->y && a->w == b->w && a->h == b->h;
  }

  // The other settings only matter to draws, and every draw makes the device: a setting replaces
  // the one it repeats.
  void KeepSetting(EKept kind, int32_t key, TOperation operation) {
    std::erase_if(m_kept, [&](const RKept& k) { return k.k_kind == kind && k.k_key == key; });
    Keep({kind, key, {}, {}, false, std::move(operation)});
  }
  // A later clear of the same areas, with the depth if the earlier one had it, fills every pixel the
  // earlier one filled. A new back buffer loses what came before, so it is not looked past.
  void KeepClear(bool depth, TOperation operation) {
    for (size_t i = m_kept.size(); i-- > 0;) {
      const RKept& k = m_kept[i];
      if (k.k_kind == EKept::BackBuffer) break;
      if (k.k_kind == EKept::Clear && SameArea(k.k_viewport, m_viewport) && SameArea(k.k_shown, m_shown) &&
          (depth || !k.k_depth))
        m_kept.erase(m_kept.begin() + std::ptrdiff_t(i));
    }
    Keep({EKept::Clear, 0, m_viewport, m_shown, depth, std::move(operation)});
  }
  void Keep(RKept kept) {
    if (m_kept.size() < kMaxKept) {
      m_kept.push_back(std::move(kept));
      return;
    }
    kept.k_operation(Device());
  }
  // What was kept reaches the device in its order, each clear with its own areas, and then the
  // areas set last.
  TRenderDevice& Device() {
    if (!m_device) {
      m_device = CreateEglDevice(m_request);
      for (const RKept& k : m_kept) {
        if (k.k_viewport) m_device->SetViewport(*k.k_viewport);
        if (k.k_shown) m_device->SetShownArea(k.k_shown->w, k.k_shown->h);
        k.k_operation(*m_device);
      }
      if (m_viewport) m_device->SetViewport(*m_viewport);
      if (m_shown) m_device->SetShownArea(m_shown->w, m_shown->h);
      m_kept.clear();
      m_kept.shrink_to_fit();
    }
    return *m_device;
  }

  RDeviceRequest m_request;
  std::unique_ptr<TRenderDevice> m_device;
  std::vector<RKept> m_kept;
  std::optional<RRect> m_viewport, m_shown; // set before the device was made
};

class TEglRenderFactory final : public TRenderFactory {
public:
  std::unique_ptr<TRenderDevice> CreateDevice(TGameWindow*, const RDeviceRequest& request,
                                              int32_t&) override {
    return std::make_unique<TDeferredDevice>(request);
  }
};

} // namespace

std::unique_ptr<TRenderFactory> CreateEglRenderFactory() {
  return std::make_unique<TEglRenderFactory>();
}

} // namespace vl
