// Effects and 3D sound in the mixer, as shares of one core in real time ("core_percent"): each
// effect on one voice; 64 voices with a chorus, echo and reverb chain beside 32 3D voices that move
// every step (60 a second); and, side by side, the same chain in libsox's own effects chain, as
// libsox's users run it.
#include "sound/Sound_Effect.h"
#include "sound/Sound_Play.h"
#include "tests/support/Test_Sounds.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <sox.h>
#include <vector>

namespace {

using namespace vl;

constexpr int32_t kBlock = 1024;

void Report(benchmark::State& state, int64_t frames) {
  const double seconds_of_sound = double(frames) / 44100.0;
  state.counters["core_percent"] =
      benchmark::Counter(seconds_of_sound / 100, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

std::vector<float> Noise(size_t frames) {
  std::vector<float> samples(2 * frames);
  uint32_t seed = 1;
  for (float& s : samples)
    s = float(int32_t((seed = seed * 1664525 + 1013904223) >> 16) % 2000 - 1000) / 4000;
  return samples;
}

void BM_EffectOnOneVoice(benchmark::State& state) {
  CEffectChain chain(int32_t(state.range(0)));
  const std::vector<float> noise = Noise(kBlock);
  std::vector<float> block(noise.size());
  int64_t frames = 0;
  for (auto _ : state) {
    std::copy(noise.begin(), noise.end(), block.begin());
    chain.Process(block.data(), kBlock);
    benchmark::DoNotOptimize(block.data());
    frames += kBlock;
  }
  Report(state, frames);
}
// chorus, echo, flanger, gargle, equalizer (two stages), reverb, compressor, distortion, environment
BENCHMARK(BM_EffectOnOneVoice)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(64)->Arg(16)->Arg(32)->Arg(128)->Arg(256);

void BM_Mix64ChainedAnd32Moving3D(benchmark::State& state) {
  CSoundLayer& layer = SoundLayer();
  layer.Shutdown();
  layer.Initialise();
  std::vector<int16_t> tone(44100 * 2 * 4);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = int16_t((i * 37) % 2000 - 1000);
  const std::string wave = test::WaveBytes(tone);
  for (int s = 0; s < 64; ++s) {
    const int32_t id = layer.LoadFromMemory(wave, 0);
    layer.SetEffects(id, 1 | 2 | 16);
    layer.Play(id, true);
  }
  std::vector<int32_t> moving;
  for (int s = 0; s < 32; ++s) {
    moving.push_back(layer.LoadFromMemory(wave, 2));
    layer.Play(moving.back(), true);
  }
  std::vector<float> out(2 * kBlock);
  int64_t frames = 0, step = 0;
  for (auto _ : state) {
    // Steps due by the end of this block move every 3D sound round the listener.
    for (; step * 735 < frames + kBlock; ++step)
      for (size_t k = 0; k < moving.size(); ++k)
        layer.Change3D(moving[k], [&](R3DSound& s) {
          const double a = double(step) * 0.02 + double(k);
          s.s3_position = {4 * std::cos(a), 0, 4 * std::sin(a)};
          s.s3_velocity = {-4 * std::sin(a), 0, 4 * std::cos(a)};
        });
    layer.Mixer().Fill(out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
    frames += kBlock;
  }
  Report(state, frames);
  layer.Shutdown();
}
BENCHMARK(BM_Mix64ChainedAnd32Moving3D)->Unit(benchmark::kMillisecond);

// libsox's chain: a source effect handing out a second of noise, chorus, echo, reverb, and a sink.
struct RSoxRun {
  std::vector<sox_sample_t> rs_input;
  size_t rs_at = 0;
};
RSoxRun* g_run = nullptr;

int SourceDrain(sox_effect_t*, sox_sample_t* obuf, size_t* osamp) {
  const size_t n = std::min(*osamp, g_run->rs_input.size() - g_run->rs_at) & ~size_t(1);
  std::copy_n(g_run->rs_input.begin() + ptrdiff_t(g_run->rs_at), n, obuf);
  g_run->rs_at += n;
  *osamp = n;
  return n ? SOX_SUCCESS : SOX_EOF;
}
int SinkFlow(sox_effect_t*, const sox_sample_t* ibuf, sox_sample_t*, size_t* isamp, size_t* osamp) {
  benchmark::DoNotOptimize(ibuf);
  *osamp = 0;
  (void)isamp;
  return SOX_SUCCESS;
}

void Add(sox_effects_chain_t* chain, sox_signalinfo_t* signal, const char* name,
         std::vector<std::string> args) {
  sox_effect_t* e = sox_create_effect(sox_find_effect(name));
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  sox_effect_options(e, int(argv.size()), argv.data());
  sox_add_effect(chain, e, signal, signal);
  free(e);
}

void BM_SoxChainOnOneVoice(benchmark::State& state) {
  // libsox starts once a process: our reverb starts it.
  const CEffectChain start(16);
  static const sox_effect_handler_t source = {"source", nullptr,     SOX_EFF_MCHAN, nullptr, nullptr,
                                              nullptr,  SourceDrain, nullptr,       nullptr, 0};
  static const sox_effect_handler_t sink = {"sink",   nullptr, SOX_EFF_MCHAN, nullptr, nullptr,
                                            SinkFlow, nullptr, nullptr,       nullptr, 0};
  RSoxRun run;
  for (float s : Noise(44100)) run.rs_input.push_back(sox_sample_t(s * 2147483647.0f));
  g_run = &run;
  sox_encodinginfo_t encoding{};
  encoding.encoding = SOX_ENCODING_SIGN2;
  encoding.bits_per_sample = 32;
  int64_t frames = 0;
  for (auto _ : state) {
    run.rs_at = 0;
    sox_signalinfo_t signal{44100, 2, 32, SOX_UNKNOWN_LEN, nullptr};
    sox_effects_chain_t* chain = sox_create_effects_chain(&encoding, &encoding);
    sox_effect_t* e = sox_create_effect(&source);
    sox_add_effect(chain, e, &signal, &signal);
    free(e);
    Add(chain, &signal, "chorus", {"0.7", "0.9", "16", "0.25", "1.1", "1.6", "-s"});
    Add(chain, &signal, "echo", {"0.5", "0.5", "500", "0.5"});
    Add(chain, &signal, "reverb", {"-w"});
    e = sox_create_effect(&sink);
    sox_add_effect(chain, e, &signal, &signal);
    free(e);
    sox_flow_effects(chain, nullptr, nullptr);
    sox_delete_effects_chain(chain);
    frames += 44100;
  }
  Report(state, frames);
}
BENCHMARK(BM_SoxChainOnOneVoice)->Unit(benchmark::kMillisecond);

// Ours on the same second: chorus, echo, reverb.
void BM_OurChainOnOneVoice(benchmark::State& state) {
  const std::vector<float> noise = Noise(44100);
  std::vector<float> block(noise.size());
  int64_t frames = 0;
  for (auto _ : state) {
    CEffectChain chain(1 | 2 | 16);
    std::copy(noise.begin(), noise.end(), block.begin());
    for (int32_t at = 0; at < 44100; at += kBlock)
      chain.Process(block.data() + 2 * at, std::min(kBlock, 44100 - at));
    benchmark::DoNotOptimize(block.data());
    frames += 44100;
  }
  Report(state, frames);
}
BENCHMARK(BM_OurChainOnOneVoice)->Unit(benchmark::kMillisecond);

} // namespace
