/*
 * Answers where the executable, environment values and per-user folders are, sets the process
 * priority and reads the stack limit. The config, data and state folders follow the XDG
 * base-directory rules through UserFolder. PicturesFolder reads user-dirs.dirs from the config
 * folder and falls back to ~/Pictures.
 */
#include "platform/Platform_Os.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vl {

std::string ExecutablePath() {
  std::error_code ec;
  // On Linux, /proc/self/exe links to the running binary; if the link cannot be read, an empty
  // string is returned.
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
  return ec ? std::string("/tmp") : tmp.string();
}

namespace {

// "$<variable>/vlrun", else "$HOME/<fallback>/vlrun", else nothing. A relative XDG folder is
// ignored, as the XDG rules say.
std::string UserFolder(const char* variable, const char* fallback) {
  // With XDG_CONFIG_HOME unset and HOME=/home/u, ConfigFolder gives "/home/u/.config/vlrun". An
  // empty HOME gives an empty string.
  if (auto xdg = GetEnvironment(variable); xdg && fs::path(*xdg).is_absolute())
    return (fs::path(*xdg) / "vlrun").string();
  if (auto home = GetEnvironment("HOME"); home && !home->empty())
    return (fs::path(*home) / fallback / "vlrun").string();
  return {};
}

} // namespace

std::string ConfigFolder() {
  return UserFolder("XDG_CONFIG_HOME", ".config");
}

std::string DataFolder() {
  return UserFolder("XDG_DATA_HOME", ".local/share");
}

std::string StateFolder() {
  return UserFolder("XDG_STATE_HOME", ".local/state");
}

std::string PicturesFolder() {
  const std::optional<std::string> home = GetEnvironment("HOME");
  fs::path config = home && !home->empty() ? fs::path(*home) / ".config" : fs::path();
  if (auto xdg = GetEnvironment("XDG_CONFIG_HOME"); xdg && fs::path(*xdg).is_absolute()) config = *xdg;
  // The file's lines read XDG_PICTURES_DIR="$HOME/Pictures", the value quoted, $HOME its only variable.
  std::ifstream dirs(config / "user-dirs.dirs");
  // An empty config means neither HOME nor an absolute XDG_CONFIG_HOME was set, so the file is not
  // read.
  for (std::string line; !config.empty() && std::getline(dirs, line);) {
    const std::string key = "XDG_PICTURES_DIR=\"";
    if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    if (value.rfind("$HOME", 0) == 0) {
      if (!home || home->empty()) break;
      // substr(5) drops the five characters of "$HOME", so "$HOME/Pictures" becomes HOME's value
      // followed by "/Pictures".
      value = *home + value.substr(5);
    }
    if (fs::path(value).is_absolute()) return value;
  }
  return home && !home->empty() ? (fs::path(*home) / "Pictures").string() : std::string();
}

} // namespace vl

#include <sys/resource.h>

namespace vl {

void SetProcessNice(int nice) {
  setpriority(PRIO_PROCESS, 0, nice);
}

size_t MainStackLimit() {
  rlimit limit{};
  // Zero stands for no limit, or for a limit that could not be read.
  if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
  return size_t(limit.rlim_cur);
}

} // namespace vl
