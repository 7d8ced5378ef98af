// The headless backend: no window or sound device, dialogs on standard error, a virtual clock.
#include "platform/Platform.h"

#include <cstdio>

namespace vl {

namespace {

// "text [Label]": the answer taken, its caption without the "&" of its shortcut.
void PrintButtons(const std::string& text, const std::array<std::string, 3>& captions, int32_t answer) {
  // The default's caption with every '&' dropped; an answer outside 1..3 leaves the label empty
  // and prints the text alone.
  std::string label;
  if (answer >= 1 && answer <= 3)
    for (const char c : captions[size_t(answer - 1)])
      if (c != '&') label += c;
  std::fprintf(stderr, label.empty() ? "%s\n" : "%s [%s]\n", text.c_str(), label.c_str());
}

// Every question prints to stderr and answers as if the user took the default, so an unattended
// run never waits.
class THeadlessDialogs final : public TDialogs {
public:
  void SetTitle(const std::string&) override {}
  void ShowMessage(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
  // Prints the question with the default in brackets and returns that default.
  bool AskYesNo(const std::string& text, bool defaultYes) override {
    std::fprintf(stderr, "%s [%s]\n", text.c_str(), defaultYes ? "Yes" : "No");
    return defaultYes;
  }
  int32_t AskButtons(const std::string& text, const std::array<std::string, 3>& captions,
                     int32_t defaultButton) override {
    PrintButtons(text, captions, defaultButton);
    return defaultButton;
  }
  std::string AskText(const std::string& text, const std::string& preset) override {
    std::fprintf(stderr, "%s [%s]\n", text.c_str(), preset.c_str());
    return preset;
  }
  int32_t AskMenu(const std::vector<std::string>& captions) override {
    std::string line;
    for (const std::string& caption : captions) line += (line.empty() ? "" : "|") + caption;
    std::fprintf(stderr, "menu: %s\n", line.c_str());
    // No item is chosen: -1 for every menu, after the items are printed joined by '|'.
    return -1;
  }
  // Colour, file and folder choosers report a cancel: no colour, or an empty path.
  std::optional<int32_t> ChooseColor(int32_t) override {
    std::fprintf(stderr, "colour dialog: cancelled\n");
    return std::nullopt;
  }
  std::string ChooseFile(bool save, const std::string&, const std::string&) override {
    std::fprintf(stderr, "%s dialog: cancelled\n", save ? "save file" : "open file");
    return "";
  }
  std::string ChooseFolder(const std::string&, const std::string&) override {
    std::fprintf(stderr, "folder dialog: cancelled\n");
    return "";
  }
  // Prints the newest message as the window shows it and takes the default answer.
  EErrorAnswer ShowError(const std::vector<std::string>& lines, size_t first, bool) override {
    // Prints only the lines from first on, and always answers Abort whether or not Ignore would be
    // shown.
    for (size_t i = first; i < lines.size(); ++i) std::fprintf(stderr, "%s\n", lines[i].c_str());
    return EErrorAnswer::Abort;
  }
};

// Time moves only when the program sleeps: SleepMicroseconds adds its span to the count and
// returns at once, so a 16000 us sleep makes the next Microseconds 16000 later.
class THeadlessClock final : public TClock {
public:
  int64_t Microseconds() override { return m_clock; }
  void SleepMicroseconds(int64_t us) override {
    // Zero and negative spans leave the clock where it is.
    if (us > 0) m_clock += us;
  }
  bool IsVirtual() const override { return true; }

private:
  int64_t m_clock = 0;
};

class THeadlessEvents final : public TEventSource {
public:
  void PumpEvents(TEventSink&) override {}
};

// A screen that takes any mode; it starts as 1024 by 768, 32 bits, 60 Hz.
class THeadlessDisplay final : public TDisplay {
public:
  RDisplayMode CurrentMode() override { return m_mode; }
  // A zero field keeps the current value: asking for {800, 600, 0, 0} gives 800 by 600 at 32 bits
  // and 60 Hz.
  bool SetMode(const RDisplayMode& wanted) override {
    if (wanted.width) m_mode.width = wanted.width;
    if (wanted.height) m_mode.height = wanted.height;
    if (wanted.bits) m_mode.bits = wanted.bits;
    if (wanted.frequency) m_mode.frequency = wanted.frequency;
    return true;
  }
  bool TestMode(const RDisplayMode&) override { return true; }
  void RestoreMode() override { m_mode = m_start; }
  // The new size becomes both the current mode and the one RestoreMode goes back to.
  bool SetScreenSize(int32_t width, int32_t height) override {
    m_start.width = width;
    m_start.height = height;
    m_mode = m_start;
    return true;
  }

private:
  RDisplayMode m_start{1024, 768, 32, 60};
  RDisplayMode m_mode = m_start;
};

class THeadlessLoadWindow final : public TLoadWindow {
public:
  void SetImages(const RPixels*, const RPixels*, const RPixels*) override {}
  void SetTransparency(std::optional<uint32_t>, int32_t) override {}
  void SetLayout(const RLoadLayout&) override {}
  void Show() override {}
  void Hide() override {}
};

// A window that is nowhere: it keeps every value it is given, so the window functions answer as
// they would on a screen. A border and caption add the usual 8 by 32 pixels. The pointer rests at
// the client area's top left until it is put elsewhere, and moves with the window.
class THeadlessGameWindow final : public TGameWindow {
public:
  void SetCaption(const std::string& caption) override { m_caption = caption; }
  std::string Caption() const override { return m_caption; }
  void SetStyle(const RWindowStyle& style) override { m_style = style; }
  RWindowStyle Style() const override { return m_style; }
  void SetStayOnTop(bool onTop) override { m_ontop = onTop; }
  bool StayOnTop() const override { return m_ontop; }
  void SetVisible(bool visible) override { m_visible = visible; }
  bool Visible() const override { return m_visible; }
  void SetCursor(int32_t cursor) override { m_cursor = cursor; }
  int32_t Cursor() const override { return m_cursor; }
  RRect ClientRect() override { return m_client; }
  void SetClientRect(const RRect& rect) override { m_client = rect; }
  // Only a windowed style with a border has a frame; full screen, or no border, gives 0 by 0.
  void FrameExtra(int32_t& width, int32_t& height) override {
    const bool framed = !m_style.st_fullscreen && m_style.st_border;
    width = framed ? 8 : 0, height = framed ? 32 : 0;
  }
  void SetMinimumClientSize(int32_t, int32_t) override {}
  void MouseOnScreen(int32_t& x, int32_t& y) override {
    // The pointer is kept relative to the client area, so moving the window with SetClientRect
    // carries the pointer along.
    x = m_client.x + m_mousex, y = m_client.y + m_mousey;
  }
  void SetMouseOnScreen(int32_t x, int32_t y) override {
    m_mousex = x - m_client.x, m_mousey = y - m_client.y;
  }
  void MouseInClient(int32_t& x, int32_t& y) override { x = m_mousex, y = m_mousey; }
  void SetMouseInClient(int32_t x, int32_t y) override { m_mousex = x, m_mousey = y; }

private:
  std::string m_caption;
  RWindowStyle m_style;
  bool m_ontop = false, m_visible = false;
  int32_t m_cursor = 0;
  // The window starts at 100,100 with a 640 by 480 client area until it is moved.
  RRect m_client{100, 100, 640, 480};
  int32_t m_mousex = 0, m_mousey = 0; // in the client area
};

class THeadlessWindows final : public TWindows {
public:
  std::unique_ptr<TLoadWindow> CreateLoadWindow() override { return std::make_unique<THeadlessLoadWindow>(); }
  std::unique_ptr<TGameWindow> CreateGameWindow() override { return std::make_unique<THeadlessGameWindow>(); }
};

// The services' own factory gives the null device; the runner installs the EGL one for real drawing.
class THeadlessRender final : public TRenderFactory {
public:
  // Any window and request give the null device, and the error code is left untouched.
  std::unique_ptr<TRenderDevice> CreateDevice(TGameWindow*, const RDeviceRequest&, int32_t&) override {
    return CreateNullDevice();
  }
};

// A clipboard of this process alone.
class THeadlessClipboard final : public TClipboard {
public:
  // Empty text counts as no text.
  bool HasText() override { return !m_text.empty(); }
  std::string GetText() override { return m_text; }
  void SetText(const std::string& text) override { m_text = text; }

private:
  std::string m_text;
};

} // namespace

std::unique_ptr<TServices> CreateHeadlessServices() {
  auto services = std::make_unique<TServices>();
  services->sv_dialogs = std::make_unique<THeadlessDialogs>();
  services->sv_clock = std::make_unique<THeadlessClock>();
  services->sv_events = std::make_unique<THeadlessEvents>();
  services->sv_display = std::make_unique<THeadlessDisplay>();
  services->sv_windows = std::make_unique<THeadlessWindows>();
  services->sv_render = std::make_unique<THeadlessRender>();
  // Sound goes to the audio service made by CreateClockedAudio, and fonts come from
  // CreateSystemFonts.
  services->sv_audio = CreateClockedAudio();
  services->sv_fonts = CreateSystemFonts();
  services->sv_clipboard = std::make_unique<THeadlessClipboard>();
  services->sv_cd = CreateEmptyCdDrive(); // headless plays no real disc
  return services;
}

} // namespace vl
