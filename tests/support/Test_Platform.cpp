/*
 * Gives tests headless platform services whose dialogs, clock, events and display write into and
 * read from the public fields of the TTestPlatform they refer to. Before a call, a test sets
 * answers such as answer, buttonAnswer, textAnswer, menuAnswer or errorAnswers; afterwards it
 * reads back the recorded messages, questions, menus, errors and mode changes. The clock is
 * virtual: sleeping only adds to the clock field. The windows service is wrapped so that load
 * windows are recording doubles, while game windows still come from the headless services.
 */
#include "tests/support/Test_Platform.h"

#include <utility>

namespace vl::test {

void TTestLoadWindow::SetImages(const RPixels* image, const RPixels* barBack, const RPixels* barFront) {
  // Only whether each image was given is recorded, not its pixels.
  hasImage = image != nullptr, hasBack = barBack != nullptr, hasFront = barFront != nullptr;
}

void TTestLoadWindow::SetTransparency(std::optional<uint32_t> key, int32_t a) {
  colourKey = key, alpha = a;
}

namespace {

class TTestDialogs final : public TDialogs {
public:
  explicit TTestDialogs(TTestPlatform& p) : m_p(p) {}
  void SetTitle(const std::string&) override {}
  void ShowMessage(const std::string& text) override { m_p.messages.push_back(text); }
  bool AskYesNo(const std::string& text, bool) override {
    m_p.questions.push_back(text);
    return m_p.answer;
  }
  int32_t AskButtons(const std::string& text, const std::array<std::string, 3>& captions,
                     int32_t defaultButton) override {
    m_p.questions.push_back(text);
    m_p.buttonCaptions.push_back(captions);
    // A negative buttonAnswer leaves the choice to the default button.
    return m_p.buttonAnswer >= 0 ? m_p.buttonAnswer : defaultButton;
  }
  std::string AskText(const std::string& text, const std::string& preset) override {
    m_p.questions.push_back(text);
    return m_p.textAnswer.value_or(preset);
  }
  int32_t AskMenu(const std::vector<std::string>& captions) override {
    m_p.menus.push_back(captions);
    return m_p.menuAnswer;
  }
  std::optional<int32_t> ChooseColor(int32_t) override { return std::nullopt; }
  std::string ChooseFile(bool, const std::string&, const std::string&) override { return ""; }
  std::string ChooseFolder(const std::string&, const std::string&) override { return ""; }
  EErrorAnswer ShowError(const std::vector<std::string>& lines, size_t first, bool ignoreVisible) override {
    std::string message;
    // Lines before first are skipped and the rest are joined with CR; for example, {"a","b","c"}
    // with first 1 gives "b\rc".
    for (size_t i = first; i < lines.size(); ++i) message += (i > first ? "\r" : "") + lines[i];
    m_p.errors.push_back(message);
    m_p.ignoreOffered.push_back(ignoreVisible);
    // Queued answers are used once each, in order, and after that errorAnswer is given every time.
    if (m_p.errorAnswers.empty()) return m_p.errorAnswer;
    const EErrorAnswer answer = m_p.errorAnswers.front();
    m_p.errorAnswers.erase(m_p.errorAnswers.begin());
    return answer;
  }

private:
  TTestPlatform& m_p;
};

class TTestClock final : public TClock {
public:
  explicit TTestClock(TTestPlatform& p) : m_p(p) {}
  int64_t Microseconds() override { return m_p.clock; }
  // Sleeping returns at once and only moves the clock forward.
  void SleepMicroseconds(int64_t us) override { m_p.clock += us; }
  bool IsVirtual() const override { return true; }

private:
  TTestPlatform& m_p;
};

class TTestEvents final : public TEventSource {
public:
  explicit TTestEvents(TTestPlatform& p) : m_p(p) {}
  void PumpEvents(TEventSink& sink) override {
    m_p.pumps++;
    // pending is emptied before delivery, so any event queued while the sink handles these waits
    // for the next pump.
    const std::vector<REvent> events = std::exchange(m_p.pending, {});
    for (const REvent& event : events) sink.OnEvent(event);
  }

private:
  TTestPlatform& m_p;
};

class TTestDisplay final : public TDisplay {
public:
  explicit TTestDisplay(TTestPlatform& p) : m_p(p) {}
  RDisplayMode CurrentMode() override { return m_p.mode; }
  // The display takes every field asked for, as a real one would.
  bool SetMode(const RDisplayMode& wanted) override {
    m_p.modeChanges.push_back(wanted);
    // A zero field keeps the current value; for example, wanting {800, 600, 0, 0} on {1024, 768,
    // 32, 60} gives {800, 600, 32, 60}.
    for (auto [field, value] : {std::pair{&m_p.mode.width, wanted.width},
                                {&m_p.mode.height, wanted.height},
                                {&m_p.mode.bits, wanted.bits},
                                {&m_p.mode.frequency, wanted.frequency}})
      if (value) *field = value;
    return true;
  }
  bool TestMode(const RDisplayMode&) override { return true; }
  void RestoreMode() override {}

private:
  TTestPlatform& m_p;
};

class TTestWindows final : public TWindows {
public:
  std::unique_ptr<TLoadWindow> CreateLoadWindow() override { return std::make_unique<TTestLoadWindow>(); }
  std::unique_ptr<TGameWindow> CreateGameWindow() override { return m_headless->CreateGameWindow(); }
  explicit TTestWindows(std::unique_ptr<TWindows> headless) : m_headless(std::move(headless)) {}

private:
  std::unique_ptr<TWindows> m_headless; // the game window is the headless one
};

} // namespace

TTestPlatform::TTestPlatform() : m_services(CreateHeadlessServices()) {
  m_services->sv_dialogs = std::make_unique<TTestDialogs>(*this);
  m_services->sv_clock = std::make_unique<TTestClock>(*this);
  m_services->sv_events = std::make_unique<TTestEvents>(*this);
  m_services->sv_display = std::make_unique<TTestDisplay>(*this);
  // The headless windows service is moved into the wrapper, which keeps it for creating game
  // windows.
  m_services->sv_windows = std::make_unique<TTestWindows>(std::move(m_services->sv_windows));
}

} // namespace vl::test
