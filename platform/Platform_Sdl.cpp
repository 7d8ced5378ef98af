// The SDL backend: dialogs, timers, window messages, the display, OpenGL contexts and sound.
#include "platform/Platform_Sdl.h"

#include "platform/Platform_Gl.h"

#include <SDL.h>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <thread>

namespace vl {

namespace {

// Message boxes titled from the shared state, so a title set here is used by every later box; each
// box is shown without a parent window.
class TSdlDialogs final : public TDialogs {
public:
  explicit TSdlDialogs(std::shared_ptr<RSdlShared> shared) : m_shared(std::move(shared)) {}

  void SetTitle(const std::string& title) override { m_shared->sh_title = title; }

  // Without a way to show a box (no window manager, dummy video driver) the text goes to stderr.
  void ShowMessage(const std::string& text) override {
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, Title(), text.c_str(), nullptr) != 0)
      std::fprintf(stderr, "%s\n", text.c_str());
  }

  bool AskYesNo(const std::string& text, bool defaultYes) override {
    // Button ids are 1 for Yes and 0 for No, so the answer is compared with 1; the Return-key flag
    // goes to whichever button is the default.
    const SDL_MessageBoxButtonData buttons[] = {
        {defaultYes ? Uint32(SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT) : 0u, 1, "Yes"},
        {defaultYes ? 0u : Uint32(SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT), 0, "No"},
    };
    const SDL_MessageBoxData data{
        SDL_MESSAGEBOX_INFORMATION, nullptr, Title(), text.c_str(), 2, buttons, nullptr};
    // When no box can be shown, the question is printed with the default in brackets and the
    // default becomes the answer, so the call returns without waiting for input.
    int answer = defaultYes ? 1 : 0;
    if (SDL_ShowMessageBox(&data, &answer) != 0) {
      std::fprintf(stderr, "%s [%s]\n", text.c_str(), defaultYes ? "Yes" : "No");
      return defaultYes;
    }
    return answer == 1;
  }

  // A message box stands in for the error window.
  EErrorAnswer ShowError(const std::vector<std::string>& lines, size_t first, bool ignoreVisible) override {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    std::vector<SDL_MessageBoxButtonData> buttons = {
        {Uint32(SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT) | Uint32(SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT),
         int(EErrorAnswer::Abort), "Abort"}};
    if (ignoreVisible) buttons.push_back({0, int(EErrorAnswer::Ignore), "Ignore"});
    buttons.push_back({0, int(EErrorAnswer::Copy), "Copy"});
    buttons.push_back({0, int(EErrorAnswer::Clear), "Clear"});
    const SDL_MessageBoxData data{SDL_MESSAGEBOX_ERROR, nullptr,        "Error Messages", text.c_str(),
                                  int(buttons.size()),  buttons.data(), nullptr};
    int answer = int(EErrorAnswer::Abort);
    if (SDL_ShowMessageBox(&data, &answer) != 0) {
      for (size_t i = first; i < lines.size(); ++i) std::fprintf(stderr, "%s\n", lines[i].c_str());
      return EErrorAnswer::Abort;
    }
    // Copy puts the whole joined text, not only the lines from first, on the clipboard before Copy
    // is returned.
    if (answer == int(EErrorAnswer::Copy)) SDL_SetClipboardText(text.c_str());
    return EErrorAnswer(answer);
  }

private:
  // The pointer stays valid only until the shared title is next assigned.
  const char* Title() const { return m_shared->sh_title.c_str(); }

  std::shared_ptr<RSdlShared> m_shared;
};

// Microseconds count from the clock's construction on the steady clock, so wall-clock changes do
// not move them; sleeps of zero or less return at once.
class TSdlClock final : public TClock {
public:
  int64_t Microseconds() override {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - m_start)
        .count();
  }
  void SleepMicroseconds(int64_t us) override {
    if (us > 0) std::this_thread::sleep_for(std::chrono::microseconds(us));
  }
  bool IsVirtual() const override { return false; }

private:
  std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

