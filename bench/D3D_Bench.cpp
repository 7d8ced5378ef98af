// A 3D scene at 800 x 600 on llvmpipe through EGL, with two lights and fog: a floor of 4,096 blocks
// and 200 objects of 500 triangles each. Recorded: the floor as one model and each object as a
// model, drawn with the model drawer from buffers kept on the device. Individual: the same geometry
// sent every frame through the shape and primitive drawers. Each frame ends by reading a pixel,
// which waits for the rasterizer. Counters: frames per CPU second of the whole process (llvmpipe's
// threads included) and draw calls per frame.
#include "graphics/Graphics_3D.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Model.h"
#include "platform/Platform.h"
#include "platform/render/gl/Platform_Gl.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <numbers>

using namespace vl;

namespace {

constexpr int32_t kWidth = 800, kHeight = 600, kGrid = 64, kObjects = 200, kTriangles = 500;

[[maybe_unused]] const bool kPinned = [] {
  setenv("LP_NATIVE_VECTOR_WIDTH", "128", 0);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  return true;
}();

// An object: a ring of triangles around its centre, each with its own normal.
struct RTriangle {
  std::array<double, 9> t_corners;
  std::array<double, 3> t_normal;
};
std::vector<RTriangle> ObjectTriangles() {
  std::vector<RTriangle> triangles;
  for (int32_t i = 0; i < kTriangles; ++i) {
    const double a = 2 * std::numbers::pi * i / kTriangles, b = 2 * std::numbers::pi * (i + 1) / kTriangles;
    const double h = 4 + (i % 7);
    triangles.push_back({{0, 0, -h, 8 * std::cos(a), 8 * std::sin(a), 0, 8 * std::cos(b), 8 * std::sin(b), 0},
                         {std::cos(a), std::sin(a), -0.5}});
  }
  return triangles;
}

double ObjectX(int32_t i) {
  return 20 + (i % 20) * 30;
}
double ObjectY(int32_t i) {
  return 20 + (i / 20) * 60;
}

bool Start(benchmark::State& state, std::unique_ptr<TServices>& services) {
  services = CreateHeadlessServices();
  services->sv_render = CreateEglRenderFactory();
  InstallServices(services.get());
  if (!GR_D3D_Init(nullptr, kWidth, kHeight, false) || !GR_Read_Whole()) {
    state.SkipWithError("no OpenGL 3.3 core context through EGL");
    InstallServices(nullptr);
    return false;
  }
  D3D_SetMode(true);
  GR_Set_Lighting(true);
  GR_Set_Fog(true, 0x808080, 300, 900);
  D3D_LightAmbient(0x303030);
  D3D_LightDirection(0, 0.3, 0.5, 1, 0xC0C0C0);
  D3D_LightPoint(1, 320, 320, -100, 600, 0xFFFFFF);
  D3D_LightEnable(0, true);
  D3D_LightEnable(1, true);
  D3D_SetProjectionExt({320, 700, -400}, {320, 320, 0}, {0, 0, -1}, 60, 800.0 / 600, 1, 2000);
  return true;
}

void Finish(benchmark::State& state, int64_t callsBefore) {
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["drawcalls"] = double(GR_Device()->Stats().st_drawcalls - callsBefore) /
                                double(std::max<int64_t>(state.iterations(), 1));
  ResetGraphicsState();
  InstallServices(nullptr);
}

void BM_Recorded(benchmark::State& state) {
  std::unique_ptr<TServices> services;
  if (!Start(state, services)) return;
  C3D_Model* floor = Model_Get(Model_Create());
  for (int32_t i = 0; i < kGrid * kGrid; ++i) {
    const double x = (i % kGrid) * 10, y = (i / kGrid) * 10;
    floor->Add(10, {x, y, 0, x + 9, y + 9, 2, 1, 1, 0, 0});
  }
  std::vector<C3D_Model*> objects;
  const std::vector<RTriangle> triangles = ObjectTriangles();
  for (int32_t i = 0; i < kObjects; ++i) {
    C3D_Model* object = Model_Get(Model_Create());
    object->Add(0, {4, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    for (const RTriangle& t : triangles)
      for (int32_t k = 0; k < 3; ++k)
        object->Add(6, {t.t_corners[size_t(k * 3)], t.t_corners[size_t(k * 3 + 1)],
                        t.t_corners[size_t(k * 3 + 2)], t.t_normal[0], t.t_normal[1], t.t_normal[2], 0, 0, 0,
                        0});
    object->Add(1, {});
    objects.push_back(object);
  }
  const int64_t callsBefore = GR_Device()->Stats().st_drawcalls;
  for (auto _ : state) {
    GR_Device()->Clear(0xFF000000u, true);
    floor->Draw(0, 0, 0, -1);
    for (int32_t i = 0; i < kObjects; ++i) objects[size_t(i)]->Draw(ObjectX(i), ObjectY(i), 0, -1);
    benchmark::DoNotOptimize(GR_Read_Pixel(0, 0));
  }
  Finish(state, callsBefore);
}
BENCHMARK(BM_Recorded)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_Individual(benchmark::State& state) {
  std::unique_ptr<TServices> services;
  if (!Start(state, services)) return;
  const std::vector<RTriangle> triangles = ObjectTriangles();
  const int64_t callsBefore = GR_Device()->Stats().st_drawcalls;
  for (auto _ : state) {
    GR_Device()->Clear(0xFF000000u, true);
    for (int32_t i = 0; i < kGrid * kGrid; ++i) {
      const double x = (i % kGrid) * 10, y = (i / kGrid) * 10;
      D3D_Draw_Block(x, y, 0, x + 9, y + 9, 2, -1, 1, 1);
    }
    for (int32_t i = 0; i < kObjects; ++i) {
      const RMatrix saved = D3DState().d3_world;
      D3D_SetWorld(MatrixTranslation(float(ObjectX(i)), float(ObjectY(i)), 0));
      D3D_PrimitiveBegin(4, -1);
      for (const RTriangle& t : triangles)
        for (int32_t k = 0; k < 3; ++k) {
          RVertex v;
          v.x = float(t.t_corners[size_t(k * 3)]), v.y = float(t.t_corners[size_t(k * 3 + 1)]);
          v.z = float(t.t_corners[size_t(k * 3 + 2)]);
          v.nx = float(t.t_normal[0]), v.ny = float(t.t_normal[1]), v.nz = float(t.t_normal[2]);
          v.colour = D3D_PlainColour();
          D3D_Vertex(v);
        }
      D3D_PrimitiveEnd();
      D3D_SetWorld(saved);
    }
    benchmark::DoNotOptimize(GR_Read_Pixel(0, 0));
  }
  Finish(state, callsBefore);
}
BENCHMARK(BM_Individual)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

} // namespace
