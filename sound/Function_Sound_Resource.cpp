/*
 * Script builtins for sound resources. Each builtin reads its arguments from the call, looks the
 * sound up by index in the table that Sounds() returns, and then answers or changes it.
 * Register_Function_SoundResource hands the table of script names, builtins and argument
 * signatures to RegisterBuiltins.
 */
#include "sound/Function_Sound_Resource.h"

#include "library/Resource_Image.h"
#include "script/Builtin.h"
#include "script/Builtin_Resource.h"
#include "sound/Sound_Class.h"

#include <filesystem>
#include <string>

namespace vl {

namespace {

// Null when the index names no sound; each caller below checks for that before use.
CSound* SoundArg(const RValue& v) {
  return Sounds().Get(ArgumentWhole(v));
}

void sound_get_kind(RCall& c) {
  const CSound* sound = SoundArg(c.Arg(0));
  // Gives -1 for a missing sound, so a script can tell it apart from kind 0.
  c.Return(sound ? double(sound->s_kind) : -1.0);
}

void sound_get_preload(RCall& c) {
  const CSound* sound = SoundArg(c.Arg(0));
  // Three answers: -1 when the sound is missing, else 1 or 0.
  c.Return(!sound ? -1.0 : sound->s_preload ? 1.0 : 0.0);
}

void sound_discard(RCall& c) {
  if (CSound* sound = SoundArg(c.Arg(0))) sound->Discard();
}

void sound_restore(RCall& c) {
  if (CSound* sound = SoundArg(c.Arg(0))) sound->Restore();
}

void sound_add(RCall& c) {
  // Gives the new index, or -1 when the file could not be loaded.
  c.Return(double(Sounds().AddFromFile(GameFile(c.Str(0)), c.Whole(1), c.Flag(2))));
}

void sound_replace(RCall& c) {
  const int32_t ind = c.Whole(0);
  // Checked here so that a missing index is a script error rather than a 0 result.
  if (!Sounds().Exists(ind)) return c.Error("Trying to replace non-existing sound.");
  c.Return(Sounds().ReplaceFromFile(ind, GameFile(c.Str(1)), c.Whole(2), c.Flag(3)) ? 1.0 : 0.0);
}

// The sound keeps its kind and whether it is preloaded.
void action_replace_sound(RCall& c) {
  // The file is checked before the index. Kind and preload are copied out before replacing,
  // because loading first clears the sound back to its defaults, which sets the kind to -1.
  const std::string file = GameFile(c.Str(1));
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return c.Error("File does not exist.");
  const int32_t ind = c.Whole(0);
  const CSound* sound = Sounds().Get(ind);
  if (!sound) return c.Error("Trying to replace non-existing resource.");
  const int32_t kind = sound->s_kind;
  const bool preload = sound->s_preload;
  Sounds().ReplaceFromFile(ind, file, kind, preload);
}

const RBuiltin kSoundResourceFunctions[] = {
    {"sound_name", Builtin<ResourceName<Sounds>>, "ind:resource"},
    {"sound_exists", Builtin<ResourceExists<Sounds>>, "ind:resource"},
    {"sound_get_name", Builtin<ResourceName<Sounds>>, "ind:resource"},
    {"sound_get_kind", Builtin<sound_get_kind>, "ind:resource"},
    {"sound_get_preload", Builtin<sound_get_preload>, "ind:resource"},
    {"sound_discard", Builtin<sound_discard>, "ind:resource"},
    {"sound_restore", Builtin<sound_restore>, "ind:resource"},
    {"sound_add", Builtin<sound_add>, "fname:string, kind, preload:flag"},
    {"sound_replace", Builtin<sound_replace>, "ind:resource, fname:string, kind, preload:flag"},
    {"sound_delete", Builtin<ResourceDelete<Sounds, "sound">>, "ind:resource"},
    {"action_replace_sound", Builtin<action_replace_sound>, "arg0, arg1:string"},
};

} // namespace

void Register_Function_SoundResource() {
  RegisterBuiltins(kSoundResourceFunctions);
}

} // namespace vl