// SDL key codes as the platform's virtual-key codes; 0 for keys without one.
int32_t VirtualKey(SDL_Keycode key) {
  // Letters give the upper-case ASCII code and digits their ASCII digit, relying on each SDL range
  // being contiguous. F1..F12 give 112..123 (F3: 112 + 2 = 114) and keypad 1..9 give 97..105,
  // while keypad 0 is 96 in the switch. Left and right modifier keys share one code.
  if (key >= SDLK_a && key <= SDLK_z) return int32_t('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return int32_t('0' + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12) return 112 + int32_t(key - SDLK_F1);
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 97 + int32_t(key - SDLK_KP_1);
  switch (key) {
  case SDLK_BACKSPACE: return 8;
  case SDLK_TAB: return 9;
  case SDLK_RETURN:
  case SDLK_KP_ENTER: return 13;
  case SDLK_LSHIFT:
  case SDLK_RSHIFT: return 16;
  case SDLK_LCTRL:
  case SDLK_RCTRL: return 17;
  case SDLK_LALT:
  case SDLK_RALT: return 18;
  case SDLK_PAUSE: return 19;
  case SDLK_ESCAPE: return 27;
  case SDLK_SPACE: return 32;
  case SDLK_PAGEUP: return 33;
  case SDLK_PAGEDOWN: return 34;
  case SDLK_END: return 35;
  case SDLK_HOME: return 36;
  case SDLK_LEFT: return 37;
  case SDLK_UP: return 38;
  case SDLK_RIGHT: return 39;
  case SDLK_DOWN: return 40;
  case SDLK_PRINTSCREEN: return 44;
  case SDLK_INSERT: return 45;
  case SDLK_DELETE: return 46;
  case SDLK_KP_0: return 96;
  case SDLK_KP_MULTIPLY: return 106;
  case SDLK_KP_PLUS: return 107;
  case SDLK_KP_MINUS: return 109;
  case SDLK_KP_PERIOD: return 110;
  case SDLK_KP_DIVIDE: return 111;
  default: return 0;
  }
}

// Only the left, right and middle buttons map to 1, 2 and 3; any other gives 0, which PumpEvents
// drops.
int32_t Button(Uint8 button) {
  switch (button) {
  case SDL_BUTTON_LEFT: return 1;
  case SDL_BUTTON_RIGHT: return 2;
  case SDL_BUTTON_MIDDLE: return 3;
  default: return 0;
  }
}

// The code points of UTF-8 text, one Character event each.
void DeliverText(const char* text, TEventSink& sink) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  while (*s) {
    uint32_t cp = *s++;
    // The lead byte sets how many continuation bytes follow: three from 0xF0, two from 0xE0, one
    // from 0xC0, none below. The mask 0x3F >> extra keeps its payload bits: 0x1F, 0x0F or 0x07.
    int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
    if (extra) cp &= 0x3Fu >> extra;
    // Worked through for C3 A9: extra is 1, cp starts at 0xC3 & 0x1F = 0x03 and becomes (0x03 <<
    // 6) | 0x29 = 0xE9. A byte that is not a continuation, or the terminating zero, stops the loop
    // without being consumed and so starts the next code point.
    for (; extra > 0 && (*s & 0xC0) == 0x80; --extra) cp = (cp << 6) | (*s++ & 0x3Fu);
    REvent event;
    event.ev_kind = EEventKind::Character;
    // A sequence cut short leaves extra non-zero and is delivered as U+FFFD.
    event.ev_character = extra ? 0xFFFD : cp;
    sink.OnEvent(event);
  }
}

