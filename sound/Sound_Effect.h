#pragma once
// The effect chain of a sound's path: the standard effects in their fixed order, each with its
// parameter record. The mixer runs the chain on the sum of the instances playing on the path,
// before the path's volume and pan. Ranges, defaults and units: docs/sound-effects.md.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vl {

enum class EEffect : uint8_t {
  Chorus,
  Echo,
  Flanger,
  Gargle,
  Equalizer,
  Reverb,
  Compressor,
  Distortion,
  EnvironmentReverb
};

// One field of an effect's parameter record.
struct REffectField {
  const char* ef_name;
  float ef_min, ef_max, ef_default;
  bool ef_integer; // takes the argument rounded half to even
};

// The fields of an effect's record in their declared order.
std::span<const REffectField> EffectFields(EEffect type);

// The effects a bit set chains, in chain order (the equalizer twice).
std::vector<EEffect> EffectOrder(int32_t bits);

// One effect at work on interleaved stereo frames, in place.
class TEffectUnit {
public:
  virtual ~TEffectUnit() = default;
  virtual void Process(float* frames, int32_t count) = 0;
};

class CEffectChain {
public:
  explicit CEffectChain(int32_t bits);
  ~CEffectChain();

  // Sets every field of the first effect of the type from values in record order (integer fields
  // rounded half to even); false, changing nothing, when the chain has no such effect or a value is
  // outside its field's range.
  bool SetFirst(EEffect type, std::span<const double> values);
  // Forgets what the effects hold (their tails), keeping their settings.
  void Reset();
  void Process(float* frames, int32_t count);

private:
  struct RStage {
    EEffect st_type;
    std::array<float, 8> st_values;
    std::unique_ptr<TEffectUnit> st_unit;
  };
  std::vector<RStage> ec_stages;
};

} // namespace vl
