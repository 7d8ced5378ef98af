#include "runner/Dialog_Message.h"

#include <cctype>
#include <charconv>

namespace vl {

std::string DialogLines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '#') {
      out += '#';
      ++i;
    } else {
      out += text[i] == '#' ? '\r' : text[i];
    }
  }
  return out;
}

uint32_t ButtonShortcut(std::string_view caption) {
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
  if (first && (key == kEnter || (key == kSpace && !request.mr_textfield))) return first;
  // Alt gives no typed character: the key's letter counts.
  if (alt && key >= 'A' && key <= 'Z') typed = uint32_t(key);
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
    items.push_back({std::string(caption), caption == "-" ? -1 : next++});
    if (bar == std::string_view::npos) break;
    text.remove_prefix(bar + 1);
  }
  return items;
}

std::optional<int32_t> AnswerInteger(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

} // namespace vl
