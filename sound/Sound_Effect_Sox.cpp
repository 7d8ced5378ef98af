// The effects that run on libsox: each is a short pipeline of libsox effects driven directly
// through their handlers, block by block, on 32-bit samples.
#include "sound/Sound_Decode.h"
#include "sound/Sound_Effect_Unit.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <mutex>
#include <sox.h>
#include <string>
#include <vector>

namespace vl {

namespace {

// Frames per call into libsox: its effects size their buffers by its buffer size (8192 samples).
constexpr int32_t kBlock = 1024;
// Linear effects get the sum of a path's instances scaled down by this, so that it does not clip on
// its way into 32-bit samples, and scaled up again after.
constexpr float kHeadroom = 8;

void Quiet(unsigned, const char*, const char*, va_list) {}

bool SoxReady() {
  static const bool ready = [] {
    sox_get_globals()->output_message_handler = Quiet;
    sox_get_globals()->verbosity = 0;
    return sox_init() == SOX_SUCCESS;
  }();
  return ready;
}

struct RSoxStep {
  const char* ss_name;
  std::vector<std::string> ss_args;
};

double DbGain(double dB) {
  return std::pow(10.0, dB / 20);
}

// out = dry × x + wet × pipeline(in × x).
class CSoxUnit final : public TEffectUnit {
public:
  CSoxUnit(float in, float wet, float dry) : su_in(in), su_wet(wet), su_dry(dry) {}
  // Deleting stops the effects that started (one flow each) and frees them.
  ~CSoxUnit() override {
    for (RStage& stage : su_stages)
      for (sox_effect_t* e : stage.st_effects) sox_delete_effect(e);
  }

  // Adds an effect: one for both channels when it handles them together, else one per channel.
  // An effect whose settings make it do nothing is left out.
  bool Add(const RSoxStep& step) {
    const sox_effect_handler_t* handler = sox_find_effect(step.ss_name);
    if (!handler) return false;
    const unsigned channels = (handler->flags & SOX_EFF_MCHAN) ? 2 : 1;
    RStage stage;
    bool ok = true;
    for (unsigned k = 0; k < 2 / channels && ok; ++k) {
      sox_effect_t* e = sox_create_effect(handler);
      if (!e) return false;
      stage.st_effects.push_back(e);
      std::vector<std::string> args = step.ss_args;
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      ok = sox_effect_options(e, int(argv.size()), argv.data()) == SOX_SUCCESS;
      e->in_signal.rate = kMixRate;
      e->in_signal.channels = channels;
      e->in_signal.precision = 32;
      e->in_signal.length = SOX_UNKNOWN_LEN;
      e->out_signal = e->in_signal;
      // One flow: deleting it then stops it and frees what it holds.
      e->flows = 1;
      const int started = ok && e->handler.start ? e->handler.start(e) : SOX_SUCCESS;
      ok = ok && (started == SOX_SUCCESS || started == SOX_EFF_NULL);
      if (started == SOX_EFF_NULL) {
        for (sox_effect_t* idle : stage.st_effects) sox_delete_effect(idle);
        stage.st_effects.clear();
        break;
      }
    }
    if (!stage.st_effects.empty()) su_stages.push_back(std::move(stage));
    return ok;
  }

  void Process(float* frames, int32_t count) override {
    for (int32_t done = 0; done < count; done += kBlock)
      Block(frames + 2 * done, std::min(kBlock, count - done));
  }

private:
  struct RStage {
    std::vector<sox_effect_t*> st_effects;
  };

  void Block(float* frames, int32_t count) {
    const auto samples = size_t(count) * 2;
    su_a.resize(samples);
    for (size_t i = 0; i < samples; ++i)
      su_a[i] = sox_sample_t(std::lrint(std::clamp(frames[i] * su_in, -1.0f, 1.0f) * 2147483647.0));
    for (RStage& stage : su_stages) {
      if (stage.st_effects.size() == 1) {
        Flow(stage.st_effects[0], su_a.data(), samples);
      } else {
        for (int c = 0; c < 2; ++c) {
          su_b.resize(size_t(count));
          for (int32_t i = 0; i < count; ++i) su_b[size_t(i)] = su_a[2 * size_t(i) + c];
          Flow(stage.st_effects[size_t(c)], su_b.data(), size_t(count));
          for (int32_t i = 0; i < count; ++i) su_a[2 * size_t(i) + c] = su_b[size_t(i)];
        }
      }
    }
    for (size_t i = 0; i < samples; ++i)
      frames[i] = float(su_dry * frames[i] + su_wet * (su_a[i] / 2147483648.0));
  }

