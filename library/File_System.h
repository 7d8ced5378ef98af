#pragma once
// Files and folders by name (file_exists, file_delete, file_rename, file_copy, directory_), the
// file search, attributes, disks and the filename_ text operations.

#include "platform/Platform_Path.h"

#include <string>
#include <string_view>

namespace vl {

// The filename_ operations: "\" and ":" separate, "/" does not, and nothing is looked up.
std::string FileNameName(std::string_view fname);
std::string FileNamePath(std::string_view fname);
std::string FileNameDir(std::string_view fname);
std::string FileNameDrive(std::string_view fname);
std::string FileNameExt(std::string_view fname);
std::string FileNameChangeExt(std::string_view fname, std::string_view newext);

// Whether name matches a file mask: "*" any run of characters, "?" any one, letter case ignored; a
// mask ending in ".*" also matches names without a dot ("*.*" matches every name) and one ending
// in "." only names without a dot.
bool MatchMask(std::string_view name, std::string_view mask);
// The attribute bits of the file or folder at a path of this system (1 read-only: not writable by
// this process, 2 hidden: a name starting with ".", 16 directory, 32 archive: a regular file), or
// -1 when it cannot be read.
int32_t FileAttributeBits(const std::string& path);

// Whether a file name a game gives names a folder too: secure mode refuses such names.
bool IsPathName(std::string_view name);
bool SecureMode();
// Secure mode's refusal of a write whose function has no message of its own.
inline constexpr const char* kOutsideRefusal = "Cannot write outside the game's folder in secure mode.";
// The system path of the game's name fname for a write, a removal or a folder made (use); empty,
// with refusal reported as the function's error, when secure mode forbids it: a path name, or a
// target, links followed, outside the working and temporary folders.
std::string WritePath(const std::string& fname, EPathUse use, const std::string& refusal);

void Register_Function_FileSystem();
// Ends the open file search.
void ResetFileSearch();

} // namespace vl
