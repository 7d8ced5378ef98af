// The SDL backend: dialogs, timers, window messages, the display, OpenGL contexts and sound.
#include "platform/backend/sdl/Platform_Sdl.h"

#include "platform/Platform_Choosers.h"
#include "platform/Platform_Keys.h"
#include "platform/Platform_Library.h"
#include "platform/Platform_Process.h"
#include "platform/Platform_Signal.h"
#include "platform/backend/sdl/Platform_Sdl_Api.h"
#include "platform/render/gl/Platform_Gl.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string_view>
#include <thread>

namespace vl {

namespace {

class TSdlDialogs final : public TDialogs {
public:
  // The title lives in the RSdlShared object this class shares with the window service built
  // beside it; every box shown after SetTitle carries the new title.
  explicit TSdlDialogs(std::shared_ptr<RSdlShared> shared) : m_shared(std::move(shared)) {}

  void SetTitle(const std::string& title) override { m_shared->sh_title = title; }

  // Without a way to show a box (no window manager, dummy video driver) the text goes to stderr. A
  // stop request closes a box with its default answer.
  void ShowMessage(const std::string& text) override {
    TModalScope modal;
    // A TModalScope is alive for as long as the box is up; SDL returns nonzero when it cannot show
    // a box.
    if (Sdl().SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, Title(), text.c_str(), nullptr) != 0)
      std::fprintf(stderr, "%s\n", text.c_str());
  }

  bool AskYesNo(const std::string& text, bool defaultYes) override {
    // The button ids are 1 for Yes and 0 for No, and the return key presses the default.
    const SDL_MessageBoxButtonData buttons[] = {
        {defaultYes ? Uint32(SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT) : 0u, 1, "Yes"},
        {defaultYes ? 0u : Uint32(SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT), 0, "No"},
    };
    const SDL_MessageBoxData data{
        SDL_MESSAGEBOX_INFORMATION, nullptr, Title(), text.c_str(), 2, buttons, nullptr};
    // Preset to the default, so the answer stays the default if SDL sets no id.
    int answer = defaultYes ? 1 : 0;
    TModalScope modal;
    if (Sdl().SDL_ShowMessageBox(&data, &answer) != 0) {
      std::fprintf(stderr, "%s [%s]\n", text.c_str(), defaultYes ? "Yes" : "No");
      return defaultYes;
    }
    return answer == 1;
  }

  // Esc and the window's close give 0.
  int32_t AskButtons(const std::string& text, const std::array<std::string, 3>& captions,
                     int32_t defaultButton) override {
    // Each button's text points into labels; the array of three is never resized, so those
    // pointers stay valid while the box is shown.
    std::array<std::string, 3> labels;
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (int32_t b = 1; b <= 3; ++b) {
      const std::string& caption = captions[size_t(b - 1)];
      // An empty caption gives no button, and every button keeps its caption's number as its id,
      // so captions {"&Yes", "", "&Cancel"} show two buttons with ids 1 and 3.
      if (caption.empty()) continue;
      for (size_t i = 0; i < caption.size(); ++i) {
        // A trailing '&' has nothing after it and is shown as it stands.
        if (caption[i] == '&' && i + 1 < caption.size()) ++i; // "&x" shows x, "&&" an "&"
        labels[size_t(b - 1)] += caption[i];
      }
      buttons.push_back({b == defaultButton ? Uint32(SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT) : 0u, b,
                         labels[size_t(b - 1)].c_str()});
    }
    const SDL_MessageBoxData data{SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                                  nullptr,
                                  Title(),
                                  text.c_str(),
                                  int(buttons.size()),
                                  buttons.data(),
                                  nullptr};
    int answer = defaultButton;
    TModalScope modal;
    if (Sdl().SDL_ShowMessageBox(&data, &answer) != 0) {
      std::fprintf(stderr, "%s\n", text.c_str());
      return defaultButton;
    }
    // A negative id, which SDL reports when the box closes without a button, becomes 0.
    return answer < 0 ? 0 : answer;
  }

  // No text field in a message box: the preset is the answer until the runner draws its own.
  std::string AskText(const std::string& text, const std::string& preset) override {
    std::fprintf(stderr, "%s [%s]\n", text.c_str(), preset.c_str());
    return preset;
  }

  // The items as the buttons of a box, separators left out.
  int32_t AskMenu(const std::vector<std::string>& captions) override {
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (size_t i = 0; i < captions.size(); ++i)
      if (captions[i] != "-") buttons.push_back({0, int(i), captions[i].c_str()});
    const SDL_MessageBoxData data{SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                                  nullptr,
                                  Title(),
                                  "",
                                  int(buttons.size()),
                                  buttons.data(),
                                  nullptr};
    int answer = -1;
    TModalScope modal;
    // A box that cannot be shown counts as no choice.
    if (Sdl().SDL_ShowMessageBox(&data, &answer) != 0) return -1;
    return answer;
  }

