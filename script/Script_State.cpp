/*
 * Creates the installed-state holder, a state's tables and its 10000 zeroed global flags, and a
 * reset that puts the installed game's script state back to its starting settings.
 */
#include "script/Script_State.h"

#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Constant_Main.h"
#include "script/Dll_Function.h"
#include "script/Extension_Class.h"
#include "script/Script_Class.h"
#include "script/Trigger_Class.h"
#include "script/Variable_Class.h"

namespace vl {

namespace detail {

CInstalledState<RScriptState> ScriptStates;

} // namespace detail

RScriptState::RScriptState()
    : ss_scripts(std::make_unique<CScriptTable>()), ss_triggers(std::make_unique<CTriggerTable>()),
      ss_extensions(std::make_unique<CExtensionTable>()), ss_dlls(std::make_unique<CDllTable>()),
      ss_globals(std::make_unique<CVariableList>()), ss_globalflags(10000, 0) {}

RScriptState::~RScriptState() = default;

void InstallScriptState(RScriptState* state) {
  detail::ScriptStates.Install(state);
}

void ResetScriptState() {
  Scripts().ClearAll();
  Triggers().ClearAll();
  // The extension table is replaced by a new one, which drops its packages, compiled entries, load
  // error and temporary folder together.
  Extensions() = CExtensionTable();
  Dlls().Clear();
  ResetConstants();
  ResetGlobals();
  ClearError();
  LastError().clear();
  ErrorOccurred() = false;
  StrictArgumentCount() = true;
  TreatUninitializedAsZero() = false;
  ArgumentCount() = 0;
  // Every base argument slot goes back to the default value, not only those below the count.
  for (int32_t i = 0; i < kMaxArguments; ++i) Arguments()[i] = RValue();
}

} // namespace vl
