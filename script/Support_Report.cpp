#include "script/Support_Report.h"

#include "script/Code_Error.h"
#include "script/Script_State.h"

namespace vl {

namespace {

// Without a runner, a function's error is the script language's own.
class CStandardErrorSink final : public CFunctionErrorSink {
public:
  void ReportFunctionError(std::string_view message) override { ReportError(std::string(message), false); }
};

CStandardErrorSink StandardErrorSink;

} // namespace

void SetFunctionErrorSink(CFunctionErrorSink* sink) {
  ScriptState().ss_host.sh_functionerrors = sink;
}

void ReportFunctionError(std::string_view message) {
  CFunctionErrorSink* sink = ScriptState().ss_host.sh_functionerrors;
  (sink ? sink : &StandardErrorSink)->ReportFunctionError(message);
}

} // namespace vl
