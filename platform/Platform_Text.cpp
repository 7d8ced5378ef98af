/*
 * UTF-8 helpers. They encode a code point, count and step through characters by their lead bytes,
 * and check strict validity. Text that fails that check is rebuilt by reading each byte as code
 * page 1252.
 */
#include "platform/Platform_Text.h"

namespace vl {

namespace {

// Code page 1252 at 0x80..0x9F; the rest of the page equals Latin-1.
constexpr uint16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    // Two bytes carry 11 bits: U+00E9 gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
    out += char(0xC0 | cp >> 6), out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | cp >> 12), out += char(0x80 | (cp >> 6 & 0x3F)), out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | cp >> 18), out += char(0x80 | (cp >> 12 & 0x3F)), out += char(0x80 | (cp >> 6 & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

size_t CodePointCount(std::string_view s) {
  size_t n = 0;
  // Counts every byte that is not a continuation byte (10xxxxxx), so a lone lead byte counts as
  // one character too.
  for (const char c : s) n += (uint8_t(c) & 0xC0) != 0x80;
  return n;
}

void DropLastCodePoint(std::string& s) {
  size_t at = s.size();
  // Steps back over continuation bytes to the byte that starts the last character and erases from
  // there; empty text stays empty.
  while (at > 0 && (uint8_t(s[--at]) & 0xC0) == 0x80) {
  }
  s.erase(at);
}

uint32_t NextCodePoint(std::string_view s, size_t& i) {
  const auto b = uint8_t(s[i++]);
  const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  // The lead byte keeps 6 - extra bits: 0xE2 with two extra bytes keeps 0x3F >> 2 = 0x0F, so 0xE2
  // gives 2. The loop stops early at the end of the text or at a byte that continues nothing,
  // which leaves a partial value.
  uint32_t cp = extra == 0 ? b : b & (0x3F >> extra);
  for (int k = 0; k < extra && i < s.size() && (uint8_t(s[i]) & 0xC0) == 0x80; ++k)
    cp = cp << 6 | (uint8_t(s[i++]) & 0x3F);
  return cp;
}

bool IsValidUtf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const auto b = uint8_t(bytes[i]);
    int32_t extra;
    uint32_t cp, min;
    if (b < 0x80) {
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1, cp = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2, cp = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3, cp = b & 0x07, min = 0x10000;
    } else {
      return false;
    }
    // The lead byte needs extra more bytes after it; a two-byte lead as the last byte fails here,
    // since 0 + 1 >= 1.
    if (i + size_t(extra) >= bytes.size()) return false;
    for (int32_t k = 1; k <= extra; ++k) {
      const auto c = uint8_t(bytes[i + size_t(k)]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and code points beyond Unicode are not UTF-8.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += size_t(extra) + 1;
  }
  return true;
}

std::string TextFromFileBytes(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return std::string(bytes);
  std::string out;
  // Room for one and a half times the input; bytes from 0x80 up take two or three bytes each, so
  // the string may still grow.
  out.reserve(bytes.size() + bytes.size() / 2);
  for (const char c : bytes) {
    const auto b = uint8_t(c);
    // Only 0x80..0x9F differ from Latin-1 and go through the table; every other byte is its own
    // code point, e.g. 0xE9 becomes U+00E9.
    AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : b);
  }
  return out;
}

} // namespace vl
