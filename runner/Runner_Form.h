#pragma once
// The program entry: command line, platform, temporary folder, the game run and the exit status.

#include "platform/Platform_Backend.h"

#include <memory>
#include <span>
#include <string>

namespace vl {

// Exit statuses of vlrun.
enum EExitCode : int {
  kExitOk = 0,         // the game ran
  kExitLoadFailed = 1, // the game could not be loaded or prepared
  kExitUsage = 2,      // wrong command line
  kExitGameError = 3,  // the game ended after a fatal error, an unexpected one or a library's crash
};

// What --version tells beside the version: the commit and build type the program was built from,
// and the window backend's version.
struct RBuildInfo {
  const char* bi_commit = "unknown";
  const char* bi_buildtype = "unknown";
  std::string (*bi_backendversion)() = nullptr;
};

// backends: the program's table, the default first (see ProgramBackends).
int RunnerMain(int argc, char** argv, std::span<const RBackend> backends, const RBuildInfo& build = {});

} // namespace vl
