/*
 * Keeps the data files bundled with a game and writes them out to disk on request. Each CDataFile
 * record is read from a stream and holds a file name, its stored bytes, an export action with a
 * target and three flags. Prepare writes the bytes to the temporary folder, to the file's own name
 * or to a named folder, and can free them afterwards. Remove deletes the same target when the
 * record asks for it. CIncludedFileTable loads every record of a section, finds one by name, and
 * runs Prepare or Remove over all of them with its temporary folder. The built-in functions reach
 * records by name through the table in the library state.
 */
#include "library/Include_File.h"

#include "library/File_System.h"
#include "library/Library_State.h"
#include "platform/Platform_Path.h"
#include "script/Builtin.h"
#include "script/Support_Report.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace vl {

namespace {

// Deletes only a regular file: symlink_status does not follow a link, so a symbolic link, a folder
// or a missing path gives false and nothing is removed.
bool DeleteFile(const std::string& fname) {
  std::error_code ec;
  const fs::path path = MapPath(fname);
  return fs::is_regular_file(fs::symlink_status(path, ec)) && fs::remove(path, ec);
}

} // namespace

// Resets every field by assigning a default-constructed record.
void CDataFile::Clear() {
  *this = CDataFile();
}

// Starts from Clear so that the byte buffer stays empty whenever the source has no stored data to
// copy.
void CDataFile::Assign(const CDataFile& other) {
  Clear();
  s_filename = other.s_filename;
  s_origname = other.s_origname;
  s_exists = other.s_exists;
  s_size = other.s_size;
  s_store = other.s_store;
  if (s_exists && s_store) s_data.Bytes() = other.s_data.Bytes();
  s_exportaction = other.s_exportaction;
  s_exportdir = other.s_exportdir;
  s_overwrite = other.s_overwrite;
  s_freedata = other.s_freedata;
  s_removeend = other.s_removeend;
}

// Reads the fields in this fixed order, so it must match the stream's layout. A version mismatch
// returns false and leaves the record cleared.
bool CDataFile::LoadFromStream(CStream& stream) {
  Clear();
  if (stream.ReadInteger() != kVersion) return false;
  s_filename = stream.ReadString();
  s_origname = stream.ReadString();
  s_exists = stream.ReadBoolean();
  s_size = stream.ReadInteger();
  s_store = stream.ReadBoolean();
  // Bytes are present only for a file that exists and is stored. They are moved out of the nested
  // stream instead of copied.
  if (s_exists && s_store) s_data.Bytes() = std::move(stream.ReadStream()->Bytes());
  s_exportaction = stream.ReadInteger();
  s_exportdir = stream.ReadString();
  s_overwrite = stream.ReadBoolean();
  s_freedata = stream.ReadBoolean();
  s_removeend = stream.ReadBoolean();
  return true;
}

// Writes the stored bytes to fname. It fails when the data was discarded, when the path is
// refused, or when the write fails.
bool CDataFile::ExportIt(const std::string& fname) const {
  if (!s_exists) return false;
  std::error_code ec;
  // Any entry already at the path, even a dangling link, blocks the export unless overwriting is
  // allowed.
  if (fs::exists(fs::symlink_status(MapPath(fname), ec)) && !s_overwrite) return false;
  const std::string path = MapPath(fname, EPathUse::Create); // empty outside secure mode's folders
  return !path.empty() && s_data.SaveToFile(path);
}

void CDataFile::Discard() {
  // Discarding twice does nothing, and once discarded every later export fails at the s_exists
  // check.
  if (!s_exists) return;
  s_exists = false;
  s_data = CStream(); // gives the memory back, not only the size
}

bool CDataFile::Prepare(const std::string& tempfolder) {
  if (!s_exists) return false;
  // With no export action there is nothing to write, and this counts as success.
  if (s_exportaction == kExportNone) return true;
  // In secure mode a name that carries a path is refused before any target is chosen.
  if (SecureMode() && IsPathName(s_filename)) {
    ReportFunctionError("In secure mode you cannot export a data file to " + s_filename);
    return false;
  }
  bool written = false;
  switch (s_exportaction) {
  case kExportTemp: written = ExportIt(tempfolder + "\\" + s_filename); break;
  case kExportName: written = ExportIt(s_filename); break;
  case kExportFolder: {
    if (SecureMode()) {
      ReportFunctionError("In secure mode you cannot export a data file to an indicated directory.");
      return false;
    }
    std::error_code ec;
    // The folder is created only when the mapped path is allowed. A failure here is ignored and
    // shows up as a failed export.
    if (const std::string folder = MapPath(s_exportdir, EPathUse::Create); !folder.empty())
      fs::create_directories(folder, ec);
    written = ExportIt(s_exportdir + "\\" + s_filename);
    break;
  }
  // An unknown action writes nothing and returns false, but the data is still freed below when
  // s_freedata is set.
  default: break;
  }
  // The data is freed whether or not the write succeeded, so a failed export cannot be retried.
  if (s_freedata) Discard();
  return written;
}

