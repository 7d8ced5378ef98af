#pragma once
// Window messages as the runner sees them: keys in the platform's virtual-key codes, characters,
// mouse buttons (1 left, 2 right, 3 middle), the wheel, the pointer, the close button, the game
// window's client area changing size or needing to be drawn again, and joysticks.

#include <cstdint>
#include <string>
#include <string_view>

namespace vl {

enum class EEventKind {
  KeyDown,
  KeyUp,
  Character,
  MouseDown,
  MouseUp,
  WheelUp,
  WheelDown,
  MouseMove,
  Close,
  Resized,
  Exposed,
  JoyAxis,       // ev_joy, ev_axis, ev_value
  JoyButtonDown, // ev_joy, ev_button 1..32
  JoyButtonUp,
  JoyPov,     // ev_joy, ev_value: hundredths of a degree clockwise from up, 65535 centred
  JoyAdded,   // ev_joy: a device became joystick 1 or 2; JoystickInfo describes it
  JoyRemoved, // ev_joy
};

struct REvent {
  EEventKind ev_kind = EEventKind::Close;
  int32_t ev_key = 0;         // KeyDown, KeyUp: virtual-key code
  int32_t ev_side = 0;        // KeyDown, KeyUp: the left/right code of shift, control, alt (160..165)
  uint32_t ev_character = 0;  // Character: the code point typed
  int32_t ev_button = 0;      // MouseDown, MouseUp; JoyButtonDown, JoyButtonUp
  int32_t ev_x = 0, ev_y = 0; // MouseMove: in window client pixels
  int32_t ev_joy = 0;         // joystick events: 1 or 2
  int32_t ev_axis = 0;        // JoyAxis: 0..5 for x, y, z, r, u, v
  int32_t ev_value = 0;       // JoyAxis: 0..65535, centre 32767; JoyPov
};

// What a joystick says about itself.
struct RJoystickInfo {
  std::string ji_name;
  int32_t ji_axes = 0, ji_buttons = 0;
  bool ji_pov = false;
};

class TEventSink {
public:
  virtual ~TEventSink() = default;
  virtual void OnEvent(const REvent& event) = 0;
};

class TEventSource {
public:
  virtual ~TEventSource() = default;
  // Dispatches the pending window messages, delivering those that concern the game to sink.
  virtual void PumpEvents(TEventSink& sink) = 0;
  // Joystick 1 or 2 as it is now; false when there is none.
  virtual bool JoystickInfo(int32_t /*joy*/, RJoystickInfo& /*info*/) { return false; }
  // The keyboard's NumLock; a source without a keyboard has it off and cannot change it.
  virtual bool NumLock() { return false; }
  virtual void SetNumLock(bool /*on*/) {}
  // Adds game controller mappings, one per line in the community's gamecontrollerdb.txt form, for
  // the pads connected from now on; the number taken. A source without pads takes none.
  virtual int32_t AddControllerMappings(std::string_view /*text*/) { return 0; }
};

} // namespace vl