  // Runs an effect over n samples in place. An effect that holds samples back (a look-ahead) gives
  // fewer at first: the shortfall becomes silence in front, a fixed latency from then on.
  void Flow(sox_effect_t* e, sox_sample_t* samples, size_t n) {
    su_out.resize(n);
    size_t in = n, out = n;
    e->handler.flow(e, samples, su_out.data(), &in, &out);
    std::fill(samples, samples + (n - out), 0);
    std::copy(su_out.begin(), su_out.begin() + ptrdiff_t(out), samples + (n - out));
  }

  float su_in, su_wet, su_dry;
  std::vector<RStage> su_stages;
  std::vector<sox_sample_t> su_a, su_b, su_out;
};

std::string Num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

// libsox's reverb is a bank of comb filters 31 ms long on average at full room scale, whose
// feedback its reverberance sets between 0.3 and 0.98. A decay time is met by the feedback that
// loses 60 dB in it, at the largest room scale that reaches it.
std::vector<std::string> ReverbArgs(double seconds, double hfratio, double predelayms) {
  constexpr double kComb = 1378.0 / 44100, kLeast = 0.3, kMost = 0.98;
  const double needed = std::clamp(seconds * -std::log10(kLeast) / (3 * kComb), 0.1, 1.0);
  const double feedback = std::clamp(std::pow(10.0, -3 * kComb * needed / seconds), kLeast, kMost);
  const double a = -1 / std::log(1 - kLeast), b = 100 / (std::log(1 - kMost) * a + 1);
  const double reverberance = std::clamp(b + a * b * std::log(1 - feedback), 0.0, 100.0);
  return {"-w",
          Num(reverberance),
          Num(std::clamp((1 - hfratio) * 100, 0.0, 100.0)),
          Num((needed - 0.1) / 0.9 * 100),
          "100",
          Num(predelayms),
          "0"};
}

} // namespace

std::unique_ptr<TEffectUnit> MakeSoxUnit(EEffect type, std::span<const float> v) {
  if (!SoxReady()) return nullptr;
  std::unique_ptr<CSoxUnit> unit;
  std::vector<RSoxStep> steps;
  switch (type) {
  case EEffect::Equalizer:
    unit = std::make_unique<CSoxUnit>(1 / kHeadroom, kHeadroom, 0.0f);
    steps = {{"equalizer", {Num(v[0]), Num(v[1] / 12) + "o", Num(v[2])}}};
    break;
  case EEffect::Reverb: {
    const auto in = float(DbGain(v[0]));
    unit = std::make_unique<CSoxUnit>(in / kHeadroom, float(kHeadroom * DbGain(v[1])), in);
    steps = {{"reverb", ReverbArgs(v[2] / 1000, v[3], 0)}};
    break;
  }
  case EEffect::Compressor: {
    // Level for level up to the threshold, then a rise of 1/ratio dB for each dB above it.
    const double t = v[3];
    const std::string curve =
        t < 0 ? "-90,-90," + Num(t) + "," + Num(t) + ",0," + Num(t - t / v[4]) : std::string("-90,-90,0,0");
    steps = {
        {"compand", {Num(v[1] / 1000) + "," + Num(v[2] / 1000), curve, Num(v[0]), "-90", Num(v[5] / 1000)}}};
    unit = std::make_unique<CSoxUnit>(1.0f, 1.0f, 0.0f);
    break;
  }
  case EEffect::Distortion:
    unit = std::make_unique<CSoxUnit>(1.0f, float(DbGain(v[0])), 0.0f);
    steps = {{"lowpass", {Num(v[4])}},
             {"overdrive", {Num(v[1] * 4 / 3), "20"}},
             {"bandpass", {Num(v[2]), Num(v[3]) + "h"}}};
    break;
  case EEffect::EnvironmentReverb:
    unit = std::make_unique<CSoxUnit>(1 / kHeadroom, float(kHeadroom * DbGain((v[0] + v[4]) / 100)), 1.0f);
    steps = {{"reverb", ReverbArgs(v[2], std::min(1.0f, v[3]), (v[5] + v[6]) * 1000)}};
    break;
  default: return nullptr;
  }
  for (const RSoxStep& step : steps)
    if (!unit->Add(step)) return nullptr;
  return unit;
}

} // namespace vl
