#pragma once
// The function library's state of one game: paths, included files, the open INI file, open files
// and the file search, the registry functions' root, the game's parameters and the program wait,
// and the random generator. A game owns one; the accessors reach the one installed.

#include "data/Unit_State.h"
#include "image/BM32_Bitmap.h"
#include "platform/Platform_Installed.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vl {

struct RFileSearch;
struct RTextFiles;
struct RBinaryFiles;
struct RProgramState;
struct RIniState;
class CIncludedFileTable;
class CPathList;

// What the floors above lend to the function library for one game. Null: waiting for a program
// handles no events, and chr and the like read text as code page 1252.
struct RLibraryHost {
  void (*lh_pump)() = nullptr;
  int32_t (*lh_codepage)() = nullptr;
  // Also given every line of show_debug_message (the debug window's messages).
  void (*lh_debugmessage)(const std::string& line) = nullptr;
  // Reads an image back from the render area (surface -1) or a surface.
  std::unique_ptr<TBitmap32> (*lh_capture)(int32_t surface, int32_t x, int32_t y, int32_t w,
                                           int32_t h) = nullptr;
};

struct RLibraryState {
  RLibraryHost ls_host;
  CUnitState<CPathList> ls_paths;
  CUnitState<CIncludedFileTable> ls_included;
  CUnitState<RIniState> ls_ini;
  CUnitState<RTextFiles> ls_textfiles;
  CUnitState<RBinaryFiles> ls_binaryfiles;
  CUnitState<RFileSearch> ls_search;
  CUnitState<RProgramState> ls_program;
  int32_t ls_registryroot = 0; // the root registry_ functions read and write under
  uint32_t ls_seed = 0;        // the random generator's state
  std::optional<uint32_t> ls_startseed;
};

namespace detail {
extern CInstalledState<RLibraryState> LibraryStates;
} // namespace detail

// The installed game's library state, or the one used outside any game (tests, tools).
inline RLibraryState& LibraryState() {
  return detail::LibraryStates.Get();
}
// Makes state the current game's; null goes back to the state outside any game.
void InstallLibraryState(RLibraryState* state);

// No paths, no open INI file, no open files or file search, the registry functions under the
// current user's root, no game parameters, the random generator at seed 0 and seeded from the clock
// when a game starts.
void ResetLibraryState();

} // namespace vl
