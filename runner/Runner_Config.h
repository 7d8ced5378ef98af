#pragma once
// The player's defaults in a config file ("vlrun.conf", INI style): `key = value` lines in a main
// section, and sections for one game, `[file NAME]` matched by the game file's name and `[id N]`
// by the game's id. For a game the main section applies, then its id's section, then its file's;
// the command line wins over all of them.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vl {

// The keys a config file may hold, as the long options they stand for.
inline constexpr const char* kConfigKeys[] = {"stretch",   "filter",       "scale",        "fullscreen",
                                              "volume",    "soundfont",    "memory-limit", "log-level",
                                              "dead-zone", "controller-db"};

struct RConfigSetting {
  std::string cs_value;
  std::string cs_origin; // "FILE:LINE [section]"
  std::string cs_file;   // FILE: a file name in a value is relative to its folder
};

struct RConfigSection {
  std::string sc_name; // "" for the main section, "file NAME" or "id N"
  std::map<std::string, RConfigSetting> sc_settings;
};

// Reads a config file's text (from file `origin`); the lines it does not take go to problems as
// "origin:LINE: what is wrong".
std::vector<RConfigSection> ReadConfig(std::string_view text, const std::string& origin,
                                       std::vector<std::string>& problems);
// The settings for a game file's name (without folder) and, once known, its id.
std::map<std::string, RConfigSetting> ConfigFor(const std::vector<RConfigSection>& sections,
                                                std::string_view fileName, std::optional<int32_t> id);
struct RRunOptions;
// Sets what a key stands for in the options; the reason when the value is not one the key takes.
std::string ApplyConfigSetting(const std::string& key, const RConfigSetting& setting, RRunOptions& options);
// A whole number from least to most, or one of the choices, into `out`; else the reason.
std::string ConfigNumber(const std::string& value, int64_t least, int64_t most, int64_t& out);
std::string ConfigChoice(const std::string& value, std::initializer_list<const char*> choices,
                         std::string& out);

// "vlrun.conf" in the user's settings folder ("$XDG_CONFIG_HOME/vlrun"); empty when there is none.
std::string DefaultConfigPath();

} // namespace vl
