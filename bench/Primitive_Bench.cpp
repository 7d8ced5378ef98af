// Frames of 10000 filled rectangles followed by 10000 lines through the drawing functions, on
// llvmpipe through EGL at 800 x 600, batched and with one draw call per shape. Each frame ends by
// reading a pixel back, which waits for the rasterizer, so the times are whole frames. Counters:
// frames per second and draw calls per frame.
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Primitive.h"
#include "platform/Platform.h"
#include "platform/render/gl/Platform_Gl.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>

using namespace vl;

namespace {

constexpr int32_t kShapes = 10000, kWidth = 800, kHeight = 600;

[[maybe_unused]] const bool kPinned = [] {
  setenv("LP_NATIVE_VECTOR_WIDTH", "128", 0);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  return true;
}();

void Frames(benchmark::State& state, bool batching) {
  std::unique_ptr<TServices> services = CreateHeadlessServices();
  services->sv_render = CreateEglRenderFactory();
  InstallServices(services.get());
  if (!GR_D3D_Init(nullptr, kWidth, kHeight, false) || !GR_Read_Whole()) {
    state.SkipWithError("no OpenGL 3.3 core context through EGL");
    InstallServices(nullptr);
    return;
  }
  TRenderDevice* device = GR_Device();
  device->SetBatching(batching);
  const uint32_t colour = DrawState().dr_vertexcolor;
  const int64_t callsBefore = device->Stats().st_drawcalls;
  for (auto _ : state) {
    GR_Draw_Clear(0xFF000000u);
    for (int32_t i = 0; i < kShapes; ++i) {
      const double x = (i * 37) % (kWidth - 16), y = (i * 53) % (kHeight - 16);
      GR_Draw_Rectangle(x, y, x + 12, y + 8, colour, colour, colour, colour, false);
    }
    for (int32_t i = 0; i < kShapes; ++i) {
      const double x = (i * 41) % (kWidth - 32), y = (i * 29) % (kHeight - 32);
      GR_Draw_Line(x + 0.01, y + 0.01, x + 24.01, y + 16.01, colour, colour);
    }
    benchmark::DoNotOptimize(GR_Read_Pixel(0, 0));
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["drawcalls"] =
      double(device->Stats().st_drawcalls - callsBefore) / double(std::max<int64_t>(state.iterations(), 1));
  ResetGraphicsState();
  InstallServices(nullptr);
}

void BM_RectanglesThenLinesBatched(benchmark::State& state) {
  Frames(state, true);
}
void BM_RectanglesThenLinesOneCallEach(benchmark::State& state) {
  Frames(state, false);
}

} // namespace

BENCHMARK(BM_RectanglesThenLinesBatched)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RectanglesThenLinesOneCallEach)->Unit(benchmark::kMillisecond)->UseRealTime();
