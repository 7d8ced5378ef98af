#include "runner/IO_Main.h"

#include "data/Game_File.h"
#include "graphics/Graphics_Window.h"
#include "graphics/Room_Draw.h"
#include "multiplayer/Multiplayer_State.h"
#include "platform/Platform.h"
#include "platform/Platform_Text.h"
#include "runner/Event_Main.h"
#include "runner/IO_Replay.h"
#include "runner/Run_Command.h"
#include "runner/Run_Main.h"
#include "runner/Runner_Load.h"
#include "runner/Runner_State.h"
#include "world/Event_Class.h"
#include "world/Instance_Class.h"
#include "world/World_Run.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <numeric>

namespace vl {

namespace {

// Keys whose characters the keyboard delivers with the key: backspace, tab, enter, escape.
bool TypesItself(int32_t key) {
  return key == 8 || key == 9 || key == 13 || key == 27;
}

TCallback& Callback() {
  static TCallback callback;
  return callback;
}

// To the game's callbacks, or to the runner's modal dialog while one is shown; the window's own
// changes reach the window either way.
void Deliver(const REvent& event) {
  TEventSink* modal = RunnerState().ru_modal;
  const bool window = event.ev_kind == EEventKind::Resized || event.ev_kind == EEventKind::Exposed;
  if (!modal && !window && RunnerState().ru_filter && RunnerState().ru_filter(event)) return;
  if (!modal || window) Callback().OnEvent(event);
  if (modal) modal->OnEvent(event);
}

// The step that events arriving now reach: the next one, or the one after it inside a step.
int64_t ArrivalStep() {
  const RRunState& state = RunState();
  return state.rs_steps + (state.rs_instep ? 2 : 1);
}

// Nothing is recorded while the game loads: it starts with its input cleared, and IO_Ready records
// where the pointer and the joysticks are, which the clearing keeps.
bool& Recording() {
  return RunnerState().ru_recording;
}

void Record(const REvent& event) {
  if (Recording()) Recorder().Write(ArrivalStep(), event);
}

// Replayed events reach the game as they are, and a recording of the replayed run writes them again.
class TReplaySink final : public TReplayTarget {
public:
  void OnEvent(const REvent& event) override {
    Record(event);
    Deliver(event);
  }
  void OnClear() override { StepInput().Clear(); }
};

// Events from the devices are recorded; the characters of the keys that type themselves come with
// their key, as the keyboard delivers them.
class TDeviceSink final : public TEventSink {
public:
  void OnEvent(const REvent& event) override {
    Record(event);
    Deliver(event);
    if (event.ev_kind != EEventKind::KeyDown || !TypesItself(event.ev_key)) return;
    REvent typed{EEventKind::Character};
    typed.ev_character = uint32_t(event.ev_key);
    Record(typed);
    Deliver(typed);
  }
};

std::deque<REvent>& Injected() {
  return RunnerState().ru_injected;
}

// The left/right code that goes with a key: a replay names only shift, control and alt, which count
// as the left ones; the left/right codes themselves reach the game as the plain keys.
void Sides(const REvent& event, int32_t& key, int32_t& side) {
  key = event.ev_key, side = event.ev_side;
  if (key >= 160 && key <= 165) side = key, key = 16 + (key - 160) / 2;
  if (!side && key >= 16 && key <= 18) side = 160 + (key - 16) * 2;
}

void Direct(const REvent& event, bool down) {
  RStepInput& input = StepInput();
  int32_t key = 0, side = 0;
  Sides(event, key, side);
  for (const int32_t k : {key, side}) {
    if (k <= 0 || k > 255) continue;
    if (down && !input.si_direct[size_t(k)]) input.si_directpressed[size_t(k)] = true;
    input.si_direct[size_t(k)] = down;
  }
}

// The runner's own keys, whatever the game's settings: Alt+Enter switches full screen, Ctrl+F12
// takes the player's screenshot. The game sees neither their press nor their release.
bool RunnerKey(int32_t key) {
  const RStepInput& input = StepInput();
  if (key == 13 && input.si_direct[18]) {
    Window_SetFullscreen(!WindowState().ws_fullscreen);
  } else if (key == 123 && input.si_direct[17]) {
    Player_Screenshot();
  } else {
    return false;
  }
  RunnerState().ru_taken[size_t(key)] = true;
  return true;
}

void OnJoystick(const REvent& event) {
  if (event.ev_joy < 1 || event.ev_joy > 2) return;
  RJoystickState& joy = StepInput().si_joystick[size_t(event.ev_joy - 1)];
  if (event.ev_kind == EEventKind::JoyAdded || event.ev_kind == EEventKind::JoyRemoved) {
    joy = RJoystickState();
    joy.js_present =
        event.ev_kind == EEventKind::JoyAdded && Events().JoystickInfo(event.ev_joy, joy.js_info);
    return;
  }
  // A joystick that only a replay knows: as many axes and buttons as a replay can name, and a point
  // of view once it names one.
  if (!joy.js_present) {
    joy.js_present = joy.js_replayed = true;
    joy.js_info = {"Replay joystick", 6, 32, false};
  }
  switch (event.ev_kind) {
  case EEventKind::JoyAxis:
    if (event.ev_axis >= 0 && event.ev_axis < 6) {
      int32_t value = std::clamp(event.ev_value, 0, 65535);
      // The player's dead zone: a worn stick resting a little off centre reads centred.
      if (std::abs(value - 32767) * 100 < Runner().rn_options.ro_deadzone * 32767) value = 32767;
      joy.js_axis[size_t(event.ev_axis)] = value;
    }
    break;
  case EEventKind::JoyButtonDown:
  case EEventKind::JoyButtonUp:
    if (event.ev_button >= 1 && event.ev_button <= 32)
      joy.js_buttons[size_t(event.ev_button)] = event.ev_kind == EEventKind::JoyButtonDown;
    break;
  case EEventKind::JoyPov:
    joy.js_pov = event.ev_value;
    if (joy.js_replayed) joy.js_info.ji_pov = true;
    break;
  default: break;
  }
}

} // namespace

// ---- The state ----------------------------------------------------------------------------------

void AppendCharacter(std::string& s, uint32_t cp) {
  if (cp < 0x80) {
    s += char(cp);
  } else if (cp < 0x800) {
    s += char(0xC0 | (cp >> 6)), s += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += char(0xE0 | (cp >> 12)), s += char(0x80 | ((cp >> 6) & 0x3F)), s += char(0x80 | (cp & 0x3F));
  } else {
    s += char(0xF0 | (cp >> 18)), s += char(0x80 | ((cp >> 12) & 0x3F)), s += char(0x80 | ((cp >> 6) & 0x3F)),
        s += char(0x80 | (cp & 0x3F));
  }
}

std::array<int32_t, 256> RStepInput::IdentityMap() {
  std::array<int32_t, 256> map{};
  std::iota(map.begin(), map.end(), 0);
  return map;
}

void RStepInput::ClearStep() {
  si_keypressed.reset();
  si_keyreleased.reset();
  si_buttonpressed.reset();
  si_buttonreleased.reset();
  si_wheelup = si_wheeldown = false;
}

void RStepInput::Clear() {
  if (Recording()) Recorder().WriteClear(ArrivalStep());
  ClearStep();
  si_keyheld.reset();
  si_buttonheld.reset();
  si_string.clear();
  si_key = si_lastkey = 0;
  si_lastchar = 0;
  si_button = si_lastbutton = 0;
}

void RStepInput::ClearKey(int32_t key) {
  if (key < 0 || key > 255) return;
  si_keyheld[size_t(key)] = si_keypressed[size_t(key)] = si_keyreleased[size_t(key)] = false;
}

void RStepInput::ClearButton(int32_t button) {
  if (button < 1 || button > 3) return;
  si_buttonheld[size_t(button)] = si_buttonpressed[size_t(button)] = si_buttonreleased[size_t(button)] =
      false;
}

RStepInput& StepInput() {
  return RunnerState().ru_input.Get();
}

RJoystickState& JoystickOf(int32_t id) {
  return StepInput().si_joystick[id == 2 ? 1 : 0];
}

// ---- Window messages ----------------------------------------------------------------------------

void TCallback::OnEvent(const REvent& event) {
  switch (event.ev_kind) {
  case EEventKind::KeyDown: {
    int32_t key = 0, side = 0;
    Sides(event, key, side);
    if (RunnerKey(key)) return;
    if (key == 144 && !StepInput().si_direct[144]) StepInput().si_numlock = !StepInput().si_numlock;
    Direct(event, true);
    return FormKeyDown(key);
  }
  case EEventKind::KeyUp: {
    int32_t key = 0, side = 0;
    Sides(event, key, side);
    if (key > 0 && key < 256 && std::exchange(RunnerState().ru_taken[size_t(key)], false)) return;
    Direct(event, false);
    return FormKeyUp(key);
  }
  case EEventKind::Character: return FormKeyPress(event.ev_character);
  case EEventKind::MouseDown: return FormMouseDown(event.ev_button);
  case EEventKind::MouseUp: return FormMouseUp(event.ev_button);
  case EEventKind::MouseMove: return FormMouseMove(event.ev_x, event.ev_y);
  case EEventKind::WheelUp: return FormMouseWheelUp();
  case EEventKind::WheelDown: return FormMouseWheelDown();
  case EEventKind::Close: return FormCloseQuery();
  case EEventKind::Resized: return Window_Resize();
  case EEventKind::Exposed: return Window_Paint();
  case EEventKind::JoyAxis:
  case EEventKind::JoyButtonDown:
  case EEventKind::JoyButtonUp:
  case EEventKind::JoyPov:
  case EEventKind::JoyAdded:
  case EEventKind::JoyRemoved: return OnJoystick(event);
  }
}

void TCallback::FormKeyDown(int32_t key) {
  if (key < 0 || key > 255) return;
  RStepInput& input = StepInput();
  const int32_t k = input.si_keymap[size_t(key)];
  if (k < 0 || k > 255) return;
  input.si_key = input.si_lastkey = k;
  if (!input.si_keyheld[size_t(k)]) input.si_keypressed[size_t(k)] = true;
  input.si_keyheld[size_t(k)] = true;
}

void TCallback::FormKeyPress(uint32_t character) {
  RStepInput& input = StepInput();
  input.si_lastchar = character;
  std::string& s = input.si_string;
  if (const size_t count = CodePointCount(s); count > kKeyStringLimit) {
    size_t cut = 0;
    for (size_t drop = count - kKeyStringLimit; drop > 0; --drop) {
      ++cut;
      while (cut < s.size() && (uint8_t(s[cut]) & 0xC0) == 0x80) ++cut;
    }
    s.erase(0, cut);
  }
  if (character == 8) {
    while (!s.empty() && (uint8_t(s.back()) & 0xC0) == 0x80) s.pop_back();
    if (!s.empty()) s.pop_back();
  } else if (character > 31 && character <= 0x10FFFF) {
    AppendCharacter(s, character);
  }
}

void TCallback::FormKeyUp(int32_t key) {
  if (key < 0 || key > 255) return;
  RStepInput& input = StepInput();
  const int32_t k = input.si_keymap[size_t(key)];
  if (k < 0 || k > 255) return;
  if (k == input.si_key) input.si_key = 0;
  input.si_keyheld[size_t(k)] = false;
  input.si_keyreleased[size_t(k)] = true;
}

void TCallback::FormMouseDown(int32_t button) {
  if (button < 1 || button > 3) return;
  RStepInput& input = StepInput();
  input.si_button = input.si_lastbutton = button;
  input.si_buttonheld[size_t(button)] = true;
  input.si_buttonpressed[size_t(button)] = true;
}

void TCallback::FormMouseUp(int32_t button) {
  if (button < 1 || button > 3) return;
  RStepInput& input = StepInput();
  input.si_button = 0;
  input.si_buttonheld[size_t(button)] = false;
  input.si_buttonreleased[size_t(button)] = true;
}

void TCallback::FormMouseMove(int32_t x, int32_t y) {
  WindowState().ws_pointerx = x;
  WindowState().ws_pointery = y;
}

void TCallback::FormMouseWheelUp() {
  StepInput().si_wheelup = true;
}

void TCallback::FormMouseWheelDown() {
  StepInput().si_wheeldown = true;
}

// With the close button treated as Esc, Esc is made held without a press, so that the next step's
// function keys end the game when Esc may end it.
void TCallback::FormCloseQuery() {
  if (!GameData().gd_settings.gs_closeesc) return Perform_Event_All(ev_other, ev_close_button);
  RStepInput& input = StepInput();
  input.si_keyheld[vk_escape] = true;
  input.si_key = input.si_lastkey = vk_escape;
}

// ---- Pumping ------------------------------------------------------------------------------------

void IO_Ready() {
  RStepInput& input = StepInput();
  input.Clear();
  input.si_keymap = RStepInput::IdentityMap();
  input.si_numlock = Events().NumLock();
  RWindowState& ws = WindowState();
  if (TGameWindow* window = GameWindow()) window->MouseInClient(ws.ws_pointerx, ws.ws_pointery);
  Recording() = true;
  if (ws.ws_pointerx || ws.ws_pointery) {
    REvent pointer{EEventKind::MouseMove};
    pointer.ev_x = ws.ws_pointerx, pointer.ev_y = ws.ws_pointery;
    Record(pointer);
  }
  for (int32_t j = 1; j <= 2; ++j) {
    const RJoystickState& joy = input.si_joystick[size_t(j - 1)];
    if (!joy.js_present) continue;
    REvent e{EEventKind::JoyAxis};
    e.ev_joy = j;
    for (e.ev_axis = 0; e.ev_axis < 6; ++e.ev_axis)
      if ((e.ev_value = joy.js_axis[size_t(e.ev_axis)]) != 32767) Record(e);
    e.ev_kind = EEventKind::JoyButtonDown;
    for (e.ev_button = 1; e.ev_button <= 32; ++e.ev_button)
      if (joy.js_buttons[size_t(e.ev_button)]) Record(e);
    e.ev_kind = EEventKind::JoyPov;
    if ((e.ev_value = joy.js_pov) != 65535) Record(e);
  }
}

void IO_Reset() {
  StepInput() = RStepInput();
  Recording() = false;
  Injected().clear();
  Replay().Clear();
  Recorder().Close();
}

namespace {

// Keys the game sent itself come first: they were sent before anything now pending arrived.
void DeliverInjected() {
  while (!Injected().empty()) {
    const REvent event = Injected().front();
    Injected().pop_front();
    Deliver(event);
  }
}

// The network too: a session must stay alive while a dialog or a wait holds the game.
void PumpDevices() {
  static TDeviceSink devices;
  Events().PumpEvents(devices);
  Multiplayer_Service();
}

} // namespace

void IO_Pump() {
  DeliverInjected();
  PumpDevices();
}

void IO_PumpBeforeStep() {
  static TReplaySink replayed;
  DeliverInjected();
  Replay().DeliverUpTo(RunState().rs_steps + 1, replayed);
  PumpDevices();
}

void IO_InjectKey(int32_t key, bool down) {
  // A game that sends keys in a loop without ever pumping must not fill the memory.
  constexpr size_t kMostInjected = 4096;
  if (Injected().size() >= kMostInjected) return;
  REvent event{down ? EEventKind::KeyDown : EEventKind::KeyUp};
  event.ev_key = key;
  Injected().push_back(event);
}

bool IO_WaitUntil(const std::function<bool()>& done, int64_t pause) {
  static TReplaySink replayed;
  for (;;) {
    IO_Pump();
    if (done()) return true;
    const bool gotAny = Replay().DeliverNextStep(replayed);
    if (done()) return true;
    if (Run_StopPending()) return false;
    // Waiting on a virtual clock brings no new input.
    if (Clock().IsVirtual() && !gotAny && Injected().empty()) return false;
    Clock().SleepMicroseconds(pause);
  }
}

void IO_SetModal(TEventSink* sink) {
  RunnerState().ru_modal = sink;
}

void IO_WaitForKey() {
  StepInput().si_key = 0;
  IO_WaitUntil([] { return StepInput().si_key != 0; }, 50000);
}

void IO_WaitForButton() {
  StepInput().si_button = 0;
  IO_WaitUntil([] { return StepInput().si_button != 0; }, 50000);
}

bool IO_WindowActive() {
  if (Replay().Active()) return true;
  TGameWindow* window = GameWindow();
  return !window || window->Active();
}

// ---- The step's handlers ------------------------------------------------------------------------

namespace {

// Keyboard-like events of one type for the keys that pass test, then "no key" or "any key".
template <typename Test>
void Handle_Keys(int32_t type, Test test) {
  bool any = false;
  for (int32_t key = 8; key <= 255; ++key) {
    if (!test(key)) continue;
    any = true;
    Dispatch(type, key);
  }
  Dispatch(type, any ? vk_anykey : vk_nokey);
}

bool UnderMouse(const CInstance& inst) {
  const RStepInput& input = StepInput();
  return inst.Collision_Point(true, input.si_mousex, input.si_mousey);
}

bool UnderPreviousMouse(const CInstance& inst) {
  const RStepInput& input = StepInput();
  return inst.Collision_Point(true, input.si_mousexprev, input.si_mouseyprev);
}

// Joystick events: 16..19 for the directions and 21..28 for buttons 1..8 of joystick 1; joystick 2
// 15 numbers further.
constexpr int32_t kJoystickLeft = 16, kJoystickButton1 = 21, kJoystickOffset = 15;
constexpr int32_t kAxisLow = 20000, kAxisHigh = 44000;

} // namespace

void Handle_Keyboard() {
  const RStepInput& input = StepInput();
  Handle_Keys(ev_keyboard,
              [&](int32_t k) { return input.si_keyheld[size_t(k)] || input.si_keypressed[size_t(k)]; });
  Handle_Keys(ev_keypress, [&](int32_t k) { return bool(input.si_keypressed[size_t(k)]); });
  Handle_Keys(ev_keyrelease, [&](int32_t k) { return bool(input.si_keyreleased[size_t(k)]); });
}

void Handle_Joystick() {
  for (int32_t j = 0; j < 2; ++j) {
    const RJoystickState& joy = StepInput().si_joystick[size_t(j)];
    if (!joy.js_present) continue;
    const int32_t base = j * kJoystickOffset;
    const int32_t x = joy.js_axis[0], y = joy.js_axis[1];
    if (x < kAxisLow) Dispatch(ev_mouse, base + kJoystickLeft);
    if (x > kAxisHigh) Dispatch(ev_mouse, base + kJoystickLeft + 1);
    if (y < kAxisLow) Dispatch(ev_mouse, base + kJoystickLeft + 2);
    if (y > kAxisHigh) Dispatch(ev_mouse, base + kJoystickLeft + 3);
    for (int32_t b = 1; b <= 8; ++b)
      if (joy.js_buttons[size_t(b)]) Dispatch(ev_mouse, base + kJoystickButton1 + b - 1);
    if (New_Room() != kRoomNone) return;
  }
}

void Handle_Mouse() {
  RStepInput& input = StepInput();
  input.si_mousexprev = input.si_mousex;
  input.si_mouseyprev = input.si_mousey;
  int32_t x = 0, y = 0;
  Mouse_ClientToRoom(WindowState().ws_pointerx, WindowState().ws_pointery, x, y);
  input.si_mousex = x, input.si_mousey = y;
  const bool held[] = {false, input.si_buttonheld[1] || input.si_buttonpressed[1],
                       input.si_buttonheld[2] || input.si_buttonpressed[2],
                       input.si_buttonheld[3] || input.si_buttonpressed[3]};
  bool any = false;
  // Buttons 1 to 3 are the left, right and middle events of each group, in that order.
  for (int32_t button = 1; button <= 3; ++button) {
    if (!held[button]) continue;
    any = true;
    DispatchWhere(ev_mouse, ev_left_button + button - 1, UnderMouse);
    Dispatch(ev_mouse, ev_global_left_button + button - 1);
  }
  if (!any) DispatchWhere(ev_mouse, ev_no_button, UnderMouse);
  for (int32_t button = 1; button <= 3; ++button) {
    if (!input.si_buttonpressed[size_t(button)]) continue;
    DispatchWhere(ev_mouse, ev_left_press + button - 1, UnderMouse);
    Dispatch(ev_mouse, ev_global_press);
    Dispatch(ev_mouse, ev_global_left_press + button - 1);
  }
  for (int32_t button = 1; button <= 3; ++button) {
    if (!input.si_buttonreleased[size_t(button)]) continue;
    DispatchWhere(ev_mouse, ev_left_release + button - 1, UnderMouse);
    Dispatch(ev_mouse, ev_global_release);
    Dispatch(ev_mouse, ev_global_left_release + button - 1);
  }
  DispatchWhere(ev_mouse, ev_mouse_enter,
                [](const CInstance& i) { return UnderMouse(i) && !UnderPreviousMouse(i); });
  DispatchWhere(ev_mouse, ev_mouse_leave,
                [](const CInstance& i) { return !UnderMouse(i) && UnderPreviousMouse(i); });
  if (input.si_wheelup) Dispatch(ev_mouse, ev_mouse_wheel_up);
  if (input.si_wheeldown) Dispatch(ev_mouse, ev_mouse_wheel_down);
}

} // namespace vl
