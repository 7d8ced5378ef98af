#pragma once
// Text services of the system: case mapping over the whole Unicode range, and reading text that
// may be in the system's 8-bit code page.

#include <cstdint>
#include <string>
#include <string_view>

namespace vl {

// The upper- or lower-case form of a code point; code points without one map to themselves.
uint32_t UnicodeUpper(uint32_t cp);
uint32_t UnicodeLower(uint32_t cp);

bool IsValidUtf8(std::string_view bytes);
// Appends a code point (up to U+10FFFF) as UTF-8.
void AppendUtf8(std::string& out, uint32_t cp);
// The code point of UTF-8 text at i, moving i past it; a byte that starts no character stands for
// itself.
uint32_t NextCodePoint(std::string_view s, size_t& i);
// The characters of UTF-8 text (its bytes that start one).
size_t CodePointCount(std::string_view s);
// Removes the last character of UTF-8 text.
void DropLastCodePoint(std::string& s);
// Text from a file: kept when it is valid UTF-8, else read as code page 1252, the system's 8-bit
// code page on this platform (bytes that page leaves undefined become the control characters of
// the same number, as Windows converts them).
std::string TextFromFileBytes(std::string_view bytes);

} // namespace vl
