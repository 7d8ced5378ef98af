/*
 * Builds a path's effect chain from a bit set. kOrder turns the bits into stages in chain order,
 * and each stage starts from its record's defaults. MakeUnit creates each stage's processor: the
 * modulated delay, echo and gargle are written here, and the rest come from MakeSoxUnit. Each unit
 * keeps its own delay lines and phases between calls, so Process must get consecutive blocks of
 * one stream. SetFirst and Reset rebuild units, which drops that history.
 */
#include "sound/Sound_Effect.h"

#include "sound/Sound_Decode.h"
#include "sound/Sound_Effect_Unit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vl {

namespace {

// The standard effects' records: field order, ranges and defaults as the platform declares them.
constexpr REffectField kChorusFields[] = {{"wet/dry mix %", 0, 100, 50, false},
                                          {"depth %", 0, 100, 10, false},
                                          {"feedback %", -99, 99, 25, false},
                                          {"frequency Hz", 0, 10, 1.1f, false},
                                          {"waveform", 0, 1, 1, true},
                                          {"delay ms", 0, 20, 16, false},
                                          {"phase", 0, 4, 3, true}};
// CModulatedDelay reads chorus and flanger records by position (mix, depth, feedback, frequency,
// waveform, delay, phase), so both tables must keep this field order.
constexpr REffectField kFlangerFields[] = {{"wet/dry mix %", 0, 100, 50, false},
                                           {"depth %", 0, 100, 100, false},
                                           {"feedback %", -99, 99, -50, false},
                                           {"frequency Hz", 0, 10, 0.25f, false},
                                           {"waveform", 0, 1, 1, true},
                                           {"delay ms", 0, 4, 2, false},
                                           {"phase", 0, 4, 2, true}};
// CEcho reads mix, feedback, the two delays and the cross flag by position; a 2000 ms delay
// becomes 88 200 frames at 44 100 Hz.
constexpr REffectField kEchoFields[] = {{"wet/dry mix %", 0, 100, 50, false},
                                        {"feedback %", 0, 100, 50, false},
                                        {"left delay ms", 1, 2000, 500, false},
                                        {"right delay ms", 1, 2000, 500, false},
                                        {"pan delay", 0, 1, 0, true}};
// CGargle turns the rate into a phase step per frame: 20 Hz at 44 100 Hz is about 0.00045 of a
// period each frame.
constexpr REffectField kGargleFields[] = {{"rate Hz", 1, 1000, 20, true}, {"wave shape", 0, 1, 0, true}};
constexpr REffectField kEqualizerFields[] = {{"center Hz", 80, 16000, 8000, false},
                                             {"bandwidth semitones", 1, 36, 12, false},
                                             {"gain dB", -15, 15, 0, false}};
constexpr REffectField kReverbFields[] = {{"input gain dB", -96, 0, 0, false},
                                          {"reverb mix dB", -96, 0, 0, false},
                                          {"reverb time ms", 0.001f, 3000, 1000, false},
                                          {"high-frequency time ratio", 0.001f, 0.999f, 0.001f, false}};
constexpr REffectField kCompressorFields[] = {
    {"gain dB", -60, 60, 0, false},       {"attack ms", 0.01f, 500, 10, false},
    {"release ms", 50, 3000, 200, false}, {"threshold dB", -60, 0, -20, false},
    {"ratio", 1, 100, 3, false},          {"predelay ms", 0, 4, 4, false}};
constexpr REffectField kDistortionFields[] = {{"gain dB", -60, 0, -18, false},
                                              {"edge %", 0, 100, 15, false},
                                              {"post-EQ center Hz", 100, 8000, 2400, false},
                                              {"post-EQ bandwidth Hz", 100, 8000, 2400, false},
                                              {"pre-lowpass cutoff Hz", 100, 8000, 8000, false}};
constexpr REffectField kEnvironmentFields[] = {
    {"room mB", -10000, 0, -1000, false},           {"room HF mB", -10000, 0, -100, false},
    {"decay time s", 0.1f, 20, 1.49f, false},       {"decay HF ratio", 0.1f, 2, 0.83f, false},
    {"reverb mB", -10000, 2000, 200, false},        {"reverb delay s", 0, 0.1f, 0.011f, false},
    {"reflections delay s", 0, 0.3f, 0.007f, false}};

// Array order is chain order, not bit order. Reverb (16) and compressor (32) run after the first
// equalizer, and 64 appears twice, so bits 1 | 64 give Chorus, Equalizer, Equalizer.
constexpr std::pair<int32_t, EEffect> kOrder[] = {
    {1, EEffect::Chorus},       {2, EEffect::Echo},
    {4, EEffect::Flanger},      {8, EEffect::Gargle},
    {64, EEffect::Equalizer},   {16, EEffect::Reverb},
    {32, EEffect::Compressor},  {64, EEffect::Equalizer},
    {128, EEffect::Distortion}, {256, EEffect::EnvironmentReverb}};

// Units from MakeSoxUnit can be null when libsox cannot run them; the chain skips such stages.
std::unique_ptr<TEffectUnit> MakeUnit(EEffect type, std::span<const float> values) {
  switch (type) {
  case EEffect::Chorus:
  case EEffect::Flanger: return MakeModulatedDelay(type, values);
  case EEffect::Echo: return MakeEcho(values);
  case EEffect::Gargle: return MakeGargle(values);
  default: return MakeSoxUnit(type, values);
  }
}

constexpr double kRate = kMixRate;

// A triangle of period 1 in [-1, 1]: 0 at phase 0, rising.
double Triangle(double phase) {
  // Shifting by a quarter period puts the peak at phase 0.25. Phase 0 gives p = 0.75 and a value
  // of 0, phase 0.25 gives p = 0 and 1, and phase 0.75 gives -1.
  const double p = phase - 0.25 - std::floor(phase - 0.25);
  return 4 * std::abs(p - 0.5) - 1;
}

// Chorus and flanger are one effect with different ranges: a delay line whose length swings by depth
// around its delay, with feedback, the right channel's swing shifted by the phase. Written here
// because libsox's chorus has neither feedback nor phase and its flanger stops at 95 % feedback and
// a 10 ms swing, short of the 99 % and the chorus's 40 ms.
class CModulatedDelay final : public TEffectUnit {
public:
  // Percentages become fractions, the frequency becomes a phase step per frame, and the delay
  // becomes frames (16 ms is 705.6 at 44 100 Hz). The phase setting of 0 to 4 becomes a shift of
  // -0.5 to 0.5 periods, so 3 shifts the right channel by a quarter period.
  explicit CModulatedDelay(std::span<const float> v)
      : md_wet(v[0] / 100), md_depth(v[1] / 100), md_feedback(v[2] / 100), md_step(v[3] / kRate),
        md_sine(v[4] != 0), md_delay(v[5] * kRate / 1000), md_offset((v[6] - 2) * 0.25) {}

