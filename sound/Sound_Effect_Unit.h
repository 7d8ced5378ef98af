#pragma once
// The makers of the effect units, from a complete, checked parameter record. The modulated delays
// (chorus, flanger), the echo and the gargle are our own; the equalizer, both reverbs, the
// compressor and the distortion run on libsox's effects.

#include "sound/Sound_Effect.h"

#include <memory>
#include <span>

namespace vl {

std::unique_ptr<TEffectUnit> MakeModulatedDelay(EEffect type, std::span<const float> values);
std::unique_ptr<TEffectUnit> MakeEcho(std::span<const float> values);
std::unique_ptr<TEffectUnit> MakeGargle(std::span<const float> values);
// Null when libsox cannot make the effect: the stage then passes the sound unchanged.
std::unique_ptr<TEffectUnit> MakeSoxUnit(EEffect type, std::span<const float> values);

} // namespace vl
