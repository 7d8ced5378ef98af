/*
 * Math, random, conversion, geometry and string built-ins, all registered from one table. Text is
 * UTF-8 inside an RValue, and positions are counted three ways. string_char_at, string_copy,
 * string_delete and string_pos count UTF-16 units via CharBytes. string_length counts lead bytes.
 * string_byte_at and string_insert count bytes. IsAscii texts skip the decoding. Functions whose
 * result may be NaN or infinite go through Checked, which reports an error instead. RealToString,
 * RealToStringFormat, StringToReal, ChangeCase and PointDirection are exported for other families.
 */
#include "library/Function_Math.h"

#include "library/Library_State.h"
#include "library/Support_Random.h"
#include "platform/Platform_CodePage.h"
#include "platform/Platform_Text.h"
#include "script/Builtin.h"
#include "script/Code_Operator.h"
#include "script/Support_Report.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fmt/format.h>
#include <numbers>

namespace vl {

namespace {

// A string counts as 0 wherever arguments are combined as numbers: in mean, median and the real
// comparisons of min and max.
double RealOf(const RValue& v) {
  return v.IsReal() ? v.Real() : 0.0;
}

RValue Text(std::string_view s) {
  return RValue(s);
}

// The result of a function that reports a failure instead of giving a NaN or an infinity.
void Checked(RValue& r, double v, const char* message) {
  // On a non-finite value the result is left untouched and only the error is reported. For
  // example, ln(0) gives -inf, which reports "Error in function ln().".
  if (std::isfinite(v)) {
    r = RValue(v);
  } else {
    ReportFunctionError(message);
  }
}

// ---- Random -------------------------------------------------------------------------------------

// An integer lo .. hi (reals already floored), drawn with Random(hi - lo + 1).
double RandomBetween(double lo, double hi) {
  // Bounds that are NaN give 0.
  if (std::isnan(lo) || std::isnan(hi)) return 0;
  // The span is capped at 2^32 so the cast to uint64_t stays in range. For example, lo = -3 and hi
  // = 2 give a span of 6, so the result is -3 + Random(6). A span below 1 adds nothing and returns
  // lo.
  const double span = std::min(hi - lo + 1, 4294967296.0);
  return lo + (span >= 1 ? Random(static_cast<uint64_t>(span)) : 0);
}

// ---- UTF-8 text as UTF-16 code units ------------------------------------------------------------

// The byte length of the character at i and its UTF-16 unit count; a byte that starts no valid
// sequence is one character of one unit.
size_t CharBytes(std::string_view s, size_t i, int& units) {
  const auto c = static_cast<unsigned char>(s[i]);
  // n is the number of continuation bytes: 3 for leads F0..F7, 2 for E0..EF, 1 for C2..DF, and 0
  // for ASCII, stray continuation bytes, C0, C1 and F8 or above.
  const size_t n = c >= 0xF8 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 ? 1 : 0;
  units = 1;
  // i + n is the index of the sequence's last byte, so a sequence that would run past the end is
  // one lone byte.
  if (n == 0 || i + n >= s.size()) return 1;
  for (size_t k = 1; k <= n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  // A four-byte sequence is above U+FFFF and takes a surrogate pair. So F0 9F 98 80 is 4 bytes and
  // 2 units, while C3 A9 is 2 bytes and 1 unit.
  units = n == 3 ? 2 : 1;
  return n + 1;
}

int64_t UnitLength(const RValue& v) {
  // In ASCII text every byte is one unit.
  if (v.IsAscii()) return static_cast<int64_t>(v.Str().size());
  const std::string_view s = v.Str();
  int64_t count = 0;
  for (size_t i = 0; i < s.size();) {
    int units;
    i += CharBytes(s, i, units);
    count += units;
  }
  return count;
}

// The three UTF-8 bytes of U+FFFD.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The units start .. start + count - 1 (0-based, already clipped to the text). Half of a
// surrogate pair becomes U+FFFD, as in a conversion from UTF-16.
std::string SliceUnits(const RValue& v, int64_t start, int64_t count) {
  const std::string_view s = v.Str();
  if (v.IsAscii()) return std::string(s.substr(size_t(start), size_t(count)));
  std::string out;
  const int64_t end = start + count;
  int64_t u = 0;
  // The loop stops once u reaches end, so the rest of the text is never decoded.
  for (size_t i = 0; i < s.size() && u < end;) {
    int units;
    const size_t n = CharBytes(s, i, units);
    // This is how many of this character's units fall inside the window. Take "a" followed by a
    // four-byte character, with start 1 and count 1. That character has u = 1 and units = 2, so
    // inside = min(3, 2) - max(1, 1) = 1, which is not 2, and U+FFFD is written.
    const int64_t inside = std::min(u + units, end) - std::max(u, start);
    if (inside == units)
      out.append(s.substr(i, n));
    else if (inside > 0)
      out.append(kReplacement);
    i += n;
    u += units;
  }
  return out;
}

// The 1-based unit position of byte offset off.
int64_t UnitsBefore(const RValue& v, size_t off) {
  // This is the count of units in the characters that start before off; string_pos adds 1. In
  // ASCII text it is off itself.
  if (v.IsAscii()) return static_cast<int64_t>(off);
  const std::string_view s = v.Str();
  int64_t u = 0;
  for (size_t i = 0; i < off && i < s.size();) {
    int units;
    i += CharBytes(s, i, units);
    u += units;
  }
  return u;
}

// string_length: characters counted by their lead bytes (194..253 start a sequence of 2 to 6 bytes).
int64_t LeadByteLength(const RValue& v) {
  const std::string_view s = v.Str();
  if (v.IsAscii()) return static_cast<int64_t>(s.size());
  int64_t count = 0;
  for (size_t i = 0; i < s.size(); ++count) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The step is taken from the lead byte alone, with no check of the continuation bytes. A
    // four-byte character counts 1 here but 2 in UnitLength. Bytes outside 194..253 step 1. A step
    // past the end just ends the loop.
    i += c < 194 || c > 253 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : c < 0xF8 ? 4 : c < 0xFC ? 5 : 6;
  }
  return count;
}

} // namespace

// ASCII text (nearly all game text) is mapped directly.
std::string ChangeCase(const RValue& v, bool upper) {
  std::string out(v.Str());
  if (v.IsAscii()) {
    for (char& c : out)
      if (upper ? (c >= 'a' && c <= 'z') : (c >= 'A' && c <= 'Z')) c = char(c ^ 0x20);
    return out;
  }
  const std::string_view s = v.Str();
  out.clear();
  for (size_t i = 0; i < s.size();) {
    int units;
    const size_t n = CharBytes(s, i, units);
    const auto c = static_cast<unsigned char>(s[i]);
    // CharBytes returns 1 for any byte it could not start a valid sequence with.
    if (n == 1 && c >= 0x80) { // a byte outside any sequence stays as it is
      out += s[i++];
      continue;
    }
    // Here n is the whole byte length, so 0x7F >> n keeps the lead's payload bits: 0x1F for 2
    // bytes and 0x07 for 4. C3 A9 gives 3 << 6 | 0x29 = 0xE9.
    uint32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    cp = upper ? UnicodeUpper(cp) : UnicodeLower(cp);
    // The mapped code point is re-encoded, so the result's byte length may differ from the
    // input's.
    AppendUtf8(out, cp);
    i += n;
  }
  return out;
}

namespace {

// The code page chr and the like read bytes in: the drawing's, when the runner gives it.
int32_t CharCodePage() {
  const auto codepage = LibraryState().ls_host.lh_codepage;
  // 1252 is used whenever no host callback is set.
  return codepage ? codepage() : 1252;
}

template <class Keep>
std::string Filter(std::string_view s, Keep keep) {
  std::string out;
  for (char c : s)
    if (keep(c)) out += c;
  return out;
}

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Every occurrence of from replaced, left to right, without rescanning inserted text; with
// all false only the first. False when the result would be too long.
bool ReplaceText(std::string_view s, std::string_view from, std::string_view to, bool all, std::string& out) {
  out.clear();
  // An empty pattern would match everywhere, so the text is returned unchanged.
  if (from.empty()) {
    out = s;
    return true;
  }
  size_t pos = 0;
  for (size_t hit; (hit = s.find(from, pos)) != std::string_view::npos;) {
    out.append(s.substr(pos, hit - pos)).append(to);
    // The search resumes after the inserted match, so replacing "a" with "aa" in "aa" gives "aaaa"
    // rather than looping.
    pos = hit + from.size();
    // The length is checked after each replacement, so a runaway expansion stops early rather than
    // growing to its full size.
    if (out.size() > kMaxStringBytes) return false;
    if (!all) break;
  }
  out.append(s.substr(pos));
  return out.size() <= kMaxStringBytes;
}

// ---- Min, max, median ---------------------------------------------------------------------------

void MinMax(int32_t argc, RValue& r, const RValue* a, int sign) {
  // With no arguments the result is left as it was.
  if (argc == 0) return;
  r = a[0];
  for (int32_t i = 1; i < argc; ++i) {
    const RValue& v = a[i];
    // While the current result is a real, a string argument compares as 0. max(-1, "x") therefore
    // becomes "x", and comparisons from then on are textual.
    if (r.IsReal() && (sign < 0 ? RealOf(v) < r.Real() : RealOf(v) > r.Real())) r = v;
    if (r.IsString()) {
      // A real's string part is empty; an empty text has no bytes to compare.
      const std::string_view vs = v.Str(), rs = r.Str();
      // Once the result is a string, each argument is compared as text, and a real's empty text
      // compares below any non-empty text. So max("b", 5) keeps "b" and min("b", 5) gives 5. Two
      // empty texts are equal.
      const int c = vs.empty() || rs.empty() ? int(!vs.empty()) - int(!rs.empty()) : CompareStrings(v, r);
      if (sign < 0 ? c < 0 : c > 0) r = v;
    }
  }
}

// The index of the median argument, or -1 (no arguments, or NaN reals that order nothing).
int32_t Median(int32_t argc, const RValue* a) {
  // A value is the median when fewer than half of the values are strictly below it and at least
  // half are at or below it. For 1, 5, 3, 7, half is 2 and the value 3 qualifies (1 below, 2 at or
  // below), so the lower middle wins. The argument itself is returned, even if it is a string.
  const double half = argc / 2.0;
  for (int32_t i = 0; i < argc; ++i) {
    const double x = RealOf(a[i]);
    int below = 0, atOrBelow = 0;
    for (int32_t j = 0; j < argc; ++j) {
      below += RealOf(a[j]) < x;
      atOrBelow += RealOf(a[j]) <= x;
    }
    if (below < half && atOrBelow >= half) return i;
  }
  return -1;
}

// len x cos or sin, replaced by the nearest integer when it lies within 0.0001 of it.
double SnapToInteger(double v) {
  const double n = std::nearbyint(v);
  // Adding 0.0 turns a -0.0 into +0.0. lengthdir_x(10, 90) gives about 6e-16 before snapping and 0
  // after.
  return std::fabs(v - n) <= 0.0001 ? n + 0.0 : v;
}

double DotProduct(double x1, double y1, double z1, double x2, double y2, double z2) {
  // Dividing by both lengths gives the cosine of the angle between the vectors. (1,0) with (0,2)
  // gives 0, and (1,0) with (3,0) gives 1.
  const double d = std::sqrt(x1 * x1 + y1 * y1 + z1 * z1) * std::sqrt(x2 * x2 + y2 * y2 + z2 * z2);
  return d == 0 ? 0 : (x1 * x2 + y1 * y2 + z1 * z2) / d; // a zero-length vector has no angle
}

int64_t Index(const RValue& v) {
  // Arguments used as positions or counts are rounded to whole numbers; a string gives 0.
  return RoundToInt64(RealOf(v));
}

void min(RCall& c) {
  MinMax(c.c_argc, c.c_result, c.c_args, -1);
}

void max(RCall& c) {
  MinMax(c.c_argc, c.c_result, c.c_args, 1);
}

void mean(RCall& c) {
  double sum = 0;
  for (int32_t i = 0; i < c.c_argc; ++i) sum += RealOf(c.c_args[i]);
  // The mean of no arguments is 0.
  c.Return(c.c_argc ? sum / c.c_argc : 0.0);
}

void median(RCall& c) {
  // With no usable median the result is left as it was.
  if (const int32_t i = Median(c.c_argc, c.c_args); i >= 0) c.c_result = c.c_args[i];
}

void choose(RCall& c) {
  if (c.c_argc > 0) c.c_result = c.c_args[Random(uint32_t(c.c_argc))];
}

void random_get_seed(RCall& c) {
  // The seed is shown as a signed 32-bit value, so seeds of 2^31 or more come out negative.
  c.Return(double(int32_t(GetRandomSeed())));
}

void randomize(RCall& c) {
  RandomizeSeed();
}

void is_real(RCall& c) {
  c.Return(c.Arg(0).IsReal() ? 1.0 : 0.0);
}

void is_string(RCall& c) {
  c.Return(c.Arg(0).IsString() ? 1.0 : 0.0);
}

void random(RCall& c) {
  c.Return(Random01() * c.Real(0));
}

void irandom(RCall& c) {
  const double n = std::floor(c.Real(0));
  // Both ends are floored, so irandom(4.7) draws from 0..4 and irandom(-2.5) from -3..0.
  c.Return(RandomBetween(std::min(0.0, n), std::max(0.0, n)));
}

void random_set_seed(RCall& c) {
  // Rounded, then cut to its low 32 bits, so -1 becomes 4294967295.
  SetRandomSeed(static_cast<uint32_t>(static_cast<uint64_t>(RoundToInt64(c.Real(0)))));
}

void abs(RCall& c) {
  c.Return(std::fabs(c.Real(0)));
}

void round(RCall& c) {
  // Under the default rounding mode, nearbyint rounds halves to even, so 2.5 gives 2 and 3.5 gives
  // 4.
  c.Return(std::nearbyint(c.Real(0)));
}

void floor(RCall& c) {
  c.Return(std::floor(c.Real(0)));
}

void ceil(RCall& c) {
  c.Return(std::ceil(c.Real(0)));
}

void sign(RCall& c) {
  const double x = c.Real(0);
  // Values within 1e-13 of zero count as zero: sign(1e-14) is 0.
  c.Return(x <= -1e-13 ? -1.0 : x < 1e-13 ? 0.0 : 1.0);
}

void frac(RCall& c) {
  const double x = c.Real(0);
  // The sign is kept: frac(-1.25) is -0.25.
  c.Return(x - std::trunc(x));
}

void sqrt(RCall& c) {
  const double x = c.Real(0);
  // On a negative argument the error is raised and the result is left as it was.
  if (x < 0)
    c.Error("Cannot apply sqrt to negative number.");
  else
    c.Return(std::sqrt(x));
}

void sqr(RCall& c) {
  c.Return(c.Real(0) * c.Real(0));
}

void exp(RCall& c) {
  Checked(c.c_result, std::exp(c.Real(0)), "Error in function exp().");
}

void ln(RCall& c) {
  Checked(c.c_result, std::log(c.Real(0)), "Error in function ln().");
}

void log2(RCall& c) {
  Checked(c.c_result, std::log2(c.Real(0)), "Error in function log2().");
}

void log10(RCall& c) {
  Checked(c.c_result, std::log10(c.Real(0)), "Error in function log10().");
}

void sin(RCall& c) {
  c.Return(std::sin(c.Real(0)));
}

void cos(RCall& c) {
  c.Return(std::cos(c.Real(0)));
}

void tan(RCall& c) {
  c.Return(std::tan(c.Real(0)));
}

void arcsin(RCall& c) {
  Checked(c.c_result, std::asin(c.Real(0)), "Error in function arcsin().");
}

void arccos(RCall& c) {
  Checked(c.c_result, std::acos(c.Real(0)), "Error in function arccos().");
}

void arctan(RCall& c) {
  Checked(c.c_result, std::atan(c.Real(0)), "Error in function arctan().");
}

void degtorad(RCall& c) {
  c.Return(c.Real(0) * std::numbers::pi / 180);
}

void radtodeg(RCall& c) {
  c.Return(c.Real(0) * 180 / std::numbers::pi);
}

void real(RCall& c) {
  if (c.Arg(0).IsReal()) {
    c.c_result = c.Arg(0);
    return;
  }
  double v;
  // Blank text converts to 0 without an error, since StringToReal accepts it. Text such as "abc"
  // raises the error.
  if (StringToReal(c.Str(0), v))
    c.Return(v);
  else
    c.Error("Error in function real().");
}

void string(RCall& c) {
  // Reals are formatted by RealToString: 3 gives "3" and 0.5 gives "0.50".
  c.c_result = c.Arg(0).IsString() ? c.Arg(0) : Text(RealToString(c.Arg(0).Real()));
}

void chr(RCall& c) {
  // The argument is rounded and only its low 8 bits are kept, so 321 gives 65. The byte is then
  // converted from CharCodePage to UTF-8, so a byte of 128 or above may become several bytes.
  const auto b = static_cast<uint32_t>(static_cast<uint64_t>(RoundToInt64(c.Real(0))) & 0xFF);
  const char byte = char(b);
  c.c_result = Text(CodePageToUtf8(std::string_view(&byte, 1), CharCodePage()));
}

void ansi_char(RCall& c) {
  // Same byte as chr, but stored raw with no code page conversion.
  const char b = static_cast<char>(static_cast<uint64_t>(RoundToInt64(c.Real(0))) & 0xFF);
  c.c_result = Text(std::string_view(&b, 1));
}

void ord(RCall& c) {
  const std::string_view s = c.Str(0);
  // Only the first byte is read, so a multi-byte character gives its lead byte's value.
  c.Return(s.empty() ? 0.0 : double(static_cast<unsigned char>(s[0])));
}

void string_length(RCall& c) {
  c.Return(double(LeadByteLength(c.Arg(0))));
}

void string_byte_length(RCall& c) {
  c.Return(double(c.Str(0).size()));
}

void string_lower(RCall& c) {
  c.c_result = Text(ChangeCase(c.Arg(0), false));
}

void string_upper(RCall& c) {
  c.c_result = Text(ChangeCase(c.Arg(0), true));
}

void string_letters(RCall& c) {
  c.c_result = Text(Filter(c.Str(0), IsLetter));
}

void string_digits(RCall& c) {
  c.c_result = Text(Filter(c.Str(0), IsDigit));
}

void string_lettersdigits(RCall& c) {
  c.c_result = Text(Filter(c.Str(0), [](char c) { return IsLetter(c) || IsDigit(c); }));
}

void random_range(RCall& c) {
  const double x = c.Real(0), y = c.Real(1);
  const double lo = std::min(x, y), hi = std::max(x, y);
  // Argument order doesn't matter; the smaller value is always the low end.
  c.Return(lo + Random01() * (hi - lo));
}

void irandom_range(RCall& c) {
  // Both ends are floored: irandom_range(1.5, 4.2) draws from 1..4.
  const double x = std::floor(c.Real(0)), y = std::floor(c.Real(1));
  c.Return(RandomBetween(std::min(x, y), std::max(x, y)));
}

void arctan2(RCall& c) {
  Checked(c.c_result, std::atan2(c.Real(0), c.Real(1)), "Error in function arctan2().");
}

void power(RCall& c) {
  // A negative base with a non-integer exponent gives NaN and so an error: power(-8, 1/3).
  Checked(c.c_result, std::pow(c.Real(0), c.Real(1)), "Error in function power().");
}

void logn(RCall& c) {
  // The base is the first argument: logn(2, 8) is 3. A base of 1 divides by log 1 = 0, which gives
  // a non-finite value and the error.
  Checked(c.c_result, std::log(c.Real(1)) / std::log(c.Real(0)), "Error in function logn().");
}

void string_byte_at(RCall& c) {
  const std::string_view s = c.Str(0);
  const int64_t n = Index(c.Arg(1));
  // The position is 1-based and in bytes. Outside 1..length the result is left as it was.
  if (n >= 1 && n <= int64_t(s.size())) c.Return(double(static_cast<unsigned char>(s[n - 1])));
}

void string_pos(RCall& c) {
  const std::string_view sub = c.Str(0), s = c.Str(1);
  // The byte offset of the first match becomes a unit position. In "éb", "b" is at byte 2, which
  // is one unit in, so the result is 2. An empty or absent substring gives 0.
  const size_t hit = sub.empty() ? std::string_view::npos : s.find(sub);
  c.Return(hit == std::string_view::npos ? 0.0 : double(UnitsBefore(c.Arg(1), hit) + 1));
}

void string_char_at(RCall& c) {
  const int64_t index = Index(c.Arg(1));
  // A non-string argument or an index outside 1..length in units gives "".
  if (c.Arg(0).IsString() && index >= 1 && index <= UnitLength(c.Arg(0)))
    c.c_result = Text(SliceUnits(c.Arg(0), index - 1, 1));
  else
    c.c_result = Text("");
}

void string_repeat(RCall& c) {
  const std::string_view s = c.Str(0);
  const int64_t n = Index(c.Arg(1));
  std::string out;
  if (n > 0 && !s.empty()) {
    // The division tests the product's size before multiplying, so the check itself cannot
    // overflow. After the error, the result becomes "".
    if (uint64_t(n) > kMaxStringBytes / s.size()) {
      c.Error("String too long.");
    } else {
      out.reserve(s.size() * size_t(n));
      for (int64_t i = 0; i < n; ++i) out.append(s);
    }
  }
  c.c_result = Text(out);
}

void string_count(RCall& c) {
  const std::string_view sub = c.Str(0), s = c.Str(1);
  double count = 0;
  if (!sub.empty())
    for (size_t pos = s.find(sub); pos != std::string_view::npos; pos = s.find(sub, pos + sub.size()))
      ++count;
  c.Return(count);
}

void lengthdir_x(RCall& c) {
  c.Return(SnapToInteger(c.Real(0) * std::cos(c.Real(1) * std::numbers::pi / 180)));
}

void lengthdir_y(RCall& c) {
  // Negated because y grows downward: lengthdir_y(10, 90) is -10.
  c.Return(SnapToInteger(-c.Real(0) * std::sin(c.Real(1) * std::numbers::pi / 180)));
}

void min3(RCall& c) {
  // Always exactly three arguments, in the same order rules as min.
  MinMax(3, c.c_result, c.c_args, -1);
}

void max3(RCall& c) {
  MinMax(3, c.c_result, c.c_args, 1);
}

void string_format(RCall& c) {
  // A string is returned unchanged; only reals are formatted.
  if (c.Arg(0).IsString()) {
    c.c_result = c.Arg(0);
    return;
  }
  // tot and dec are rounded and clamped to the int32_t range before formatting.
  const auto tot = static_cast<int32_t>(std::clamp<int64_t>(Index(c.Arg(1)), INT32_MIN, INT32_MAX));
  const auto dec = static_cast<int32_t>(std::clamp<int64_t>(Index(c.Arg(2)), INT32_MIN, INT32_MAX));
  c.c_result = Text(RealToStringFormat(c.Arg(0).Real(), tot, dec));
}

void string_copy(RCall& c) {
  const int64_t length = UnitLength(c.Arg(0));
  // An index below 1 counts as 1, and the count is clipped to the units that remain. "hello", 2,
  // 10 reads 4 units from position 2 and gives "ello".
  const int64_t index = std::max<int64_t>(Index(c.Arg(1)), 1), count = Index(c.Arg(2));
  if (index > length || count <= 0) return void(c.c_result = Text(""));
  c.c_result = Text(SliceUnits(c.Arg(0), index - 1, std::min(count, length - index + 1)));
}

void string_delete(RCall& c) {
  const int64_t length = UnitLength(c.Arg(0));
  const int64_t index = Index(c.Arg(1)), count = Index(c.Arg(2));
  // Out-of-range positions or a count of 0 or less give the text unchanged, or "" for a real.
  if (index < 1 || index > length || count <= 0)
    return void(c.c_result = c.Arg(0).IsString() ? c.Arg(0) : Text(""));
  // end is the unit just after the deleted part. "hello", 2, 2 gives end = 3, so "h" + "lo" =
  // "hlo".
  const int64_t end = count >= length ? length : std::min(length, index - 1 + count);
  c.c_result = Text(SliceUnits(c.Arg(0), 0, index - 1) + SliceUnits(c.Arg(0), end, length - end));
}

void string_insert(RCall& c) {
  const std::string_view sub = c.Str(0), s = c.Str(1);
  // The position counts bytes, not units, and is clamped to 1..size + 1. An index of 0 inserts at
  // the front and 99 appends.
  const int64_t index = std::clamp<int64_t>(Index(c.Arg(2)), 1, int64_t(s.size()) + 1);
  // The combined length is checked before anything is copied.
  if (s.size() + sub.size() > kMaxStringBytes) return c.Error("String too long.");
  std::string out(s);
  out.insert(size_t(index - 1), sub);
  c.c_result = Text(out);
}

void string_replace(RCall& c) {
  std::string out;
  // Argument order is the text, then the pattern, then the replacement.
  if (ReplaceText(c.Str(0), c.Str(1), c.Str(2), false, out))
    c.c_result = Text(out);
  else
    c.Error("String too long.");
}

void string_replace_all(RCall& c) {
  std::string out;
  if (ReplaceText(c.Str(0), c.Str(1), c.Str(2), true, out))
    c.c_result = Text(out);
  else
    c.Error("String too long.");
}

void dot_product(RCall& c) {
  // The 2D case is the 3D product with both z at 0.
  c.Return(DotProduct(c.Real(0), c.Real(1), 0, c.Real(2), c.Real(3), 0));
}

void point_distance(RCall& c) {
  const double dx = c.Real(2) - c.Real(0), dy = c.Real(3) - c.Real(1);
  c.Return(std::sqrt(dx * dx + dy * dy));
}

void point_direction(RCall& c) {
  c.Return(PointDirection(c.Real(0), c.Real(1), c.Real(2), c.Real(3)));
}

void dot_product_3d(RCall& c) {
  c.Return(DotProduct(c.Real(0), c.Real(1), c.Real(2), c.Real(3), c.Real(4), c.Real(5)));
}

void point_distance_3d(RCall& c) {
  const double dx = c.Real(3) - c.Real(0), dy = c.Real(4) - c.Real(1), dz = c.Real(5) - c.Real(2);
  c.Return(std::sqrt(dx * dx + dy * dy + dz * dz));
}

const RBuiltin kMathFunctions[] = {
    {"min", Builtin<min>, "...:any"},
    {"max", Builtin<max>, "...:any"},
    {"mean", Builtin<mean>, "...:any"},
    {"median", Builtin<median>, "...:any"},
    {"choose", Builtin<choose>, "...:any"},
    // No arguments.
    {"random_get_seed", Builtin<random_get_seed>, ""},
    {"randomize", Builtin<randomize>, ""},
    // One argument.
    {"is_real", Builtin<is_real>, "arg0:any"},
    {"is_string", Builtin<is_string>, "arg0:any"},
    {"random", Builtin<random>, "x"},
    // A negative x draws from x .. 0, as irandom_range(0, x) would.
    {"irandom", Builtin<irandom>, "x"},
    {"random_set_seed", Builtin<random_set_seed>, "n"},
    {"abs", Builtin<abs>, "x"},
    {"round", Builtin<round>, "x"},
    {"floor", Builtin<floor>, "arg0"},
    {"ceil", Builtin<ceil>, "arg0"},
    {"sign", Builtin<sign>, "x"},
    {"frac", Builtin<frac>, "x"},
    {"sqrt", Builtin<sqrt>, "x"},
    {"sqr", Builtin<sqr>, "x"},
    {"exp", Builtin<exp>, "arg0"},
    {"ln", Builtin<ln>, "arg0"},
    {"log2", Builtin<log2>, "arg0"},
    {"log10", Builtin<log10>, "arg0"},
    {"sin", Builtin<sin>, "arg0"},
    {"cos", Builtin<cos>, "arg0"},
    {"tan", Builtin<tan>, "arg0"},
    {"arcsin", Builtin<arcsin>, "arg0"},
    {"arccos", Builtin<arccos>, "arg0"},
    {"arctan", Builtin<arctan>, "arg0"},
    {"degtorad", Builtin<degtorad>, "arg0"},
    {"radtodeg", Builtin<radtodeg>, "arg0"},
    {"real", Builtin<real>, "v:string"},
    {"string", Builtin<string>, "v:any"},
    {"chr", Builtin<chr>, "n"},
    {"ansi_char", Builtin<ansi_char>, "n"},
    {"ord", Builtin<ord>, "str:string"},
    {"string_length", Builtin<string_length>, "str:any"},
    {"string_byte_length", Builtin<string_byte_length>, "str:string"},
    {"string_lower", Builtin<string_lower>, "arg0:any"},
    {"string_upper", Builtin<string_upper>, "arg0:any"},
    {"string_letters", Builtin<string_letters>, "str:string"},
    {"string_digits", Builtin<string_digits>, "str:string"},
    {"string_lettersdigits", Builtin<string_lettersdigits>, "str:string"},
    // Two arguments.
    {"random_range", Builtin<random_range>, "a, b"},
    {"irandom_range", Builtin<irandom_range>, "a, b"},
    {"arctan2", Builtin<arctan2>, "y, x"},
    {"power", Builtin<power>, "x, n"},
    {"logn", Builtin<logn>, "n, x"},
    {"string_byte_at", Builtin<string_byte_at>, "str:string, n:any"},
    {"string_pos", Builtin<string_pos>, "substr:string, str:string"},
    {"string_char_at", Builtin<string_char_at>, "str:any, index:any"},
    {"string_repeat", Builtin<string_repeat>, "str:string, n:any"},
    {"string_count", Builtin<string_count>, "substr:string, str:string"},
    {"lengthdir_x", Builtin<lengthdir_x>, "arg0, arg1"},
    {"lengthdir_y", Builtin<lengthdir_y>, "arg0, arg1"},
    // Three arguments.
    {"min3", Builtin<min3>, "arg0, arg1, arg2"},
    {"max3", Builtin<max3>, "arg0, arg1, arg2"},
    {"string_format", Builtin<string_format>, "v:any, tot:any, dec:any"},
    {"string_copy", Builtin<string_copy>, "str:any, index:any, count:any"},
    {"string_delete", Builtin<string_delete>, "str:any, index:any, count:any"},
    {"string_insert", Builtin<string_insert>, "substr:string, str:string, index:any"},
    {"string_replace", Builtin<string_replace>, "str:string, substr:string, newstr:string"},
    {"string_replace_all", Builtin<string_replace_all>, "str:string, substr:string, newstr:string"},
    // Four and six arguments.
    {"dot_product", Builtin<dot_product>, "x1, y1, x2, y2"},
    {"point_distance", Builtin<point_distance>, "arg0, arg1, arg2, arg3"},
    {"point_direction", Builtin<point_direction>, "x1, y1, x2, y2"},
    {"dot_product_3d", Builtin<dot_product_3d>, "x1, y1, z1, x2, y2, z2"},
    {"point_distance_3d", Builtin<point_distance_3d>, "arg0, arg1, arg2, arg3, arg4, arg5"},
};

} // namespace

// ---- Conversions --------------------------------------------------------------------------------

std::string RealToString(double x) {
  // Non-finite values give "ERROR". A whole number below 9.2e18, which still fits in int64_t,
  // prints with no decimals; -0.0 prints "0".
  if (!std::isfinite(x)) return "ERROR";
  if (std::nearbyint(x) == x && std::fabs(x) < 9.2e18) return fmt::format("{}", static_cast<int64_t>(x));
  // Other values below 1e10 get two decimals. Anything larger uses two-decimal scientific form, so
  // 1.5e12 prints "1.50E+12".
  if (std::fabs(x) < 1e10) return fmt::format("{:.2f}", x);
  return fmt::format("{:.2E}", x);
}

std::string RealToStringFormat(double x, int32_t tot, int32_t dec) {
  if (!std::isfinite(x)) return "ERROR";
  // dec is clamped to 0..18.
  dec = std::clamp(dec, 0, 18);
  std::string s = std::fabs(x) < 1e18 ? fmt::format("{:.{}f}", x, dec) : fmt::format("{:.{}E}", x, dec);
  const size_t width = static_cast<size_t>(std::clamp<int64_t>(tot, 0, int64_t(kMaxStringBytes)));
  // tot is a minimum width filled with leading spaces; a longer result is never cut.
  // RealToStringFormat(3.14159, 6, 2) gives "  3.14".
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

bool StringToReal(std::string_view text, double& value) {
  value = 0;
  // Every byte up to and including the space counts as whitespace, control characters too.
  auto space = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  // Blank text is 0 and counts as a success.
  if (text.empty()) return true;
  // Only [sign] digits [. digits] [e [sign] digits] with at least one digit: no "inf", "nan" or hex.
  size_t i = 0;
  const bool negative = text[0] == '-';
  // The sign is skipped here and applied at the end because std::from_chars doesn't accept a
  // leading '+'.
  if (text[0] == '+' || text[0] == '-') ++i;
  const size_t start = i;
  size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.')
    for (++i; i < text.size() && IsDigit(text[i]); ++i) ++digits;
  // At least one digit is needed on either side of the point: "5." and ".5" pass, while "." and
  // "-" fail.
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t k = i + 1;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
    const size_t expStart = k;
    while (k < text.size() && IsDigit(text[k])) ++k;
    // An exponent marker needs digits after it, so "1e" fails.
    if (k == expStart) return false;
    i = k;
  }
  // Anything left after the number, such as "12px", fails.
  if (i != text.size()) return false;
  double v = 0;
  const auto res = std::from_chars(text.data() + start, text.data() + text.size(), v);
  // from_chars also fails on a value out of range, such as "1e999".
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return false;
  value = negative ? -v : v;
  return true;
}

double PointDirection(double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1, dy = y2 - y1;
  // A vertical line is settled without atan2: a target below (dy > 0, since y grows downward) is
  // 270 and above is 90.
  if (dx == 0) return dy > 0 ? 270.0 : dy < 0 ? 90.0 : 0.0;
  const double e = std::atan2(dy, dx) * 180 / std::numbers::pi;
  // Negating turns atan2's y-down angle into a counter-clockwise one. Toward (1, -1), atan2 gives
  // -45, so the result is 45. Toward (1, 1) it gives 45, so the result is 315.
  return e > 0 ? 360 - e : -e;
}

void SetCharCodePage(int32_t (*codepage)()) {
  // The callback is stored in the shared library state; null makes CharCodePage fall back to 1252.
  LibraryState().ls_host.lh_codepage = codepage;
}

void Register_Function_Math() {
  // Variable argument counts.
  RegisterBuiltins(kMathFunctions);
}

} // namespace vl