  // The desktop's own choosers; without one installed they answer as cancelled.
  std::optional<int32_t> ChooseColor(int32_t preset) override {
    // A chooser that is cancelled, or fails, gives no output and so no colour; ChosenColor reads
    // whatever output there is.
    const std::optional<std::string> answer = Choose(ColorChooserCommand(FindChooserTool(), preset));
    return answer ? ChosenColor(*answer) : std::nullopt;
  }
  bool HasChooser() override { return FindChooserTool() != EChooserTool::None; }
  std::string ChooseFile(bool save, const std::string& filter, const std::string& name) override {
    std::error_code ec;
    // The file chooser starts in the current folder; if that cannot be read, ec keeps the failure
    // and the folder is empty.
    const std::string folder = std::filesystem::current_path(ec).string();
    return ChosenPath(Choose(FileChooserCommand(FindChooserTool(), save, filter, folder, name)).value_or(""));
  }
  std::string ChooseFolder(const std::string& caption, const std::string& start) override {
    return ChosenPath(Choose(FolderChooserCommand(FindChooserTool(), caption, start)).value_or(""));
  }

  // A message box stands in for the error window.
  EErrorAnswer ShowError(const std::vector<std::string>& lines, size_t first, bool ignoreVisible) override {
    std::string text;
    // The box shows every line, while the stderr fallback prints only those from first on.
    for (const std::string& line : lines) text += line + "\n";
    // Abort takes both the return and the escape key, so closing the box gives Abort.
    std::vector<SDL_MessageBoxButtonData> buttons = {
        {Uint32(SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT) | Uint32(SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT),
         int(EErrorAnswer::Abort), "Abort"}};
    if (ignoreVisible) buttons.push_back({0, int(EErrorAnswer::Ignore), "Ignore"});
    buttons.push_back({0, int(EErrorAnswer::Copy), "Copy"});
    buttons.push_back({0, int(EErrorAnswer::Clear), "Clear"});
    const SDL_MessageBoxData data{SDL_MESSAGEBOX_ERROR, nullptr,        "Error Messages", text.c_str(),
                                  int(buttons.size()),  buttons.data(), nullptr};
    // Preset to Abort, so the answer stays Abort if SDL sets no id.
    int answer = int(EErrorAnswer::Abort);
    TModalScope modal;
    if (Sdl().SDL_ShowMessageBox(&data, &answer) != 0) {
      for (size_t i = first; i < lines.size(); ++i) std::fprintf(stderr, "%s\n", lines[i].c_str());
      return EErrorAnswer::Abort;
    }
    // Copy puts the whole text on the clipboard before the answer goes back to the caller.
    if (answer == int(EErrorAnswer::Copy)) Sdl().SDL_SetClipboardText(text.c_str());
    return EErrorAnswer(answer);
  }

private:
  const char* Title() const { return m_shared->sh_title.c_str(); }

  static std::optional<std::string> Choose(const std::vector<std::string>& command) {
    // An empty command means no chooser tool was found; the user is told on stderr, and the caller
    // gets no answer, as for a cancel.
    if (command.empty()) {
      std::fprintf(stderr, "vlrun: no chooser program (zenity or kdialog) is installed\n");
      return std::nullopt;
    }
    // The chooser runs as a child process; the modal scope lets a stop request end it so that the
    // run can go on.
    TModalScope modal;
    return RunForOutput(command);
  }

  std::shared_ptr<RSdlShared> m_shared;
};

class TSdlClock final : public TClock {
public:
  int64_t Microseconds() override {
    // Microseconds since the clock was made, on the steady clock, so changes to the wall time do
    // not move it.
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - m_start)
        .count();
  }
  void SleepMicroseconds(int64_t us) override {
    // Zero and negative spans return at once without sleeping.
    if (us > 0) std::this_thread::sleep_for(std::chrono::microseconds(us));
  }
  bool IsVirtual() const override { return false; }

private:
  std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

// The virtual-key code of an SDL key: letters and digits as the layout types them, every other key
// by its place.
int32_t VirtualKey(const SDL_Keysym& key) {
  // The Num Lock state is passed in because it decides what the keypad keys mean.
  return VirtualKeyOf(int32_t(key.sym), int32_t(key.scancode), (Sdl().SDL_GetModState() & KMOD_NUM) != 0);
}

int32_t Button(Uint8 button) {
  switch (button) {
  case SDL_BUTTON_LEFT: return 1;
  case SDL_BUTTON_RIGHT: return 2;
  case SDL_BUTTON_MIDDLE: return 3;
  // Buttons other than left, right and middle give 0, and PumpEvents drops their events.
  default: return 0;
  }
}

// The code points of UTF-8 text, one Character event each.
void DeliverText(const char* text, TEventSink& sink) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  while (*s) {
    uint32_t cp = *s++;
    // The lead byte decides how many continuation bytes follow and keeps its low bits; a byte
    // below 0xC0 stands for itself.
    int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
    if (extra) cp &= 0x3Fu >> extra;
    // For "é" (0xC3 0xA9): 0xC3 & 0x1F = 3, then 3 << 6 | 0x29 = 0xE9.
    for (; extra > 0 && (*s & 0xC0) == 0x80; --extra) cp = (cp << 6) | (*s++ & 0x3Fu);
    REvent event;
    event.ev_kind = EEventKind::Character;
    // A character cut short, with continuation bytes missing before the next lead byte or the end,
    // becomes U+FFFD.
    event.ev_character = extra ? 0xFFFD : cp;
    sink.OnEvent(event);
  }
}

