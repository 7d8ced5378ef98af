/*
 * Provides text files by id 1..32, plus the single file of the file_ functions, which lives in
 * slot 0 of the same array. A file opened for reading is loaded whole into t_text and consumed by
 * moving t_pos forward. A file opened for writing is a C stream that Put flushes after every
 * write. Both families share the Read and Write helpers and differ only in the slot, the error
 * message, and how ReadTextNumber treats blanks and minus signs. TextNumberText and ReadTextNumber
 * define the number format that is written and read.
 */
#include "library/File_Text.h"

#include "library/File_System.h"
#include "library/Library_State.h"
#include "platform/Platform_Path.h"
#include "script/Builtin.h"
#include "script/Support_Report.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace vl {

// Always starts with a space and gives six decimals, truncated and left out when they are zero: 3
// gives " 3", -2.5 gives " -2.500000", and 0.0000001 gives " 0".
std::string TextNumberText(double x) {
  if (std::isnan(x)) return " NAN";
  std::string text = " ";
  // Negative zero fails this test and is written as " 0".
  if (x < 0) {
    text += "-";
    x = -x;
  }
  if (std::isinf(x)) return text + "INF";
  const double whole = std::floor(x);
  text += fmt::format("{:.0f}", whole);
  // floor truncates rather than rounds, so 1.9999999 is written as " 1.999999".
  const double decimals = std::floor((x - whole) * 1000000);
  if (decimals != 0) text += fmt::format(".{:06.0f}", decimals);
  return text;
}

// Reads from pos to the end of the line and stops after the first character that does not fit,
// which is consumed. With one_file, blanks are skipped everywhere and a later "-" still makes the
// value negative, so "12 34" reads 1234. Otherwise a blank or "-" after digits ends the number, so
// "12 34" reads 12, except for a blank right after a sign or point, so "- 5" reads -5.
double ReadTextNumber(std::string_view text, size_t& pos, bool one_file) {
  std::string whole, decimals;
  bool negative = false, in_decimals = false, digits = false, after_sign_or_point = false;
  while (pos < text.size() && text[pos] != '\r' && text[pos] != '\n') {
    const char c = text[pos++];
    const bool was_after = std::exchange(after_sign_or_point, false);
    if (c == ' ' || c == '\t') {
      if (one_file || !digits || was_after) {
        after_sign_or_point = was_after;
        continue;
      }
      break;
    }
    if (c == '-') {
      if (!one_file && digits && !was_after) break;
      negative = after_sign_or_point = true;
    } else if (c == '.' || c == ',') {
      if (in_decimals) break;
      in_decimals = after_sign_or_point = true;
    } else if (c >= '0' && c <= '9') {
      (in_decimals ? decimals : whole) += c;
      digits = true;
    } else {
      break;
    }
  }
  // The "0" and "." make empty parts parse: "-" alone becomes "0." and reads as -0.
  const std::string number = "0" + whole + "." + decimals;
  double value = 0;
  if (std::from_chars(number.data(), number.data() + number.size(), value).ec ==
      std::errc::result_out_of_range)
    value = whole.find_first_not_of('0') == std::string::npos ? 0.0 : HUGE_VAL;
  return negative ? -value : value;
}

namespace {
constexpr int32_t kMaxTextFiles = 32;
} // namespace

// Files being read are held whole; files being written are C streams flushed after each write.
struct RTextFile {
  // t_text and t_pos matter only in state 1, and t_out only in state 2.
  int t_state = 0; // 0 closed, 1 reading, 2 writing or appending
  std::string t_text;
  size_t t_pos = 0;
  std::FILE* t_out = nullptr;
};

struct RTextFiles {
  std::array<RTextFile, kMaxTextFiles + 1> tf_files;
};

