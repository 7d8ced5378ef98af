/*
 * Holds the installed library state and puts it back to its starting values, part by part.
 */
#include "library/Library_State.h"

#include "library/File_Binary.h"
#include "library/File_System.h"
#include "library/File_Text.h"
#include "library/Function_Program.h"
#include "library/Function_Registry.h"
#include "library/Include_File.h"
#include "library/Ini_File.h"
#include "library/Path_Class.h"
#include "library/Resource_Image.h"
#include "library/Support_Random.h"

namespace vl {

namespace detail {

CInstalledState<RLibraryState> LibraryStates;

} // namespace detail

void InstallLibraryState(RLibraryState* state) {
  detail::LibraryStates.Install(state);
}

void ResetLibraryState() {
  Paths().ClearAll();
  // The included files are replaced by a fresh table, not just cleared, so the temporary folder
  // goes as well.
  IncludedFiles() = CIncludedFileTable();
  ResetIniState();
  ResetBinaryFiles();
  ResetTextFiles();
  ResetRegistryState();
  ResetFileSearch();
  ResetProgramState();
  // The seed is set to 0, and clearing the start seed leaves none fixed for the next game.
  SetRandomSeed(0);
  SetStartSeed(std::nullopt);
}

} // namespace vl