// SDL's -32768..32767 on the 0..65535 scale, with 0 at the centre 32767 and both ends reached.
int32_t AxisRaw(int32_t v) {
  // Negative and positive halves scale apart so that both ends are reached: -32768 gives 0, 0
  // gives 32767 and 32767 gives 65535.
  return v < 0 ? (v + 32768) * 32767 / 32768 : 32767 + v * 32768 / 32767;
}

// A hat or pad direction in hundredths of a degree clockwise from up; 65535 centred.
int32_t PovOf(bool up, bool right, bool down, bool left) {
  // dx and dy are each -1, 0 or 1. Opposite directions held together cancel, so up with down and
  // nothing sideways reads as centred.
  const int32_t dx = (right ? 1 : 0) - (left ? 1 : 0), dy = (down ? 1 : 0) - (up ? 1 : 0);
  static constexpr int32_t kAngles[3][3] = {{31500, 0, 4500}, {27000, 65535, 9000}, {22500, 18000, 13500}};
  // The row comes from dy and the column from dx: up with right is dy -1, dx 1, which gives
  // kAngles[0][2] = 4500.
  return kAngles[dy + 1][dx + 1];
}

// One of the two joysticks: the device and what the game was last told about it. A device with a
// game-controller mapping gives its sticks, triggers and buttons in the standard order.
struct RSdlJoystick {
  SDL_Joystick* sj_joystick = nullptr;
  SDL_GameController* sj_pad = nullptr;
  // The last values reported start centred with no buttons down, so a device at rest reports
  // nothing at its first pump.
  int32_t sj_axis[6] = {32767, 32767, 32767, 32767, 32767, 32767};
  uint32_t sj_buttons = 0;
  int32_t sj_pov = 65535;

