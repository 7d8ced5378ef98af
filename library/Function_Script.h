#pragma once
// The script functions: names, texts and running a script chosen at run time.

namespace vl {

void Register_Function_Script();

} // namespace vl
