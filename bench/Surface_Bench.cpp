// Frames of 1000 images of 32 × 32 drawn with the game's drawers on llvmpipe through EGL: from
// 1000 surfaces (render-target textures), and from 1000 sprites' textures. Each frame ends by
// reading a pixel back, which waits for the rasterizer, so the times are whole frames. The surface
// path should stay within 1.5 times the sprite path.
#include "data/Data_State.h"
#include "data/Sprite_Class.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Surface.h"
#include "graphics/Graphics_Window.h"
#include "platform/Platform.h"
#include "platform/render/gl/Platform_Gl.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace vl;

namespace {

constexpr int32_t kImages = 1000, kSide = 32, kWidth = 800, kHeight = 600;

// Runs during static initialisation, before any scene creates a context. Passing 0 to setenv keeps
// a value already present in the environment.
[[maybe_unused]] const bool kPinned = [] {
  setenv("LP_NATIVE_VECTOR_WIDTH", "128", 0);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  return true;
}();

class RScene {
public:
  // Building the scene happens outside the timing loop, so texture creation is not timed. When
  // GR_D3D_Init fails, ready stays false and no image is made.
  explicit RScene(bool surfaces) {
    services = CreateHeadlessServices();
    services->sv_render = CreateEglRenderFactory();
    InstallServices(services.get());
    ready = GR_D3D_Init(nullptr, kWidth, kHeight, false);
    WindowState().ws_regionw = kWidth, WindowState().ws_regionh = kHeight;
    for (int32_t i = 0; i < kImages && ready; ++i) {
      // The product wraps in 32 bits and >> 8 leaves 24 bits, so the OR'd alpha byte is never
      // overwritten; i = 0 gives opaque black.
      const uint32_t colour = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
      if (surfaces) {
        const int32_t id = Surface_Create(kSide, kSide);
        // Each surface becomes the target in turn, so the Clear that follows fills that surface.
        Surface_SetTarget(id);
        GR_Device()->Clear(colour, false);
        textures.push_back(Surface_Get(id)->tex);
      } else {
        CSprite& sprite = *Sprites().Get(Sprites().Add());
        sprite.CreateFromBitmap(TBitmap32(kSide, kSide, colour), 0, false, 0, 0);
        textures.push_back(sprite.GetTexture(0));
      }
    }
    Surface_ResetTarget();
  }
  // The services object is destroyed after this body, as the unique_ptr member, once it is no
  // longer installed.
  ~RScene() {
    ResetDataState();
    ResetGraphicsState();
    InstallServices(nullptr);
  }
  void Frame() {
    GR_Device()->Clear(0xFF000000u, false);
    for (int32_t i = 0; i < kImages; ++i)
      GR_Draw_Simple(textures[size_t(i)], (i * 37) % (kWidth - kSide), (i * 53) % (kHeight - kSide));
    uint32_t probe = 0;
    // The readback waits for the frame's drawing to finish, so the time covers rasterisation;
    // DoNotOptimize keeps the probe.
    GR_Device()->ReadBack(0, 0, 1, 1, &probe);
    benchmark::DoNotOptimize(probe);
  }

  // This member holds the services for as long as they are installed.
  std::unique_ptr<TServices> services;
  bool ready = false;
  std::vector<int32_t> textures;
};

void Frames(benchmark::State& state, bool surfaces) {
  RScene scene(surfaces);
  if (!scene.ready) {
    state.SkipWithError("no OpenGL 3.3 core context through EGL");
    return;
  }
  for (auto _ : state) scene.Frame();
  // As a rate, the iteration count becomes frames per second.
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SurfacesDrawn(benchmark::State& state) {
  Frames(state, true);
}
BENCHMARK(BM_SurfacesDrawn)->Unit(benchmark::kMillisecond);

void BM_SpritesDrawn(benchmark::State& state) {
  Frames(state, false);
}
BENCHMARK(BM_SpritesDrawn)->Unit(benchmark::kMillisecond);

} // namespace
