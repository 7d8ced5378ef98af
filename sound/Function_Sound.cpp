/*
 * Sound functions resolve their first argument to a sound resource and pass that sound's sample
 * identifier, with the remaining arguments, to the sound layer. A missing sound is reported as a
 * non-fatal function error, and the call then does nothing else. Effect setters copy as many real
 * arguments as the effect's field list names. The 3D setters change the sample's 3D record through
 * Change3D.
 */
#include "sound/Function_Sound.h"

#include "script/Builtin.h"
#include "sound/Sound_Class.h"
#include "sound/Sound_Play.h"

#include <algorithm>
#include <array>
#include <span>

namespace vl {

namespace {

// The sample of the sound an argument names; -1 (reported) when there is no such sound.
int32_t SampleOf(const RValue& snd) {
  // The argument is read as a real and rounded to the resource index.
  CSound* sound = Sounds().Get(RoundToInt32(ArgumentReal(snd)));
  if (!sound) {
    ReportFunctionError("Sound does not exist.");
    return -1;
  }
  return sound->GetSoundId();
}

void sound_play(RCall& c) {
  if (const int32_t id = SampleOf(c.Arg(0)); id >= 0) SoundLayer().Play(id, false);
}

void sound_loop(RCall& c) {
  if (const int32_t id = SampleOf(c.Arg(0)); id >= 0) SoundLayer().Play(id, true);
}

void sound_stop(RCall& c) {
  if (const int32_t id = SampleOf(c.Arg(0)); id >= 0) SoundLayer().Stop(id);
}

void sound_stop_all(RCall& c) {
  SoundLayer().StopAll();
}

void sound_isplaying(RCall& c) {
  // Unlike the other functions, a missing sound is not reported here; it simply gives 0.
  CSound* sound = Sounds().Get(RoundToInt32(c.Real(0)));
  c.Return(sound && SoundLayer().IsPlaying(sound->GetSoundId()) ? 1.0 : 0.0);
}

void sound_volume(RCall& c) {
  if (const int32_t id = SampleOf(c.Arg(0)); id >= 0) SoundLayer().SetVolume(id, 0, c.Real(1));
}

void sound_fade(RCall& c) {
  // Argument 1 is the target volume and argument 2, rounded to a whole number, is the time;
  // sound_volume passes a time of 0 instead.
  if (const int32_t id = SampleOf(c.Arg(0)); id >= 0)
    SoundLayer().SetVolume(id, RoundToInt32(c.Real(2)), c.Real(1));
}

void sound_pan(RCall& c) {
  if (const int32_t id = SampleOf(c.Arg(0)); id >= 0) SoundLayer().SetPan(id, c.Real(1));
}

void sound_background_tempo(RCall& c) {
  SoundLayer().SetTempo(c.Real(0));
}

void sound_global_volume(RCall& c) {
  SoundLayer().SetGlobalVolume(c.Real(0));
}

void sound_set_search_directory(RCall& c) {
  SoundLayer().SetSearchDirectory(std::string(c.Str(0)));
}

void sound_effect_set(RCall& c) {
  // The effect argument is rounded to a whole number and passed on as it is.
  if (const int32_t id = SampleOf(c.Arg(0)); id >= 0) SoundLayer().SetEffects(id, RoundToInt32(c.Real(1)));
}

// The arguments after the sound, in the effect's record order.
template <EEffect Type>
void SetEffect(RCall& c) {
  const int32_t id = SampleOf(c.Arg(0));
  if (id < 0) return;
  // Unused entries stay 0, and the span passed on covers only the effect's own fields.
  std::array<double, 8> values{};
  const size_t count = EffectFields(Type).size();
  // Field k comes from argument k + 1, since argument 0 is the sound.
  for (size_t k = 0; k < count; ++k) values[k] = c.Real(int32_t(k) + 1);
  SoundLayer().SetEffectFields(id, Type, std::span(values).first(count));
}

// Three consecutive real arguments starting at first, taken as x, y and z.
std::array<double, 3> Vector(const RCall& c, int32_t first) {
  return {c.Real(first), c.Real(first + 1), c.Real(first + 2)};
}

void sound_3d_set_sound_position(RCall& c) {
  if (const int32_t id = SampleOf(c.Arg(0)); id >= 0)
    SoundLayer().Change3D(id, [&](R3DSound& s) { s.s3_position = Vector(c, 1); });
}

void sound_3d_set_sound_velocity(RCall& c) {
  if (const int32_t id = SampleOf(c.Arg(0)); id >= 0)
    SoundLayer().Change3D(id, [&](R3DSound& s) { s.s3_velocity = Vector(c, 1); });
}

void sound_3d_set_sound_distance(RCall& c) {
  if (const int32_t id = SampleOf(c.Arg(0)); id >= 0)
    SoundLayer().Change3D(id, [&](R3DSound& s) {
      // A negative minimum distance is raised to 0, while the maximum is taken as given.
      s.s3_mindistance = std::max(c.Real(1), 0.0);
      s.s3_maxdistance = c.Real(2);
    });
}

void sound_3d_set_sound_cone(RCall& c) {
  if (const int32_t id = SampleOf(c.Arg(0)); id >= 0)
    SoundLayer().Change3D(id, [&](R3DSound& s) {
      s.s3_cone = Vector(c, 1);
      s.s3_insideangle = RoundToInt32(c.Real(4));
      s.s3_outsideangle = RoundToInt32(c.Real(5));
      // The volume outside the cone maps 1 to 0, 0.5 to -5000 and 0 to -10000.
      s.s3_outsidevolume = RoundToInt32(c.Real(6) * 10000 - 10000);
    });
}

const RBuiltin kSoundFunctions[] = {
    {"sound_play", Builtin<sound_play>, "ind:resource"},
    {"sound_loop", Builtin<sound_loop>, "ind:resource"},
    {"sound_stop", Builtin<sound_stop>, "ind:resource"},
    {"sound_stop_all", Builtin<sound_stop_all>, ""},
    {"sound_isplaying", Builtin<sound_isplaying>, "ind:resource"},
    {"sound_volume", Builtin<sound_volume>, "ind:resource, value"},
    {"sound_fade", Builtin<sound_fade>, "ind:resource, value, time"},
    {"sound_pan", Builtin<sound_pan>, "ind:resource, value"},
    {"sound_background_tempo", Builtin<sound_background_tempo>, "factor"},
    {"sound_global_volume", Builtin<sound_global_volume>, "value"},
    {"sound_set_search_directory", Builtin<sound_set_search_directory>, "dir:string"},
    {"sound_effect_set", Builtin<sound_effect_set>, "snd:resource, effect"},
    {"sound_effect_chorus", Builtin<SetEffect<EEffect::Chorus>>,
     "snd:resource, wetdry, depth, feedback, frequency, wave, delay, phase"},
    {"sound_effect_compressor", Builtin<SetEffect<EEffect::Compressor>>,
     "snd:resource, gain, attack, release, threshold, ratio, delay"},
    {"sound_effect_echo", Builtin<SetEffect<EEffect::Echo>>,
     "snd:resource, wetdry, feedback, leftdelay, rightdelay, pandelay"},
    {"sound_effect_flanger", Builtin<SetEffect<EEffect::Flanger>>,
     "snd:resource, wetdry, depth, feedback, frequency, wave, delay, phase"},
    {"sound_effect_gargle", Builtin<SetEffect<EEffect::Gargle>>, "snd:resource, rate, wave"},
    {"sound_effect_equalizer", Builtin<SetEffect<EEffect::Equalizer>>,
     "snd:resource, center, bandwidth, gain"},
    {"sound_effect_reverb", Builtin<SetEffect<EEffect::Reverb>>, "snd:resource, gain, mix, time, ratio"},
    {"sound_3d_set_sound_position", Builtin<sound_3d_set_sound_position>, "snd:resource, x, y, z"},
    {"sound_3d_set_sound_velocity", Builtin<sound_3d_set_sound_velocity>, "snd:resource, x, y, z"},
    {"sound_3d_set_sound_distance", Builtin<sound_3d_set_sound_distance>, "snd:resource, mindist, maxdist"},
    {"sound_3d_set_sound_cone", Builtin<sound_3d_set_sound_cone>,
     "snd:resource, x, y, z, anglein, angleout, voloutside"},
};

} // namespace

void Register_Function_Sound() {
  RegisterBuiltins(kSoundFunctions);
}

} // namespace vl
