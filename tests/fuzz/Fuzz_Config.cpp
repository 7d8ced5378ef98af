// Fuzzes the config file: any text reads into sections whose settings, for any game, either apply
// to the options or say why not.
#include "runner/Runner_Config.h"
#include "runner/Runner_Load.h"

#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vl;
  std::vector<std::string> problems;
  const std::vector<RConfigSection> sections =
      ReadConfig(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.conf", problems);
  for (const std::optional<int32_t> id : {std::optional<int32_t>(), std::optional<int32_t>(7)}) {
    RRunOptions options;
    for (const auto& [key, setting] : ConfigFor(sections, "game.vlg", id))
      ApplyConfigSetting(key, setting, options);
  }
  return 0;
}