class TSdlEvents final : public TEventSource {
public:
  // Drains every queued SDL event without waiting. A continue inside the switch moves on to the
  // next polled event and skips OnEvent, which is how unmapped keys, buttons, window events and
  // kinds are dropped. Text input is delivered by DeliverText itself, one event per code point.
  void PumpEvents(TEventSink& sink) override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      REvent event;
      switch (e.type) {
      case SDL_QUIT: event.ev_kind = EEventKind::Close; break;
      case SDL_WINDOWEVENT:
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
        event.ev_key = VirtualKey(e.key.keysym.sym);
        if (!event.ev_key) continue;
        break;
      case SDL_TEXTINPUT: DeliverText(e.text.text, sink); continue;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        event.ev_kind = e.type == SDL_MOUSEBUTTONDOWN ? EEventKind::MouseDown : EEventKind::MouseUp;
        event.ev_button = Button(e.button.button);
        if (!event.ev_button) continue;
        break;
      case SDL_MOUSEWHEEL:
        // Only the sign of the vertical wheel counts: a horizontal-only scroll is dropped, and a
        // scroll of several steps gives one event.
        if (e.wheel.y == 0) continue;
        event.ev_kind = e.wheel.y > 0 ? EEventKind::WheelUp : EEventKind::WheelDown;
        break;
      case SDL_MOUSEMOTION:
        event.ev_kind = EEventKind::MouseMove;
        event.ev_x = e.motion.x, event.ev_y = e.motion.y;
        break;
      default: continue;
      }
      sink.OnEvent(event);
    }
  }
};

// The desktop's size and rate never change: full screen is a borderless window over the desktop.
// A colour depth of 16 or 32 bits is kept and reported; drawing is 32-bit whatever it says.
class TSdlDisplay final : public TDisplay {
public:
  // Reports display 0's desktop mode with the depth last asked for or, when none was asked, the
  // desktop format's depth through DesktopDepth; an empty mode when SDL cannot tell.
  RDisplayMode CurrentMode() override {
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(0, &mode) != 0) return {};
    return {mode.w, mode.h, m_bits ? m_bits : DesktopDepth(int32_t(SDL_BITSPERPIXEL(mode.format))),
            mode.refresh_rate};
  }
  // Nothing on the display changes: a 16- or 32-bit depth is recorded, and success means the
  // desktop already matches the rest of the wanted mode.
  bool SetMode(const RDisplayMode& wanted) override {
    if (wanted.bits == 16 || wanted.bits == 32) m_bits = wanted.bits;
    return TestMode(wanted);
  }
  bool TestMode(const RDisplayMode& wanted) override {
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(0, &mode) != 0) return false;
    // A zero field matches anything. On a 1920 × 1080 desktop at 60 Hz, width 1920, height 1080,
    // frequency 0 and bits 32 passes, while width 1280 fails.
    return (!wanted.width || wanted.width == mode.w) && (!wanted.height || wanted.height == mode.h) &&
           (!wanted.frequency || wanted.frequency == mode.refresh_rate) &&
           (!wanted.bits || wanted.bits == 16 || wanted.bits == 32);
  }
  // Forgets the recorded depth, so CurrentMode reports the desktop's own again.
  void RestoreMode() override { m_bits = 0; }

private:
  int32_t m_bits = 0; // the depth asked for; 0: the desktop's
};

// An OpenGL context on the game window; presenting swaps the window's buffers.
class TSdlGlContext final : public TGlContext {
public:
  TSdlGlContext(SDL_Window* window, SDL_GLContext context) : m_window(window), m_context(context) {}
  ~TSdlGlContext() override { SDL_GL_DeleteContext(m_context); }
  // Skips the SDL call when this context is already current on the thread.
  bool MakeCurrent() override {
    return SDL_GL_GetCurrentContext() == m_context || SDL_GL_MakeCurrent(m_window, m_context) == 0;
  }
  bool HasWindow() const override { return true; }
  // The drawable's size in pixels, which SDL may report larger than the window's size on high-DPI
  // displays.
  void DrawableSize(int32_t& width, int32_t& height) override {
    SDL_GL_GetDrawableSize(m_window, &width, &height);
  }
  void SwapBuffers() override { SDL_GL_SwapWindow(m_window); }
  void SetSwapInterval(int32_t interval) override { SDL_GL_SetSwapInterval(interval); }
  // OpenGL cannot wait for the retrace without presenting: sleep to the next refresh period.
  void WaitForRetrace() override {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(m_window);
    // Returns at once when the display or its rate cannot be found, or the rate is reported as 0.
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0) return;
    // The period is in performance-counter ticks, and the wait runs to the next multiple of it on
    // that counter: at 1,000,000,000 ticks a second and 60 Hz the period is 16,666,666, so a
    // counter 10,000,000 past a multiple waits 6,666,666 ticks, which truncates to 6 milliseconds.
    const uint64_t frequency = SDL_GetPerformanceFrequency(),
                   period = frequency / uint64_t(mode.refresh_rate);
    const uint64_t now = SDL_GetPerformanceCounter(), wait = period - now % period;
    SDL_Delay(uint32_t(wait * 1000 / frequency));
  }