  void Process(float* frames, int32_t count) override {
    // A sine swing turns a pair (cos, sin) by one step each frame, taken afresh from the phase at
    // every block: no sine per frame, and no drift.
    constexpr double kTurn = 2 * std::numbers::pi;
    double cs = std::cos(kTurn * md_phase), sn = std::sin(kTurn * md_phase);
    const double stepc = std::cos(kTurn * md_step), steps = std::sin(kTurn * md_step);
    const double offc = std::cos(kTurn * md_offset), offs = std::sin(kTurn * md_offset);
    double phase = md_phase;
    for (int32_t i = 0; i < count; ++i) {
      double swing[2];
      if (md_sine) {
        // The right swing is sin(θ + offset) by the angle-sum rule, and the pair then turns by one
        // step.
        swing[0] = sn, swing[1] = sn * offc + cs * offs;
        const double next = cs * stepc - sn * steps;
        sn = sn * stepc + cs * steps, cs = next;
      } else {
        swing[0] = Triangle(phase), swing[1] = Triangle(phase + md_offset);
        phase += md_step;
      }
      for (int c = 0; c < 2; ++c) {
        // At least one frame back, so the read never lands on the slot written this frame; a delay
        // of 705.6, depth 0.1 and swing 1 give 776.16 frames.
        const double back = std::max(1.0, md_delay * (1 + md_depth * swing[c]));
        const auto whole = uint32_t(back);
        const double frac = back - whole;
        const std::array<float, kLine>& line = md_line[c];
        // Linear interpolation between whole and whole + 1 frames back, weighted 0.84 and 0.16 for
        // 776.16. The unsigned difference wraps, and the mask keeps it inside the line.
        const double wet =
            line[(md_write - whole) & kMask] * (1 - frac) + line[(md_write - whole - 1) & kMask] * frac;
        float& x = frames[2 * i + c];
        // The input plus the fed-back delayed signal goes into the line, which is what makes the
        // repeats.
        md_line[c][md_write] = float(x + md_feedback * wet);
        x = float((1 - md_wet) * x + md_wet * wet);
      }
      md_write = (md_write + 1) & kMask;
    }
    // Advanced once for the whole block, matching the steps taken by either waveform, and wrapped
    // to [0, 1) so it keeps its precision.
    md_phase += md_step * count;
    md_phase -= std::floor(md_phase);
  }

private:
  // 40 ms at 44 100 Hz is 1764 frames, plus one for interpolation. The size must stay a power of
  // two for the mask to work.
  static constexpr uint32_t kLine = 2048, kMask = kLine - 1; // above the longest swing, 40 ms
  double md_wet, md_depth, md_feedback, md_step;
  bool md_sine;
  double md_delay, md_offset; // samples; the right channel's phase shift in periods
  std::array<std::array<float, kLine>, 2> md_line{};
  uint32_t md_write = 0;
  double md_phase = 0;
};

// An echo with feedback per channel; with the pan delay each echo crosses to the other side. libsox's
// echoes are taps without a feedback loop, so this one is ours.
class CEcho final : public TEffectUnit {
public:
  explicit CEcho(std::span<const float> v)
      : ec_wet(v[0] / 100), ec_feedback(v[1] / 100), ec_delay{uint32_t(std::lround(v[2] * kRate / 1000)),
                                                              uint32_t(std::lround(v[3] * kRate / 1000))},
        ec_cross(v[4] != 0) {
    // The smallest power of two above the longest delay, so the mask indexes the line and the
    // delay is shorter than it: 500 ms, which is 22 050 frames, gives 32 768.
    uint32_t size = 1;
    while (size <= std::max(ec_delay[0], ec_delay[1])) size <<= 1;
    ec_mask = size - 1;
    for (std::vector<float>& line : ec_line) line.assign(size, 0.0f);
  }

