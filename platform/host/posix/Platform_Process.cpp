/*
 * Starts other programs with posix_spawnp, which searches PATH, either leaving them to run or
 * reading their output. It also tells whether a program is on PATH or still running. Started pids
 * go into one shared list: each SpawnProgram first reaps the ones that have ended, and
 * ProgramRunning drops a pid that is no longer running. While a child is spawned,
 * TAddressLimitLifted puts back the address-space limit that held before LimitAddressSpace.
 */
#include "platform/Platform_Process.h"

#include "platform/Platform_Memory.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vl {

namespace {

// Programs started and not yet reaped; those nobody waits for are reaped at the next start, so
// they do not linger as zombies.
std::vector<int>& Started() {
  static std::vector<int> pids;
  return pids;
}

void ReapEnded() {
  std::vector<int>& pids = Started();
  // WNOHANG makes waitpid return 0 for a child that is still running. An ended child, now reaped,
  // or an error such as a pid that is not a child removes the pid.
  std::erase_if(pids, [](int pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

} // namespace

int SpawnProgram(const std::vector<std::string>& argv, std::string& why) {
  ReapEnded();
  if (argv.empty() || argv[0].empty()) {
    why = "no program named";
    return -1;
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const TAddressLimitLifted lifted; // the program gets the limits vlrun was given, not the game's
  const int error = ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  if (error != 0) {
    why = std::strerror(error);
    return -1;
  }
  Started().push_back(pid);
  return pid;
}

std::optional<std::string> RunForOutput(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return std::nullopt;
  int fds[2];
  if (::pipe(fds) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  ::posix_spawn_file_actions_addclose(&actions, fds[0]);
  ::posix_spawn_file_actions_addclose(&actions, fds[1]);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  int error = 0;
  {
    const TAddressLimitLifted lifted;
    error = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  }
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  std::string out;
  bool overflow = false;
  if (error == 0) {
    char buffer[4096];
    // End of file comes only once every holder of the write end has closed it. This side's copy
    // was closed above; otherwise the read would never end.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      // Appending stops once 1 << 20 bytes are held, so at most one more chunk of 4096 bytes goes
      // past that. Anything further marks the result as failed.
      if (out.size() < (1u << 20))
        out.append(buffer, size_t(n));
      else
        overflow = true; // read on, so that the program is not stopped by a full pipe
    }
  }
  ::close(fds[0]);
  if (error != 0) return std::nullopt;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (overflow || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

bool ProgramOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (true) {
    const size_t colon = rest.find(':');
    const std::string folder(rest.substr(0, colon));
    // Empty PATH entries are skipped rather than taken as the current folder, and the file must be
    // executable by this process.
    if (!folder.empty() && ::access((folder + "/" + name).c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

bool ProgramRunning(int pid) {
  int status = 0;
  const pid_t r = ::waitpid(pid, &status, WNOHANG);
  if (r == 0) return true;
  std::erase(Started(), pid);
  return false;
}

// The desktop's opener; the target is one argument, never seen by a shell.
bool OpenDocument(const std::string& target, const std::string& parameters, std::string& why) {
  std::vector<std::string> argv = {"xdg-open", target};
  if (!parameters.empty()) argv.push_back(parameters);
  if (SpawnProgram(argv, why) >= 0) return true;
  why = "xdg-open: " + why;
  return false;
}

} // namespace vl
