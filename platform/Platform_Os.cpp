/*
 * Gives the process's own path, environment values and its per-user folders, and maps paths
 * written the Windows way onto this filesystem. MapPath turns backslashes into slashes and sends a
 * drive letter to a folder "drive_<letter>" under DataFolder. It then walks each part, preferring
 * an exact existing name and otherwise the first directory entry that matches without regard to
 * case. The file also sets the process priority and reads the main stack limit.
 */
#include "platform/Platform_Os.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vl {

std::string ExecutablePath() {
  std::error_code ec;
  // The executable's path is read from the /proc link of the process itself; an empty string means
  // the link could not be read.
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.string();
}

std::optional<std::string> GetEnvironment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

std::string SystemTempFolder() {
  std::error_code ec;
  fs::path tmp = fs::temp_directory_path(ec);
  // "/tmp" is used when the system cannot name a temporary folder.
  return ec ? std::string("/tmp") : tmp.string();
}

std::string ConfigFolder() {
  fs::path base;
  // An empty variable counts as unset, so "XDG_CONFIG_HOME=" falls through to HOME, and to the
  // temporary folder when HOME is also unset or empty.
  if (auto xdg = GetEnvironment("XDG_CONFIG_HOME"); xdg && !xdg->empty())
    base = *xdg;
  else if (auto home = GetEnvironment("HOME"); home && !home->empty())
    base = fs::path(*home) / ".config";
  else
    base = SystemTempFolder();
  return (base / "vlrun").string();
}

std::string DataFolder() {
  fs::path base;
  if (auto xdg = GetEnvironment("XDG_DATA_HOME"); xdg && !xdg->empty())
    base = *xdg;
  else if (auto home = GetEnvironment("HOME"); home && !home->empty())
    base = fs::path(*home) / ".local/share";
  else
    base = SystemTempFolder();
  return (base / "vlrun").string();
}

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Drive letters live under the user's data folder, so that "C:\..." never reaches the real root.
fs::path DriveRoot(char letter) {
  return fs::path(DataFolder()) /
         (std::string("drive_") + char(std::tolower(static_cast<unsigned char>(letter))));
}

} // namespace

std::string MapPath(const std::string& path) {
  std::string p = path;
  std::replace(p.begin(), p.end(), '\\', '/');
  fs::path result;
  size_t start = 0;
  // "C:\Games\Save.DAT" becomes DataFolder/drive_c, and "Games" and "Save.DAT" are then matched
  // below it.
  if (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]))) {
    result = DriveRoot(p[0]);
    start = 2;
  }
  // Walk the parts, matching existing entries without regard to case.
  fs::path rest(p.substr(start));
  // An absolute path without a drive letter starts at "/"; a relative one stays relative to the
  // current folder.
  if (rest.is_absolute() && result.empty()) result = "/";
  for (const auto& part : rest.relative_path()) {
    const std::string name = part.string();
    if (name.empty()) continue;
    fs::path exact = result / name;
    std::error_code ec;
    // "." and ".." are kept as written, and an exact match skips listing the directory.
    if (name == "." || name == ".." || fs::exists(exact, ec)) {
      result = exact;
      continue;
    }
    const fs::path dir = result.empty() ? fs::path(".") : result;
    fs::path found;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
      if (SameIgnoringCase(it->path().filename().string(), name)) {
        found = result / it->path().filename();
        break;
      }
    // With no match the game's own spelling is kept, so a file that does not exist yet is made
    // under that name.
    result = found.empty() ? exact : found;
  }
  return result.string();
}

} // namespace vl

#include <sys/resource.h>

namespace vl {

void SetProcessNice(int nice) {
  setpriority(PRIO_PROCESS, 0, nice);
}

size_t MainStackLimit() {
  rlimit limit{};
  // Both a failed query and an unlimited stack give 0.
  if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
  return size_t(limit.rlim_cur);
}

} // namespace vl
