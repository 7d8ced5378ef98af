#include "tools/writer/Json_Place.h"

#include <map>

namespace vl {

namespace {

// Walks the text once and notes the line of every key path. The text has been parsed already, so
// it is well formed; the walk still stops at the end of the text whatever it finds.
class CJsonPlaces {
public:
  CJsonPlaces(const std::string& text, std::map<std::string, int32_t>& lines)
      : p_text(text), p_lines(lines) {}

  void Value(const std::string& place) {
    Skip();
    p_lines.emplace(place, p_line);
    if (p_at >= p_text.size()) return;
    const char c = p_text[p_at];
    if (c == '{')
      Object(place);
    else if (c == '[')
      Array(place);
    else if (c == '"')
      String();
    else
      while (p_at < p_text.size() && !IsEnd(p_text[p_at])) ++p_at;
  }

private:
  static bool IsEnd(char c) {
    return c == ',' || c == '}' || c == ']' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/';
  }

  void Skip() {
    while (p_at < p_text.size()) {
      const char c = p_text[p_at];
      if (c == '\n') {
        ++p_line, ++p_at;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        ++p_at;
      } else if (c == '/' && p_at + 1 < p_text.size() && p_text[p_at + 1] == '/') {
        while (p_at < p_text.size() && p_text[p_at] != '\n') ++p_at;
      } else if (c == '/' && p_at + 1 < p_text.size() && p_text[p_at + 1] == '*') {
        p_at += 2;
        while (p_at < p_text.size() &&
               !(p_text[p_at] == '*' && p_at + 1 < p_text.size() && p_text[p_at + 1] == '/')) {
          if (p_text[p_at] == '\n') ++p_line;
          ++p_at;
        }
        p_at += 2;
      } else {
        return;
      }
    }
  }

  // The key as written; escapes are kept as they stand, which is enough for the project's keys.
  std::string String() {
    std::string s;
    ++p_at;
    while (p_at < p_text.size() && p_text[p_at] != '"') {
      if (p_text[p_at] == '\\' && p_at + 1 < p_text.size()) s += p_text[p_at++];
      s += p_text[p_at++];
    }
    ++p_at;
    return s;
  }

  void Object(const std::string& place) {
    ++p_at;
    for (;;) {
      Skip();
      if (p_at >= p_text.size() || p_text[p_at] == '}') break;
      if (p_text[p_at] != '"') return;
      const int32_t line = p_line;
      const std::string key = String();
      const std::string inner = place.empty() ? key : place + "." + key;
      p_lines.emplace(inner, line);
      Skip();
      if (p_at < p_text.size() && p_text[p_at] == ':') ++p_at;
      Value(inner);
      Skip();
      if (p_at < p_text.size() && p_text[p_at] == ',') ++p_at;
    }
    ++p_at;
  }

  void Array(const std::string& place) {
    ++p_at;
    for (size_t index = 0;; ++index) {
      Skip();
      if (p_at >= p_text.size() || p_text[p_at] == ']') break;
      Value(place + "[" + std::to_string(index) + "]");
      Skip();
      if (p_at < p_text.size() && p_text[p_at] == ',') ++p_at;
    }
    ++p_at;
  }

  const std::string& p_text;
  std::map<std::string, int32_t>& p_lines;
  size_t p_at = 0;
  int32_t p_line = 1;
};

} // namespace

int32_t LineOfPlace(const std::string& text, const std::string& place) {
  std::map<std::string, int32_t> lines;
  CJsonPlaces(text, lines).Value("");
  for (std::string part = place; !part.empty();) {
    if (auto it = lines.find(part); it != lines.end()) return it->second;
    const size_t cut = part.find_last_of(".[");
    part.resize(cut == std::string::npos ? 0 : cut);
  }
  return 0;
}

} // namespace vl
