#pragma once
// The built-in functions that talk to the player outside the game's drawing: message, question
// and input dialogs, pop-up menus, the standard choosers, the look of the message dialog, the
// high-score table and the platform codes.

#include <string>
#include <string_view>

namespace vl {

// Whether the runner draws its dialogs over the game (--dialogs draw) or prints them.
bool Dialogs_Drawn();
// The input dialog: the text with a text field preset with preset; the field's text when closed.
std::string Dialogs_AskInput(std::string_view text, const std::string& preset);

void Register_Function_Dialog();
void Register_Function_Highscore();
void Register_Function_Splash();

} // namespace vl
