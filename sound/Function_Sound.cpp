#include "sound/Function_Sound.h"

#include "script/Builtin.h"
#include "sound/Sound_Class.h"
#include "sound/Sound_Play.h"

#include <cstdio>
#include <string>
#include <utility>

namespace vl {

namespace {

// The sample of the sound an argument names; -1 (reported) when there is no such sound.
int32_t SampleOf(const RValue& snd) {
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
  CSound* sound = Sounds().Get(RoundToInt32(c.Real(0)));
  c.Return(sound && SoundLayer().IsPlaying(sound->GetSoundId()) ? 1.0 : 0.0);
}

void sound_volume(RCall& c) {
  if (const int32_t id = SampleOf(c.Arg(0)); id >= 0) SoundLayer().SetVolume(id, 0, c.Real(1));
}

void sound_fade(RCall& c) {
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

// Effects and 3D sound come later: a game that uses them runs on, and its first use of each
// function says so once.
template <const char* Name>
void NotYet(RCall& c) {
  static bool told = false;
  if (SampleOf(c.Arg(0)) < 0 || std::exchange(told, true)) return;
  std::fprintf(stderr, "vlrun: %s: sound effects and 3D sound are not available yet\n", Name);
}

constexpr char kEffectSet[] = "sound_effect_set", kChorus[] = "sound_effect_chorus",
               kCompressor[] = "sound_effect_compressor", kEcho[] = "sound_effect_echo",
               kFlanger[] = "sound_effect_flanger", kGargle[] = "sound_effect_gargle",
               kEqualizer[] = "sound_effect_equalizer", kReverb[] = "sound_effect_reverb",
               kPosition[] = "sound_3d_set_sound_position", kVelocity[] = "sound_3d_set_sound_velocity",
               kDistance[] = "sound_3d_set_sound_distance", kCone[] = "sound_3d_set_sound_cone";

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
    {kEffectSet, Builtin<NotYet<kEffectSet>>, "snd:resource, arg1"},
    {kChorus, Builtin<NotYet<kChorus>>, "snd:resource, arg1, arg2, arg3, arg4, arg5, arg6, arg7"},
    {kCompressor, Builtin<NotYet<kCompressor>>, "snd:resource, arg1, arg2, arg3, arg4, arg5, arg6"},
    {kEcho, Builtin<NotYet<kEcho>>, "snd:resource, arg1, arg2, arg3, arg4, arg5"},
    {kFlanger, Builtin<NotYet<kFlanger>>, "snd:resource, arg1, arg2, arg3, arg4, arg5, arg6, arg7"},
    {kGargle, Builtin<NotYet<kGargle>>, "snd:resource, arg1, arg2"},
    {kEqualizer, Builtin<NotYet<kEqualizer>>, "snd:resource, arg1, arg2, arg3"},
    {kReverb, Builtin<NotYet<kReverb>>, "snd:resource, arg1, arg2, arg3, arg4"},
    {kPosition, Builtin<NotYet<kPosition>>, "snd:resource, arg1, arg2, arg3"},
    {kVelocity, Builtin<NotYet<kVelocity>>, "snd:resource, arg1, arg2, arg3"},
    {kDistance, Builtin<NotYet<kDistance>>, "snd:resource, arg1, arg2"},
    {kCone, Builtin<NotYet<kCone>>, "snd:resource, arg1, arg2, arg3, arg4, arg5, arg6"},
};

} // namespace

void Register_Function_Sound() {
  RegisterBuiltins(kSoundFunctions);
}

} // namespace vl