namespace {

constexpr int32_t kMaxFiles = kMaxTextFiles;

// Slot 0 is the one file, 1..32 the ids.
std::array<RTextFile, kMaxFiles + 1>& Files() {
  return LibraryState().ls_textfiles.Get().tf_files;
}

void Close(RTextFile& f) {
  // Only a writing slot holds a stream; a reading slot holds just its text.
  if (f.t_out) std::fclose(f.t_out);
  f = RTextFile();
}

double ArgReal(const RValue& v) {
  return v.IsReal() ? v.Real() : 0.0;
}

int64_t ArgWhole(const RValue& v) {
  const double x = std::nearbyint(ArgReal(v));
  return std::isfinite(x) && std::fabs(x) < 9e18 ? int64_t(x) : -1;
}

RTextFile* Slot(int64_t id) {
  // Slot 0 passes this check; TextId keeps the file_text_ functions away from it.
  return id >= 0 && id <= kMaxFiles ? &Files()[size_t(id)] : nullptr;
}

int32_t FreeId() {
  // Slot 0 is never handed out as an id.
  for (int32_t id = 1; id <= kMaxFiles; ++id)
    if (Files()[size_t(id)].t_state == 0) return id;
  ReportFunctionError("Cannot open another file (maximum exceeded).");
  return -1;
}

// False only for a platform failure; a missing file leaves the slot closed.
bool OpenRead(RTextFile& f, const std::string& fname) {
  const std::string path = MapPath(fname);
  std::error_code ec;
  // A missing file returns true with the state still 0, so file_text_open_read gives -1 without an
  // error.
  if (!fs::exists(path, ec)) return true;
  // A device, pipe or socket may never end: only regular files are read.
  std::ifstream in(path, std::ios::binary);
  // The regular-file test comes after the open, and both failures give the same error.
  if (!in || !fs::is_regular_file(path, ec)) {
    ReportFunctionError("Error opening file for reading.");
    return false;
  }
  f.t_text.assign(std::istreambuf_iterator<char>(in), {});
  f.t_state = 1;
  return true;
}

bool OpenWrite(RTextFile& f, const std::string& fname, bool append) {
  const std::string path = WritePath(
      fname, append ? EPathUse::Modify : EPathUse::Create,
      (append ? "In secure mode you cannot append to file " : "In secure mode you cannot write file ") +
          fname);
  if (path.empty()) return false;
  // "wb" empties an existing file, while "ab" keeps its content and adds to the end.
  f.t_out = std::fopen(path.c_str(), append ? "ab" : "wb");
  if (!f.t_out) {
    ReportFunctionError(append ? "Error opening file for appending." : "Error opening file for writing.");
    return false;
  }
  f.t_state = 2;
  return true;
}

RTextFile* Reading(int64_t id, const char* message) {
  RTextFile* f = Slot(id);
  // A closed slot and one opened in the other direction are both refused with the message.
  if (f && f->t_state == 1) return f;
  ReportFunctionError(message);
  return nullptr;
}

RTextFile* Writing(int64_t id) {
  RTextFile* f = Slot(id);
  if (f && f->t_state == 2) return f;
  ReportFunctionError("File not opened for writing.");
  return nullptr;
}

void Put(RTextFile& f, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), f.t_out);
  // The flush after every write puts the text into the file even if it is never closed.
  std::fflush(f.t_out);
}

std::string_view RestOfLine(RTextFile& f) {
  const std::string_view text(f.t_text);
  const size_t start = f.t_pos;
  while (f.t_pos < text.size() && text[f.t_pos] != '\r' && text[f.t_pos] != '\n') ++f.t_pos;
  return text.substr(start, f.t_pos - start);
}

void SkipLine(RTextFile& f) {
  RestOfLine(f);
  const std::string_view text(f.t_text);
  if (f.t_pos < text.size() && text[f.t_pos] == '\r') ++f.t_pos;
  // "\r\n", a lone "\r" and a lone "\n" each count as one line end; "\n\r" counts as two.
  if (f.t_pos < text.size() && text[f.t_pos] == '\n') ++f.t_pos;
}

