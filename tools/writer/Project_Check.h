#pragma once
// Checks a project before it is written, so that a game that cannot run is refused where it is
// made: all code compiles as the runner compiles it (with the runner's messages, line and column),
// function actions name functions the runner has, and every resource index names a resource.

#include "tools/writer/Game_Writer.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vl {

// One built-in function as the runner's table has it; -1 arguments takes 0 to 16. The parameters
// are "name:kind" separated by ", " (kinds as vlrun --list-functions=long shows them), empty where
// the function does not name them.
struct RBuiltinName {
  const char* bn_name;
  int32_t bn_argcount;
  const char* bn_params = "";
};

// One problem: the key path in the project where it lies and the message. A warning does not stop
// the game being written.
struct RProjectProblem {
  std::string pp_place;
  std::string pp_message;
  bool pp_warning = false;
  // A compilation error in code from a file of the project: the file, where in it, and what.
  std::string pp_file;
  int32_t pp_line = 0, pp_column = 0;
  std::string pp_what;
};

// Every problem of the project, in the order the runner would meet them, with the warnings among
// them.
std::vector<RProjectProblem> CheckProject(const RGameProject& project,
                                          std::span<const RBuiltinName> builtins);

} // namespace vl
