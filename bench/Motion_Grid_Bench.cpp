// mp_potential_step for 1000 instances in a room with 200 solid walls, per step of all of them;
// and mp_grid_path's search on 512 x 512 grids (30 % random obstacles, seeded, and a maze), with and
// without diagonals, beside a plain breadth-first search as a C++ programmer would write it on the
// same grid (std::queue of cell pairs, a visited array, a parent array) and, for information, A*
// (it expands fewer cells by design and, with diagonals, may find another path). Time per search;
// "cells" counts the cells each search visited.
#include "library/Path_Class.h"
#include "tests/support/Test_Sprites.h"
#include "world/Instance_Class.h"
#include "world/Motion_Grid.h"
#include "world/Motion_Potential.h"
#include "world/Object_Class.h"
#include "world/Room_Class.h"
#include "world/World_Run.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <queue>
#include <random>
#include <vector>

using namespace vl;

namespace {

constexpr int32_t kSide = 512;

// Forbidden cells, row-major, with the corners kept free: 30 % random, or a maze of corridors.
std::vector<char> Obstacles(bool maze) {
  std::vector<char> blocked(size_t(kSide) * kSide, 0);
  std::mt19937 random(7);
  if (maze) {
    // Walls on every other row and column with one gap each, carved from a seeded generator.
    for (int32_t y = 1; y < kSide - 1; y += 2)
      for (int32_t x = 0; x < kSide; ++x) blocked[size_t(y) * kSide + x] = 1;
    for (int32_t y = 1; y < kSide - 1; y += 2) blocked[size_t(y) * kSide + random() % kSide] = 0;
  } else {
    std::bernoulli_distribution wall(0.3);
    for (auto& cell : blocked) cell = wall(random);
  }
  blocked.front() = blocked.back() = 0;
  return blocked;
}

CGrid GridOf(const std::vector<char>& blocked) {
  CGrid grid(0, 0, kSide, kSide, 1, 1);
  for (int32_t y = 0; y < kSide; ++y)
    for (int32_t x = 0; x < kSide; ++x)
      if (blocked[size_t(y) * kSide + x]) grid.AddCell(x, y);
  return grid;
}

void BM_GridPath(benchmark::State& state) {
  const bool maze = state.range(0), diagonal = state.range(1);
  CGrid grid = GridOf(Obstacles(maze));
  CPath path;
  bool found = false;
  for (auto _ : state) found = grid.FindPath(path, 0, 0, kSide - 1, kSide - 1, diagonal);
  state.counters["found"] = found;
  state.counters["cells"] = grid.VisitedCells();
  state.counters["points"] = path.Count();
}

// What a C++ programmer writes for a shortest grid path: breadth-first, four or eight neighbours,
// then the path read back through the parents.
int64_t PlainBfs(const std::vector<char>& blocked, bool diagonal, std::vector<int32_t>& parent,
                 std::vector<std::pair<int32_t, int32_t>>& route) {
  std::vector<char> seen(blocked.size(), 0);
  parent.assign(blocked.size(), -1);
  std::queue<std::pair<int32_t, int32_t>> queue;
  queue.push({0, 0});
  seen[0] = 1;
  int64_t visited = 0;
  static constexpr int32_t kMoves[8][2] = {{-1, 0}, {1, 0},   {0, -1}, {0, 1},
                                           {-1, 1}, {-1, -1}, {1, 1},  {1, -1}};
  while (!queue.empty()) {
    const auto [x, y] = queue.front();
    queue.pop();
    ++visited;
    if (x == kSide - 1 && y == kSide - 1) break;
    for (int32_t k = 0; k < (diagonal ? 8 : 4); ++k) {
      const int32_t nx = x + kMoves[k][0], ny = y + kMoves[k][1];
      if (nx < 0 || ny < 0 || nx >= kSide || ny >= kSide) continue;
      const size_t at = size_t(ny) * kSide + nx;
      if (blocked[at] || seen[at]) continue;
      if (k >= 4 && (blocked[size_t(y) * kSide + nx] || blocked[size_t(ny) * kSide + x])) continue;
      seen[at] = 1;
      parent[at] = y * kSide + x;
      queue.push({nx, ny});
    }
  }
  route.clear();
  for (int32_t at = kSide * kSide - 1; at >= 0 && seen[size_t(at)]; at = parent[size_t(at)]) {
    route.push_back({at % kSide, at / kSide});
    if (at == 0) break;
  }
  std::reverse(route.begin(), route.end());
  return visited;
}

void BM_PlainBfs(benchmark::State& state) {
  const bool maze = state.range(0), diagonal = state.range(1);
  const std::vector<char> blocked = Obstacles(maze);
  std::vector<int32_t> parent;
  std::vector<std::pair<int32_t, int32_t>> route;
  int64_t visited = 0;
  for (auto _ : state) visited = PlainBfs(blocked, diagonal, parent, route);
  state.counters["cells"] = double(visited);
  state.counters["points"] = double(route.size());
}

void BM_AStar(benchmark::State& state) {
  const bool maze = state.range(0), diagonal = state.range(1);
  const std::vector<char> blocked = Obstacles(maze);
  int64_t visited = 0;
  for (auto _ : state) {
    std::vector<float> cost(blocked.size(), INFINITY);
    using TOpen = std::pair<float, int32_t>;
    std::priority_queue<TOpen, std::vector<TOpen>, std::greater<>> open;
    const auto guess = [&](int32_t x, int32_t y) {
      const float dx = float(kSide - 1 - x), dy = float(kSide - 1 - y);
      return diagonal ? std::max(dx, dy) : dx + dy;
    };
    cost[0] = 0;
    open.push({guess(0, 0), 0});
    visited = 0;
    while (!open.empty()) {
      const auto [f, at] = open.top();
      open.pop();
      const int32_t x = at % kSide, y = at / kSide;
      if (f > cost[size_t(at)] + guess(x, y)) continue;
      ++visited;
      if (at == kSide * kSide - 1) break;
      for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) {
          if ((!dx && !dy) || (!diagonal && dx && dy)) continue;
          const int32_t nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= kSide || ny >= kSide || blocked[size_t(ny) * kSide + nx]) continue;
          if (dx && dy && (blocked[size_t(y) * kSide + nx] || blocked[size_t(ny) * kSide + x])) continue;
          const float c = cost[size_t(at)] + 1;
          if (c < cost[size_t(ny) * kSide + nx]) {
            cost[size_t(ny) * kSide + nx] = c;
            open.push({c + guess(nx, ny), ny * kSide + nx});
          }
        }
    }
  }
  state.counters["cells"] = double(visited);
}