  bool Open() const { return sj_joystick != nullptr; }
  // For a game controller only the controller is closed, since its joystick was taken from it. The
  // reset afterwards makes the slot free and the last values centred again.
  void Close() {
    if (sj_pad)
      Sdl().SDL_GameControllerClose(sj_pad);
    else if (sj_joystick)
      Sdl().SDL_JoystickClose(sj_joystick);
    *this = RSdlJoystick();
  }
  RJoystickInfo Info() const {
    RJoystickInfo info;
    const char* name = sj_pad ? Sdl().SDL_GameControllerName(sj_pad) : Sdl().SDL_JoystickName(sj_joystick);
    info.ji_name = name ? name : "";
    if (sj_pad) {
      // A mapped controller always claims five axes and eleven buttons, matching what Read fills
      // in and kOrder.
      info.ji_axes = 5, info.ji_buttons = 11, info.ji_pov = true;
    } else {
      // A plain joystick shows at most six axes and 32 buttons, because the game's arrays and the
      // button mask hold no more.
      info.ji_axes = std::min(Sdl().SDL_JoystickNumAxes(sj_joystick), 6);
      info.ji_buttons = std::min(Sdl().SDL_JoystickNumButtons(sj_joystick), 32);
      info.ji_pov = Sdl().SDL_JoystickNumHats(sj_joystick) > 0;
    }
    return info;
  }
  // The state now, on the game's scales.
  void Read(int32_t axis[6], uint32_t& buttons, int32_t& pov) const {
    // Anything the device does not fill reads as centred and released.
    for (int i = 0; i < 6; ++i) axis[i] = 32767;
    buttons = 0;
    if (sj_pad) {
      auto a = [&](SDL_GameControllerAxis which) {
        return int32_t(Sdl().SDL_GameControllerGetAxis(sj_pad, which));
      };
      axis[0] = AxisRaw(a(SDL_CONTROLLER_AXIS_LEFTX));
      axis[1] = AxisRaw(a(SDL_CONTROLLER_AXIS_LEFTY));
      // Both triggers share one axis, which rests at the centre: the left trigger raises it and
      // the right one lowers it. Left fully in with right out gives 32767 + 32767 = 65534, and
      // both fully in give the centre again.
      axis[2] = std::clamp(32767 + (a(SDL_CONTROLLER_AXIS_TRIGGERLEFT) - a(SDL_CONTROLLER_AXIS_TRIGGERRIGHT)),
                           0, 65535);
      axis[3] = AxisRaw(a(SDL_CONTROLLER_AXIS_RIGHTY));
      axis[4] = AxisRaw(a(SDL_CONTROLLER_AXIS_RIGHTX));
      static constexpr SDL_GameControllerButton kOrder[] = {SDL_CONTROLLER_BUTTON_A,
                                                            SDL_CONTROLLER_BUTTON_B,
                                                            SDL_CONTROLLER_BUTTON_X,
                                                            SDL_CONTROLLER_BUTTON_Y,
                                                            SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
                                                            SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
                                                            SDL_CONTROLLER_BUTTON_BACK,
                                                            SDL_CONTROLLER_BUTTON_START,
                                                            SDL_CONTROLLER_BUTTON_LEFTSTICK,
                                                            SDL_CONTROLLER_BUTTON_RIGHTSTICK,
                                                            SDL_CONTROLLER_BUTTON_GUIDE};
      // The button at kOrder[i] sets bit i, so A is bit 0, which Report sends as button 1.
      for (size_t i = 0; i < std::size(kOrder); ++i)
        if (Sdl().SDL_GameControllerGetButton(sj_pad, kOrder[i])) buttons |= 1u << i;
      auto b = [&](SDL_GameControllerButton which) {
        return Sdl().SDL_GameControllerGetButton(sj_pad, which) != 0;
      };
      pov = PovOf(b(SDL_CONTROLLER_BUTTON_DPAD_UP), b(SDL_CONTROLLER_BUTTON_DPAD_RIGHT),
                  b(SDL_CONTROLLER_BUTTON_DPAD_DOWN), b(SDL_CONTROLLER_BUTTON_DPAD_LEFT));
      return;
    }
    const int axes = std::min(Sdl().SDL_JoystickNumAxes(sj_joystick), 6);
    for (int i = 0; i < axes; ++i) axis[i] = AxisRaw(Sdl().SDL_JoystickGetAxis(sj_joystick, i));
    const int count = std::min(Sdl().SDL_JoystickNumButtons(sj_joystick), 32);
    for (int i = 0; i < count; ++i)
      if (Sdl().SDL_JoystickGetButton(sj_joystick, i)) buttons |= 1u << i;
    const Uint8 hat =
        Sdl().SDL_JoystickNumHats(sj_joystick) > 0 ? Sdl().SDL_JoystickGetHat(sj_joystick, 0) : 0;
    pov = PovOf(hat & SDL_HAT_UP, hat & SDL_HAT_RIGHT, hat & SDL_HAT_DOWN, hat & SDL_HAT_LEFT);
  }
};

class TSdlEvents final : public TEventSource {
public:
  // If the joystick subsystem cannot start, no mappings are taken.
  TSdlEvents() { m_joysticks = Sdl().SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0; }
  ~TSdlEvents() override {
    for (RSdlJoystick& joy : m_joy) joy.Close();
    if (m_joysticks) Sdl().SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
  }

  int32_t AddControllerMappings(std::string_view text) override {
    if (!m_joysticks) return 0;
    int32_t taken = 0;
    // Splits the text into lines: find gives npos on the last line, which min turns into the
    // text's size, and start then passes the end.
    for (size_t start = 0; start < text.size();) {
      const size_t end = std::min(text.find('\n', start), text.size());
      std::string line(text.substr(start, end - start));
      start = end + 1;
      // Handles both \n and \r\n line ends; blank lines and lines starting with '#' are skipped.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      // Counts only the mappings SDL accepted, whether added or updated; SDL returns a negative
      // value for a line it refuses.
      taken += Sdl().SDL_GameControllerAddMapping(line.c_str()) >= 0;
    }
    return taken;
  }

