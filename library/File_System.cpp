/*
 * Implements the script functions that work on files and folders by name, the file search,
 * attributes, disk space and the filename_ text operations. Names from a game become system paths
 * through MapPath, and anything that writes, removes or creates goes through WritePath, which
 * applies secure mode and reports its refusal. The search keeps a single RFileSearch in the
 * library state. file_find_first lists and sorts every match at once, file_find_next hands the
 * names out one at a time, and file_find_close or ResetFileSearch drops the search. The filename_
 * functions only cut text.
 */
#include "library/File_System.h"

#include "data/Game_File.h"
#include "library/Function_Math.h"
#include "library/Library_State.h"
#include "platform/Platform_File.h"
#include "platform/Platform_Path.h"
#include "script/Builtin.h"
#include "script/Support_Report.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace vl {

namespace {

// Where the name part starts: after the last "\" or ":".
size_t NameStart(std::string_view fname) {
  // For "C:\a\b.txt" the last separator is at 4, so the name starts at 5.
  const size_t last = fname.find_last_of("\\:");
  return last == std::string_view::npos ? 0 : last + 1;
}

// Where the extension starts, or the end when there is none.
size_t ExtStart(std::string_view fname) {
  const size_t dot = fname.rfind('.');
  // A dot before the name start belongs to a folder, so "a.d\file" has no extension; "x.tar.gz"
  // has ".gz", since rfind takes the last dot.
  return dot == std::string_view::npos || dot < NameStart(fname) ? fname.size() : dot;
}

// "*" and "?" over the whole name; backtracks to the last "*" only.
bool Glob(std::string_view name, std::string_view mask) {
  // star keeps the mask position of the last "*" and resume the name position it was tried from;
  // on a mismatch the star absorbs one more character. For "abcd" against "a*d": "a" matches, "*"
  // sets resume 1, "d" fails on "b" and on "c", then matches "d", so the match is true.
  size_t n = 0, m = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || mask[m] == name[n])) {
      ++n, ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      star = m++;
      resume = n;
    } else if (star != std::string_view::npos) {
      m = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

std::string Lower(std::string_view s) {
  return ChangeCase(RValue(s), false);
}

} // namespace

bool MatchMask(std::string_view name, std::string_view mask) {
  // Both sides are lowered, so letter case never decides a match.
  const std::string n = Lower(name), m = Lower(mask);
  const bool dotless = n.find('.') == std::string::npos;
  // For "readme" and "*.*" the stripped mask "*" matches, so a dotless name passes; otherwise the
  // whole mask is tried below.
  if (m.ends_with(".*") && dotless && Glob(n, std::string_view(m).substr(0, m.size() - 2))) return true;
  // The mask "." itself is left to the plain match, so it matches only the name ".".
  if (m.ends_with(".") && m != ".") return dotless && Glob(n, std::string_view(m).substr(0, m.size() - 1));
  return Glob(n, m);
}

int32_t FileAttributeBits(const std::string& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec || !fs::exists(status)) return -1;
  int32_t bits = 0;
  if (!CanWrite(path)) bits |= 1;
  if (fs::path(path).filename().string().starts_with('.')) bits |= 2;
  if (fs::is_directory(status)) bits |= 16;
  if (fs::is_regular_file(status)) bits |= 32;
  return bits;
}

bool IsPathName(std::string_view name) {
  return name.find_first_of("\\/") != std::string_view::npos;
}

bool SecureMode() {
  return GameData().gd_securemode;
}

std::string WritePath(const std::string& fname, EPathUse use, const std::string& refusal) {
  // A path name in secure mode is refused without consulting MapPath; an empty result from MapPath
  // is reported the same way.
  const std::string path = SecureMode() && IsPathName(fname) ? std::string() : MapPath(fname, use);
  if (path.empty()) ReportFunctionError(refusal);
  return path;
}

std::string FileNameName(std::string_view fname) {
  return std::string(fname.substr(NameStart(fname)));
}

std::string FileNamePath(std::string_view fname) {
  return std::string(fname.substr(0, NameStart(fname)));
}

std::string FileNameDir(std::string_view fname) {
  size_t end = NameStart(fname);
  // The final "\" goes, except at the root ("\") or right after a drive or another separator.
  if (end > 1 && fname[end - 1] == '\\' && fname[end - 2] != '\\' && fname[end - 2] != ':') --end;
  return std::string(fname.substr(0, end));
}

std::string FileNameDrive(std::string_view fname) {
  // A letter followed by ":", as in "C:\x", gives "C:".
  if (fname.size() >= 2 && fname[1] == ':') return std::string(fname.substr(0, 2));
  if (!fname.starts_with("\\\\")) return {};
  // "\\server\share": up to the separator after the share, or the whole name.
  const size_t server_end = fname.find('\\', 2);
  if (server_end == std::string_view::npos) return std::string(fname);
  // "\\srv\share\x" gives "\\srv\share"; with no separator after the share, find returns npos and
  // substr keeps the whole name.
  return std::string(fname.substr(0, fname.find('\\', server_end + 1)));
}

