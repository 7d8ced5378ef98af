#pragma once
// The built-in functions that talk to the player outside the game's drawing: message, question
// and input dialogs, pop-up menus, the standard choosers, the look of the message dialog, the
// high-score table and the platform codes.

namespace vl {

void Register_Function_Dialog();
void Register_Function_Highscore();
void Register_Function_Splash();

} // namespace vl
