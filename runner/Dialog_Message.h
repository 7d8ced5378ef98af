#pragma once
// The rules of the message dialog, the input dialog and the pop-up menu, apart from how they are
// shown: button shortcuts, what a key chooses, the answer Enter gives, the text field while the
// dialog is shown, the items of a menu and the integer an answer reads as.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vl {

// The message dialog: its text, the captions of its three buttons (empty: hidden) and whether the
// text field is shown.
struct RMessageRequest {
  std::string mr_text;
  std::array<std::string, 3> mr_captions;
  bool mr_textfield = false;
  std::string mr_preset; // the text field's text to start with
};

// The letter after the caption's "&" ("&&" is an "&" itself), lower case; 0 for none.
uint32_t ButtonShortcut(std::string_view caption);
// The caption as shown, without its "&" marks.
std::string ButtonLabel(std::string_view caption);

// The first visible button (1 to 3), what Enter chooses; 0 when none is visible.
int32_t FirstButton(const RMessageRequest& request);

// What a key in the dialog does. key is the key code (27 Esc, 13 Enter, 32 space), typed the
// character it types (0 for none) and alt whether Alt is held. The chosen button (1 to 3), 0 for
// Esc, or nothing when the key chooses nothing (it may then type into the text field).
std::optional<int32_t> MessageKey(const RMessageRequest& request, int32_t key, uint32_t typed, bool alt);

// A pop-up menu's items: every "|" ends one (a last "|" adds no empty item); "-" is a separator,
// numbered -1, the others are numbered from 0.
struct RMenuItem {
  std::string mi_caption;
  int32_t mi_number = -1;
};
std::vector<RMenuItem> MenuItems(std::string_view text);

// The answer of get_integer: an optional sign and decimal digits, spaces around allowed; nothing
// when it is not such an integer or does not fit 32 bits.
std::optional<int32_t> AnswerInteger(std::string_view text);

} // namespace vl

namespace vl {

// The message and input dialog while it is shown: what keys, typed text and clicks do, and the
// text field with its caret. Each event gives the answer once the dialog closes.
class CMessageDialog {
public:
  explicit CMessageDialog(RMessageRequest request);

  // A key pressed (key codes as the game sees them: 37 left, 39 right, 36 Home, 35 End, 8
  // backspace, 46 delete). paste is the clipboard's text, used when the key is Ctrl+V.
  std::optional<int32_t> KeyDown(int32_t key, bool alt, bool ctrl, std::string_view paste = {});
  // Text typed (UTF-8, possibly several characters from an input method).
  std::optional<int32_t> Typed(std::string_view text);
  // A click on button 1 to 3.
  std::optional<int32_t> Click(int32_t button);

  const RMessageRequest& Request() const { return md_request; }
  const std::string& Field() const { return md_request.mr_preset; }
  // The caret's byte offset in the field.
  size_t Caret() const { return md_caret; }
  // The preset is selected until the first key: typing then replaces it.
  bool AllSelected() const { return md_selected; }

private:
  void Insert(std::string_view text);

  RMessageRequest md_request;
  size_t md_caret = 0;
  bool md_selected = true;
};

} // namespace vl
