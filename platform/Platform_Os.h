#pragma once
// Operating-system services that do not depend on the window backend.

#include <cstddef>
#include <optional>
#include <string>

namespace vl {

// Full path of the running executable.
std::string ExecutablePath();
// Value of an environment variable, or nothing when it is not set.
std::optional<std::string> GetEnvironment(const std::string& name);
// The system's temporary folder: what stands in for "C:\temp".
std::string SystemTempFolder();
// The folders of the user's own settings, data and state: "$XDG_CONFIG_HOME/vlrun" (else
// "~/.config/vlrun"), "$XDG_DATA_HOME/vlrun" (else "~/.local/share/vlrun") and "$XDG_STATE_HOME/vlrun"
// (else "~/.local/state/vlrun"); empty when neither the variable (absolute) nor HOME is set.
std::string ConfigFolder();
std::string DataFolder();
std::string StateFolder();
// Where the user keeps pictures: XDG_PICTURES_DIR of "user-dirs.dirs" in the user's configuration
// folder, else "~/Pictures"; empty when neither can be found.
std::string PicturesFolder();

} // namespace vl

namespace vl {
// Sets the process's nice value (-20 highest .. 19 lowest); a change the system refuses, such as
// raising priority without privileges, is left undone without a message.
void SetProcessNice(int nice);
// How far the main thread's stack may grow, in bytes; 0 when the system sets no limit.
size_t MainStackLimit();
} // namespace vl