  void PumpEvents(TEventSink& sink) override {
    SDL_Event e;
    // Drains every queued event before the joysticks are looked at.
    while (Sdl().SDL_PollEvent(&e)) {
      REvent event;
      switch (e.type) {
      case SDL_QUIT: event.ev_kind = EEventKind::Close; break;
      case SDL_WINDOWEVENT:
        // Other window events are not passed on.
        if (e.window.event == SDL_WINDOWEVENT_CLOSE)
          event.ev_kind = EEventKind::Close;
        else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          event.ev_kind = EEventKind::Resized;
        else if (e.window.event == SDL_WINDOWEVENT_EXPOSED)
          event.ev_kind = EEventKind::Exposed;
        else
          continue;
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        event.ev_kind = e.type == SDL_KEYDOWN ? EEventKind::KeyDown : EEventKind::KeyUp;
        event.ev_key = VirtualKey(e.key.keysym);
        event.ev_side = SideKeyOf(int32_t(e.key.keysym.scancode));
        // Keys without a virtual key are dropped rather than sent as 0.
        if (!event.ev_key) continue;
        break;
      // Text input goes straight to the sink as Character events, and continue skips the shared
      // OnEvent below.
      case SDL_TEXTINPUT: DeliverText(e.text.text, sink); continue;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        event.ev_kind = e.type == SDL_MOUSEBUTTONDOWN ? EEventKind::MouseDown : EEventKind::MouseUp;
        event.ev_button = Button(e.button.button);
        if (!event.ev_button) continue;
        break;
      case SDL_MOUSEWHEEL:
        // A purely horizontal scroll has y 0 and is dropped.
        if (e.wheel.y == 0) continue;
        event.ev_kind = e.wheel.y > 0 ? EEventKind::WheelUp : EEventKind::WheelDown;
        break;
      case SDL_MOUSEMOTION:
        event.ev_kind = EEventKind::MouseMove;
        event.ev_x = e.motion.x, event.ev_y = e.motion.y;
        break;
      case SDL_JOYDEVICEADDED:
      // Arrivals and removals only raise a flag; the slots are sorted out once, after the queue is
      // empty.
      case SDL_JOYDEVICEREMOVED: m_plugged = true; continue;
      default: continue;
      }
      sink.OnEvent(event);
    }
    // Replug runs before Report, so a newly opened device's first readings are sent after its
    // JoyAdded.
    if (m_plugged) Replug(sink);
    for (int32_t j = 0; j < 2; ++j)
      if (m_joy[j].Open()) Report(j + 1, m_joy[j], sink);
  }

  bool JoystickInfo(int32_t joy, RJoystickInfo& info) override {
    // Joysticks are numbered 1 and 2 for the game, held at indexes 0 and 1.
    if (joy < 1 || joy > 2 || !m_joy[joy - 1].Open()) return false;
    info = m_joy[joy - 1].Info();
    return true;
  }
  bool NumLock() override { return (Sdl().SDL_GetModState() & KMOD_NUM) != 0; }
  void SetNumLock(bool on) override {
    const SDL_Keymod mods = Sdl().SDL_GetModState();
    // Only the Num Lock bit is changed; the other modifiers are kept.
    Sdl().SDL_SetModState(SDL_Keymod(on ? (mods | KMOD_NUM) : (mods & ~KMOD_NUM)));
  }

private:
  // Devices that left give up their place; free places take the first devices found that are not
  // in use yet.
  void Replug(TEventSink& sink) {
    m_plugged = false;
    for (int32_t j = 0; j < 2; ++j) {
      // Devices still attached keep their slot.
      if (!m_joy[j].Open() || Sdl().SDL_JoystickGetAttached(m_joy[j].sj_joystick)) continue;
      m_joy[j].Close();
      REvent gone{EEventKind::JoyRemoved};
      gone.ev_joy = j + 1;
      sink.OnEvent(gone);
    }
    for (int index = 0, count = Sdl().SDL_NumJoysticks(); index < count; ++index) {
      const SDL_JoystickID id = Sdl().SDL_JoystickGetDeviceInstanceID(index);
      // A device that already holds a slot is skipped, so each device gets at most one slot.
      if (InUse(id)) continue;
      // The first free slot; once both are taken the search stops.
      const int32_t j = !m_joy[0].Open() ? 0 : !m_joy[1].Open() ? 1 : -1;
      if (j < 0) break;
      RSdlJoystick& joy = m_joy[j];
      // A device with a controller mapping is opened as a game controller; if that fails sj_pad
      // stays null and the device is opened as a plain joystick.
      if (Sdl().SDL_IsGameController(index) && (joy.sj_pad = Sdl().SDL_GameControllerOpen(index)))
        joy.sj_joystick = Sdl().SDL_GameControllerGetJoystick(joy.sj_pad);
      else
        joy.sj_joystick = Sdl().SDL_JoystickOpen(index);
      // A device that fails to open leaves its slot free for the next device in the list.
      if (!joy.Open()) continue;
      REvent added{EEventKind::JoyAdded};
      added.ev_joy = j + 1;
      sink.OnEvent(added);
    }
  }
  bool InUse(SDL_JoystickID id) const {
    for (const RSdlJoystick& joy : m_joy)
      if (joy.Open() && Sdl().SDL_JoystickInstanceID(joy.sj_joystick) == id) return true;
    return false;
  }
  // What changed since the last pump, as events.
  static void Report(int32_t j, RSdlJoystick& joy, TEventSink& sink) {
    // Reads the current state, compares it with the last values reported, and sends one event per
    // difference, so a still device sends nothing.
    int32_t axis[6];
    uint32_t buttons = 0;
    int32_t pov = 65535;
    joy.Read(axis, buttons, pov);
    for (int32_t i = 0; i < 6; ++i) {
      if (axis[i] == joy.sj_axis[i]) continue;
      joy.sj_axis[i] = axis[i];
      REvent event{EEventKind::JoyAxis};
      event.ev_joy = j, event.ev_axis = i, event.ev_value = axis[i];
      sink.OnEvent(event);
    }
    for (int32_t i = 0; i < 32; ++i) {
      const uint32_t bit = 1u << i;
      // A button whose bit did not change is skipped; every bit that did sends a down or up event,
      // numbered from 1.
      if ((buttons & bit) == (joy.sj_buttons & bit)) continue;
      REvent event{(buttons & bit) ? EEventKind::JoyButtonDown : EEventKind::JoyButtonUp};
      event.ev_joy = j, event.ev_button = i + 1;
      sink.OnEvent(event);
    }
    joy.sj_buttons = buttons;
    if (pov != joy.sj_pov) {
      joy.sj_pov = pov;
      REvent event{EEventKind::JoyPov};
      event.ev_joy = j, event.ev_value = pov;
      sink.OnEvent(event);
    }
  }