bool AtEnd(const RTextFile& f) {
  return f.t_pos >= f.t_text.size();
}

bool AtLineEnd(const RTextFile& f) {
  // The end of the file counts as the end of a line too.
  return AtEnd(f) || f.t_text[f.t_pos] == '\r' || f.t_text[f.t_pos] == '\n';
}

constexpr const char* kNotReading = "File is not opened for reading.";
constexpr const char* kOneNotReading = "File not opened for reading.";

// The id, or -1 also for a missing file opened for reading.
void OpenById(RValue& result, auto&& open) {
  result = RValue(-1.0);
  const int32_t id = FreeId();
  if (id < 0) return;
  RTextFile& f = Files()[size_t(id)];
  // A failed open leaves the state 0, so the result stays -1 and the slot stays free.
  if (open(f) && f.t_state != 0) result = RValue(double(id));
}

void file_text_open_read(RCall& c) {
  OpenById(c.c_result, [&](RTextFile& f) { return OpenRead(f, std::string(c.Str(0))); });
}
void file_text_open_write(RCall& c) {
  OpenById(c.c_result, [&](RTextFile& f) { return OpenWrite(f, std::string(c.Str(0)), false); });
}
void file_text_open_append(RCall& c) {
  OpenById(c.c_result, [&](RTextFile& f) { return OpenWrite(f, std::string(c.Str(0)), true); });
}

void file_text_close(RCall& c) {
  const int64_t id = ArgWhole(c.Arg(0));
  if (id < 1 || id > kMaxFiles) return c.Error("Trying to close unexisting text file.");
  // Closing an id that is not open just clears an empty slot, with no error.
  Close(Files()[size_t(id)]);
}

void ReadString(RValue& result, int64_t id, const char* message) {
  if (RTextFile* f = Reading(id, message)) result = RValue(RestOfLine(*f));
}
void ReadReal(RValue& result, int64_t id, const char* message, bool one_file) {
  if (RTextFile* f = Reading(id, message)) result = RValue(ReadTextNumber(f->t_text, f->t_pos, one_file));
}
void ReadLine(int64_t id, const char* message) {
  if (RTextFile* f = Reading(id, message)) SkipLine(*f);
}
void Eof(RValue& result, int64_t id) {
  if (RTextFile* f = Reading(id, kNotReading)) result = RValue(AtEnd(*f) ? 1.0 : 0.0);
}
void Eoln(RValue& result, int64_t id) {
  if (RTextFile* f = Reading(id, kNotReading)) result = RValue(AtLineEnd(*f) ? 1.0 : 0.0);
}
void WriteString(int64_t id, const RValue& text) {
  if (RTextFile* f = Writing(id)) Put(*f, text.Str());
}
void WriteReal(int64_t id, const RValue& x) {
  if (RTextFile* f = Writing(id)) Put(*f, TextNumberText(ArgReal(x)));
}
void WriteLine(int64_t id) {
  if (RTextFile* f = Writing(id)) Put(*f, "\r\n");
}

// Ids outside 1..32 name no text file; slot 0 is not theirs.
int64_t TextId(const RValue& v) {
  const int64_t id = ArgWhole(v);
  // 0 and negative ids become -1, which Slot rejects.
  return id >= 1 ? id : -1;
}

void file_text_read_string(RCall& c) {
  ReadString(c.c_result, TextId(c.Arg(0)), kNotReading);
}
void file_text_read_real(RCall& c) {
  ReadReal(c.c_result, TextId(c.Arg(0)), kNotReading, false);
}
void file_text_readln(RCall& c) {
  ReadLine(TextId(c.Arg(0)), kNotReading);
}
void file_text_eof(RCall& c) {
  Eof(c.c_result, TextId(c.Arg(0)));
}
void file_text_eoln(RCall& c) {
  Eoln(c.c_result, TextId(c.Arg(0)));
}
void file_text_write_string(RCall& c) {
  WriteString(TextId(c.Arg(0)), c.Arg(1));
}
void file_text_write_real(RCall& c) {
  WriteReal(TextId(c.Arg(0)), c.Arg(1));
}
void file_text_writeln(RCall& c) {
  WriteLine(TextId(c.Arg(0)));
}