std::string FileNameExt(std::string_view fname) {
  return std::string(fname.substr(ExtStart(fname)));
}

std::string FileNameChangeExt(std::string_view fname, std::string_view newext) {
  // "a.txt" with ".bmp" gives "a.bmp"; a name without an extension simply gets newext appended.
  return std::string(fname.substr(0, ExtStart(fname))) + std::string(newext);
}

// One search at a time: the matching names are listed when it starts, in name order.
struct RFileSearch {
  bool fs_open = false;
  std::vector<std::string> fs_names;
  // The index in fs_names of the name file_find_next returns next.
  size_t fs_next = 0;
};

namespace {

void file_exists(RCall& c) {
  std::error_code ec;
  // With an error code, a missing or unreadable path gives false rather than an exception.
  c.Return(fs::is_regular_file(MapPath(std::string(c.Str(0))), ec) ? 1.0 : 0.0);
}

void directory_exists(RCall& c) {
  std::error_code ec;
  c.Return(fs::is_directory(MapPath(std::string(c.Str(0))), ec) ? 1.0 : 0.0);
}

// Deleting, renaming and copying say nothing when the system refuses.
void file_delete(RCall& c) {
  const std::string fname = std::string(c.Str(0));
  const std::string path =
      WritePath(fname, EPathUse::Remove, "In Secure mode you cannot delete file " + fname);
  std::error_code ec;
  // Folders are never removed here.
  if (!path.empty() && !fs::is_directory(path, ec)) fs::remove(path, ec);
}

void file_rename(RCall& c) {
  const std::string from = std::string(c.Str(0)), to = std::string(c.Str(1));
  const std::string refusal = "In Secure mode you cannot rename file " + from + " into " + to;
  // Both names are checked here, because WritePath below sees only the target.
  if (SecureMode() && (IsPathName(from) || IsPathName(to))) return c.Error(refusal);
  std::error_code ec;
  const std::string source = MapPath(from);
  // An existing target or a missing source leaves everything unchanged.
  if (fs::exists(MapPath(to), ec) || !fs::exists(source, ec)) return;
  // A shipped file of a read-only game cannot be moved: it is copied, and its name then deleted.
  const std::string target = WritePath(to, EPathUse::Create, refusal);
  if (target.empty()) return;
  fs::rename(source, target, ec);
  if (ec) {
    ec.clear();
    if (!fs::copy_file(source, target, ec) || ec) return;
  }
  // After a successful rename the old name is already gone, and the error code swallows the failed
  // remove; a refused removal path keeps the source.
  if (const std::string old = MapPath(from, EPathUse::Remove); !old.empty()) fs::remove(old, ec);
}

void file_copy(RCall& c) {
  const std::string from = std::string(c.Str(0)), to = std::string(c.Str(1));
  const std::string refusal = "In Secure mode you cannot copy file " + from + " to " + to;
  if (SecureMode() && IsPathName(from)) return c.Error(refusal);
  const std::string target = WritePath(to, EPathUse::Create, refusal);
  std::error_code ec;
  // The target is replaced if it already exists.
  if (!target.empty()) fs::copy_file(MapPath(from), target, fs::copy_options::overwrite_existing, ec);
}

void directory_create(RCall& c) {
  const std::string dname = std::string(c.Str(0));
  const std::string path =
      WritePath(dname, EPathUse::Create, "In Secure mode you cannot create directory " + dname);
  std::error_code ec;
  // Missing parent folders are created too.
  if (!path.empty()) fs::create_directories(path, ec);
}

RFileSearch& Search() {
  return LibraryState().ls_search.Get();
}

// Hidden, system, volume-label and directory entries need their bit in attr.
constexpr int32_t kSpecialBits = 2 | 4 | 8 | 16;

std::string NextFound() {
  RFileSearch& s = Search();
  // An empty string marks no search or a search that has run out.
  if (!s.fs_open || s.fs_next >= s.fs_names.size()) return {};
  return s.fs_names[s.fs_next++];
}

// Attribute bits: rounded, and only the low 32 bits of whatever a game gives count.
int32_t Bits(const RValue& v) {
  const double x = std::nearbyint(v.IsReal() ? v.Real() : 0.0);
  // The conversion keeps the low 32 bits, so 4294967312 (2^32 + 16) counts as 16.
  return std::isfinite(x) && std::fabs(x) < 9e18 ? int32_t(int64_t(x)) : 0;
}

void file_find_first(RCall& c) {
  const std::string mask = std::string(c.Str(0));
  const int32_t attr = Bits(c.Arg(1));
  RFileSearch& s = Search();
  // A new search replaces any open one.
  s = RFileSearch{true, {}, 0};
  const size_t sep = mask.find_last_of("\\/");
  // "saves\*.sav" searches the folder "saves\" for "*.sav"; a mask without a separator searches
  // the current folder.
  const std::string folder = sep == std::string::npos ? "." : mask.substr(0, sep + 1);
  const std::string pattern = sep == std::string::npos ? mask : mask.substr(sep + 1);
  for (const std::string& path : ListFolder(folder)) {
    const std::string name = fs::path(path).filename().string();
    const int32_t bits = FileAttributeBits(path);
    // Entries that cannot be read are skipped, as is any entry whose special bit is missing from
    // attr: attr 0 drops folders and names starting with a dot, and attr 16 keeps folders.
    if (bits >= 0 && !(bits & kSpecialBits & ~attr) && MatchMask(name, pattern)) s.fs_names.push_back(name);
  }
  // The names are sorted ignoring case, so "B.txt" comes after "a.txt".
  std::sort(s.fs_names.begin(), s.fs_names.end(),
            [](const std::string& a, const std::string& b) { return Lower(a) < Lower(b); });
  c.Return(NextFound());
}

void file_find_next(RCall& c) {
  c.Return(NextFound());
}

void file_find_close(RCall& c) {
  Search() = RFileSearch();
}

void file_attributes(RCall& c) {
  const int32_t bits = FileAttributeBits(MapPath(std::string(c.Str(0))));
  const int32_t attr = Bits(c.Arg(1));
  // The result is 1 when the entry has any of the bits asked for, 0 when it has none, and -1 when
  // it is missing.
  c.Return(bits < 0 ? -1.0 : (bits & attr) ? 1.0 : 0.0);
}

// The drive named by the first letter, or the current folder's. Drive C always exists (its folder
// is made when a game first writes there); other letters exist once their folder does.
std::optional<RDiskSpace> Disk(const RCall& c) {
  const std::string drive = c.c_argc > 0 ? std::string(c.Str(0)) : std::string();
  // No argument or an empty string means the current folder.
  if (drive.empty()) return DiskSpace(".");
  const char letter = char(std::toupper(static_cast<unsigned char>(drive[0])));
  fs::path folder = MapPath(std::string(1, letter) + ":\\");
  std::error_code ec;
  if (letter != 'C' && !fs::is_directory(folder, ec)) return std::nullopt;
  // The loop climbs to the nearest existing ancestor, so drive C reports the space of the disk its
  // folder will be created on; it stops at a root, whose parent is itself.
  while (!fs::exists(folder, ec) && folder.has_parent_path() && folder != folder.parent_path())
    folder = folder.parent_path();
  return DiskSpace(folder.string());
}

void disk_free(RCall& c) {
  const std::optional<RDiskSpace> disk = Disk(c);
  // A drive letter whose folder does not exist gives -1.
  c.Return(disk ? double(disk->ds_free) : -1.0);
}

void disk_size(RCall& c) {
  const std::optional<RDiskSpace> disk = Disk(c);
  c.Return(disk ? double(disk->ds_size) : -1.0);
}

void filename_name(RCall& c) {
  c.Return(FileNameName(c.Str(0)));
}
void filename_path(RCall& c) {
  c.Return(FileNamePath(c.Str(0)));
}
void filename_dir(RCall& c) {
  c.Return(FileNameDir(c.Str(0)));
}
void filename_drive(RCall& c) {
  c.Return(FileNameDrive(c.Str(0)));
}
void filename_ext(RCall& c) {
  c.Return(FileNameExt(c.Str(0)));
}
void filename_change_ext(RCall& c) {
  c.Return(FileNameChangeExt(c.Str(0), c.Str(1)));
}

const RBuiltin kFileSystemFunctions[] = {
    {"file_exists", Builtin<file_exists>, "fname:any"},
    {"file_delete", Builtin<file_delete>, "fname:any"},
    {"file_rename", Builtin<file_rename>, "oldname:any, newname:any"},
    {"file_copy", Builtin<file_copy>, "fname:any, newname:any"},
    {"directory_exists", Builtin<directory_exists>, "dname:any"},
    {"directory_create", Builtin<directory_create>, "dname:any"},
    {"file_find_first", Builtin<file_find_first>, "mask:any, attr:any"},
    {"file_find_next", Builtin<file_find_next>, ""},
    {"file_find_close", Builtin<file_find_close>, ""},
    {"file_attributes", Builtin<file_attributes>, "fname:any, attr:any"},
    {"disk_free", Builtin<disk_free>, "...:any"},
    {"disk_size", Builtin<disk_size>, "...:any"},
    {"filename_name", Builtin<filename_name>, "fname:string"},
    {"filename_path", Builtin<filename_path>, "fname:string"},
    {"filename_dir", Builtin<filename_dir>, "fname:string"},
    {"filename_drive", Builtin<filename_drive>, "fname:string"},
    {"filename_ext", Builtin<filename_ext>, "fname:string"},
    {"filename_change_ext", Builtin<filename_change_ext>, "fname:string, newext:string"},
};

} // namespace

void ResetFileSearch() {
  Search() = RFileSearch();
}

void Register_Function_FileSystem() {
  RegisterBuiltins(kFileSystemFunctions);
}

} // namespace vl
