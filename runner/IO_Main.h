#pragma once
// The input state: keys and mouse buttons held, pressed and released since the last step, the last
// key, character and button, the typed string, the key map, the wheel, the mouse position and the
// two joysticks. The window messages fill it between steps; the step's keyboard, joystick and mouse
// handlers and the input functions read it.

#include "platform/Platform_Events.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>

namespace vl {

// A joystick as the game sees it; axes on 0..65535 with the centre at 32767, buttons 1..32, the point
// of view in hundredths of a degree (65535 centred).
struct RJoystickState {
  bool js_present = false;
  bool js_replayed = false; // known only from replayed events
  RJoystickInfo js_info;
  std::array<int32_t, 6> js_axis{32767, 32767, 32767, 32767, 32767, 32767};
  std::bitset<33> js_buttons;
  int32_t js_pov = 65535;
};

constexpr size_t kKeyStringLimit = 1024; // characters kept before the next one is typed

struct RStepInput {
  std::bitset<256> si_keyheld, si_keypressed, si_keyreleased;
  int32_t si_key = 0;       // keyboard_key: the key down now
  int32_t si_lastkey = 0;   // keyboard_lastkey: the last key pressed, also for the function keys
  uint32_t si_lastchar = 0; // keyboard_lastchar as a code point; 0 reads as ""
  std::string si_string;    // keyboard_string
  std::array<int32_t, 256> si_keymap = IdentityMap();
  // Mouse buttons 1 (left), 2 (right), 3 (middle); index 0 is unused.
  std::bitset<4> si_buttonheld, si_buttonpressed, si_buttonreleased;
  int32_t si_button = 0, si_lastbutton = 0; // mouse_button, mouse_lastbutton
  bool si_wheelup = false, si_wheeldown = false;
  double si_mousex = 0, si_mousey = 0; // in room coordinates, once per step
  double si_mousexprev = 0, si_mouseyprev = 0;
  // The keys as the keyboard reports them, before the key map, with the left/right codes; and those
  // pressed since keyboard_check_direct last asked about them.
  std::bitset<256> si_direct, si_directpressed;
  bool si_numlock = false;
  std::array<RJoystickState, 2> si_joystick;

  // The flags of this step only (Clear_StepInput).
  void ClearStep();
  // Everything the game typed and pressed (Clear_Input); the key map, the pointer, NumLock and the
  // joysticks stay.
  void Clear();
  void ClearKey(int32_t key);
  void ClearButton(int32_t button);
  static std::array<int32_t, 256> IdentityMap();
};

RStepInput& StepInput();
// Appends a code point to UTF-8 text.
void AppendCharacter(std::string& s, uint32_t cp);
// Joystick 2 for id 2, joystick 1 for every other id.
RJoystickState& JoystickOf(int32_t id);

// The game window's callbacks: window messages become input state.
class TCallback final : public TEventSink {
public:
  void OnEvent(const REvent& event) override;

  void FormKeyDown(int32_t key);
  void FormKeyPress(uint32_t character);
  void FormKeyUp(int32_t key);
  void FormMouseDown(int32_t button);
  void FormMouseUp(int32_t button);
  void FormMouseMove(int32_t x, int32_t y);
  void FormMouseWheelUp();
  void FormMouseWheelDown();
  // The close button: the window never closes by itself; the game decides.
  void FormCloseQuery();
};

// When the game is ready to play: the whole input state is cleared, the key map reset, NumLock read
// from the keyboard and the pointer from the window. A recording starts here, with where the pointer
// and the joysticks are.
void IO_Ready();
// Forgets all input, the keys the game sent itself, the replay and the recording.
void IO_Reset();
// Dispatches pending window messages (and keys the game sent itself) to the callbacks; recorded
// when a recording runs. Takes nothing from a replay.
void IO_Pump();
// The pump just before the loop runs a step: the replayed events of that step first.
void IO_PumpBeforeStep();
// A key the game sends to the platform's input; it arrives at the next pump and is not recorded.
void IO_InjectKey(int32_t key, bool down);
// keyboard_wait and mouse_wait: pump until keyboard_key (or mouse_button) is set again. A replay
// gives the events of its next step that has any; headless, waiting ends when nothing can come.
void IO_WaitForKey();
void IO_WaitForButton();
// The same wait for any condition, sleeping pause microseconds between pumps; false when it ended
// without done: the game is to stop, or a virtual clock has nothing more to give.
bool IO_WaitUntil(const std::function<bool()>& done, int64_t pause);
// While a runner's modal dialog is shown, the events go to it in place of the game (null: to the
// game again); the window's own changes reach the window as well.
void IO_SetModal(TEventSink* sink);
// Whether the game window has the keyboard; headless and replayed runs always do.
bool IO_WindowActive();

// The step's handlers: keyboard, key press and key release events; the joystick events; the mouse
// events.
void Handle_Keyboard();
void Handle_Joystick();
void Handle_Mouse();

} // namespace vl
