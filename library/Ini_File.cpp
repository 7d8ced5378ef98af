/*
 * Holds one INI file as its lines so that it can be changed and written back with untouched lines
 * kept as they were. Lines before the first section keep only their text. Lines in a section also
 * keep a key and value when they have an '=' and are not ';' comments. Section and key names
 * compare case-insensitively in ASCII. The script functions share one open file in the library
 * state. Every write or delete rewrites the whole file at once, and a failed write is marked so
 * that closing tries again. Numbers are written by GeneralNumberText and read by the lenient
 * ReadIniNumber.
 */
#include "library/Ini_File.h"

#include "library/File_System.h"
#include "library/Library_State.h"
#include "platform/Platform_File.h"
#include "platform/Platform_Path.h"
#include "script/Builtin.h"
#include "script/Support_Report.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <iterator>

namespace vl {

namespace {

// Trims only spaces and tabs. A blank line gives the empty view.
std::string_view Trimmed(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// A line break in a name or value would split its line and turn the rest into other entries, or
// into a section; it is written as a space instead.
std::string OneLine(std::string_view s) {
  std::string out(s);
  std::replace_if(
      out.begin(), out.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return out;
}

// Lengths must match, since std::equal is given both ends. Only A to Z are folded to lower case.
bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) {
      if (c == '\r' || c == '\n') return ' '; // names are stored with spaces for them
      return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    };
    return lower(x) == lower(y);
  });
}

} // namespace

// Splits at '\n' and drops one '\r' before it, so both CRLF and LF files parse.
void CIniFile::Parse(std::string_view text) {
  i_preamble.clear();
  i_sections.clear();
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view trimmed = Trimmed(line);
    if (!trimmed.empty() && trimmed.front() == '[') {
      // The name runs from '[' to the first ']', or to the end of the line when there is none.
      // Text after ']' is not kept.
      const std::string_view name = trimmed.substr(1, trimmed.find(']') - 1);
      // Duplicate sections are all kept, but lookups only ever reach the first one.
      i_sections.push_back({std::string(Trimmed(name)), {}});
      continue;
    }
    // The original text is kept for every line, so comments and blank lines come back unchanged
    // from Text.
    RLine entry{{}, {}, std::string(line)};
    const size_t equals = trimmed.find('=');
    // Splits at the first '=', so a value may itself contain '='. Comment lines and lines without
    // '=' keep an empty key, which FindKey skips.
    if (!trimmed.empty() && trimmed.front() != ';' && equals != std::string_view::npos) {
      entry.l_key = Trimmed(trimmed.substr(0, equals));
      entry.l_value = Trimmed(trimmed.substr(equals + 1));
    }
    if (i_sections.empty())
      i_preamble.push_back(std::move(entry.l_text));
    else
      i_sections.back().s_lines.push_back(std::move(entry));
  }
}

// Always ends lines with CRLF. Headers are rebuilt from the trimmed names, so spacing inside the
// brackets and text after ']' is lost.
std::string CIniFile::Text() const {
  std::string text;
  for (const std::string& line : i_preamble) text += line + "\r\n";
  for (const RSection& section : i_sections) {
    text += "[" + section.s_name + "]\r\n";
    for (const RLine& line : section.s_lines) text += line.l_text + "\r\n";
  }
  return text;
}

const CIniFile::RSection* CIniFile::Find(std::string_view section) const {
  for (const RSection& s : i_sections)
    if (SameName(s.s_name, section)) return &s;
  return nullptr;
}

// Shares the const lookup. The object itself is not const here.
CIniFile::RSection* CIniFile::Find(std::string_view section) {
  return const_cast<RSection*>(std::as_const(*this).Find(section));
}

const CIniFile::RLine* CIniFile::FindKey(const RSection& section, std::string_view key) {
  for (const RLine& line : section.s_lines)
    if (!line.l_key.empty() && SameName(line.l_key, key)) return &line;
  return nullptr;
}

// An empty value is still a found value. Only a missing section or key gives nullopt.
std::optional<std::string> CIniFile::Read(std::string_view section, std::string_view key) const {
  const RSection* s = Find(section);
  const RLine* line = s ? FindKey(*s, key) : nullptr;
  if (!line) return std::nullopt;
  return line->l_value;
}

// Missing sections and keys are added at the end, spelled as given. An existing key keeps its
// stored spelling, but its line is rebuilt as "key=value", so that line's spacing is lost.
void CIniFile::Write(std::string_view section, std::string_view key, std::string_view value) {
  RSection* s = Find(section);
  if (!s) s = &i_sections.emplace_back(RSection{OneLine(section), {}});
  RLine* line = const_cast<RLine*>(FindKey(*s, key));
  if (!line) line = &s->s_lines.emplace_back(RLine{OneLine(key), {}, {}});
  line->l_value = OneLine(value);
  line->l_text = line->l_key + "=" + line->l_value;
}