  bool m_joysticks = false;
  // True at start so that the first pump opens the devices already plugged in.
  bool m_plugged = true; // devices present at start are found at the first pump
  RSdlJoystick m_joy[2];
};

// The desktop's size and rate never change: full screen is a borderless window over the desktop.
// A colour depth of 16 or 32 bits is kept and reported; drawing is 32-bit whatever it says.
class TSdlDisplay final : public TDisplay {
public:
  RDisplayMode CurrentMode() override {
    SDL_DisplayMode mode;
    // If the desktop mode cannot be read, a mode of all zeros is returned.
    if (Sdl().SDL_GetCurrentDisplayMode(0, &mode) != 0) return {};
    return {mode.w, mode.h, m_bits ? m_bits : DesktopDepth(int32_t(SDL_BITSPERPIXEL(mode.format))),
            mode.refresh_rate};
  }
  bool SetMode(const RDisplayMode& wanted) override {
    // Only 16 and 32 are remembered; any other depth leaves the stored one and fails in TestMode.
    if (wanted.bits == 16 || wanted.bits == 32) m_bits = wanted.bits;
    return TestMode(wanted);
  }
  bool TestMode(const RDisplayMode& wanted) override {
    SDL_DisplayMode mode;
    if (Sdl().SDL_GetCurrentDisplayMode(0, &mode) != 0) return false;
    // A zero field matches anything. 1920 by 1080 at 60 Hz passes on such a desktop, while 800 by
    // 600 on it fails, since the desktop size never changes.
    return (!wanted.width || wanted.width == mode.w) && (!wanted.height || wanted.height == mode.h) &&
           (!wanted.frequency || wanted.frequency == mode.refresh_rate) &&
           (!wanted.bits || wanted.bits == 16 || wanted.bits == 32);
  }
  // Goes back to reporting the desktop's own depth.
  void RestoreMode() override { m_bits = 0; }

private:
  int32_t m_bits = 0; // the depth asked for; 0: the desktop's
};

