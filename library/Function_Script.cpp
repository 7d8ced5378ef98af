#include "library/Function_Script.h"

#include "script/Builtin.h"
#include "script/Builtin_Resource.h"
#include "script/Code_Error.h"
#include "script/Script_Class.h"
#include "script/Support_Report.h"

#include <algorithm>
#include <array>

namespace vl {

namespace {

constexpr int32_t kScriptArguments = 16;

void script_get_text(RCall& c) {
  const CScript* script = Scripts().Get(c.Whole(0));
  c.Return(script ? std::string_view(script->s_text) : std::string_view());
}

// A failing script is reported here, in the caller's event, and the calling code goes on; the
// pending error is cleared with the report so that the next failure is reported too.
void script_execute(RCall& c) {
  if (c.c_argc < 1) return;
  const int32_t ind = c.Whole(0);
  if (!Scripts().Exists(ind)) return c.Error("Trying to execute non-existing script.");
  const int32_t count = std::min(c.c_argc - 1, kScriptArguments - 1);
  std::array<RValue, kScriptArguments> args;
  std::copy_n(c.c_args + 1, count, args.begin());
  CallScript(ind, c.c_self, c.c_other, c.c_result, true, args.data(), count);
  if (ErrorPending()) {
    const std::string text = ErrorText();
    ClearError();
    c.Error(text);
  }
}

const RBuiltin kScriptFunctions[] = {
    {"script_name", Builtin<ResourceName<Scripts>>, "ind:resource"},
    {"script_exists", Builtin<ResourceExists<Scripts>>, "ind:resource"},
    {"script_get_name", Builtin<ResourceName<Scripts>>, "ind:resource"},
    {"script_get_text", Builtin<script_get_text>, "ind:resource"},
    {"script_execute", Builtin<script_execute>, "...:any"},
};

} // namespace

void Register_Function_Script() {
  RegisterBuiltins(kScriptFunctions);
}

} // namespace vl
