#pragma once
// Text in the Windows code pages that fonts select through their character sets, converted with
// the C library's iconv.

#include <cstdint>
#include <string>
#include <string_view>

namespace vl {

// UTF-8 text as bytes of the code page; a character the page lacks becomes its default
// character "?". An unknown code page is read as 1252.
std::string Utf8ToCodePage(std::string_view utf8, int32_t codepage);
// Bytes of the code page as UTF-8; a byte that is no character alone becomes the character of the
// same number.
std::string CodePageToUtf8(std::string_view bytes, int32_t codepage);

} // namespace vl
