/*
 * Reads the game file's sections, each through a reader that takes the stream and the game data
 * and returns false when the section is malformed. Most readers hand the stream to a resource
 * table's own LoadSection, while constants, library init code and room order are read here after a
 * leading version integer is checked. kSections pairs each reader with a number and a label, in
 * rising order of that number.
 */
#include "runner/Runner_Sections.h"

#include "data/Background_Class.h"
#include "data/Font_Class.h"
#include "data/Game_File.h"
#include "data/Sprite_Class.h"
#include "data/Support_Stream.h"
#include "library/Include_File.h"
#include "library/Path_Class.h"
#include "platform/Platform.h"
#include "runner/Help_Main.h"
#include "runner/Runner_Load.h"
#include "script/Extension_Class.h"
#include "script/Script_Class.h"
#include "script/Trigger_Class.h"
#include "sound/Sound_Class.h"
#include "world/Object_Class.h"
#include "world/Room_Class.h"
#include "world/TimeLine_Class.h"

namespace vl {

namespace {

// A package that names a place outside the temporary folder says so before the section fails.
bool ReadExtensions(CStream& s, RGameData&) {
  // Packages are unpacked relative to the run's temporary folder, or the current folder when none
  // was made; the loader's message is shown only when it set one.
  if (Extensions().LoadSection(s, RunTempFolder())) return true;
  if (!Extensions().t_loaderror.empty()) Dialogs().ShowMessage(Extensions().t_loaderror);
  return false;
}

bool ReadTriggers(CStream& s, RGameData&) {
  return Triggers().LoadSection(s);
}

bool ReadConstants(CStream& s, RGameData& game) {
  // Cleared first, so a failed read leaves no constants from an earlier load; a negative count
  // reads none and still succeeds.
  game.gd_constants.clear();
  if (s.ReadInteger() != kResourceVersion) return false;
  const int32_t count = s.ReadInteger();
  for (int32_t i = 0; i < count; ++i) {
    // The name is read into its own variable because the evaluation order of emplace_back's
    // arguments is unspecified, and the name must leave the stream before the value.
    std::string name = s.ReadString();
    game.gd_constants.emplace_back(std::move(name), s.ReadString());
  }
  return true;
}

bool ReadFonts(CStream& s, RGameData&) {
  return Fonts().LoadSection(s);
}

bool ReadSounds(CStream& s, RGameData&) {
  return Sounds().LoadSection(s);
}

bool ReadTimeLines(CStream& s, RGameData&) {
  return TimeLines().LoadSection(s);
}

bool ReadScripts(CStream& s, RGameData&) {
  return Scripts().LoadSection(s);
}

bool ReadSprites(CStream& s, RGameData&) {
  return Sprites().LoadSection(s);
}

bool ReadBackgrounds(CStream& s, RGameData&) {
  return Backgrounds().LoadSection(s);
}

bool ReadPaths(CStream& s, RGameData&) {
  return Paths().LoadSection(s);
}

bool ReadObjects(CStream& s, RGameData&) {
  return Objects().LoadSection(s);
}

bool ReadRooms(CStream& s, RGameData&) {
  return Rooms().LoadSection(s);
}

bool ReadIncludedFiles(CStream& s, RGameData&) {
  return IncludedFiles().LoadSection(s);
}

bool ReadHelp(CStream& s, RGameData&) {
  return Load_GameInfo(s);
}

bool ReadLibraryInit(CStream& s, RGameData& game) {
  game.gd_libinit.clear();
  // The section must open with the integer 500, else it fails before anything is read.
  if (s.ReadInteger() != 500) return false;
  const int32_t count = s.ReadInteger();
  for (int32_t i = 0; i < count; ++i) game.gd_libinit.push_back(s.ReadString());
  return true;
}

bool ReadRoomOrder(CStream& s, RGameData&) {
  // The order goes straight into the room table, cleared first so any failure leaves it empty
  // rather than stale.
  std::vector<int32_t>& order = Rooms().t_order;
  order.clear();
  if (s.ReadInteger() != 700) return false;
  const int32_t count = s.ReadInteger();
  // Unlike the other counted sections, zero or a negative count fails: the order must name at
  // least one room.
  if (count < 1) return false;
  for (int32_t i = 0; i < count; ++i) order.push_back(s.ReadInteger());
  return true;
}

} // namespace

// Sixteen rows, one per reader above, their numbers rising from 0 to 49.
const std::array<RSection, 16> kSections = {{
    {0, "Loading extension packages", ReadExtensions},
    {5, "Loading triggers", ReadTriggers},
    {6, "Loading constants", ReadConstants},
    {7, "Loading sounds", ReadSounds},
    {10, "Loading sprites", ReadSprites},
    {23, "Loading backgrounds", ReadBackgrounds},
    {30, "Loading paths", ReadPaths},
    {32, "Loading scripts", ReadScripts},
    {34, "Loading fonts", ReadFonts},
    {36, "Loading time lines", ReadTimeLines},
    {38, "Loading objects", ReadObjects},
    {40, "Loading rooms", ReadRooms},
    {43, "Loading included files", ReadIncludedFiles},
    {45, "Loading help", ReadHelp},
    {47, "Loading library init code", ReadLibraryInit},
    {49, "Loading room order", ReadRoomOrder},
}};

} // namespace vl
