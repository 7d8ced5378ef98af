#pragma once
// The working folder: the current directory every relative file name of a game resolves against.
// A game plays in its own folder when that folder is writable; a game installed read-only plays in
// a folder of the user's own, beneath which the files shipped beside it are seen and into which
// they are copied only when the game writes them.

#include <cstdint>
#include <string>

namespace vl {

// The name of a read-only game's own folders: its game id and a short hash of the game file's
// absolute path ("4711-1a2b3c4d"), so that two games of one id never share one, and a game moved
// elsewhere gets a new one.
std::string GameFolderKey(const std::string& gameFile, int32_t gameId);

// Makes the working folder the current directory: workdir when given (made when missing), else the
// game file's folder when writable, else "<data folder>/games/<key>" with the shipped files seen
// beneath it (an earlier "games/<game id>" of this game is taken over). False with a message when
// it cannot be entered; note is a line to show the player (which folder was chosen).
bool Enter_WorkingFolder(const std::string& gameFile, int32_t gameId, const std::string& workdir,
                         std::string& error, std::string& note);

// Seen beneath the working folder no more, and no boundary for writes.
void Leave_WorkingFolder();

} // namespace vl
