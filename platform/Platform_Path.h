#pragma once
// The one resolver of the file names games use: backslashes and drive letters become paths of this
// system, existing names match without regard to case, and a read-only game's shipped files are
// seen beneath its working folder, copied there only when the game writes them.

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vl {

// A read-only game's shipped folder seen beneath its working folder.
struct RShipped {
  std::filesystem::path sh_shipped, sh_working, sh_record;
  std::set<std::string> sh_deleted; // names below sh_shipped, as matched there
};

// What the resolver knows of one game: its shipped folder, and the folders secure mode lets it
// write in (none: anywhere). The game owns one; before a game is made, the one outside any game.
struct RPathState {
  std::optional<RShipped> ps_shipped;
  std::vector<std::filesystem::path> ps_writeroots;
};
RPathState& PathState();
// Makes state the current game's; null goes back to the state outside any game.
void InstallPathState(RPathState* state);

// What the caller does with the file, which decides where the name lies for a read-only game.
enum class EPathUse {
  Read,   // read or asked about: the working folder's file, else the shipped one unless deleted
  Create, // written from nothing: the working folder's, its folder made there
  Modify, // written keeping what it holds (append, read-write): the shipped file is copied first
  Remove, // deleted: a shipped file of that name is from now on seen as deleted
};

// Turns a path as games write it into a path of this system, for the given use. Empty for a use
// other than Read whose target lies outside the folders SetWriteRoots names.
std::string MapPath(const std::string& path, EPathUse use = EPathUse::Read);

// Secure mode's boundary: from now on a file or folder is written, made or deleted only when its
// target, links followed, lies in one of roots (the working and temporary folders). Empty roots:
// no boundary.
void SetWriteRoots(const std::vector<std::string>& roots);

// The files of shipped (a read-only game's folder) appear beneath working, the game's own writable
// folder: names the working folder lacks are read from shipped, and a file written there is copied
// first. Names the game deleted are kept in record, one line "deleted<TAB>name" each.
void SetShippedFolder(const std::string& shipped, const std::string& working, const std::string& record);
// Back to plain names (the end of a run).
void ClearShippedFolder();

// The system paths of the entries of the game's folder `folder` (a name as games write it): the
// working folder's, then the shipped ones it does not shadow, without the names the game deleted.
std::vector<std::string> ListFolder(const std::string& folder);

// Names recorded as deleted in a copy record (the file SetShippedFolder keeps), and the names that
// records of an earlier layout list as copied ("<time><TAB>name").
struct RCopyRecord {
  std::vector<std::string> cr_deleted;
  std::vector<std::string> cr_copied;
};
RCopyRecord ReadCopyRecord(const std::string& file);
// Replaces the record with these deleted names; false when it could not be written.
bool WriteCopyRecord(const std::string& file, const std::vector<std::string>& deleted);

} // namespace vl
