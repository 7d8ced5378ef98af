/*
 * Reads each script's text, compiles it into a code object owned by that script, and gives the
 * compiled code by script number. ScriptCode yields null until CompileScripts has compiled that
 * script.
 */
#include "script/Script_Class.h"

#include "data/Support_Stream.h"
#include "script/Code_Error.h"

namespace vl {

void CScript::Clear() {
  s_code.reset();
  s_text.clear();
}

bool CScript::LoadFromStream(CStream& stream) {
  Clear();
  if (stream.ReadInteger() != kVersion) return false;
  s_text = stream.ReadString();
  return true;
}

bool CScript::Compile() {
  // Any earlier code is replaced, even when this compilation fails.
  s_code = std::make_unique<CCode>(s_text, false);
  return s_code->Compile();
}

CScriptTable& Scripts() {
  return *ScriptState().ss_scripts;
}

const CCode* ScriptCode(int32_t n) {
  return CompiledCode(Scripts(), n);
}

bool CompileScripts() {
  CScriptTable& table = Scripts();
  for (int32_t n = 0; n < table.Count(); ++n) {
    CScript* script = table.Get(n);
    if (!script) continue;
    // The loop stops at the first failure, so later scripts stay uncompiled.
    if (!script->Compile()) {
      ReportError("COMPILATION ERROR in Script: " + table.Name(n) + "\r" + ErrorText(), true);
      return false;
    }
  }
  return true;
}

} // namespace vl