bool CIniFile::SectionExists(std::string_view section) const {
  return Find(section) != nullptr;
}

bool CIniFile::KeyExists(std::string_view section, std::string_view key) const {
  return Read(section, key).has_value();
}

// Removes only the first line with that key. Later duplicates stay.
void CIniFile::DeleteKey(std::string_view section, std::string_view key) {
  if (RSection* s = Find(section)) {
    if (const RLine* line = FindKey(*s, key))
      s->s_lines.erase(s->s_lines.begin() + (line - s->s_lines.data()));
  }
}

// Removes only the first section with that name, with all of its lines.
void CIniFile::DeleteSection(std::string_view section) {
  if (const RSection* s = Find(section)) i_sections.erase(i_sections.begin() + (s - i_sections.data()));
}

// Writes a double with up to fifteen significant digits and no trailing zeros. It switches to the
// E form for exponents from 15 and below -5.
std::string GeneralNumberText(double x) {
  if (std::isnan(x)) return "NAN";
  if (std::isinf(x)) return x > 0 ? "INF" : "-INF";
  if (x == 0) return "0";
  // Fifteen significant digits, rounded once, then placed.
  const std::string scientific = fmt::format("{:.14e}", std::fabs(x));
  // Takes the leading digit and the fourteen after the point. For 1234.5 the text
  // "1.23450000000000e+03" gives digits "123450000000000" and exponent 3.
  std::string digits = scientific.substr(0, 1) + scientific.substr(2, 14);
  const int exponent = std::stoi(scientific.substr(scientific.find('e') + 1));
  // Trailing zeros go. x is not zero, so the leading digit always remains: "12345" in the example.
  digits.erase(digits.find_last_not_of('0') + 1);
  std::string text = x < 0 ? "-" : "";
  if (exponent >= 15 || exponent < -5) {
    text += digits.substr(0, 1);
    if (digits.size() > 1) text += "." + digits.substr(1);
    return text + "E" + std::to_string(exponent);
  }
  // For 0.00012, digits are "12" with exponent -4, which gives "0." plus three zeros plus "12".
  if (exponent < 0) return text + "0." + std::string(size_t(-exponent - 1), '0') + digits;
  const size_t whole = size_t(exponent) + 1;
  // A whole number short of digits is padded with zeros: 1200 has digits "12" and four places,
  // giving "1200".
  if (digits.size() <= whole) return text + digits + std::string(whole - digits.size(), '0');
  return text + digits.substr(0, whole) + "." + digits.substr(whole);
}

// Reads as much of a number as it can and stops at the first other character, including '+' and
// spaces. Either '.' or ',' marks the decimals. Each '-' flips the sign of the mantissa, or of the
// exponent once 'E' was seen, so "--5" reads as 5. Text with no digits reads as 0.
double ReadIniNumber(std::string_view text) {
  std::string whole, decimals;
  int exponent = 0;
  bool in_decimals = false, in_exponent = false, negative = false, negative_exponent = false;
  for (const char c : text) {
    if (c == '.' || c == ',') {
      if (in_decimals || in_exponent) break;
      in_decimals = true;
    } else if (c == 'E' || c == 'e') {
      if (in_exponent) break;
      in_exponent = true;
    } else if (c == '-') {
      (in_exponent ? negative_exponent : negative) ^= true;
    } else if (c >= '0' && c <= '9') {
      if (in_exponent)
        exponent = std::min(exponent * 10 + (c - '0'), 100000); // far beyond any double already
      else
        (in_decimals ? decimals : whole) += c;
    } else {
      break;
    }
  }
  // The digits read, converted once, so that a written number reads back to the same value.
  const std::string number =
      "0" + whole + "." + decimals + "e" + (negative_exponent ? "-" : "") + std::to_string(exponent);
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  // An all-zero mantissa or a negative exponent means underflow, so the result is 0. Otherwise the
  // value is too large and becomes infinity.
  if (error == std::errc::result_out_of_range) {
    const bool zero = (whole + decimals).find_first_not_of('0') == std::string::npos;
    value = zero || negative_exponent ? 0.0 : HUGE_VAL;
  }
  return negative ? -value : value;
}

// The single open INI file of one library state, with the name used to write it back.
struct RIniState {
  std::optional<CIniFile> is_file;
  std::string is_name;     // as the game named it
  bool is_unsaved = false; // the last write-back failed
};

