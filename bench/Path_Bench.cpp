// Building a path point by point, then reading its length: linear in the number of points.
#include "library/Path_Class.h"

#include <benchmark/benchmark.h>
#include <cmath>

using namespace vl;

namespace {

void BM_PathAddPoints(benchmark::State& state) {
  const int64_t n = state.range(0);
  for (auto _ : state) {
    CPath path;
    path.SetKind(1);
    path.SetClosed(false);
    for (int64_t i = 0; i < n; ++i) path.AddPoint(double(i % 640), 240 + 200 * std::sin(double(i) / 50), 100);
    benchmark::DoNotOptimize(path.Length());
  }
  state.SetComplexityN(n);
}

} // namespace

BENCHMARK(BM_PathAddPoints)->RangeMultiplier(2)->Range(3750, 30000)->Complexity(benchmark::oN);
