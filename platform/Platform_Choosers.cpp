/*
 * Builds the command lines for the zenity or kdialog file, folder and colour choosers and reads
 * their printed answers back into paths and colours. Each builder takes the tool from
 * FindChooserTool, and the filter text is split once by FilterPairs, then written in each tool's
 * own form. With no tool, every builder returns an empty command.
 */
#include "platform/Platform_Choosers.h"

#include "platform/Platform_Process.h"

#include <cstdio>

namespace vl {

namespace {

std::string Joined(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  // Adds a slash only where the folder lacks one: "/home/" and "a.txt" give "/home/a.txt", as do
  // "/home" and "a.txt".
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

} // namespace

EChooserTool FindChooserTool() {
  if (ProgramOnPath("zenity")) return EChooserTool::Zenity;
  if (ProgramOnPath("kdialog")) return EChooserTool::KDialog;
  return EChooserTool::None;
}

std::vector<std::pair<std::string, std::string>> FilterPairs(std::string_view filter) {
  std::vector<std::string> parts;
  while (!filter.empty()) {
    const size_t bar = filter.find('|');
    parts.emplace_back(filter.substr(0, bar));
    if (bar == std::string_view::npos) break;
    filter.remove_prefix(bar + 1);
  }
  std::vector<std::pair<std::string, std::string>> pairs;
  // Parts are taken in pairs, so an odd last part has no pattern and is dropped:
  // "Images|*.png;*.jpg|All" gives the single pair ("Images", "*.png *.jpg"). An empty filter
  // gives no pairs.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::string globs;
    for (const char c : parts[i + 1]) globs += c == ';' ? ' ' : c;
    pairs.emplace_back(parts[i], globs);
  }
  return pairs;
}

std::vector<std::string> FileChooserCommand(EChooserTool tool, bool save, std::string_view filter,
                                            const std::string& folder, const std::string& name) {
  const auto pairs = FilterPairs(filter);
  if (tool == EChooserTool::Zenity) {
    std::vector<std::string> cmd = {"zenity", "--file-selection", "--filename=" + Joined(folder, name)};
    if (save) cmd.insert(cmd.end(), {"--save", "--confirm-overwrite"});
    for (const auto& [description, globs] : pairs)
      cmd.push_back("--file-filter=" + description + " | " + globs);
    return cmd;
  }
  if (tool == EChooserTool::KDialog) {
    std::string filters;
    for (const auto& [description, globs] : pairs)
      filters += (filters.empty() ? "" : "\n") + globs + "|" + description;
    std::vector<std::string> cmd = {"kdialog", save ? "--getsavefilename" : "--getopenfilename",
                                    Joined(folder, name)};
    if (!filters.empty()) cmd.push_back(filters);
    return cmd;
  }
  return {};
}

std::vector<std::string> FolderChooserCommand(EChooserTool tool, const std::string& caption,
                                              const std::string& folder) {
  if (tool == EChooserTool::Zenity) {
    std::vector<std::string> cmd = {"zenity", "--file-selection", "--directory",
                                    "--filename=" + Joined(folder, "")};
    if (!caption.empty()) cmd.push_back("--title=" + caption);
    return cmd;
  }
  if (tool == EChooserTool::KDialog) {
    std::vector<std::string> cmd = {"kdialog", "--getexistingdirectory", folder.empty() ? "." : folder};
    if (!caption.empty()) cmd.insert(cmd.end(), {"--title", caption});
    return cmd;
  }
  return {};
}

std::vector<std::string> ColorChooserCommand(EChooserTool tool, int32_t preset) {
  char hex[8];
  // The low byte is red: 0x0000FF gives "#ff0000", and 0xFF0000 gives "#0000ff".
  std::snprintf(hex, sizeof hex, "#%02x%02x%02x", preset & 0xFF, preset >> 8 & 0xFF, preset >> 16 & 0xFF);
  if (tool == EChooserTool::Zenity) return {"zenity", "--color-selection", std::string("--color=") + hex};
  if (tool == EChooserTool::KDialog) return {"kdialog", "--getcolor", "--default", hex};
  return {};
}

std::optional<int32_t> ChosenColor(std::string_view answer) {
  int r = 0, g = 0, b = 0;
  const std::string text(answer);
  // The rgba form is matched only up to its blue value, so any alpha is ignored.
  if (std::sscanf(text.c_str(), "rgb(%d,%d,%d)", &r, &g, &b) == 3 ||
      std::sscanf(text.c_str(), "rgba(%d,%d,%d", &r, &g, &b) == 3 ||
      std::sscanf(text.c_str(), "#%2x%2x%2x", &r, &g, &b) == 3) {
    // A parsed value outside 0 to 255 counts as no colour, as does an answer in none of the three
    // forms.
    if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255) return std::nullopt;
    return r | g << 8 | b << 16;
  }
  return std::nullopt;
}

std::string ChosenPath(std::string_view answer) {
  // Without a newline the whole answer is the path.
  return std::string(answer.substr(0, answer.find('\n')));
}

} // namespace vl
