// Frames of 1000 lines of 40 characters drawn with the default font (Arial), each through the
// whole text path: splitting, code-page conversion, placement and one quad per glyph. Each frame
// ends by reading a pixel back, which waits for the rasterizer. Counters: milliseconds per frame
// (the time column) and draw calls per frame.
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Text.h"
#include "platform/Platform.h"
#include "platform/render/gl/Platform_Gl.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>

using namespace vl;

namespace {

[[maybe_unused]] const bool kPinned = [] {
  setenv("LP_NATIVE_VECTOR_WIDTH", "128", 0);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  return true;
}();

void BM_DrawText(benchmark::State& state) {
  std::unique_ptr<TServices> services = CreateHeadlessServices();
  services->sv_render = CreateEglRenderFactory();
  InstallServices(services.get());
  if (!GR_D3D_Init(nullptr, 800, 600, false) || !GR_Read_Whole()) {
    state.SkipWithError("no OpenGL 3.3 core context through EGL");
    return;
  }
  GR_Set_RenderArea(800, 600);
  const std::string line = "Score: 001234  Lives: 3  Level: 7  Go!!!"; // 40 characters
  DrawingFont();                                                       // rasterized before timing
  const int64_t callsBefore = GR_Device()->Stats().st_drawcalls;
  for (auto _ : state) {
    GR_Device()->Clear(0xFF000000u, false);
    for (int32_t i = 0; i < 1000; ++i)
      Text_Draw(double((i * 37) % 500), double((i * 53) % 580), line, -1, -1);
    benchmark::DoNotOptimize(GR_Read_Pixel(0, 0));
  }
  state.counters["drawcalls"] = double(GR_Device()->Stats().st_drawcalls - callsBefore) /
                                double(std::max<int64_t>(state.iterations(), 1));
  ResetGraphicsState();
  InstallServices(nullptr);
}

} // namespace

BENCHMARK(BM_DrawText)->Unit(benchmark::kMillisecond)->UseRealTime();