  void Process(float* frames, int32_t count) override {
    for (int32_t i = 0; i < count; ++i) {
      // Both channels are read before either is written, since with crossing a channel's feedback
      // uses the other channel's delayed sample.
      const float wet[2] = {ec_line[0][(ec_write - ec_delay[0]) & ec_mask],
                            ec_line[1][(ec_write - ec_delay[1]) & ec_mask]};
      for (int c = 0; c < 2; ++c) {
        float& x = frames[2 * i + c];
        // With crossing, each channel's line is fed the other channel's echo, so the repeats
        // alternate sides.
        ec_line[c][ec_write] = x + ec_feedback * wet[ec_cross ? 1 - c : c];
        x = (1 - ec_wet) * x + ec_wet * wet[c];
      }
      ec_write = (ec_write + 1) & ec_mask;
    }
  }

private:
  float ec_wet, ec_feedback;
  uint32_t ec_delay[2];
  bool ec_cross;
  std::vector<float> ec_line[2];
  uint32_t ec_mask = 0, ec_write = 0;
};

// Amplitude modulation by a triangle or a square between silence and full. Ours: libsox's tremolo
// is a sine only.
class CGargle final : public TEffectUnit {
public:
  explicit CGargle(std::span<const float> v) : ga_step(v[0] / kRate), ga_square(v[1] != 0) {}