namespace {

RIniState& IniState() {
  return LibraryState().ls_ini.Get();
}

// Any file may be opened for reading; secure mode refuses the writing back.
void WriteBack() {
  RIniState& state = IniState();
  const std::string path = WritePath(state.is_name, EPathUse::Create, kOutsideRefusal);
  // A refused path clears the unsaved mark, so only a failed write is tried again. The caller must
  // have an open file.
  state.is_unsaved = !path.empty() && !WriteFileAtomically(path, state.is_file->Text());
}

// Every change has already been written, so closing writes only what could not be written then;
// a file opened only to be read is never created.
void CloseIni() {
  RIniState& state = IniState();
  if (state.is_file && state.is_unsaved) WriteBack();
  state = RIniState();
}

std::string ArgText(const RValue& v) {
  return std::string(v.Str());
}

// Reports the message and returns null when no file is open.
CIniFile* OpenIni(const char* message) {
  CIniFile* file = IniState().is_file ? &*IniState().is_file : nullptr;
  if (!file) ReportFunctionError(message);
  return file;
}

constexpr const char* kReadUndefined = "Trying to read from undefined INI file";
constexpr const char* kWriteUndefined = "Trying to write to undefined INI file";
constexpr const char* kChangeUndefined = "Trying to change undefined INI file";

void ini_open(RCall& c) {
  // Closing first gives a previous file's failed write one more try.
  CloseIni();
  RIniState& state = IniState();
  state.is_name = ArgText(c.Arg(0));
  // Only a regular file is read: a device or pipe opens as an empty INI file.
  const std::string path = MapPath(state.is_name);
  std::error_code ec;
  std::ifstream in;
  if (std::filesystem::is_regular_file(path, ec)) in.open(path, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  // A missing or unreadable file gives an empty INI file. The file is first created by a write.
  state.is_file.emplace().Parse(text);
}

void ini_close(RCall& c) {
  CloseIni();
}

void ini_read_string(RCall& c) {
  if (const CIniFile* file = OpenIni(kReadUndefined))
    c.Return(file->Read(c.Str(0), c.Str(1)).value_or(ArgText(c.Arg(2))));
  else
    c.Return(std::string_view());
}

void ini_read_real(RCall& c) {
  if (const CIniFile* file = OpenIni(kReadUndefined))
    c.Return(ReadIniNumber(file->Read(c.Str(0), c.Str(1)).value_or(GeneralNumberText(c.Real(2)))));
}

void ini_write_string(RCall& c) {
  if (CIniFile* file = OpenIni(kWriteUndefined)) {
    file->Write(c.Str(0), c.Str(1), c.Str(2));
    WriteBack();
  }
}

void ini_write_real(RCall& c) {
  if (CIniFile* file = OpenIni(kWriteUndefined)) {
    file->Write(c.Str(0), c.Str(1), GeneralNumberText(c.Real(2)));
    WriteBack();
  }
}

void ini_key_exists(RCall& c) {
  if (const CIniFile* file = OpenIni(kReadUndefined))
    c.Return(file->KeyExists(c.Str(0), c.Str(1)) ? 1.0 : 0.0);
}

void ini_section_exists(RCall& c) {
  if (const CIniFile* file = OpenIni(kReadUndefined)) c.Return(file->SectionExists(c.Str(0)) ? 1.0 : 0.0);
}

void ini_key_delete(RCall& c) {
  if (CIniFile* file = OpenIni(kChangeUndefined)) {
    file->DeleteKey(c.Str(0), c.Str(1));
    WriteBack();
  }
}

void ini_section_delete(RCall& c) {
  if (CIniFile* file = OpenIni(kChangeUndefined)) {
    file->DeleteSection(c.Str(0));
    WriteBack();
  }
}

const RBuiltin kIniFunctions[] = {
    {"ini_open", Builtin<ini_open>, "fname:any"},
    {"ini_close", Builtin<ini_close>, ""},
    {"ini_read_string", Builtin<ini_read_string>, "section:string, key:string, default:any"},
    {"ini_read_real", Builtin<ini_read_real>, "section:string, key:string, default"},
    {"ini_write_string", Builtin<ini_write_string>, "section:string, key:string, str:string"},
    {"ini_write_real", Builtin<ini_write_real>, "section:string, key:string, x"},
    {"ini_key_exists", Builtin<ini_key_exists>, "arg0:string, arg1:string"},
    {"ini_section_exists", Builtin<ini_section_exists>, "arg0:string"},
    {"ini_key_delete", Builtin<ini_key_delete>, "arg0:string, arg1:string"},
    {"ini_section_delete", Builtin<ini_section_delete>, "arg0:string"},
};

} // namespace

void Register_Function_Ini() {
  RegisterBuiltins(kIniFunctions);
}

// Drops the open file without trying a write that failed earlier, unlike CloseIni.
void ResetIniState() {
  IniState() = RIniState();
}

} // namespace vl
