#include "library/Function_Script.h"

#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Code_Operator.h"
#include "script/Script_Class.h"
#include "script/Support_Report.h"

#include <algorithm>
#include <array>

namespace vl {

namespace {

#define VL_SCRIPT_ARGS CInstance *self, CInstance *other, int32_t argc, RValue &r, const RValue *a

constexpr int32_t kScriptArguments = 16;

void script_exists(VL_SCRIPT_ARGS) {
  r = RValue(Scripts().Exists(ArgumentWhole(a[0])) ? 1.0 : 0.0);
}

void script_name(VL_SCRIPT_ARGS) {
  r = RValue(Scripts().Name(ArgumentWhole(a[0])));
}

void script_get_text(VL_SCRIPT_ARGS) {
  const CScript* script = Scripts().Get(ArgumentWhole(a[0]));
  r = RValue(script ? std::string_view(script->s_text) : std::string_view());
}

// A failing script is reported here, in the caller's event, and the calling code goes on; the
// pending error is cleared with the report so that the next failure is reported too.
void script_execute(VL_SCRIPT_ARGS) {
  if (argc < 1) return;
  const int32_t ind = ArgumentWhole(a[0]);
  if (!Scripts().Exists(ind)) return ReportFunctionError("Trying to execute non-existing script.");
  const int32_t count = std::min(argc - 1, kScriptArguments - 1);
  std::array<RValue, kScriptArguments> args;
  std::copy_n(a + 1, count, args.begin());
  CallScript(ind, self, other, r, true, args.data(), count);
  if (ErrorPending) {
    const std::string text = ErrorText;
    ClearError();
    ReportFunctionError(text);
  }
}

#undef VL_SCRIPT_ARGS

} // namespace

void Register_Function_Script() {
  RegisterFunction("script_name", script_name, 1);
  RegisterFunction("script_exists", script_exists, 1);
  RegisterFunction("script_get_name", script_name, 1);
  RegisterFunction("script_get_text", script_get_text, 1);
  RegisterFunction("script_execute", script_execute, -1);
}

} // namespace vl
