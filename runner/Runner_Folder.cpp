#include "runner/Runner_Folder.h"

#include "platform/Platform_File.h"
#include "platform/Platform_Os.h"
#include "platform/Platform_Path.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace vl {

namespace fs = std::filesystem;

namespace {

// FNV-1a: the same path gives the same folder in every build.
uint32_t PathHash(const std::string& text) {
  uint32_t hash = 2166136261u;
  for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
  return hash;
}

std::string Records(const fs::path& folder) {
  return folder.string() + ".copies";
}

// Folders were once named by the game id alone and held a copy of every shipped file; such a folder
// is this game's when its record names only files that lie beside this game. It is renamed to the
// new name, and the copies the game had deleted become deleted names.
void TakeOverEarlierFolder(const fs::path& shipped, const fs::path& earlier, const fs::path& folder) {
  std::error_code ec;
  if (fs::exists(folder, ec) || !fs::is_directory(earlier, ec)) return;
  const RCopyRecord record = ReadCopyRecord(Records(earlier));
  if (record.cr_copied.empty()) return;
  std::vector<std::string> deleted;
  for (const std::string& name : record.cr_copied) {
    if (!fs::exists(shipped / name, ec)) return;
    if (!fs::exists(earlier / name, ec)) deleted.push_back(name);
  }
  fs::rename(earlier, folder, ec);
  if (ec) return;
  WriteCopyRecord(Records(folder), deleted);
  fs::remove(Records(earlier), ec);
}

} // namespace

std::string GameFolderKey(const std::string& gameFile, int32_t gameId) {
  std::error_code ec;
  char hash[9];
  std::snprintf(hash, sizeof hash, "%08x",
                PathHash(fs::weakly_canonical(fs::absolute(gameFile), ec).string()));
  return std::to_string(gameId) + "-" + hash;
}

bool Enter_WorkingFolder(const std::string& gameFile, int32_t gameId, const std::string& workdir,
                         std::string& error, std::string& note) {
  std::error_code ec;
  fs::path folder;
  if (!workdir.empty()) {
    folder = workdir;
    fs::create_directories(folder, ec);
  } else {
    const fs::path shipped = fs::path(gameFile).parent_path();
    folder = shipped;
    if (!CanWrite(shipped.string())) {
      const std::string data = DataFolder();
      if (data.empty()) {
        error = "the game's folder cannot be written and neither HOME nor XDG_DATA_HOME names a folder "
                "of yours to play it in; name one with --workdir";
        return false;
      }
      const fs::path games = fs::path(data) / "games";
      folder = games / GameFolderKey(gameFile, gameId);
      TakeOverEarlierFolder(shipped, games / std::to_string(gameId), folder);
      fs::create_directories(folder, ec);
      if (ec) {
        error = "cannot make the working folder " + folder.string() + ": " + ec.message();
        return false;
      }
      SetShippedFolder(shipped.string(), folder.string(), Records(folder));
      note = "the game's folder is read-only; it plays in " + folder.string();
    }
  }
  fs::current_path(folder, ec);
  if (ec) {
    error = "cannot enter the working folder " + folder.string() + ": " + ec.message();
    return false;
  }
  return true;
}

void Leave_WorkingFolder() {
  ClearShippedFolder();
  SetWriteRoots({});
}

} // namespace vl