// Walkers heading for the room's far corner past scattered walls, each taking one step per step.
void BM_PotentialSteps(benchmark::State& state) {
  test::CSquareSprite sprites{16, 8, 8};
  SetSpriteShapes(&sprites);
  Objects().ClearAll();
  CRoom room;
  const int32_t walls = Objects().Add(), walkers = Objects().Add();
  for (int32_t o : {walls, walkers}) Objects().Get(o)->o_spriteindex = 0;
  std::mt19937 random(3);
  std::uniform_real_distribution<double> x(0, 2000), y(0, 1500);
  for (int32_t i = 0; i < 200; ++i) room.AddInstance(walls, x(random), y(random))->i_solid = true;
  std::vector<CInstance*> movers;
  for (int32_t i = 0; i < 1000; ++i) movers.push_back(room.AddInstance(walkers, x(random), y(random)));
  PlayState().ps_room = &room;
  const RPotentialSettings settings;
  for (auto _ : state)
    for (CInstance* inst : movers) PotentialStep(*inst, 2000, 1500, 4, RObstacle{}, settings);
  PlayState().ps_room = nullptr;
  SetSpriteShapes(nullptr);
}

} // namespace

BENCHMARK(BM_PotentialSteps)->Unit(benchmark::kMillisecond);
// Arguments: maze (0 random, 1 maze), diagonals (0, 1).
BENCHMARK(BM_GridPath)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainBfs)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AStar)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
