#include "platform/Platform_CodePage.h"

#include <cerrno>
#include <iconv.h>
#include <map>
#include <utility>

namespace vl {

namespace {

// One descriptor per code page and direction, opened on first use and kept until the thread ends;
// (iconv_t)-1 when iconv knows neither the page nor 1252.
class CConverters {
public:
  ~CConverters() {
    for (const auto& [key, cd] : m_open)
      if (cd != iconv_t(-1)) iconv_close(cd);
  }
  iconv_t Get(int32_t codepage, bool toPage) {
    const auto found = m_open.find({codepage, toPage});
    if (found != m_open.end()) return found->second;
    const std::string page = "CP" + std::to_string(codepage);
    iconv_t cd = toPage ? iconv_open(page.c_str(), "UTF-8") : iconv_open("UTF-8", page.c_str());
    if (cd == iconv_t(-1)) cd = toPage ? iconv_open("CP1252", "UTF-8") : iconv_open("UTF-8", "CP1252");
    m_open.emplace(std::make_pair(codepage, toPage), cd);
    return cd;
  }

private:
  std::map<std::pair<int32_t, bool>, iconv_t> m_open;
};

iconv_t Converter(int32_t codepage, bool toPage) {
  thread_local CConverters converters;
  return converters.Get(codepage, toPage);
}

bool IsAscii(std::string_view s) {
  for (const char c : s)
    if (uint8_t(c) >= 0x80) return false;
  return true;
}

// The bytes of one character iconv refused: its lead and the continuation bytes that follow it.
size_t RefusedLength(const char* in, size_t left) {
  const auto lead = uint8_t(in[0]);
  const size_t expected = lead >= 0xC0 && lead < 0xF8 ? (lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4) : 1;
  size_t n = 1;
  while (n < expected && n < left && (uint8_t(in[n]) & 0xC0) == 0x80) ++n;
  return n;
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  }
}

// Runs the conversion, handing each piece it cannot convert to skip(in, left, out), which
// consumes it.
template <class Skip>
std::string Convert(iconv_t cd, std::string_view text, Skip skip) {
  std::string out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(text.data());
  size_t left = text.size();
  char buffer[256];
  while (left > 0) {
    char* dst = buffer;
    size_t room = sizeof(buffer);
    const size_t done = iconv(cd, &in, &left, &dst, &room);
    out.append(buffer, size_t(dst - buffer));
    if (done == size_t(-1) && errno != E2BIG) skip(in, left, out);
  }
  return out;
}

} // namespace

std::string Utf8ToCodePage(std::string_view utf8, int32_t codepage) {
  if (IsAscii(utf8)) return std::string(utf8);
  const iconv_t cd = Converter(codepage, true);
  if (cd == iconv_t(-1)) return std::string(utf8);
  return Convert(cd, utf8, [](char*& in, size_t& left, std::string& out) {
    const size_t n = RefusedLength(in, left);
    in += n, left -= n;
    out += '?';
  });
}

std::string CodePageToUtf8(std::string_view bytes, int32_t codepage) {
  if (IsAscii(bytes)) return std::string(bytes);
  const iconv_t cd = Converter(codepage, false);
  if (cd == iconv_t(-1)) return std::string(bytes);
  return Convert(cd, bytes, [](char*& in, size_t& left, std::string& out) {
    AppendUtf8(out, uint8_t(*in));
    ++in, --left;
  });
}

} // namespace vl
