#pragma once
// CD audio: the cd_ functions and MCI_command, each a few command strings to the media command
// interpreter; and the CD actions, which do as the functions do.

namespace vl {

void Register_Function_Cd();
void Register_Actions_Cd();

} // namespace vl
