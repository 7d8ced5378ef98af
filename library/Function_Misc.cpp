#include "library/Function_Misc.h"

#include "script/Builtin.h"
#include "script/Code_Error.h"

#include <string>

namespace vl {

namespace {

// show_error(str, abort): the text goes through the error reporter, fatal when abort is true.
void show_error(RCall& c) {
  ReportError(std::string(c.Str(0)), c.Flag(1));
}

const RBuiltin kMiscFunctions[] = {
    {"show_error", Builtin<show_error>, "str:string, abort:flag"},
};

} // namespace

void Register_Function_Misc() {
  RegisterBuiltins(kMiscFunctions);
}

} // namespace vl
