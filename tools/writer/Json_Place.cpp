#include "tools/writer/Json_Place.h"

#include <vector>

namespace vl {

namespace {

// One part of a key path: a key, or an index into an array.
struct RPlacePart {
  std::string pp_key;
  int64_t pp_index = -1; // -1: a key
};

std::vector<RPlacePart> PartsOf(const std::string& place) {
  std::vector<RPlacePart> parts;
  size_t at = 0;
  while (at < place.size()) {
    if (place[at] == '.') {
      ++at;
    } else if (place[at] == '[') {
      const size_t close = place.find(']', at);
      if (close == std::string::npos) break;
      RPlacePart part;
      part.pp_index = 0;
      for (size_t i = at + 1; i < close && part.pp_index < (int64_t(1) << 40); ++i)
        if (place[i] >= '0' && place[i] <= '9') part.pp_index = part.pp_index * 10 + (place[i] - '0');
      parts.push_back(part);
      at = close + 1;
    } else {
      const size_t end = place.find_first_of(".[", at);
      parts.push_back({place.substr(at, end == std::string::npos ? std::string::npos : end - at)});
      at = end == std::string::npos ? place.size() : end;
    }
  }
  return parts;
}

// Walks the text towards one key path, skipping every value off the path without looking into it,
// and notes the line of the deepest part found. The text has been parsed already; the walk still
// stops wherever it finds something it does not expect, and every loop moves on or ends.
class CPlaceFinder {
public:
  CPlaceFinder(const std::string& text, std::vector<RPlacePart> parts)
      : f_text(text), f_parts(std::move(parts)) {}

  int32_t Find() {
    if (f_text.rfind("\xEF\xBB\xBF", 0) == 0) f_at = 3; // a byte-order mark, which the reader allows
    Match(0);
    return f_best;
  }

private:
  bool At(char c) const { return f_at < f_text.size() && f_text[f_at] == c; }

  void Skip() {
    while (f_at < f_text.size()) {
      const char c = f_text[f_at];
      if (c == '\n') {
        ++f_line, ++f_at;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        ++f_at;
      } else if (c == '/' && f_at + 1 < f_text.size() && f_text[f_at + 1] == '/') {
        while (f_at < f_text.size() && f_text[f_at] != '\n') ++f_at;
      } else if (c == '/' && f_at + 1 < f_text.size() && f_text[f_at + 1] == '*') {
        f_at += 2;
        while (f_at < f_text.size() &&
               !(f_text[f_at] == '*' && f_at + 1 < f_text.size() && f_text[f_at + 1] == '/')) {
          if (f_text[f_at] == '\n') ++f_line;
          ++f_at;
        }
        f_at += 2;
      } else {
        return;
      }
    }
  }

  // A string at the current place; escapes are kept as written, which the project's keys never need.
  std::string String() {
    std::string s;
    ++f_at;
    while (f_at < f_text.size() && f_text[f_at] != '"') {
      if (f_text[f_at] == '\\' && f_at + 1 < f_text.size()) s += f_text[f_at++];
      s += f_text[f_at++];
    }
    ++f_at;
    return s;
  }

  // Passes one value, however deep, without recursion.
  void SkipValue() {
    Skip();
    if (At('"')) return (void)String();
    if (!At('{') && !At('[')) {
      while (f_at < f_text.size() && !IsEnd(f_text[f_at])) ++f_at;
      return;
    }
    int64_t depth = 0;
    while (f_at < f_text.size()) {
      const char c = f_text[f_at];
      if (c == '"') {
        String();
      } else if (c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        const size_t before = f_at;
        Skip();
        if (f_at == before) ++f_at; // a lone '/'
      } else {
        ++f_at;
        if (c == '{' || c == '[') ++depth;
        if ((c == '}' || c == ']') && --depth == 0) return;
      }
    }
  }

  static bool IsEnd(char c) {
    return c == ',' || c == '}' || c == ']' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/';
  }

  // At a value whose key path is the first `depth` parts.
  void Match(size_t depth) {
    Skip();
    if (depth == f_parts.size()) return;
    const RPlacePart& part = f_parts[depth];
    if (At('{') && part.pp_index < 0) {
      ++f_at;
      for (;;) {
        Skip();
        if (!At('"')) return;
        const int32_t line = f_line;
        const bool wanted = String() == part.pp_key;
        Skip();
        if (!At(':')) return;
        ++f_at;
        if (wanted) {
          f_best = line;
          return Match(depth + 1);
        }
        SkipValue();
        Skip();
        if (!At(',')) return;
        ++f_at;
      }
    }
    if (At('[') && part.pp_index >= 0) {
      ++f_at;
      for (int64_t index = 0;; ++index) {
        Skip();
        if (At(']') || f_at >= f_text.size()) return;
        if (index == part.pp_index) {
          f_best = f_line;
          return Match(depth + 1);
        }
        SkipValue();
        Skip();
        if (!At(',')) return;
        ++f_at;
      }
    }
  }

  const std::string& f_text;
  std::vector<RPlacePart> f_parts;
  size_t f_at = 0;
  int32_t f_line = 1;
  int32_t f_best = 0;
};

} // namespace

int32_t LineOfPlace(const std::string& text, const std::string& place) {
  return CPlaceFinder(text, PartsOf(place)).Find();
}

} // namespace vl
