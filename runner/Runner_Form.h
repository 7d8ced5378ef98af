#pragma once
// The program entry: command line, platform, temporary folder, the game run and the exit status.

#include <memory>
#include <string>

namespace vl {

struct TServices;

// Exit statuses of vlrun.
enum EExitCode : int {
  kExitOk = 0,         // the game ran
  kExitLoadFailed = 1, // the game could not be loaded or prepared
  kExitUsage = 2,      // wrong command line
  kExitGameError = 3,  // the game ended after a fatal error or an unexpected one
};

// The services of a run with a window, told whether the run is traced; null when no display can be
// opened.
using TWindowedServices = std::unique_ptr<TServices> (*)(bool traced);

// What --version tells beside the version: the commit and build type the program was built from,
// and the window backend's version.
struct RBuildInfo {
  const char* bi_commit = "unknown";
  const char* bi_buildtype = "unknown";
  std::string (*bi_backendversion)() = nullptr;
};

int RunnerMain(int argc, char** argv, TWindowedServices windowed, const RBuildInfo& build = {});

} // namespace vl
