#pragma once
// The working folder: the current directory every relative file name of a game resolves against.
// A game plays in its own folder when that folder is writable; a game installed read-only plays in
// a folder of the user's own that holds copies of the files shipped beside it.

#include <cstdint>
#include <string>

namespace vl {

// The per-game folder under the user's data folder: ".../vlrun/games/<game id>".
std::string GameDataFolder(int32_t gameId);

// Copies the files that lie beside the game (not the game file itself, not into the folder being
// copied) into folder: each the first time, and again only when the shipped one has changed since,
// so that a copy the game changed or deleted stays so. What was copied is recorded beside the
// folder in "<folder>.copies". Folders that hold programs on the PATH are not copied. False when
// something could not be copied.
bool Refresh_GameCopies(const std::string& gameFile, const std::string& folder, std::string& error);

// Makes the working folder the current directory: workdir when given (made when missing), else the
// game file's folder when writable, else GameDataFolder(gameId) with the shipped copies. False with
// a message naming the folder and the reason when it cannot be entered.
bool Enter_WorkingFolder(const std::string& gameFile, int32_t gameId, const std::string& workdir,
                         std::string& error);

} // namespace vl
