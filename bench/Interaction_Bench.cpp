// The interaction queries over a room of 10000 instances of 16 x 16 (a tenth of them solid, in
// 4000 x 3000): instance_nearest, place_free and collision_rectangle, in ns per call; the argument
// is 1 for the grids and 0 for the literal scan they must agree with.
#include "tests/support/Test_Sprites.h"
#include "world/Instance_Class.h"
#include "world/Interaction_Query.h"
#include "world/Object_Class.h"
#include "world/Query_Grid.h"
#include "world/Room_Class.h"
#include "world/World_Run.h"

#include <benchmark/benchmark.h>

using namespace vl;

namespace {

constexpr int32_t kInstances = 10000;
constexpr int32_t kWidth = 4000, kHeight = 3000;

// Builds a room of 10000 instances from two objects that share sprite 0, a 16 x 16 square with
// origin 8, 8. Every tenth instance (i % 10 == 0) belongs to q_walls and is solid, which gives
// 1000 walls. The constructor installs the room as the play room and the sprite shapes globally,
// so each benchmark keeps one alive for its whole loop and the destructor undoes both.
struct RQueryRoom {
  test::CSquareSprite sprites{16, 8, 8};
  CRoom room;
  int32_t q_walls = 0, q_movers = 0;
  CInstance* q_self = nullptr;

  RQueryRoom() {
    SetSpriteShapes(&sprites);
    Objects().ClearAll();
    Rooms().t_lastinstanceid = 100000;
    q_walls = Objects().Add(), q_movers = Objects().Add();
    for (int32_t o : {q_walls, q_movers}) Objects().Get(o)->o_spriteindex = 0;
    uint32_t seed = 12345;
    // Fixed-seed generator, so every run builds the same room: 32-bit wrapping arithmetic, then >>
    // 8 leaves a value below 2^24, which % kWidth or % kHeight maps into the room.
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    for (int32_t i = 0; i < kInstances; ++i) {
      const bool wall = i % 10 == 0;
      CInstance* inst = room.AddInstance(wall ? q_walls : q_movers, next() % kWidth, next() % kHeight);
      inst->i_solid = wall;
    }
    // Index 1 gives 1 % 10 != 0, so q_self is a mover and not solid.
    q_self = room.r_instance[1].get();
    PlayState().ps_room = &room;
  }
  // Argument 1 turns the query grids on; argument 0 forces the literal scan.
  explicit RQueryRoom(const benchmark::State& state) : RQueryRoom() { SetQueryGrids(state.range(0) != 0); }
  ~RQueryRoom() {
    // Grids are switched back on whatever the argument was, so the state after each benchmark is
    // the same.
    SetQueryGrids(true);
    PlayState().ps_room = nullptr;
    SetSpriteShapes(nullptr);
  }
};

// Query points walk the room, so that calls are not all alike.
struct RWalk {
  uint32_t w_seed = 99;
  double Next(int32_t range) {
    // Same generator: the 24-bit value divided by 2^24 lies in [0, 1), then is scaled to [0,
    // range). For example, 8388608 with range 4000 gives 0.5 * 4000 = 2000.
    return double((w_seed = w_seed * 1103515245u + 12345u) >> 8) / 16777216.0 * range;
  }
};

void BM_InstanceNearest(benchmark::State& state) {
  RQueryRoom q(state);
  RWalk walk;
  for (auto _ : state)
    benchmark::DoNotOptimize(Instance_Nearest(walk.Next(kWidth), walk.Next(kHeight), q.q_walls, false));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InstanceNearest)->Arg(1)->Arg(0)->Unit(benchmark::kNanosecond);

void BM_PlaceFree(benchmark::State& state) {
  RQueryRoom q(state);
  RWalk walk;
  for (auto _ : state) benchmark::DoNotOptimize(Place_Free(q.q_self, walk.Next(kWidth), walk.Next(kHeight)));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlaceFree)->Arg(1)->Arg(0)->Unit(benchmark::kNanosecond);

void BM_CollisionRectangle(benchmark::State& state) {
  RQueryRoom q(state);
  RWalk walk;
  for (auto _ : state) {
    const double x = walk.Next(kWidth), y = walk.Next(kHeight);
    // A 32 x 32 rectangle from the walked point, tested against the movers.
    benchmark::DoNotOptimize(
        Collision_Shape(q.q_self, EShape::kRectangle, x, y, x + 32, y + 32, q.q_movers, false, true));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CollisionRectangle)->Arg(1)->Arg(0)->Unit(benchmark::kNanosecond);

} // namespace
