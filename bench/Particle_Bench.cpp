// One update of a system in its steady state: a stream holding N particles alive, each moving,
// shrinking and fading over a life of 100 steps, as bench/particles.sh draws them. No render
// device: the update alone. The target is under 5 ms for 100,000 particles.
#include "library/Support_Random.h"
#include "particles/Particle_System.h"

#include <benchmark/benchmark.h>

using namespace vl;

namespace {

void BM_ParticleUpdate(benchmark::State& state) {
  const auto alive = int32_t(state.range(0));
  SetRandomSeed(1);
  const int32_t type = PartType_Create();
  RParticleType& t = *PartType(type);
  t.pt_sizeincr = -0.5 / 100, t.pt_alphamiddle = 0.5, t.pt_alphaend = 0;
  t.pt_spmin = 1, t.pt_spmax = 2, t.pt_dirmax = 360;
  RParticleSystem& system = *PartSystem(PartSystem_Create());
  REmitter& e = *Region(system.sy_emitters, Region_Create(system.sy_emitters));
  e.em_xmax = 1280, e.em_ymax = 1024, e.em_parttype = type, e.em_number = alive / 100;
  for (int32_t k = 0; k < 100; ++k) PartSystem_Update(system); // filled
  for (auto _ : state) PartSystem_Update(system);
  state.counters["particles"] = double(system.sy_particles.size());
  ResetParticleState();
}
BENCHMARK(BM_ParticleUpdate)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
