/*
 * Gives scripts up to 32 numbered binary files, each a C stream kept in the library state and
 * found by its id. file_bin_open takes the lowest free id, and every other function reaches its
 * stream through OpenFile, which reports an error for an id that rounds outside 1..32 or names a
 * closed slot. Reads and writes go through Switch, which adds the seek C streams need when the
 * direction changes. Seeking, sizing and rewriting clear that record, because they reposition the
 * stream themselves. ResetBinaryFiles closes whatever is still open.
 */
#include "library/File_Binary.h"

#include "library/File_System.h"
#include "library/Library_State.h"
#include "platform/Platform_Path.h"
#include "script/Builtin.h"
#include "script/Support_Report.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace vl {

namespace {
constexpr int32_t kMaxBinaryFiles = 32;
} // namespace

// b_canread and b_canwrite come from the open mode: 0 reads only, 1 writes only, and any other
// mode does both.
struct RBinaryFile {
  std::FILE* b_file = nullptr;
  std::string b_path; // mapped
  bool b_canread = false;
  bool b_canwrite = false;
  // C streams need a seek between a write and a read and the other way round.
  enum { kNone, kRead, kWrite } b_last = kNone;
};

struct RBinaryFiles {
  std::array<RBinaryFile, kMaxBinaryFiles + 1> bf_files;
};

