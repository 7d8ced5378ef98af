#pragma once
// The keyboard, mouse and joystick built-in functions, and the input variables (mouse_x,
// keyboard_string, ...) over the input state.

namespace vl {

void Register_Function_Input();
// Once per process, after the world's variables.
void RegisterInputVariables();

} // namespace vl
