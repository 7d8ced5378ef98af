/*
 * Reads an event's list of actions from a stream, compiles it, and builds the readable names of
 * events used in messages. LoadFromStream clears the list first, so a record with the wrong
 * version leaves the event empty. Compile then walks the actions in order and stops at the first
 * one that fails. EventName switches on the event type and hands the event number to KeyName,
 * MouseEventName, OtherEventName, the object names or TriggerName.
 */
#include "world/Event_Class.h"

#include "data/Support_Stream.h"
#include "world/Object_Class.h"
#include "world/World_Report.h"

#include <array>

namespace vl {

// The record is a version number, an action count and that many action records. A version other
// than kVersion returns true with the event left empty, so the caller treats the load as a
// success.
bool CEvent::LoadFromStream(CStream& stream) {
  Clear();
  if (stream.ReadInteger() != kVersion) return true;
  // A count of zero or below reads no action records.
  const int32_t count = stream.ReadInteger();
  for (int32_t i = 0; i < count; ++i) {
    e_actions.emplace_back();
    e_actions.back().LoadFromStream(stream);
  }
  return true;
}

bool CEvent::Compile() {
  // The current event's action index is set before each action compiles, so anything that reads
  // the current event during that compile sees this action. The loop stops at the first failure,
  // and later actions stay uncompiled.
  for (int32_t i = 0; i < Number(); ++i) {
    CurrentEvent().event_action = i;
    if (!e_actions[size_t(i)].Compile()) return false;
  }
  return true;
}

// Key numbers follow the platform's virtual-key codes. Digits and letters name themselves (65
// gives "A-key"), 96 to 105 give "Keypad 0" to "Keypad 9", and 112 to 123 give "F1" to "F12". Any
// other unlisted number gives "<unknown>".
std::string KeyName(int32_t key) {
  switch (key) {
  case 0: return "<no key>";
  case 1: return "<any key>";
  case 8: return "<Backspace>";
  case 9: return "<Tab>";
  case 13: return "<Enter>";
  case 16: return "<Shift>";
  case 17: return "<Ctrl>";
  case 18: return "<Alt>";
  case 27: return "<Escape>";
  case 32: return "<Space>";
  case 33: return "<Page Up>";
  case 34: return "<Page Down>";
  case 35: return "<End>";
  case 36: return "<Home>";
  case 37: return "<Left>";
  case 38: return "<Up>";
  case 39: return "<Right>";
  case 40: return "<Down>";
  case 45: return "<Insert>";
  case 46: return "<Delete>";
  case 106: return "Keypad *";
  case 107: return "Keypad +";
  case 109: return "Keypad -";
  case 110: return "Keypad .";
  case 111: return "Keypad /";
  }
  if ((key >= 48 && key <= 57) || (key >= 65 && key <= 90)) return std::string(1, char(key)) + "-key";
  if (key >= 96 && key <= 105) return "Keypad " + std::to_string(key - 96);
  if (key >= 112 && key <= 123) return "F" + std::to_string(key - 111);
  return "<unknown>";
}

// Joystick 1 starts at 16 and joystick 2 at 31. The four numbers from the base are directions, one
// number is skipped, and the next eight are buttons: 21 gives "Joystick 1 Button 1" and 43 gives
// "Joystick 2 Button 8". Numbers 0 to 11, 50 to 58, 60 and 61 come from the tables and literals.
// Every other number, such as 20, gives "<unknown>".
std::string MouseEventName(int32_t number) {
  static const std::array<const char*, 12> buttons = {
      "Left Button",    "Right Button",  "Middle Button",  "No Button",       "Left Pressed", "Right Pressed",
      "Middle Pressed", "Left Released", "Right Released", "Middle Released", "Mouse Enter",  "Mouse Leave"};
  static const std::array<const char*, 4> directions = {"Left", "Right", "Up", "Down"};
  static const std::array<const char*, 9> global = {
      "Glob Left Button",   "Glob Right Button",   "Glob Middle Button",
      "Glob Left Pressed",  "Glob Right Pressed",  "Glob Middle Pressed",
      "Glob Left Released", "Glob Right Released", "Glob Middle Released"};
  if (number >= 0 && number <= 11) return buttons[size_t(number)];
  for (int32_t stick = 1; stick <= 2; ++stick) {
    const int32_t base = stick == 1 ? 16 : 31;
    const std::string name = "Joystick " + std::to_string(stick) + " ";
    if (number >= base && number < base + 4) return name + directions[size_t(number - base)];
    if (number >= base + 5 && number < base + 13) return name + "Button " + std::to_string(number - base - 4);
  }
  if (number >= 50 && number <= 58) return global[size_t(number - 50)];
  if (number == 60) return "Mouse Wheel Up";
  if (number == 61) return "Mouse Wheel Down";
  return "<unknown>";
}

// 10 to 25 name user events 0 to 15, and 40 to 47 and 50 to 57 name views 0 to 7.
std::string OtherEventName(int32_t number) {
  static const std::array<const char*, 10> names = {
      "Outside Room", "Intersect Boundary", "Game Start",    "Game End",    "Room Start",
      "Room End",     "No More Lives",      "Animation End", "End Of Path", "No More Health"};
  if (number >= 0 && number <= 9) return names[size_t(number)];
  if (number >= 10 && number <= 25) return "User Defined " + std::to_string(number - 10);
  if (number == 30) return "Close Button";
  if (number >= 40 && number <= 47) return "Outside View " + std::to_string(number - 40);
  if (number >= 50 && number <= 57) return "Boundary View " + std::to_string(number - 50);
  return "<unknown>";
}

std::string EventName(int32_t type, int32_t number) {
  switch (type) {
  case ev_create: return "Create Event";
  case ev_destroy: return "Destroy Event";
  case ev_alarm: return "Alarm Event for alarm " + std::to_string(number);
  case ev_step: {
    // Step number 0 leaves the prefix empty, and numbers above 2 give "<unknown>" as the prefix.
    const char* step = number == 0 ? "" : number == 1 ? "Begin" : number == 2 ? "End" : "<unknown>";
    return std::string(step) + " Step Event";
  }
  // The collision number is an object index, so the text carries that object's name.
  case ev_collision: return "Collision Event with object " + Objects().Name(number);
  case ev_keyboard: return "Keyboard Event for " + KeyName(number) + " Key";
  case ev_mouse: return "Mouse Event for " + MouseEventName(number);
  case ev_other: return "Other Event: " + OtherEventName(number);
  case ev_draw: return "Draw Event";
  case ev_keypress: return "Key Press Event for " + KeyName(number) + " Key";
  case ev_keyrelease: return "Key Release Event for " + KeyName(number) + " Key";
  case ev_trigger: return "Trigger Event: " + TriggerName(number);
  }
  return "<Unknown Event>";
}

} // namespace vl
