/*
 * Implements the dialog rules apart from drawing: "&" shortcuts in captions, keys that answer,
 * menu text split into items, and integer answers. CMessageDialog keeps the text field in its
 * request's mr_preset with a byte caret. Each key goes through MessageKey first, so Esc, Enter and
 * shortcuts answer before any editing. The preset starts fully selected, and the first edit
 * replaces or clears it.
 */
#include "runner/Dialog_Message.h"

#include <cctype>
#include <charconv>
#include <utility>

namespace vl {

uint32_t ButtonShortcut(std::string_view caption) {
  // The loop stops one short of the end, so a trailing "&" gives no shortcut; "&&" is stepped over
  // as a literal.
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] != '&') return uint32_t(std::tolower(static_cast<unsigned char>(caption[i + 1])));
    ++i;
  }
  return 0;
}

std::string ButtonLabel(std::string_view caption) {
  std::string out;
  for (size_t i = 0; i < caption.size(); ++i) {
    // A "&" is dropped and the character after it kept, so "&&" shows as "&"; a final "&" stays.
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    out += caption[i];
  }
  return out;
}

int32_t FirstButton(const RMessageRequest& request) {
  for (int32_t b = 0; b < 3; ++b)
    if (!request.mr_captions[size_t(b)].empty()) return b + 1;
  return 0;
}

std::optional<int32_t> MessageKey(const RMessageRequest& request, int32_t key, uint32_t typed, bool alt) {
  constexpr int32_t kEscape = 27, kEnter = 13, kSpace = 32;
  if (key == kEscape) return 0; // before any shortcut, whatever its letter
  const int32_t first = FirstButton(request);
  // Space chooses only without a text field, where it would otherwise type a space.
  if (first && (key == kEnter || (key == kSpace && !request.mr_textfield))) return first;
  // Alt gives no typed character: the key's letter counts.
  if (alt && key >= 'A' && key <= 'Z') typed = uint32_t(key);
  // With a text field, plain letters type into it; only Alt with a letter can choose a button.
  if (!typed || (request.mr_textfield && !alt)) return std::nullopt;
  const uint32_t letter = typed < 128 ? uint32_t(std::tolower(int(typed))) : typed;
  for (int32_t b = 0; b < 3; ++b) {
    const std::string& caption = request.mr_captions[size_t(b)];
    if (!caption.empty() && ButtonShortcut(caption) == letter) return b + 1;
  }
  return std::nullopt;
}

std::vector<RMenuItem> MenuItems(std::string_view text) {
  std::vector<RMenuItem> items;
  int32_t next = 0;
  while (!text.empty()) {
    const size_t bar = text.find('|');
    const std::string_view caption = text.substr(0, bar);
    // Example: "Open|-|Quit" gives Open 0, a separator -1 and Quit 1; an empty piece such as the
    // one in "a||b" is still an item and takes a number.
    items.push_back({std::string(caption), caption == "-" ? -1 : next++});
    if (bar == std::string_view::npos) break;
    text.remove_prefix(bar + 1);
  }
  return items;
}

std::optional<int32_t> AnswerInteger(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  // from_chars accepts no leading "+", so it is removed here; "+-5" keeps its "+" and fails.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole trimmed text must be digits: "12x" fails, and a value outside 32 bits fails with
  // result_out_of_range.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

} // namespace vl

namespace vl {

namespace {

// Byte offsets of the UTF-8 character before and after an offset.
size_t PreviousCharacter(const std::string& s, size_t at) {
  if (at == 0) return 0;
  // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte of the character.
  do --at;
  while (at > 0 && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80);
  return at;
}
size_t NextCharacter(const std::string& s, size_t at) {
  if (at >= s.size()) return s.size();
  do ++at;
  while (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80);
  return at;
}

// A field holds one line: line breaks typed or pasted become spaces, other controls go.
std::string OneLine(std::string_view text) {
  std::string out;
  for (const char c : text) {
    // Tab becomes a space too; other bytes below 32 and DEL are dropped, and bytes from 128 up are
    // kept, so UTF-8 passes through whole.
    if (c == '\r' || c == '\n' || c == '\t')
      out += ' ';
    else if (static_cast<unsigned char>(c) >= 32 && c != 127)
      out += c;
  }
  return out;
}

} // namespace

CMessageDialog::CMessageDialog(RMessageRequest request) : md_request(std::move(request)) {
  // The caret starts after the preset.
  md_caret = md_request.mr_preset.size();
}

std::optional<int32_t> CMessageDialog::KeyDown(int32_t key, bool alt, bool ctrl, std::string_view paste) {
  constexpr int32_t kBackspace = 8, kEnd = 35, kHome = 36, kLeft = 37, kRight = 39, kDelete = 46, kV = 'V';
  // typed is 0 here; characters arrive through Typed, so only key codes and Alt letters can answer
  // from KeyDown.
  if (const std::optional<int32_t> answer = MessageKey(md_request, key, 0, alt)) return answer;
  if (!md_request.mr_textfield) return std::nullopt;
  std::string& field = md_request.mr_preset;
  if (ctrl && key == kV) {
    Insert(OneLine(paste));
    return std::nullopt;
  }
  // Any key here ends the selection; only the default branch puts it back.
  const bool selected = std::exchange(md_selected, false);
  switch (key) {
  case kBackspace:
  case kDelete:
    if (selected) {
      // With the preset selected, Backspace and Delete both empty the field.
      field.clear(), md_caret = 0;
    } else if (key == kBackspace && md_caret > 0) {
      const size_t from = PreviousCharacter(field, md_caret);
      field.erase(from, md_caret - from), md_caret = from;
    } else if (key == kDelete && md_caret < field.size()) {
      field.erase(md_caret, NextCharacter(field, md_caret) - md_caret);
    }
    break;
  // Left with a selection goes to the start; Right, Home and End move from the caret, which is
  // already at the end.
  case kLeft: md_caret = selected ? 0 : PreviousCharacter(field, md_caret); break;
  case kRight: md_caret = NextCharacter(field, md_caret); break;
  case kHome: md_caret = 0; break;
  case kEnd: md_caret = field.size(); break;
  default: md_selected = selected; // other keys leave the selection as it is
  }
  return std::nullopt;
}

std::optional<int32_t> CMessageDialog::Typed(std::string_view text) {
  if (!md_request.mr_textfield) {
    const auto typed = static_cast<unsigned char>(text.empty() ? 0 : text.front());
    // Without a field, an ASCII first byte can only serve as a shortcut letter.
    return typed && typed < 128 ? MessageKey(md_request, 0, typed, false) : std::nullopt;
  }
  Insert(OneLine(text));
  return std::nullopt;
}

std::optional<int32_t> CMessageDialog::Click(int32_t button) {
  // A hidden button (empty caption) or a number outside 1 to 3 answers nothing.
  if (button < 1 || button > 3 || md_request.mr_captions[size_t(button - 1)].empty()) return std::nullopt;
  return button;
}

void CMessageDialog::Insert(std::string_view text) {
  std::string& field = md_request.mr_preset;
  // Typed or pasted text replaces the whole preset while it is still selected.
  if (std::exchange(md_selected, false)) field.clear(), md_caret = 0;
  field.insert(md_caret, text);
  md_caret += text.size();
}

} // namespace vl