// An OpenGL context on the game window; presenting swaps the window's buffers.
class TSdlGlContext final : public TGlContext {
public:
  TSdlGlContext(SDL_Window* window, SDL_GLContext context) : m_window(window), m_context(context) {}
  ~TSdlGlContext() override { Sdl().SDL_GL_DeleteContext(m_context); }
  bool MakeCurrent() override {
    // MakeCurrent is skipped when this context is already current.
    return Sdl().SDL_GL_GetCurrentContext() == m_context ||
           Sdl().SDL_GL_MakeCurrent(m_window, m_context) == 0;
  }
  bool IsEs() const override { return GlEsWanted(); }
  void* Proc(const char* name) override { return Sdl().SDL_GL_GetProcAddress(name); }
  bool HasWindow() const override { return true; }
  void DrawableSize(int32_t& width, int32_t& height) override {
    Sdl().SDL_GL_GetDrawableSize(m_window, &width, &height);
  }
  void SwapBuffers() override { Sdl().SDL_GL_SwapWindow(m_window); }
  void SetSwapInterval(int32_t interval) override { Sdl().SDL_GL_SetSwapInterval(interval); }
  // OpenGL cannot wait for the retrace without presenting: sleep to the next refresh period.
  void WaitForRetrace() override {
    SDL_DisplayMode mode{};
    const int display = Sdl().SDL_GetWindowDisplayIndex(m_window);
    // Without a known display or a positive refresh rate it returns at once.
    if (display < 0 || Sdl().SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0) return;
    // period is one refresh in counter ticks: at 60 Hz with 1,000,000,000 ticks a second it is
    // 16,666,666.
    const uint64_t frequency = Sdl().SDL_GetPerformanceFrequency(),
                   period = frequency / uint64_t(mode.refresh_rate);
    // Sleeps until the counter reaches its next whole multiple of the period. The delay is cut to
    // whole milliseconds, so 9.9 ms left gives a sleep of 9.
    const uint64_t now = Sdl().SDL_GetPerformanceCounter(), wait = period - now % period;
    Sdl().SDL_Delay(uint32_t(wait * 1000 / frequency));
  }

private:
  SDL_Window* m_window;
  SDL_GLContext m_context;
};

class TSdlRender final : public TRenderFactory {
public:
  std::unique_ptr<TRenderDevice> CreateDevice(TGameWindow* window, const RDeviceRequest& request,
                                              int32_t& error) override {
    // The dummy video driver shows nothing and has no OpenGL: draw off-screen, as headless runs do.
    if (const char* driver = Sdl().SDL_GetCurrentVideoDriver(); driver && std::string_view(driver) == "dummy")
      return CreateEglRenderFactory()->CreateDevice(window, request, error);
    SDL_Window* sdlWindow = window ? SdlWindowOf(*window) : nullptr;
    // The error codes are 1 when there is no SDL window, 2 when the context cannot be made and 3
    // when the device cannot be built on it.
    if (!sdlWindow) return error = 1, nullptr;
    const bool es = GlEsWanted();
    // Asks for OpenGL 3.3 core, or OpenGL ES 3.0 when ES is wanted; these attributes must be set
    // before the context is created.
    Sdl().SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    Sdl().SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    Sdl().SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                              es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GLContext context = Sdl().SDL_GL_CreateContext(sdlWindow);
    if (!context) return error = 2, nullptr;
    std::unique_ptr<TRenderDevice> device =
        CreateGlDevice(std::make_unique<TSdlGlContext>(sdlWindow, context), request);
    if (!device) error = 3;
    return device;
  }
};

class TSdlAudio final : public TAudioOutput {
public:
  ~TSdlAudio() override { Close(); }
  bool Open(const RAudioFormat& format, TAudioSource& source) override {
    // Reopening closes the device that is open first, and each open starts the audio subsystem
    // again, to be ended by Close.
    Close();
    if (Sdl().SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    m_source = &source;
    m_channels = format.af_channels;
    SDL_AudioSpec want{};
    want.freq = format.af_rate;
    // Samples are floats in the machine's byte order, so the callback can treat the stream as
    // float*.
    want.format = AUDIO_F32SYS;
    want.channels = Uint8(format.af_channels);
    want.samples = 1024;
    // SDL calls this on its audio thread. The frame count is bytes / 4 / channels: 1024 stereo
    // frames are 8192 bytes, and 8192 / 4 / 2 = 1024.
    want.callback = [](void* self, Uint8* stream, int bytes) {
      auto* audio = static_cast<TSdlAudio*>(self);
      audio->m_source->Fill(reinterpret_cast<float*>(stream),
                            bytes / int32_t(sizeof(float)) / audio->m_channels);
    };
    want.userdata = this;
    // Passing no obtained spec makes SDL convert to the format asked for.
    m_device = Sdl().SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    // A device that fails to open undoes the subsystem start, so Close has nothing left to do.
    if (!m_device) return Sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO), false;
    // A new device starts paused; unpausing starts the callbacks.
    Sdl().SDL_PauseAudioDevice(m_device, 0);
    return true;
  }
  void Close() override {
    // Nothing is open, so there is nothing to close.
    if (!m_device) return;
    Sdl().SDL_CloseAudioDevice(m_device);
    Sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // A zero id marks the output closed, so a second Close, or the destructor, does nothing.
    m_device = 0;
  }

private:
  SDL_AudioDeviceID m_device = 0;
  TAudioSource* m_source = nullptr;
  int32_t m_channels = 2;
};