private:
  SDL_Window* m_window;
  SDL_GLContext m_context;
};

class TSdlRender final : public TRenderFactory {
public:
  // Error codes: 1 when no SDL window lies behind the game window, 2 when no OpenGL context can be
  // made, 3 when the OpenGL device fails on the new context; the off-screen path fills error
  // itself.
  std::unique_ptr<TRenderDevice> CreateDevice(TGameWindow* window, const RDeviceRequest& request,
                                              int32_t& error) override {
    // The dummy video driver shows nothing and has no OpenGL: draw off-screen, as headless runs do.
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::string_view(driver) == "dummy")
      return CreateEglRenderFactory()->CreateDevice(window, request, error);
    SDL_Window* sdlWindow = window ? SdlWindowOf(*window) : nullptr;
    if (!sdlWindow) return error = 1, nullptr;
    // The 3.3 core profile is asked for before the context is made, since SDL reads these
    // attributes when it creates one.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GLContext context = SDL_GL_CreateContext(sdlWindow);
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
  // Reopening closes any open device first. The audio subsystem is initialised with each open and
  // quit with each close, keeping SDL's count of its users balanced. The source is kept by pointer
  // and called from SDL's audio thread, so it must outlive the open device.
  bool Open(const RAudioFormat& format, TAudioSource& source) override {
    Close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    m_source = &source;
    m_channels = format.af_channels;
    SDL_AudioSpec want{};
    want.freq = format.af_rate;
    want.format = AUDIO_F32SYS;
    want.channels = Uint8(format.af_channels);
    // Float samples in native byte order, 1024 frames a callback; with no obtained spec SDL
    // converts to exactly this format.
    want.samples = 1024;
    want.callback = [](void* self, Uint8* stream, int bytes) {
      auto* audio = static_cast<TSdlAudio*>(self);
      // Bytes become frames: 8192 bytes of stereo floats are 8192 / 4 / 2 = 1024 frames.
      audio->m_source->Fill(reinterpret_cast<float*>(stream),
                            bytes / int32_t(sizeof(float)) / audio->m_channels);
    };
    want.userdata = this;
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    // A failed open quits the subsystem it has just initialised.
    if (!m_device) return SDL_QuitSubSystem(SDL_INIT_AUDIO), false;
    // An opened device starts paused; this starts the callbacks.
    SDL_PauseAudioDevice(m_device, 0);
    return true;
  }
  // Closing the device stops the callback before the subsystem goes; m_device 0 marks nothing
  // open, so a second Close does nothing.
  void Close() override {
    if (!m_device) return;
    SDL_CloseAudioDevice(m_device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_device = 0;
  }

private:
  SDL_AudioDeviceID m_device = 0;
  TAudioSource* m_source = nullptr;
  int32_t m_channels = 2;
};

class TSdlClipboard final : public TClipboard {
public:
  bool HasText() override { return SDL_HasClipboardText() == SDL_TRUE; }
  std::string GetText() override {
    // SDL allocates the returned text, which must go back through SDL_free; a null result reads as
    // empty.
    char* text = SDL_GetClipboardText();
    std::string result = text ? text : "";
    SDL_free(text);
    return result;
  }
  void SetText(const std::string& text) override { SDL_SetClipboardText(text.c_str()); }
};

// Quits SDL once every service has gone.
struct RSdlLifetime {
  ~RSdlLifetime() { SDL_Quit(); }
};

} // namespace

// Returns null when SDL's video, event and timer subsystems cannot start; audio starts later, with
// each open. The shared state links the dialogs with the windows, and the headless service set is
// built only to lend its font rasterizer, the rest of it being discarded.
std::unique_ptr<TServices> CreateSdlServices(bool traced) {
  // SDL's own warnings are for those who trace a run, not for players.
  if (!traced) SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) return nullptr;
  auto shared = std::make_shared<RSdlShared>();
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
  services->sv_headless = false;
  return services;
}

} // namespace vl