void file_open_read(RCall& c) {
  // Each file_open_ call closes the one file first, so opening again replaces it; a failed or
  // missing open leaves it closed.
  Close(Files()[0]);
  OpenRead(Files()[0], std::string(c.Str(0)));
}
void file_open_write(RCall& c) {
  Close(Files()[0]);
  OpenWrite(Files()[0], std::string(c.Str(0)), false);
}
void file_open_append(RCall& c) {
  Close(Files()[0]);
  OpenWrite(Files()[0], std::string(c.Str(0)), true);
}
void file_close(RCall& c) {
  RTextFile& f = Files()[0];
  // Unlike Close, which ignores the result of fclose, this reports a failed fclose.
  const bool failed = f.t_out && std::fclose(f.t_out) != 0;
  f = RTextFile();
  if (failed) c.Error("Error closing file.");
}
void file_read_string(RCall& c) {
  ReadString(c.c_result, 0, kOneNotReading);
}
void file_read_real(RCall& c) {
  // The one file reads numbers in the one_file way, with blanks skipped inside them.
  ReadReal(c.c_result, 0, kOneNotReading, true);
}
void file_readln(RCall& c) {
  ReadLine(0, kOneNotReading);
}
void file_eof(RCall& c) {
  Eof(c.c_result, 0);
}
void file_eoln(RCall& c) {
  Eoln(c.c_result, 0);
}
void file_write_string(RCall& c) {
  WriteString(0, c.Arg(0));
}
void file_write_real(RCall& c) {
  WriteReal(0, c.Arg(0));
}
void file_writeln(RCall& c) {
  WriteLine(0);
}

const RBuiltin kTextFileFunctions[] = {
    {"file_text_open_read", Builtin<file_text_open_read>, "fname:string"},
    {"file_text_open_write", Builtin<file_text_open_write>, "fname:string"},
    {"file_text_open_append", Builtin<file_text_open_append>, "fname:string"},
    {"file_text_close", Builtin<file_text_close>, "file:any"},
    {"file_text_read_string", Builtin<file_text_read_string>, "file:any"},
    {"file_text_read_real", Builtin<file_text_read_real>, "file:any"},
    {"file_text_readln", Builtin<file_text_readln>, "file:any"},
    {"file_text_eof", Builtin<file_text_eof>, "arg0:any"},
    {"file_text_eoln", Builtin<file_text_eoln>, "arg0:any"},
    {"file_text_write_string", Builtin<file_text_write_string>, "file:any, str:any"},
    {"file_text_write_real", Builtin<file_text_write_real>, "file:any, x:any"},
    {"file_text_writeln", Builtin<file_text_writeln>, "file:any"},
    {"file_open_read", Builtin<file_open_read>, "arg0:string"},
    {"file_open_write", Builtin<file_open_write>, "arg0:string"},
    {"file_open_append", Builtin<file_open_append>, "arg0:string"},
    {"file_close", Builtin<file_close>, ""},
    {"file_read_string", Builtin<file_read_string>, ""},
    {"file_read_real", Builtin<file_read_real>, ""},
    {"file_readln", Builtin<file_readln>, ""},
    {"file_eof", Builtin<file_eof>, ""},
    {"file_eoln", Builtin<file_eoln>, ""},
    {"file_write_string", Builtin<file_write_string>, "arg0:any"},
    {"file_write_real", Builtin<file_write_real>, "arg0:any"},
    {"file_writeln", Builtin<file_writeln>, ""},
};

} // namespace

void Register_Function_TextFiles() {
  RegisterBuiltins(kTextFileFunctions);
}

void ResetTextFiles() {
  // Slot 0 is closed as well.
  for (RTextFile& f : Files()) Close(f);
}

} // namespace vl
