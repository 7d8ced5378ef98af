#pragma once
// The desktop's own file, folder and colour choosers, run as programs: zenity where it is
// installed, else kdialog. The commands are built here and read back here; running them is the
// backend's.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vl {

enum class EChooserTool { None, Zenity, KDialog };

// The first chooser program found on PATH.
EChooserTool FindChooserTool();

// A filter "description|pattern|description|pattern..." as pairs of a description and its globs
// separated by spaces (the filter's ";" between globs); a description without a pattern is dropped.
std::vector<std::pair<std::string, std::string>> FilterPairs(std::string_view filter);

// The command of a file chooser starting in folder with name preset, or of a folder chooser.
std::vector<std::string> FileChooserCommand(EChooserTool tool, bool save, std::string_view filter,
                                            const std::string& folder, const std::string& name);
std::vector<std::string> FolderChooserCommand(EChooserTool tool, const std::string& caption,
                                              const std::string& folder);
// preset and the answer are colours 0xBBGGRR.
std::vector<std::string> ColorChooserCommand(EChooserTool tool, int32_t preset);
// "rgb(r,g,b)", "rgba(r,g,b,a)" or "#rrggbb" as 0xBBGGRR.
std::optional<int32_t> ChosenColor(std::string_view answer);
// The chosen path: the answer's first line.
std::string ChosenPath(std::string_view answer);

} // namespace vl
