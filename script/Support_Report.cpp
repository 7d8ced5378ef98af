#include "script/Support_Report.h"

#include "script/Script_State.h"

#include <fmt/format.h>

namespace vl {

namespace {

class CStandardErrorSink final : public CFunctionErrorSink {
public:
  void ReportFunctionError(std::string_view message) override { fmt::print(stderr, "{}\n", message); }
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