class TSdlClipboard final : public TClipboard {
public:
  bool HasText() override { return Sdl().SDL_HasClipboardText() == SDL_TRUE; }
  std::string GetText() override {
    char* text = Sdl().SDL_GetClipboardText();
    // SDL allocates the text; it is copied, then freed with SDL_free, and a null pointer reads as
    // empty.
    std::string result = text ? text : "";
    Sdl().SDL_free(text);
    return result;
  }
  void SetText(const std::string& text) override { Sdl().SDL_SetClipboardText(text.c_str()); }
};

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// ALSA's own error lines (no sound card, at every retry of the device) are for those who trace a
// run: its error handler is replaced in the library SDL opens, when ALSA is there at all.
void QuietAlsa() {
  std::string ignored;
  // If the library does not load or the symbol does not bind, ALSA's handler is left as it is.
  void* alsa = OpenSharedLibrary("asound", 2, ignored);
  using THandler = void (*)(const char*, int, const char*, int, const char*, ...);
  int (*setHandler)(THandler) = nullptr;
  if (alsa && BindSymbol(alsa, "snd_lib_error_set_handler", setHandler, ignored)) setHandler(IgnoreAlsaError);
}

RSdlApi& SdlTable() {
  // One table for the whole process, filled in by LoadSdl and read through Sdl().
  static RSdlApi table;
  return table;
}

// Quits SDL once every service has gone.
struct RSdlLifetime {
  // The services hold this through sv_backend, so SDL_Quit runs when the last holder lets go.
  ~RSdlLifetime() { Sdl().SDL_Quit(); }
};

} // namespace

bool LoadSdl(std::string& error) {
  static std::string failure;
  // The load runs once; later calls get the same result, and after a failure the same message.
  static const bool loaded = [] {
    void* library = OpenSharedLibrary("SDL2-2.0", 0, failure);
// Each listed function adds an && BindSymbol term, so the chain stops at the first symbol that
// does not bind and loaded is then false.
#define VL_SDL_BIND(f) &&BindSymbol(library, #f, SdlTable().f, failure)
    return library VL_SDL_FUNCTIONS(VL_SDL_BIND);
#undef VL_SDL_BIND
  }();
  if (!loaded) error = failure;
  return loaded;
}

const RSdlApi& Sdl() {
  return SdlTable();
}

std::string SdlVersion() {
  std::string error;
  // An empty string means SDL could not be loaded; SdlFound relies on that.
  if (!LoadSdl(error)) return {};
  SDL_version version{};
  Sdl().SDL_GetVersion(&version);
  return "SDL " + std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
         std::to_string(version.patch);
}

std::unique_ptr<TServices> CreateSdlServices(bool traced) {
  std::string error;
  if (!LoadSdl(error)) {
    std::fprintf(stderr, "vlrun: cannot load SDL: %s\n", error.c_str());
    return nullptr;
  }
  // SDL's own warnings are for those who trace a run, not for players.
  if (!traced) {
    // Every SDL log line is dropped, and ALSA is quietened too.
    Sdl().SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
    QuietAlsa();
  }
  // A failed SDL_Init gives no services, without a message.
  if (Sdl().SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) return nullptr;
  // Without X or Wayland SDL falls back to a driver that shows nothing; a game would then run
  // invisibly until killed. Only a driver the user chose on purpose draws off-screen.
  const std::string_view driver = Sdl().SDL_GetCurrentVideoDriver() ? Sdl().SDL_GetCurrentVideoDriver() : "";
  // Setting SDL_VIDEODRIVER counts as the user's choice, so offscreen or dummy is kept only then;
  // otherwise SDL is shut down and no services are returned.
  if (!std::getenv("SDL_VIDEODRIVER") && (driver == "offscreen" || driver == "dummy")) {
    Sdl().SDL_Quit();
    return nullptr;
  }
  auto shared = std::make_shared<RSdlShared>();
  // The headless services are built only to take their fonts; the rest is dropped when headless
  // goes out of scope.
  std::unique_ptr<TServices> headless = CreateHeadlessServices();
  auto services = std::make_unique<TServices>();
  services->sv_backend = std::make_shared<RSdlLifetime>();
  services->sv_dialogs = std::make_unique<TSdlDialogs>(shared);
  services->sv_clock = std::make_unique<TSdlClock>();
  services->sv_events = std::make_unique<TSdlEvents>();
  services->sv_display = std::make_unique<TSdlDisplay>();
  services->sv_windows = CreateSdlWindows(shared);
  services->sv_render = std::make_unique<TSdlRender>();
  services->sv_audio = std::make_unique<TSdlAudio>();
  services->sv_fonts = std::move(headless->sv_fonts); // rasterizing is the same on every backend
  services->sv_clipboard = std::make_unique<TSdlClipboard>();
  // The disc drive comes from OpenCdDrive, where headless services use an empty drive.
  services->sv_cd = OpenCdDrive();
  return services;
}

} // namespace vl
