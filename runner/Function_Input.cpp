#include "runner/Function_Input.h"

#include "platform/Platform.h"
#include "runner/IO_Main.h"
#include "script/Code_Function.h"
#include "script/Code_Operator.h"
#include "script/Variable_BuiltIn.h"

#include <string>
#include <string_view>

namespace vl {

namespace {

#define VL_ARGS CInstance *, CInstance *, int32_t, RValue &result, const RValue *args

RStepInput& In() {
  return StepInput();
}

// A flag of 256 keys asked for as keyboard_check does: 0 no key, 1 any key, 2..255 that key.
bool KeyQuery(const std::bitset<256>& flags, const RValue& arg) {
  const int32_t key = ArgumentWhole(arg);
  if (key == 0) return flags.none();
  if (key == 1) return flags.any();
  return key >= 2 && key <= 255 && flags[size_t(key)];
}

// The same for buttons: -1 any, 0 none, 1..3 that button.
bool ButtonQuery(const std::bitset<4>& flags, const RValue& arg) {
  const int32_t button = ArgumentWhole(arg);
  if (button == -1) return flags.any();
  if (button == 0) return flags.none();
  return button >= 1 && button <= 3 && flags[size_t(button)];
}

void keyboard_check(VL_ARGS) {
  result.SetReal(KeyQuery(In().si_keyheld, args[0]));
}
void keyboard_check_pressed(VL_ARGS) {
  result.SetReal(KeyQuery(In().si_keypressed, args[0]));
}
void keyboard_check_released(VL_ARGS) {
  result.SetReal(KeyQuery(In().si_keyreleased, args[0]));
}
// The keyboard as it is, before the key map, with the left/right codes; codes 1, 2 and 4 are the
// left, right and middle mouse buttons.
void keyboard_check_direct(VL_ARGS) {
  RStepInput& input = In();
  const int32_t key = ArgumentWhole(args[0]);
  if (key < 0 || key > 255) return result.SetReal(0);
  const int32_t button = key == 1 ? 1 : key == 2 ? 2 : key == 4 ? 3 : 0;
  if (button) return result.SetReal(input.si_buttonheld[size_t(button)]);
  const bool down = input.si_direct[size_t(key)] || input.si_directpressed[size_t(key)];
  input.si_directpressed[size_t(key)] = false;
  result.SetReal(down);
}
void mouse_check_button(VL_ARGS) {
  result.SetReal(ButtonQuery(In().si_buttonheld, args[0]));
}
void mouse_check_button_pressed(VL_ARGS) {
  result.SetReal(ButtonQuery(In().si_buttonpressed, args[0]));
}
void mouse_check_button_released(VL_ARGS) {
  result.SetReal(ButtonQuery(In().si_buttonreleased, args[0]));
}
void mouse_wheel_up(VL_ARGS) {
  result.SetReal(In().si_wheelup);
}
void mouse_wheel_down(VL_ARGS) {
  result.SetReal(In().si_wheeldown);
}
void keyboard_set_map(VL_ARGS) {
  const int32_t key = ArgumentWhole(args[0]);
  if (key >= 0 && key <= 255) In().si_keymap[size_t(key)] = ArgumentWhole(args[1]);
}
void keyboard_get_map(VL_ARGS) {
  const int32_t key = ArgumentWhole(args[0]);
  result.SetReal(key >= 0 && key <= 255 ? In().si_keymap[size_t(key)] : key);
}
void keyboard_unset_map(VL_ARGS) {
  In().si_keymap = RStepInput::IdentityMap();
}
void keyboard_get_numlock(VL_ARGS) {
  result.SetReal(In().si_numlock);
}
void keyboard_set_numlock(VL_ARGS) {
  const bool on = IsTrue(ArgumentReal(args[0]));
  if (In().si_numlock == on) return;
  IO_InjectKey(144, true);
  IO_InjectKey(144, false);
  Events().SetNumLock(on);
}
void keyboard_key_press(VL_ARGS) {
  IO_InjectKey(ArgumentWhole(args[0]), true);
}
void keyboard_key_release(VL_ARGS) {
  IO_InjectKey(ArgumentWhole(args[0]), false);
}
void keyboard_clear(VL_ARGS) {
  IO_Pump();
  In().ClearKey(ArgumentWhole(args[0]));
}
void mouse_clear(VL_ARGS) {
  IO_Pump();
  In().ClearButton(ArgumentWhole(args[0]));
}
void io_clear(VL_ARGS) {
  IO_Pump();
  In().Clear();
}
void io_handle(VL_ARGS) {
  IO_Pump();
}
void keyboard_wait(VL_ARGS) {
  IO_WaitForKey();
}
void mouse_wait(VL_ARGS) {
  IO_WaitForButton();
}

// ---- Joysticks ----------------------------------------------------------------------------------

const RJoystickState* Joystick(const RValue& id) {
  const RJoystickState& joy = JoystickOf(ArgumentWhole(id));
  return joy.js_present ? &joy : nullptr;
}

void joystick_exists(VL_ARGS) {
  result.SetReal(Joystick(args[0]) != nullptr);
}
// At most 32 characters of the device's name.
void joystick_name(VL_ARGS) {
  const RJoystickState* joy = Joystick(args[0]);
  if (!joy) return result.SetString("");
  const std::string& name = joy->js_info.ji_name;
  size_t end = 0;
  for (int32_t chars = 0; end < name.size() && chars < 32; ++chars) {
    ++end;
    while (end < name.size() && (uint8_t(name[end]) & 0xC0) == 0x80) ++end;
  }
  result.SetString(std::string_view(name).substr(0, end));
}
void joystick_axes(VL_ARGS) {
  const RJoystickState* joy = Joystick(args[0]);
  result.SetReal(joy ? joy->js_info.ji_axes : 0);
}
void joystick_buttons(VL_ARGS) {
  const RJoystickState* joy = Joystick(args[0]);
  result.SetReal(joy ? joy->js_info.ji_buttons : 0);
}
void joystick_has_pov(VL_ARGS) {
  const RJoystickState* joy = Joystick(args[0]);
  result.SetReal(joy && joy->js_info.ji_pov);
}
// The numeric-keypad key of the stick's direction: 97 down-left to 105 up-right, 101 centred.
void joystick_direction(VL_ARGS) {
  const RJoystickState* joy = Joystick(args[0]);
  if (!joy) return result.SetReal(101);
  const int32_t x = joy->js_axis[0], y = joy->js_axis[1];
  const int32_t column = x < 20000 ? 1 : x > 44000 ? 3 : 2;
  const int32_t row = y < 20000 ? 6 : y > 44000 ? 0 : 3;
  result.SetReal(96 + row + column);
}
void joystick_check_button(VL_ARGS) {
  const RJoystickState* joy = Joystick(args[0]);
  const int32_t button = ArgumentWhole(args[1]);
  result.SetReal(joy && button >= 1 && button <= 32 && joy->js_buttons[size_t(button)]);
}
template <size_t Axis>
void joystick_pos(VL_ARGS) {
  const RJoystickState* joy = Joystick(args[0]);
  result.SetReal(joy ? joy->js_axis[Axis] / 32767.0 - 1 : 0);
}
void joystick_pov(VL_ARGS) {
  const RJoystickState* joy = Joystick(args[0]);
  const double angle = joy ? joy->js_pov / 100.0 : -1;
  result.SetReal(angle > 360 ? -1 : angle);
}

// ---- Variables ----------------------------------------------------------------------------------

int32_t Whole(const RValue& v) {
  return v.IsReal() ? RoundToInt32(v.Real()) : 0;
}

// The first character of UTF-8 text; text that is not UTF-8 gives its first byte.
uint32_t FirstCharacter(std::string_view s) {
  const auto b = [&](size_t i) { return uint32_t(uint8_t(s[i])); };
  const uint32_t lead = b(0);
  const size_t extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  if (extra == 0 || s.size() <= extra) return lead;
  uint32_t cp = lead & (0x3Fu >> extra);
  for (size_t i = 1; i <= extra; ++i) {
    if ((b(i) & 0xC0) != 0x80) return lead;
    cp = (cp << 6) | (b(i) & 0x3F);
  }
  return cp;
}

struct RInputVariable {
  const char* name;
  TBuiltinGetter get;
  TBuiltinSetter set;
};

#define VL_GET(expr) [](CInstance*, int32_t, RValue& v) { return v = RValue(double(expr)), true; }

const RInputVariable kInputVariables[] = {
    {"mouse_x", VL_GET(In().si_mousex), nullptr},
    {"mouse_y", VL_GET(In().si_mousey), nullptr},
    {"mouse_button", VL_GET(In().si_button),
     [](CInstance*, int32_t, const RValue& v) {
       if (const int32_t b = Whole(v); b >= 1 && b <= 3) In().si_button = b;
       return true;
     }},
    {"mouse_lastbutton", VL_GET(In().si_lastbutton),
     [](CInstance*, int32_t, const RValue& v) {
       if (const int32_t b = Whole(v); b >= 1 && b <= 3) In().si_lastbutton = b;
       return true;
     }},
    {"keyboard_key", VL_GET(In().si_key),
     [](CInstance*, int32_t, const RValue& v) {
       if (const int32_t k = Whole(v); k >= 0 && k <= 255) In().si_key = k;
       return true;
     }},
    {"keyboard_lastkey", VL_GET(In().si_lastkey),
     [](CInstance*, int32_t, const RValue& v) {
       if (const int32_t k = Whole(v); k >= 0 && k <= 255) In().si_lastkey = k;
       return true;
     }},
    {"keyboard_lastchar",
     [](CInstance*, int32_t, RValue& v) {
       std::string text;
       if (In().si_lastchar) AppendCharacter(text, In().si_lastchar);
       v = RValue(std::string_view(text));
       return true;
     },
     [](CInstance*, int32_t, const RValue& v) {
       if (v.IsString() && !v.Str().empty()) In().si_lastchar = FirstCharacter(v.Str());
       return true;
     }},
    {"keyboard_string",
     [](CInstance*, int32_t, RValue& v) {
       v = RValue(std::string_view(In().si_string));
       return true;
     },
     [](CInstance*, int32_t, const RValue& v) {
       In().si_string = v.IsString() ? std::string(v.Str()) : std::string();
       return true;
     }},
};

#undef VL_GET

} // namespace

void Register_Function_Input() {
  struct REntry {
    const char* name;
    TFunctionRoutine routine;
    int32_t args;
  };
#define VL_ENTRY(f, n)                                                                                       \
  REntry {                                                                                                   \
#f, f, n                                                                                                 \
  }
  static const REntry entries[] = {
      VL_ENTRY(keyboard_check, 1),
      VL_ENTRY(keyboard_check_pressed, 1),
      VL_ENTRY(keyboard_check_released, 1),
      VL_ENTRY(keyboard_check_direct, 1),
      VL_ENTRY(mouse_check_button, 1),
      VL_ENTRY(mouse_check_button_pressed, 1),
      VL_ENTRY(mouse_check_button_released, 1),
      VL_ENTRY(mouse_wheel_up, 0),
      VL_ENTRY(mouse_wheel_down, 0),
      VL_ENTRY(keyboard_set_map, 2),
      VL_ENTRY(keyboard_get_map, 1),
      VL_ENTRY(keyboard_unset_map, 0),
      VL_ENTRY(keyboard_get_numlock, 0),
      VL_ENTRY(keyboard_set_numlock, 1),
      VL_ENTRY(keyboard_key_press, 1),
      VL_ENTRY(keyboard_key_release, 1),
      VL_ENTRY(keyboard_clear, 1),
      VL_ENTRY(mouse_clear, 1),
      VL_ENTRY(io_clear, 0),
      VL_ENTRY(io_handle, 0),
      VL_ENTRY(keyboard_wait, 0),
      VL_ENTRY(mouse_wait, 0),
      VL_ENTRY(joystick_exists, 1),
      VL_ENTRY(joystick_name, 1),
      VL_ENTRY(joystick_axes, 1),
      VL_ENTRY(joystick_buttons, 1),
      VL_ENTRY(joystick_has_pov, 1),
      VL_ENTRY(joystick_direction, 1),
      VL_ENTRY(joystick_check_button, 2),
      REntry{"joystick_xpos", joystick_pos<0>, 1},
      REntry{"joystick_ypos", joystick_pos<1>, 1},
      REntry{"joystick_zpos", joystick_pos<2>, 1},
      REntry{"joystick_rpos", joystick_pos<3>, 1},
      REntry{"joystick_upos", joystick_pos<4>, 1},
      REntry{"joystick_vpos", joystick_pos<5>, 1},
      VL_ENTRY(joystick_pov, 1),
  };
#undef VL_ENTRY
  for (const REntry& e : entries) RegisterFunction(e.name, e.routine, e.args);
}

void RegisterInputVariables() {
  if (FindBuiltinVariable("mouse_x") >= 0) return;
  for (const RInputVariable& var : kInputVariables)
    RegisterBuiltinVariable(var.name, var.get, var.set, var.set != nullptr);
}

} // namespace vl
