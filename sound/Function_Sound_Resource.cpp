#include "sound/Function_Sound_Resource.h"

#include "library/Resource_Image.h"
#include "script/Code_Function.h"
#include "script/Code_Operator.h"
#include "sound/Sound_Class.h"
#include "world/World_Report.h"

#include <filesystem>
#include <string>

namespace vl {

namespace {

#define VL_SOUND_ARGS CInstance *, CInstance *, int32_t, RValue &r, const RValue *a

CSound* SoundArg(const RValue& v) {
  return Sounds().Get(ArgumentWhole(v));
}

bool Flag(const RValue& v) {
  return ArgumentReal(v) >= 0.5;
}

void sound_exists(VL_SOUND_ARGS) {
  r = RValue(SoundArg(a[0]) ? 1.0 : 0.0);
}

void sound_name(VL_SOUND_ARGS) {
  r = RValue(Sounds().Name(ArgumentWhole(a[0])));
}

void sound_get_kind(VL_SOUND_ARGS) {
  const CSound* sound = SoundArg(a[0]);
  r = RValue(sound ? double(sound->s_kind) : -1.0);
}

void sound_get_preload(VL_SOUND_ARGS) {
  const CSound* sound = SoundArg(a[0]);
  r = RValue(!sound ? -1.0 : sound->s_preload ? 1.0 : 0.0);
}

void sound_discard(VL_SOUND_ARGS) {
  if (CSound* sound = SoundArg(a[0])) sound->Discard();
}

void sound_restore(VL_SOUND_ARGS) {
  if (CSound* sound = SoundArg(a[0])) sound->Restore();
}

void sound_add(VL_SOUND_ARGS) {
  r = RValue(double(Sounds().AddFromFile(GameFile(a[0].Str()), ArgumentWhole(a[1]), Flag(a[2]))));
}

void sound_replace(VL_SOUND_ARGS) {
  const int32_t ind = ArgumentWhole(a[0]);
  if (!Sounds().Exists(ind)) return ReportEventError("Trying to replace non-existing sound.", false);
  r = RValue(Sounds().ReplaceFromFile(ind, GameFile(a[1].Str()), ArgumentWhole(a[2]), Flag(a[3])) ? 1.0
                                                                                                  : 0.0);
}

void sound_delete(VL_SOUND_ARGS) {
  if (!Sounds().Remove(ArgumentWhole(a[0])))
    return ReportEventError("Trying to delete non-existing sound.", false);
  r = RValue(1.0);
}

// The sound keeps its kind and whether it is preloaded.
void action_replace_sound(VL_SOUND_ARGS) {
  const std::string file = GameFile(a[1].Str());
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return ReportEventError("File does not exist.", false);
  const int32_t ind = ArgumentWhole(a[0]);
  const CSound* sound = Sounds().Get(ind);
  if (!sound) return ReportEventError("Trying to replace non-existing resource.", false);
  const int32_t kind = sound->s_kind;
  const bool preload = sound->s_preload;
  Sounds().ReplaceFromFile(ind, file, kind, preload);
}

#undef VL_SOUND_ARGS

} // namespace

void Register_Function_SoundResource() {
  RegisterFunction("sound_name", sound_name, 1);
  RegisterFunction("sound_exists", sound_exists, 1);
  RegisterFunction("sound_get_name", sound_name, 1);
  RegisterFunction("sound_get_kind", sound_get_kind, 1);
  RegisterFunction("sound_get_preload", sound_get_preload, 1);
  RegisterFunction("sound_discard", sound_discard, 1);
  RegisterFunction("sound_restore", sound_restore, 1);
  RegisterFunction("sound_add", sound_add, 3);
  RegisterFunction("sound_replace", sound_replace, 4);
  RegisterFunction("sound_delete", sound_delete, 1);
  RegisterFunction("action_replace_sound", action_replace_sound, 2);
}

} // namespace vl
