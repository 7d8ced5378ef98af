#include "runner/Runner_Folder.h"

#include "platform/Platform_File.h"
#include "platform/Platform_Os.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

namespace vl {

namespace fs = std::filesystem;

namespace {

// A runner installed as a command sits among other programs: those are not the game's files.
bool OnThePath(const fs::path& folder) {
  const std::optional<std::string> path = GetEnvironment("PATH");
  if (!path) return false;
  std::error_code ec;
  size_t start = 0;
  while (start <= path->size()) {
    size_t end = path->find(':', start);
    if (end == std::string::npos) end = path->size();
    const std::string entry = path->substr(start, end - start);
    if (!entry.empty() && fs::equivalent(entry, folder, ec)) return true;
    start = end + 1;
  }
  return false;
}

// What was copied, by path below the game's folder, with the shipped file's time when it was copied.
// A copy the game deleted or changed is left so until the shipped file changes again.
using TCopyRecord = std::map<std::string, int64_t>;

int64_t Ticks(fs::file_time_type time) {
  return int64_t(time.time_since_epoch().count());
}

TCopyRecord ReadCopyRecord(const fs::path& file) {
  TCopyRecord record;
  std::ifstream in(file);
  int64_t ticks = 0;
  for (std::string name; in >> ticks && in.get() == '\t' && std::getline(in, name);) record[name] = ticks;
  return record;
}

std::string CopyRecordText(const TCopyRecord& record) {
  std::string text;
  for (const auto& [name, ticks] : record) text += std::to_string(ticks) + "\t" + name + "\n";
  return text;
}

} // namespace

std::string GameDataFolder(int32_t gameId) {
  return (fs::path(DataFolder()) / "games" / std::to_string(gameId)).string();
}

bool Refresh_GameCopies(const std::string& gameFile, const std::string& folder, std::string& error) {
  const fs::path source = fs::path(gameFile).parent_path();
  if (OnThePath(source)) return true;
  std::error_code ec;
  const fs::path target = fs::weakly_canonical(folder, ec);
  const fs::path recordFile = fs::path(folder).string() + ".copies";
  TCopyRecord record = ReadCopyRecord(recordFile);
  const std::string before = CopyRecordText(record);
  bool ok = true;
  fs::recursive_directory_iterator it(source, fs::directory_options::skip_permission_denied, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    std::error_code local;
    if (it->is_directory(local)) {
      if (fs::weakly_canonical(path, local) == target) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file(local) || fs::equivalent(path, gameFile, local)) continue;
    const std::string name = fs::relative(path, source, local).generic_string();
    const int64_t shipped = Ticks(fs::last_write_time(path, local));
    if (local) continue;
    if (auto known = record.find(name); known != record.end() && known->second >= shipped) continue;
    const fs::path to = fs::path(folder) / name;
    fs::create_directories(to.parent_path(), local);
    if (!fs::copy_file(path, to, fs::copy_options::overwrite_existing, local) || local) {
      error = "cannot copy " + path.string() + " to " + to.string() + ": " + local.message();
      ok = false;
      continue;
    }
    record[name] = shipped;
  }
  if (const std::string after = CopyRecordText(record);
      after != before && !WriteFileAtomically(recordFile.string(), after)) {
    error = "cannot write " + recordFile.string();
    ok = false;
  }
  return ok;
}

bool Enter_WorkingFolder(const std::string& gameFile, int32_t gameId, const std::string& workdir,
                         std::string& error) {
  std::error_code ec;
  fs::path folder;
  if (!workdir.empty()) {
    folder = workdir;
    fs::create_directories(folder, ec);
  } else {
    folder = fs::path(gameFile).parent_path();
    if (!CanWrite(folder.string())) {
      folder = GameDataFolder(gameId);
      fs::create_directories(folder, ec);
      if (ec) {
        error = "cannot make the working folder " + folder.string() + ": " + ec.message();
        return false;
      }
      std::string copyError;
      // A file that could not be copied is reported; the game may still run without it.
      if (!Refresh_GameCopies(gameFile, folder.string(), copyError)) error = copyError;
    }
  }
  fs::current_path(folder, ec);
  if (ec) {
    error = "cannot enter the working folder " + folder.string() + ": " + ec.message();
    return false;
  }
  return true;
}

} // namespace vl