// Deletes the file that Prepare wrote, using the same target for each action. It returns true when
// removal is not requested or the action wrote nothing.
bool CDataFile::Remove(const std::string& tempfolder) const {
  if (!s_removeend) return true;
  if (SecureMode() && IsPathName(s_filename)) return false;
  switch (s_exportaction) {
  case kExportNone: return true;
  case kExportTemp: return DeleteFile(tempfolder + "\\" + s_filename);
  case kExportName: return DeleteFile(s_filename);
  // A folder target is never deleted in secure mode, just as Prepare never writes one there.
  case kExportFolder: return !SecureMode() && DeleteFile(s_exportdir + "\\" + s_filename);
  default: return false;
  }
}

// Each record sits in its own nested block. A negative count loads nothing.
bool CIncludedFileTable::LoadSection(CStream& stream) {
  ClearAll();
  if (stream.ReadInteger() != kSectionVersion) return false;
  const int32_t count = stream.ReadInteger();
  for (int32_t i = 0; i < count; ++i) {
    auto block = stream.ReadStreamC();
    // The record is added before it is loaded, so a failing record stays in the table, cleared,
    // and loading stops there. t_names gets one empty entry per record to stay in step with
    // t_items.
    t_items.push_back(std::make_unique<CDataFile>());
    t_names.emplace_back();
    if (!t_items.back()->LoadFromStream(*block)) return false;
  }
  return true;
}

// Returns the first record whose name matches exactly, letter case included, or null.
CDataFile* CIncludedFileTable::FindFile(std::string_view name) const {
  for (const auto& file : t_items)
    if (file && file->s_filename == name) return file.get();
  return nullptr;
}

// Failures of single records are not passed on, so the result is always true.
bool CIncludedFileTable::PrepareAll() {
  for (const auto& file : t_items)
    if (file) file->Prepare(t_tempfolder);
  return true;
}

bool CIncludedFileTable::RemoveAll() const {
  for (const auto& file : t_items)
    if (file) file->Remove(t_tempfolder);
  return true;
}

CIncludedFileTable& IncludedFiles() {
  return LibraryState().ls_included.Get();
}

// ---- Built-in functions -------------------------------------------------------------------------

namespace {

// Reports the given message and returns null when no record has that name.
CDataFile* NamedFile(const RValue& name, const char* missing) {
  CDataFile* file = IncludedFiles().FindFile(name.Str());
  if (!file) ReportFunctionError(missing);
  return file;
}

void export_include_file(RCall& c) {
  if (CDataFile* file = NamedFile(c.Arg(0), "Trying to export non-existing file."))
    file->Prepare(IncludedFiles().t_tempfolder);
}

// Writes to the location given by the script, ignoring the record's own export action and its
// s_freedata flag.
void export_include_file_location(RCall& c) {
  CDataFile* file = NamedFile(c.Arg(0), "Trying to export non-existing file.");
  if (!file) return;
  if (SecureMode()) return c.Error("In secure mode you cannot export a file to a location.");
  file->ExportIt(std::string(c.Str(1)));
}

void discard_include_file(RCall& c) {
  if (CDataFile* file = NamedFile(c.Arg(0), "Trying to discard non-existing file.")) file->Discard();
}

const RBuiltin kIncludedFileFunctions[] = {
    {"export_include_file", Builtin<export_include_file>, "fname:any"},
    {"export_include_file_location", Builtin<export_include_file_location>, "fname:any, location:string"},
    {"discard_include_file", Builtin<discard_include_file>, "fname:any"},
};

} // namespace

void Register_Function_IncludedFiles() {
  RegisterBuiltins(kIncludedFileFunctions);
}

} // namespace vl