namespace {

constexpr int32_t kMaxFiles = kMaxBinaryFiles;

// Slot 0 is unused, 1..32 the ids.
std::array<RBinaryFile, kMaxFiles + 1>& Files() {
  return LibraryState().ls_binaryfiles.Get().bf_files;
}

double ArgReal(const RValue& v) {
  return v.IsReal() ? v.Real() : 0.0;
}

// Rounded half to even, as ids, modes, positions and bytes are.
int64_t ArgWhole(const RValue& v) {
  // NaN, infinities and magnitudes near the int64_t limit give -1, which no id check accepts and
  // file_bin_seek refuses; for example, 2.5 gives 2 and 3.5 gives 4.
  const double x = std::nearbyint(ArgReal(v));
  return std::isfinite(x) && std::fabs(x) < 9e18 ? int64_t(x) : -1;
}

RBinaryFile* OpenFile(const RValue& id, const char* message) {
  const int64_t n = ArgWhole(id);
  if (n >= 1 && n <= kMaxFiles && Files()[size_t(n)].b_file) return &Files()[size_t(n)];
  ReportFunctionError(message);
  return nullptr;
}

void Switch(RBinaryFile& f, decltype(RBinaryFile::b_last) next) {
  // Seeking zero bytes from the current position moves nothing but satisfies the stream's rule;
  // kNone, set after any explicit repositioning, needs no such seek.
  if (f.b_last != RBinaryFile::kNone && f.b_last != next) std::fseek(f.b_file, 0, SEEK_CUR);
  f.b_last = next;
}

void file_bin_open(RCall& c) {
  // -1 is set first, so each early return below leaves it as the result.
  c.Return(-1.0);
  int32_t id = 1;
  while (id <= kMaxFiles && Files()[size_t(id)].b_file) ++id;
  if (id > kMaxFiles) return c.Error("Cannot open another file (maximum exceeded).");
  const std::string fname(c.Str(0));
  const int64_t mode = ArgWhole(c.Arg(1));
  // Mode 0 only reads, yet a missing file would still be created: not where secure mode forbids
  // writing. Mode 1 writes without truncating, so it keeps what the file holds as mode 2 does.
  std::string path = MapPath(fname);
  std::error_code ec;
  // A device, pipe or socket is no file to seek in and may never end.
  if (fs::exists(path, ec) && !fs::is_regular_file(path, ec)) return c.Error("Error opening binary file.");
  const bool creates = mode != 0 || !fs::exists(path, ec);
  if (creates) {
    path = WritePath(fname, mode == 0 ? EPathUse::Create : EPathUse::Modify,
                     "In secure mode you cannot write file " + fname);
    if (path.empty()) return;
    // Opening for append creates a missing file without truncating an existing one; it is closed
    // at once because the "r+b" open below needs the file to exist.
    if (std::FILE* made = std::fopen(path.c_str(), "ab")) std::fclose(made);
  }
  // Every mode but 0 opens the stream for both reading and writing; the flags stored next decide
  // which of the two the functions allow.
  std::FILE* file = std::fopen(path.c_str(), mode == 0 ? "rb" : "r+b");
  if (!file) return c.Error("Error opening binary file.");
  Files()[size_t(id)] = RBinaryFile{file, path, mode != 1, mode != 0};
  c.Return(double(id));
}

void file_bin_rewrite(RCall& c) {
  RBinaryFile* f = OpenFile(c.Arg(0), "Trying to rewrite unopened file.");
  if (!f) return;
  std::error_code ec;
  std::fflush(f->b_file);
  // The buffer is flushed first so that pending bytes are not written into the file after it has
  // been emptied.
  fs::resize_file(f->b_path, 0, ec);
  if (ec || std::fseek(f->b_file, 0, SEEK_SET) != 0) c.Error("Error rewriting file.");
  f->b_last = RBinaryFile::kNone;
}

void file_bin_close(RCall& c) {
  RBinaryFile* f = OpenFile(c.Arg(0), "Trying to close unopened file.");
  if (!f) return;
  const bool closed = std::fclose(f->b_file) == 0;
  *f = RBinaryFile();
  if (!closed) c.Error("Error closing file.");
}

void file_bin_size(RCall& c) {
  RBinaryFile* f = OpenFile(c.Arg(0), "File is not opened.");
  if (!f) return;
  const long here = std::ftell(f->b_file);
  long size = -1;
  // The size is found by seeking to the end and then back to where the stream was; at position 10
  // in a 200-byte file it returns 200 and leaves the position at 10.
  if (here >= 0 && std::fseek(f->b_file, 0, SEEK_END) == 0) size = std::ftell(f->b_file);
  if (here < 0 || std::fseek(f->b_file, here, SEEK_SET) != 0 || size < 0)
    return c.Error("Error retrieving file size.");
  f->b_last = RBinaryFile::kNone;
  c.Return(double(size));
}

void file_bin_position(RCall& c) {
  RBinaryFile* f = OpenFile(c.Arg(0), "File is not opened.");
  if (!f) return;
  const long here = std::ftell(f->b_file);
  if (here < 0) return c.Error("Error retrieving file position.");
  c.Return(double(here));
}

void file_bin_seek(RCall& c) {
  RBinaryFile* f = OpenFile(c.Arg(0), "File is not opened.");
  if (!f) return;
  const int64_t pos = ArgWhole(c.Arg(1));
  // A negative position, including the -1 from an unreadable argument, is refused before fseek is
  // called.
  if (pos < 0 || std::fseek(f->b_file, long(pos), SEEK_SET) != 0) return c.Error("Error seeking.");
  f->b_last = RBinaryFile::kNone;
}

void file_bin_read_byte(RCall& c) {
  RBinaryFile* f = OpenFile(c.Arg(0), "File is not opened.");
  if (!f) return;
  int byte = EOF;
  if (f->b_canread) {
    Switch(*f, RBinaryFile::kRead);
    byte = std::fgetc(f->b_file);
  }
  // EOF stands for the end of the file, a read error, or a file not opened for reading.
  if (byte == EOF) return c.Error("Error reading byte.");
  c.Return(double(byte));
}

void file_bin_write_byte(RCall& c) {
  RBinaryFile* f = OpenFile(c.Arg(0), "File is not opened.");
  if (!f) return;
  bool written = false;
  if (f->b_canwrite) {
    Switch(*f, RBinaryFile::kWrite);
    // Only the low eight bits are written: 300 gives 44 and -1 gives 255.
    written = std::fputc(int(ArgWhole(c.Arg(1)) & 0xFF), f->b_file) != EOF;
  }
  if (!written) c.Error("Error writing byte.");
}

const RBuiltin kBinaryFileFunctions[] = {
    {"file_bin_open", Builtin<file_bin_open>, "fname:string, mode:any"},
    {"file_bin_rewrite", Builtin<file_bin_rewrite>, "file:any"},
    {"file_bin_close", Builtin<file_bin_close>, "file:any"},
    {"file_bin_size", Builtin<file_bin_size>, "file:any"},
    {"file_bin_position", Builtin<file_bin_position>, "file:any"},
    {"file_bin_seek", Builtin<file_bin_seek>, "file:any, pos:any"},
    {"file_bin_read_byte", Builtin<file_bin_read_byte>, "file:any"},
    {"file_bin_write_byte", Builtin<file_bin_write_byte>, "file:any, byte:any"},
};

} // namespace

void Register_Function_BinaryFiles() {
  RegisterBuiltins(kBinaryFileFunctions);
}

void ResetBinaryFiles() {
  // Every slot, including the unused slot 0, ends closed and cleared.
  for (RBinaryFile& f : Files()) {
    if (f.b_file) std::fclose(f.b_file);
    f = RBinaryFile();
  }
}

} // namespace vl
