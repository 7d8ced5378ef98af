/*
 * Reads an INI-style config text into named sections, merges the sections that apply to one game,
 * and turns a merged setting into run options. ReadConfig walks the text line by line and files
 * each `key = value` under the section whose header came last; the main section, with an empty
 * name, is always first. ConfigFor layers the main, id and file sections so that a later section's
 * value replaces an earlier one's for the same key. ApplyConfigSetting checks a value with
 * ConfigNumber or ConfigChoice before it writes an RRunOptions field.
 */
#include "runner/Runner_Config.h"

#include "platform/Platform_Os.h"
#include "runner/Runner_Load.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <iterator>

namespace vl {

namespace {

// isspace takes an unsigned char value, so each char is cast first; a trailing "\r" from CRLF text
// is removed as well.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// "file NAME" or "id N" with N a whole number, else nothing.
std::optional<std::string> SectionName(std::string_view inside) {
  // After trimming, "file " with nothing after it becomes "file", which no longer starts with
  // "file ", so a blank name is rejected.
  inside = Trim(inside);
  if (inside.starts_with("file ") && !Trim(inside.substr(5)).empty())
    return "file " + std::string(Trim(inside.substr(5)));
  if (inside.starts_with("id ")) {
    const std::string_view n = Trim(inside.substr(3));
    // An optional leading minus, then digits only, at most 11 characters, so that stoll cannot
    // overflow; "-" alone is refused.
    const bool whole =
        !n.empty() && n.size() <= 11 &&
        std::all_of(n.begin() + (n.front() == '-'), n.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
        n != "-";
    // Rewriting through stoll normalises the number, so "[id 007]" and "[id 7]" both become "id
    // 7", the same text that ConfigFor builds from a game's id.
    if (whole) return "id " + std::to_string(std::stoll(std::string(n)));
  }
  return std::nullopt;
}

} // namespace

std::vector<RConfigSection> ReadConfig(std::string_view text, const std::string& origin,
                                       std::vector<std::string>& problems) {
  // Starts with the main section, so keys that come before any header land in it.
  std::vector<RConfigSection> sections(1);
  RConfigSection* current = &sections.front();
  // While set, key lines are dropped without a problem being reported, so they do not leak into
  // the section read before the bad header.
  bool skipping = false; // inside a section that could not be read
  int line = 0;
  for (size_t start = 0; start < text.size();) {
    // find gives npos on a last line without '\n'; min caps it at the text's end, and start then
    // moves past the end, which stops the loop.
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view raw = Trim(text.substr(start, end - start));
    start = end + 1;
    // Blank and comment lines are counted too, so LINE matches the line in the file.
    ++line;
    const std::string where = origin + ":" + std::to_string(line);
    // Only a whole line is a comment; a '#' inside a value stays part of the value.
    if (raw.empty() || raw.front() == '#' || raw.front() == ';') continue;
    if (raw.front() == '[') {
      // "[file a" without a closing bracket never reaches SectionName and is reported.
      const std::optional<std::string> name =
          raw.back() == ']' ? SectionName(raw.substr(1, raw.size() - 2)) : std::nullopt;
      skipping = !name;
      if (!name) {
        problems.push_back(where + ": expected [file NAME] or [id N]");
        continue;
      }
      // A header that repeats merges into the section already there; within a section, a later key
      // replaces an earlier one at the assignment below.
      auto found = std::find_if(sections.begin(), sections.end(),
                                [&](const RConfigSection& s) { return s.sc_name == *name; });
      if (found == sections.end()) found = sections.insert(sections.end(), RConfigSection{*name, {}});
      // insert can move the vector's elements, so current is taken again from the iterator it
      // returns.
      current = &*found;
      continue;
    }
    if (skipping) continue;
    // The split is at the first '=', so a value may itself contain '='.
    const size_t equals = raw.find('=');
    if (equals == std::string_view::npos) {
      problems.push_back(where + ": expected KEY = VALUE");
      continue;
    }
    const std::string key(Trim(raw.substr(0, equals)));
    // Only the key's name is checked here; its value is checked later, when it is applied.
    if (std::find_if(std::begin(kConfigKeys), std::end(kConfigKeys),
                     [&](const char* k) { return key == k; }) == std::end(kConfigKeys)) {
      problems.push_back(where + ": unknown key \"" + key + "\"");
      continue;
    }
    // Origins read like "vlrun.conf:7 [file a.vlg]", or "vlrun.conf:3" for the main section.
    const std::string section = current->sc_name.empty() ? "" : " [" + current->sc_name + "]";
    current->sc_settings[key] = {std::string(Trim(raw.substr(equals + 1))), where + section, origin};
  }
  return sections;
}

// Example: main has scale = 2 and [file a.vlg] has scale = 3; for "a.vlg" the file layer runs
// last, so scale is 3.
std::map<std::string, RConfigSetting> ConfigFor(const std::vector<RConfigSection>& sections,
                                                std::string_view fileName, std::optional<int32_t> id) {
  std::map<std::string, RConfigSetting> settings;
  const auto layer = [&](const std::string& name) {
    for (const RConfigSection& s : sections)
      if (s.sc_name == name)
        for (const auto& [key, setting] : s.sc_settings) settings[key] = setting;
  };
  layer("");
  if (id) layer("id " + std::to_string(*id));
  layer("file " + std::string(fileName));
  return settings;
}

// from_chars takes no spaces and no '+', and the end check refuses "3x"; out is written only on
// success, and success returns "".
std::string ConfigNumber(const std::string& value, int64_t least, int64_t most, int64_t& out) {
  int64_t n = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
  if (ec != std::errc() || end != value.data() + value.size() || n < least || n > most)
    return "expected a whole number from " + std::to_string(least) + " to " + std::to_string(most) +
           ", not \"" + value + "\"";
  out = n;
  return "";
}

// The match is exact and case-sensitive; "Fit" gives "expected one of fit, integer, stretch,
// center, not "Fit"".
std::string ConfigChoice(const std::string& value, std::initializer_list<const char*> choices,
                         std::string& out) {
  std::string list;
  for (const char* c : choices) {
    if (value == c) {
      out = value;
      return "";
    }
    list += (list.empty() ? "" : ", ") + std::string(c);
  }
  return "expected one of " + list + ", not \"" + value + "\"";
}

// Keys that no branch names, such as memory-limit and log-level, leave the options alone and
// return "".
std::string ApplyConfigSetting(const std::string& key, const RConfigSetting& setting, RRunOptions& options) {
  const std::string& value = setting.cs_value;
  std::string choice, error;
  int64_t n = 0;
  if (key == "stretch") {
    error = ConfigChoice(value, {"fit", "integer", "stretch", "center"}, choice);
    if (error.empty())
      options.ro_stretch = choice == "fit"       ? EStretch::Fit
                           : choice == "integer" ? EStretch::Integer
                           : choice == "stretch" ? EStretch::Stretch
                                                 : EStretch::Center;
  } else if (key == "filter") {
    error = ConfigChoice(value, {"nearest", "linear"}, choice);
    if (error.empty())
      options.ro_filter = choice == "nearest" ? EPresentFilter::Nearest : EPresentFilter::Linear;
  } else if (key == "scale") {
    error = ConfigNumber(value, 1, 16, n);
    if (error.empty()) options.ro_scale = int32_t(n);
  } else if (key == "volume") {
    error = ConfigNumber(value, 0, 100, n);
    if (error.empty()) options.ro_volume = int32_t(n);
  } else if (key == "dead-zone") {
    error = ConfigNumber(value, 0, 99, n);
    if (error.empty()) options.ro_deadzone = int32_t(n);
  } else if (key == "fullscreen") {
    // Eight spellings are accepted; the first four choices that read as true set full screen on.
    error = ConfigChoice(value, {"yes", "no", "true", "false", "on", "off", "1", "0"}, choice);
    if (error.empty())
      options.ro_fullscreen = choice == "yes" || choice == "true" || choice == "on" || choice == "1";
  } else if (key == "soundfont" || key == "controller-db") {
    // A relative name is resolved against the folder of the config file that holds it: "gm.sf2" in
    // /home/u/.config/vlrun/vlrun.conf becomes /home/u/.config/vlrun/gm.sf2.
    const std::filesystem::path file(value);
    if (value.empty()) return "expected a file";
    (key == "soundfont" ? options.ro_soundfont : options.ro_controllerdb) =
        file.is_absolute() ? value : (std::filesystem::path(setting.cs_file).parent_path() / file).string();
  }
  return error;
}

std::string DefaultConfigPath() {
  const std::string folder = ConfigFolder();
  // Empty when there is no settings folder, and the caller then reads no default file.
  return folder.empty() ? folder : folder + "/vlrun.conf";
}

} // namespace vl