  void Process(float* frames, int32_t count) override {
    for (int32_t i = 0; i < count; ++i) {
      // Square: full for the first half period and silent for the second. Triangle: 0 at phase 0,
      // full at 0.5, and 0 again at 1.
      const auto level = float(ga_square ? (ga_phase < 0.5 ? 1.0 : 0.0) : 1 - std::abs(2 * ga_phase - 1));
      frames[2 * i] *= level;
      frames[2 * i + 1] *= level;
      ga_phase += ga_step;
      ga_phase -= std::floor(ga_phase);
    }
  }

private:
  double ga_step;
  bool ga_square;
  double ga_phase = 0;
};

} // namespace

std::unique_ptr<TEffectUnit> MakeModulatedDelay(EEffect, std::span<const float> values) {
  return std::make_unique<CModulatedDelay>(values);
}
std::unique_ptr<TEffectUnit> MakeEcho(std::span<const float> values) {
  return std::make_unique<CEcho>(values);
}
std::unique_ptr<TEffectUnit> MakeGargle(std::span<const float> values) {
  return std::make_unique<CGargle>(values);
}

// An out-of-range enum value gets an empty record.
std::span<const REffectField> EffectFields(EEffect type) {
  switch (type) {
  case EEffect::Chorus: return kChorusFields;
  case EEffect::Echo: return kEchoFields;
  case EEffect::Flanger: return kFlangerFields;
  case EEffect::Gargle: return kGargleFields;
  case EEffect::Equalizer: return kEqualizerFields;
  case EEffect::Reverb: return kReverbFields;
  case EEffect::Compressor: return kCompressorFields;
  case EEffect::Distortion: return kDistortionFields;
  case EEffect::EnvironmentReverb: return kEnvironmentFields;
  }
  return {};
}

std::vector<EEffect> EffectOrder(int32_t bits) {
  std::vector<EEffect> order;
  for (const auto& [bit, type] : kOrder)
    if (bits & bit) order.push_back(type);
  return order;
}

// Every stage starts at its record's defaults; slots past the record's length stay 0.
CEffectChain::CEffectChain(int32_t bits) {
  for (EEffect type : EffectOrder(bits)) {
    RStage& stage = ec_stages.emplace_back(RStage{type, {}, nullptr});
    const std::span<const REffectField> fields = EffectFields(type);
    for (size_t k = 0; k < fields.size(); ++k) stage.st_values[k] = fields[k].ef_default;
  }
  // Reset also builds the units, so a new chain is ready to process.
  Reset();
}

CEffectChain::~CEffectChain() = default;

// Like the platform's, a record with any value out of range is refused whole.
bool CEffectChain::SetFirst(EEffect type, std::span<const double> values) {
  // Only the first stage of the type is reached, so a second equalizer keeps its settings.
  const auto stage =
      std::find_if(ec_stages.begin(), ec_stages.end(), [type](const RStage& s) { return s.st_type == type; });
  const std::span<const REffectField> fields = EffectFields(type);
  if (stage == ec_stages.end() || values.size() != fields.size()) return false;
  std::array<float, 8> set{};
  for (size_t k = 0; k < fields.size(); ++k) {
    const float v = fields[k].ef_integer ? float(std::nearbyint(values[k])) : float(values[k]);
    // The negated test also rejects NaN, which fails both comparisons.
    if (!(v >= fields[k].ef_min && v <= fields[k].ef_max)) return false;
    set[k] = v;
  }
  // A new unit replaces the old one, so the effect's tail is lost along with its old settings.
  stage->st_values = set;
  stage->st_unit = MakeUnit(type, std::span(set).first(fields.size()));
  return true;
}

void CEffectChain::Reset() {
  for (RStage& stage : ec_stages)
    stage.st_unit =
        MakeUnit(stage.st_type, std::span(stage.st_values).first(EffectFields(stage.st_type).size()));
}

void CEffectChain::Process(float* frames, int32_t count) {
  // Stages run in chain order, each working in place on the previous stage's output; a stage
  // without a unit leaves the sound unchanged.
  for (RStage& stage : ec_stages)
    if (stage.st_unit) stage.st_unit->Process(frames, count);
}

} // namespace vl
