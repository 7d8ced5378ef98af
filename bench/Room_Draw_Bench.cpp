// The room drawing of a room of 2000 instances (4 sprites of 16 × 16) and 5000 tiles (parts of 2
// backgrounds) at 20 depths, 800 × 600 without views. Whole frames on llvmpipe through EGL end by
// reading a pixel back, which waits for the rasterizer. The null device shows the drawing code's
// own share (view following, sorting, the depth merge and building the quads); sorting alone is
// measured on a sorted room and on one where an instance changes depth every frame.
#include "data/Background_Class.h"
#include "data/Data_State.h"
#include "data/Sprite_Class.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Window.h"
#include "graphics/Room_Draw.h"
#include "platform/Platform.h"
#include "platform/render/gl/Platform_Gl.h"
#include "world/Room_Class.h"
#include "world/World_Run.h"
#include "world/World_State.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>

using namespace vl;

namespace {

constexpr int32_t kInstances = 2000, kTiles = 5000, kWidth = 800, kHeight = 600;

[[maybe_unused]] const bool kPinned = [] {
  setenv("LP_NATIVE_VECTOR_WIDTH", "128", 0);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  return true;
}();

// A null factory for the drawing code's own share.
class TNullFactory final : public TRenderFactory {
public:
  std::unique_ptr<TRenderDevice> CreateDevice(TGameWindow*, const RDeviceRequest&, int32_t&) override {
    return CreateNullDevice();
  }
};

class RRoomScene {
public:
  explicit RRoomScene(std::unique_ptr<TRenderFactory> factory) {
    services = CreateHeadlessServices();
    services->sv_render = std::move(factory);
    InstallServices(services.get());
    ready = GR_D3D_Init(nullptr, kWidth, kHeight, false);
    WindowState().ws_regionw = kWidth, WindowState().ws_regionh = kHeight;
    for (int32_t s = 0; s < 4; ++s)
      Sprites()
          .Get(Sprites().Add())
          ->CreateFromBitmap(TBitmap32(16, 16, 0xFF000000u | (0x3Fu << (s * 6))), 2, false, 8, 8);
    for (int32_t b = 0; b < 2; ++b)
      Backgrounds()
          .Get(Backgrounds().Add())
          ->CreateFromBitmap(TBitmap32(64, 64, 0xFF204060u + uint32_t(b)), 2, false);
    room.r_width = kWidth, room.r_height = kHeight;
    for (int32_t i = 0; i < kInstances; ++i) {
      CInstance* inst = room.AddInstance(-1, (i * 37) % kWidth, (i * 53) % kHeight);
      inst->i_spriteindex = i % 4;
      inst->i_depth = double((i * 7) % 20);
      if (i % 3 == 0) inst->i_imageangle = 30; // a third need the transformed drawer
    }
    for (int32_t t = 0; t < kTiles; ++t) {
      RTile tile;
      tile.index = t % 2, tile.xo = (t % 4) * 16, tile.w = tile.h = 16;
      tile.x = (t * 41) % kWidth, tile.y = (t * 29) % kHeight, tile.depth = double((t * 11) % 20);
      room.AddTile(tile);
    }
    PlayState().ps_room = &room;
  }
  ~RRoomScene() {
    PlayState().ps_room = nullptr;
    room.Clear();
    ResetWorldState();
    ResetDataState();
    ResetGraphicsState();
    InstallServices(nullptr);
  }
  // Waits for the rasterizer.
  void Finish() {
    uint32_t probe = 0;
    if (TRenderDevice* device = GR_Device()) device->ReadBack(0, 0, 1, 1, &probe);
    benchmark::DoNotOptimize(probe);
  }

  std::unique_ptr<TServices> services;
  bool ready = false;
  CRoom room;
};

void BM_RoomFrameOnLlvmpipe(benchmark::State& state) {
  RRoomScene scene(CreateEglRenderFactory());
  if (!scene.ready || !GR_Read_Whole()) return state.SkipWithError("no OpenGL 3.3 core context through EGL");
  const int64_t before = GR_Device()->Stats().st_drawcalls;
  for (auto _ : state) {
    Room_Draw();
    scene.Finish();
  }
  state.counters["drawcalls"] =
      double(GR_Device()->Stats().st_drawcalls - before) / double(std::max<int64_t>(state.iterations(), 1));
}

void BM_RoomFrameOnNullDevice(benchmark::State& state) {
  RRoomScene scene(std::make_unique<TNullFactory>());
  for (auto _ : state) Room_Draw();
}

void BM_RoomSortSorted(benchmark::State& state) {
  RRoomScene scene(std::make_unique<TNullFactory>());
  scene.room.SortInstances();
  scene.room.SortTiles();
  for (auto _ : state) {
    scene.room.SortInstances();
    scene.room.SortTiles();
  }
}

void BM_RoomSortOneMoved(benchmark::State& state) {
  RRoomScene scene(std::make_unique<TNullFactory>());
  int64_t frame = 0;
  for (auto _ : state) {
    scene.room.r_instance[size_t(frame % kInstances)]->i_depth = double(frame % 20);
    ++frame;
    scene.room.SortInstances();
    scene.room.SortTiles();
  }
}

} // namespace

BENCHMARK(BM_RoomFrameOnLlvmpipe)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoomFrameOnNullDevice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoomSortSorted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoomSortOneMoved)->Unit(benchmark::kMicrosecond);
