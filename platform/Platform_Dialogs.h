#pragma once
// Modal dialogs: message boxes, Yes/No questions and the error window.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vl {

// The buttons of the error window. Copy and Clear leave the window open: the caller acts on them
// and shows it again.
enum class EErrorAnswer { Abort, Ignore, Copy, Clear };

class TDialogs {
public:
  virtual ~TDialogs() = default;
  // The application title: the caption of message boxes and windows.
  virtual void SetTitle(const std::string& title) = 0;
  // A message box with an OK button; waits until the user closes it.
  virtual void ShowMessage(const std::string& text) = 0;
  // A Yes/No question; true for Yes. Headless answers defaultYes.
  virtual bool AskYesNo(const std::string& text, bool defaultYes) = 0;
  // A message with the buttons whose captions are not empty ("&" marks a shortcut letter); the
  // number (1 to 3) of the button chosen, 0 when closed otherwise. Headless answers defaultButton.
  virtual int32_t AskButtons(const std::string& text, const std::array<std::string, 3>& captions,
                             int32_t defaultButton) = 0;
  // A text to type with the preset to start from; the text typed. Headless answers the preset.
  virtual std::string AskText(const std::string& text, const std::string& preset) = 0;
  // A pop-up menu of the captions ("-" a separator); the index of the caption chosen, -1 for none.
  // Headless chooses none.
  virtual int32_t AskMenu(const std::vector<std::string>& captions) = 0;
  // The standard choosers; nothing (or "") when cancelled, which headless always is. A filter is
  // "description|pattern|..." with patterns of globs separated by ";".
  virtual std::optional<int32_t> ChooseColor(int32_t preset) = 0;
  // Whether the desktop offers its own file and folder choosers; where it does not, the runner
  // draws its own.
  virtual bool HasChooser() { return false; }
  virtual std::string ChooseFile(bool save, const std::string& filter, const std::string& name) = 0;
  virtual std::string ChooseFolder(const std::string& caption, const std::string& start) = 0;
  // The error window ("Error Messages") showing lines, of which the newest message starts at
  // `first`; waits for Abort (the default), Ignore (offered only when ignoreVisible), Copy or Clear.
  // Copy has put the lines on the clipboard when it returns.
  virtual EErrorAnswer ShowError(const std::vector<std::string>& lines, size_t first, bool ignoreVisible) = 0;
};

} // namespace vl
