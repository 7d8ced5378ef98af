#pragma once
// The script language's state of one game: the error being recorded, the runs under way, the
// argument slots, the game's scripts, triggers, extensions and global variables, and its code
// options. A game owns one; the accessors reach the one installed. The function table and the
// built-in variable registry are the runner's, not a game's.

#include "platform/Platform_Installed.h"
#include "script/Code_Names.h"
#include "script/Name_Map.h"
#include "script/Variable_Value.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vl {

template <class T>
class CResourceTable;
class CScript;
class CTriggerTable;
class CExtensionTable;
class CDllTable;
class CVariableList;
class CCodeHost;
class CErrorSink;
class CFunctionErrorSink;

// What the floors above lend to the script language for one game. Null: no instances or scripts
// to reach, no names, and errors to the standard error stream.
struct RScriptHost {
  CCodeHost* sh_code = nullptr;
  const CCodeNames* sh_names = nullptr;
  CErrorSink* sh_errors = nullptr;
  CFunctionErrorSink* sh_functionerrors = nullptr;
};

struct RScriptState {
  RScriptState();
  ~RScriptState();
  RScriptState(const RScriptState&) = delete;
  RScriptState& operator=(const RScriptState&) = delete;

  RScriptHost ss_host;

  // The error of a compilation or run (Code_Error).
  bool ss_errorpending = false;
  std::string ss_errortext;
  std::string ss_lasterror;
  bool ss_erroroccurred = false;
  // Forms the compiler accepts beyond the language, by position, kept only when a tool asks (vlpack
  // warns of them); the runner takes them silently.
  bool ss_keepnotes = false;
  std::vector<std::pair<int32_t, std::string>> ss_compilenotes;

  // Runs under way (Code_Run).
  int ss_rundepth = 0;
  uint64_t ss_outermostrun = 0;
  int32_t ss_idposition1 = -1, ss_idposition2 = -1; // the instance-id lookup's last finds

  // Argument slots (Code_Function): those outside any call, the running call's, and the frames
  // of calls.
  std::array<RValue, kMaxArguments> ss_basearguments;
  RValue* ss_arguments = ss_basearguments.data();
  int32_t ss_argumentcount = 0;
  int32_t ss_argumentswritten = kMaxArguments;
  std::string_view ss_scriptname = "<unknown>";
  bool ss_strictargumentcount = true;
  std::vector<std::unique_ptr<RValue[]>> ss_framepool;
  size_t ss_framesinuse = 0;

  // The game's resources of code.
  std::unique_ptr<CResourceTable<CScript>> ss_scripts;
  std::unique_ptr<CTriggerTable> ss_triggers;
  std::unique_ptr<CExtensionTable> ss_extensions;
  std::unique_ptr<CDllTable> ss_dlls; // library functions bound by packages and code

  // Variables (Variable_Class): the globals, which user variables are declared global, and the
  // names of user variables by id.
  bool ss_uninitializedaszero = false;
  std::unique_ptr<CVariableList> ss_globals;
  std::vector<uint8_t> ss_globalflags;
  std::vector<std::string> ss_variablenames;
  CNameMap ss_variableids;
};

namespace detail {
extern CInstalledState<RScriptState> ScriptStates;
} // namespace detail

// The installed game's script state, or the one used outside any game (tests, tools).
inline RScriptState& ScriptState() {
  return detail::ScriptStates.Get();
}
// Makes state the current game's; null goes back to the state outside any game.
void InstallScriptState(RScriptState* state);

// Scripts, triggers, the game's constants, global variables, the arguments, the pending error and
// the settings of argument and variable checks as before any game was read.
void ResetScriptState();

} // namespace vl
