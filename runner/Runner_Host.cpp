/*
 * Implements the host interfaces the lower floors call by forwarding each one to the runner's
 * registries and functions. Function ids share one number space: script ids start at
 * kFirstScriptFunction, extension ids at kFirstExtensionFunction, and built-in ids lie below both.
 * FindFunction builds an id in that space and FunctionArgCount splits it apart again, and
 * RunnerHost hands out the single instance held in the runner state.
 */
#include "runner/Runner_Host.h"

#include "runner/Event_Main.h"
#include "runner/Run_Command.h"
#include "runner/Run_Error.h"
#include "runner/Runner_State.h"
#include "script/Code_Function.h"
#include "script/Extension_Class.h"
#include "script/Script_Class.h"
#include "world/Game_Names.h"
#include "world/World_Report.h"

namespace vl {

const CCode* CRunnerHost::ScriptCode(int32_t n) const {
  return vl::ScriptCode(n);
}

const std::string& CRunnerHost::ScriptName(int32_t n) const {
  return Scripts().Name(n);
}

CRunnerHost::CRunnerHost() {
  // The scripts registry is fixed at construction and kept in h_scripts.
  h_scripts = &Scripts();
}

bool CRunnerHost::CallExtension(int32_t n, CInstance* self, CInstance* other, int32_t argc,
                                const RValue* args, RValue& result) {
  // The arguments are passed on in Extensions().Call's own order: result before args, and the
  // count last.
  return Extensions().Call(n, self, other, result, args, argc);
}

int32_t CRunnerHost::FindFunction(std::string_view name) const {
  // Lookup order: a script shadows an extension function of the same name, and both shadow a
  // built-in.
  if (const int32_t script = Scripts().Find(name); script >= 0) return kFirstScriptFunction + script;
  if (const int32_t extension = Extensions().FindFunction(name); extension >= 0)
    return kFirstExtensionFunction + extension;
  return FindBuiltinFunction(name);
}

int32_t CRunnerHost::FunctionArgCount(int32_t id) const {
  // The ranges are tested from the top down, so this relies on kFirstExtensionFunction being above
  // kFirstScriptFunction; scripts report -1, and an unknown built-in id also gives -1.
  if (id >= kFirstExtensionFunction) return Extensions().ArgCount(id - kFirstExtensionFunction);
  if (id >= kFirstScriptFunction) return -1;
  const RFunction* f = GetBuiltinFunction(id);
  return f ? f->f_argnumb : -1;
}

bool CRunnerHost::LookupName(std::string_view name, RValue& value) const {
  return LookupGameName(name, value);
}

void CRunnerHost::PerformEvent(CInstance* self, CInstance* other, int32_t type, int32_t number) {
  Perform_Event(self, other, type, number);
}

void CRunnerHost::PerformEventObject(CInstance* self, CInstance* other, int32_t object, int32_t type,
                                     int32_t number) {
  Perform_Event_Object(self, other, object, type, number);
}

void CRunnerHost::SaveGame(const std::string& file) {
  Save_Game(file);
}

bool CRunnerHost::Report(const std::string& text, bool fatal) {
  return Show_Error(text, fatal);
}

void CRunnerHost::ReportFunctionError(std::string_view message) {
  // Copied into a std::string and passed with fatal set to false, so the error is tied to the
  // event being run.
  ReportEventError(std::string(message), false);
}

CRunnerHost& RunnerHost() {
  return RunnerState().ru_host.Get();
}

} // namespace vl
