/*
 * Scripts use these functions and variables to read the keyboard, mouse and joysticks, and to
 * change that input. Almost all of them read or write the step's input record through In(), which
 * events collect between steps. The clear and wait functions first pump the platform's pending
 * events. The joystick functions look a device up by number and treat a device that is not present
 * as absent. The input variables are registered separately, with read-only ones having no setter.
 */
#include "runner/Function_Input.h"

#include "platform/Platform.h"
#include "runner/IO_Main.h"
#include "script/Builtin.h"
#include "script/Code_Operator.h"
#include "script/Variable_BuiltIn.h"

#include <string>
#include <string_view>

namespace vl {

namespace {

RStepInput& In() {
  return StepInput();
}

// A flag of 256 keys asked for as keyboard_check does: 0 no key, 1 any key, 2..255 that key.
bool KeyQuery(const std::bitset<256>& flags, const RValue& arg) {
  const int32_t key = ArgumentWhole(arg);
  // Key 0 asks whether no key is flagged, so keyboard_check(0) is true when nothing is held.
  if (key == 0) return flags.none();
  if (key == 1) return flags.any();
  // Any other number, including a negative one, gives false.
  return key >= 2 && key <= 255 && flags[size_t(key)];
}

// The same for buttons: -1 any, 0 none, 1..3 that button.
bool ButtonQuery(const std::bitset<4>& flags, const RValue& arg) {
  const int32_t button = ArgumentWhole(arg);
  // Buttons use -1 for any and 0 for none, the reverse of the key codes.
  if (button == -1) return flags.any();
  if (button == 0) return flags.none();
  return button >= 1 && button <= 3 && flags[size_t(button)];
}

void keyboard_check(RCall& c) {
  c.Return(KeyQuery(In().si_keyheld, c.Arg(0)));
}
void keyboard_check_pressed(RCall& c) {
  c.Return(KeyQuery(In().si_keypressed, c.Arg(0)));
}
void keyboard_check_released(RCall& c) {
  c.Return(KeyQuery(In().si_keyreleased, c.Arg(0)));
}
// The keyboard as it is, before the key map, with the left/right codes; codes 1, 2 and 4 are the
// left, right and middle mouse buttons.
void keyboard_check_direct(RCall& c) {
  RStepInput& input = In();
  const int32_t key = c.Whole(0);
  // Codes outside 0 to 255 are never down.
  if (key < 0 || key > 255) return c.Return(0);
  // Codes 1, 2 and 4 are answered from buttons 1, 2 and 3.
  const int32_t button = key == 1 ? 1 : key == 2 ? 2 : key == 4 ? 3 : 0;
  if (button) return c.Return(input.si_buttonheld[size_t(button)]);
  // A key that was pressed and released before the call still counts as down once, through its
  // pressed flag.
  const bool down = input.si_direct[size_t(key)] || input.si_directpressed[size_t(key)];
  // The pressed flag is cleared on reading, so a second call sees only whether the key is still
  // held.
  input.si_directpressed[size_t(key)] = false;
  c.Return(down);
}
void mouse_check_button(RCall& c) {
  c.Return(ButtonQuery(In().si_buttonheld, c.Arg(0)));
}
void mouse_check_button_pressed(RCall& c) {
  c.Return(ButtonQuery(In().si_buttonpressed, c.Arg(0)));
}
void mouse_check_button_released(RCall& c) {
  c.Return(ButtonQuery(In().si_buttonreleased, c.Arg(0)));
}
void mouse_wheel_up(RCall& c) {
  c.Return(In().si_wheelup);
}
void mouse_wheel_down(RCall& c) {
  c.Return(In().si_wheeldown);
}
void keyboard_set_map(RCall& c) {
  const int32_t key = c.Whole(0);
  if (key >= 0 && key <= 255) In().si_keymap[size_t(key)] = c.Whole(1);
}
void keyboard_get_map(RCall& c) {
  const int32_t key = c.Whole(0);
  // A key outside 0 to 255 is returned unchanged, as an unmapped key would be.
  c.Return(key >= 0 && key <= 255 ? In().si_keymap[size_t(key)] : key);
}
void keyboard_unset_map(RCall& c) {
  In().si_keymap = RStepInput::IdentityMap();
}
void keyboard_get_numlock(RCall& c) {
  c.Return(In().si_numlock);
}
void keyboard_set_numlock(RCall& c) {
  const bool on = c.Flag(0);
  // Nothing happens when the lock is already in the asked state.
  if (In().si_numlock == on) return;
  // Key 144 is injected down and up before the new state is recorded with Events().
  IO_InjectKey(144, true);
  IO_InjectKey(144, false);
  Events().SetNumLock(on);
}
void keyboard_key_press(RCall& c) {
  IO_InjectKey(c.Whole(0), true);
}
void keyboard_key_release(RCall& c) {
  IO_InjectKey(c.Whole(0), false);
}
void keyboard_clear(RCall& c) {
  // The pump comes first, so input it takes in is cleared too rather than flagged after the clear.
  IO_Pump();
  In().ClearKey(c.Whole(0));
}
void mouse_clear(RCall& c) {
  IO_Pump();
  In().ClearButton(c.Whole(0));
}
void io_clear(RCall& c) {
  IO_Pump();
  In().Clear();
}
void io_handle(RCall& c) {
  IO_Pump();
}
void keyboard_wait(RCall& c) {
  IO_WaitForKey();
}
void mouse_wait(RCall& c) {
  IO_WaitForButton();
}

// ---- Joysticks ----------------------------------------------------------------------------------

const RJoystickState* Joystick(const RValue& id) {
  const RJoystickState& joy = JoystickOf(ArgumentWhole(id));
  // A device that is not present counts as missing, so every query below gives its default for it.
  return joy.js_present ? &joy : nullptr;
}

void joystick_exists(RCall& c) {
  c.Return(Joystick(c.Arg(0)) != nullptr);
}
// At most 32 characters of the device's name.
void joystick_name(RCall& c) {
  const RJoystickState* joy = Joystick(c.Arg(0));
  if (!joy) return c.c_result.SetString("");
  const std::string& name = joy->js_info.ji_name;
  size_t end = 0;
  // Characters are counted, not bytes: each step moves past one byte and its UTF-8 continuation
  // bytes (10xxxxxx), so a two-byte é counts as one character.
  for (int32_t chars = 0; end < name.size() && chars < 32; ++chars) {
    ++end;
    while (end < name.size() && (uint8_t(name[end]) & 0xC0) == 0x80) ++end;
  }
  c.c_result.SetString(std::string_view(name).substr(0, end));
}
void joystick_axes(RCall& c) {
  const RJoystickState* joy = Joystick(c.Arg(0));
  c.Return(joy ? joy->js_info.ji_axes : 0);
}
void joystick_buttons(RCall& c) {
  const RJoystickState* joy = Joystick(c.Arg(0));
  c.Return(joy ? joy->js_info.ji_buttons : 0);
}
void joystick_has_pov(RCall& c) {
  const RJoystickState* joy = Joystick(c.Arg(0));
  c.Return(joy && joy->js_info.ji_pov);
}
// The numeric-keypad key of the stick's direction: 97 down-left to 105 up-right, 101 centred.
void joystick_direction(RCall& c) {
  const RJoystickState* joy = Joystick(c.Arg(0));
  if (!joy) return c.Return(101);
  const int32_t x = joy->js_axis[0], y = joy->js_axis[1];
  // Axis values run from 0 to about 65535; each axis splits into three bands at 20000 and 44000,
  // and x 32768, y 32768 gives 96 + 3 + 2 = 101.
  const int32_t column = x < 20000 ? 1 : x > 44000 ? 3 : 2;
  // Rows go up the keypad as y falls: a low y adds 6 and a high y adds 0.
  const int32_t row = y < 20000 ? 6 : y > 44000 ? 0 : 3;
  c.Return(96 + row + column);
}
void joystick_check_button(RCall& c) {
  const RJoystickState* joy = Joystick(c.Arg(0));
  const int32_t button = c.Whole(1);
  // Buttons are numbered 1 to 32 and used directly as indexes.
  c.Return(joy && button >= 1 && button <= 32 && joy->js_buttons[size_t(button)]);
}
template <size_t Axis>
void joystick_pos(RCall& c) {
  const RJoystickState* joy = Joystick(c.Arg(0));
  // The raw axis is scaled to -1 to 1: 0 gives -1, 32767 gives 0, 65534 gives 1.
  c.Return(joy ? joy->js_axis[Axis] / 32767.0 - 1 : 0);
}
void joystick_pov(RCall& c) {
  const RJoystickState* joy = Joystick(c.Arg(0));
  // The raw point-of-view value is in hundredths of a degree: 9000 gives 90.
  const double angle = joy ? joy->js_pov / 100.0 : -1;
  // Any reading above 360 degrees gives -1, the same as a missing device.
  c.Return(angle > 360 ? -1 : angle);
}

// ---- Variables ----------------------------------------------------------------------------------

// The first character of UTF-8 text; text that is not UTF-8 gives its first byte.
uint32_t FirstCharacter(std::string_view s) {
  const auto b = [&](size_t i) { return uint32_t(uint8_t(s[i])); };
  const uint32_t lead = b(0);
  // The lead byte gives the number of continuation bytes; masking it with 0x3F >> extra keeps its
  // payload bits, 0x1F for two-byte characters.
  const size_t extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  // A lone byte, or a sequence cut short, gives the lead byte; s must not be empty.
  if (extra == 0 || s.size() <= extra) return lead;
  uint32_t cp = lead & (0x3Fu >> extra);
  for (size_t i = 1; i <= extra; ++i) {
    // A byte that is not a continuation makes the whole text count as not UTF-8.
    if ((b(i) & 0xC0) != 0x80) return lead;
    // 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 0xE9.
    cp = (cp << 6) | (b(i) & 0x3F);
  }
  return cp;
}

struct RInputVariable {
  const char* name;
  TBuiltinGetter get;
  TBuiltinSetter set;
};

// Each getter writes the value as a real and reports success.
#define VL_GET(expr) [](CInstance*, int32_t, RValue& v) { return v = RValue(double(expr)), true; }

const RInputVariable kInputVariables[] = {
    {"mouse_x", VL_GET(In().si_mousex), nullptr},
    {"mouse_y", VL_GET(In().si_mousey), nullptr},
    {"mouse_button", VL_GET(In().si_button),
     [](CInstance*, int32_t, const RValue& v) {
       // Values outside 1 to 3 are ignored, but the write still succeeds.
       if (const int32_t b = ArgumentWhole(v); b >= 1 && b <= 3) In().si_button = b;
       return true;
     }},
    {"mouse_lastbutton", VL_GET(In().si_lastbutton),
     [](CInstance*, int32_t, const RValue& v) {
       if (const int32_t b = ArgumentWhole(v); b >= 1 && b <= 3) In().si_lastbutton = b;
       return true;
     }},
    {"keyboard_key", VL_GET(In().si_key),
     [](CInstance*, int32_t, const RValue& v) {
       if (const int32_t k = ArgumentWhole(v); k >= 0 && k <= 255) In().si_key = k;
       return true;
     }},
    {"keyboard_lastkey", VL_GET(In().si_lastkey),
     [](CInstance*, int32_t, const RValue& v) {
       if (const int32_t k = ArgumentWhole(v); k >= 0 && k <= 255) In().si_lastkey = k;
       return true;
     }},
    {"keyboard_lastchar",
     [](CInstance*, int32_t, RValue& v) {
       std::string text;
       // A last character of 0 reads as the empty string.
       if (In().si_lastchar) AppendCharacter(text, In().si_lastchar);
       v = RValue(std::string_view(text));
       return true;
     },
     [](CInstance*, int32_t, const RValue& v) {
       // Only a string's first character is kept; an empty string or a real leaves the value.
       if (v.IsString() && !v.Str().empty()) In().si_lastchar = FirstCharacter(v.Str());
       return true;
     }},
    {"keyboard_string",
     [](CInstance*, int32_t, RValue& v) {
       v = RValue(std::string_view(In().si_string));
       return true;
     },
     [](CInstance*, int32_t, const RValue& v) {
       // Any value that is not a string empties the typed text.
       In().si_string = v.IsString() ? std::string(v.Str()) : std::string();
       return true;
     }},
};

#undef VL_GET

const RBuiltin kInputFunctions[] = {
    {"keyboard_check", Builtin<keyboard_check>, "arg0:any"},
    {"keyboard_check_pressed", Builtin<keyboard_check_pressed>, "arg0:any"},
    {"keyboard_check_released", Builtin<keyboard_check_released>, "arg0:any"},
    {"keyboard_check_direct", Builtin<keyboard_check_direct>, "key"},
    {"mouse_check_button", Builtin<mouse_check_button>, "arg0:any"},
    {"mouse_check_button_pressed", Builtin<mouse_check_button_pressed>, "arg0:any"},
    {"mouse_check_button_released", Builtin<mouse_check_button_released>, "arg0:any"},
    {"mouse_wheel_up", Builtin<mouse_wheel_up>, ""},
    {"mouse_wheel_down", Builtin<mouse_wheel_down>, ""},
    {"keyboard_set_map", Builtin<keyboard_set_map>, "arg0, arg1"},
    {"keyboard_get_map", Builtin<keyboard_get_map>, "arg0"},
    {"keyboard_unset_map", Builtin<keyboard_unset_map>, ""},
    {"keyboard_get_numlock", Builtin<keyboard_get_numlock>, ""},
    {"keyboard_set_numlock", Builtin<keyboard_set_numlock>, "on:flag"},
    {"keyboard_key_press", Builtin<keyboard_key_press>, "arg0"},
    {"keyboard_key_release", Builtin<keyboard_key_release>, "arg0"},
    {"keyboard_clear", Builtin<keyboard_clear>, "arg0"},
    {"mouse_clear", Builtin<mouse_clear>, "arg0"},
    {"io_clear", Builtin<io_clear>, ""},
    {"io_handle", Builtin<io_handle>, ""},
    {"keyboard_wait", Builtin<keyboard_wait>, ""},
    {"mouse_wait", Builtin<mouse_wait>, ""},
    {"joystick_exists", Builtin<joystick_exists>, "id:any"},
    {"joystick_name", Builtin<joystick_name>, "id:any"},
    {"joystick_axes", Builtin<joystick_axes>, "arg0:any"},
    {"joystick_buttons", Builtin<joystick_buttons>, "arg0:any"},
    {"joystick_has_pov", Builtin<joystick_has_pov>, "id:any"},
    {"joystick_direction", Builtin<joystick_direction>, "id:any"},
    {"joystick_check_button", Builtin<joystick_check_button>, "id:any, numb"},
    {"joystick_xpos", Builtin<joystick_pos<0>>, "arg0:any"},
    {"joystick_ypos", Builtin<joystick_pos<1>>, "arg0:any"},
    {"joystick_zpos", Builtin<joystick_pos<2>>, "arg0:any"},
    {"joystick_rpos", Builtin<joystick_pos<3>>, "arg0:any"},
    {"joystick_upos", Builtin<joystick_pos<4>>, "arg0:any"},
    {"joystick_vpos", Builtin<joystick_pos<5>>, "arg0:any"},
    {"joystick_pov", Builtin<joystick_pov>, "id:any"},
};

} // namespace

void Register_Function_Input() {
  RegisterBuiltins(kInputFunctions);
}

void RegisterInputVariables() {
  // Once mouse_x is registered the whole set is already there, so repeated calls register nothing
  // twice.
  if (FindBuiltinVariable("mouse_x") >= 0) return;
  for (const RInputVariable& var : kInputVariables)
    RegisterBuiltinVariable(var.name, var.get, var.set, var.set != nullptr);
}

} // namespace vl
