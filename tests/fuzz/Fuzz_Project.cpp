// Fuzzes vlpack's reading of a project: any text as game.json reads or fails with a message that
// names the file, and a project that reads is checked (all its code compiled) without a crash.
// The files it names are looked for in a folder that does not exist.
#include "tools/writer/Json_Place.h"
#include "tools/writer/Project_Check.h"
#include "tools/writer/Project_Reader.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const vl::RBuiltinName kBuiltins[] = {{"show_debug_message", 1}, {"game_end", 0}, {"choose", -1}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const vl::RProjectSource source{"game.json", std::string(reinterpret_cast<const char*>(data), size)};
  vl::RGameProject project;
  std::string error;
  if (!vl::ParseProject("/nonexistent-vlpack-fuzz", source, project, error)) {
    if (error.rfind("game.json:", 0) != 0) std::abort();
    return 0;
  }
  for (const vl::RProjectProblem& problem : vl::CheckProject(project, kBuiltins)) {
    const std::string message = vl::PlacedMessage(source, problem.pp_place, problem.pp_message);
    if (message.rfind("game.json", 0) != 0) std::abort();
  }
  // Any place may be asked for, existing or not.
  vl::LineOfPlace(source.ps_text, "objects[0].events[0].actions[0]");
  vl::LineOfPlace(source.ps_text, "rooms[1].instances[2].code");
  return 0;
}
