/*
 * Resolves a bare name in script to a value. Resource kinds are searched in a fixed order, and the
 * first match gives its index as a number; failing that, the built-in constants decide. Sounds are
 * found through a finder that the host installs with SetSoundFinder.
 */
#include "world/Game_Names.h"

#include "data/Background_Class.h"
#include "data/Font_Class.h"
#include "data/Sprite_Class.h"
#include "library/Path_Class.h"
#include "script/Constant_Main.h"
#include "script/Script_Class.h"
#include "script/Trigger_Class.h"
#include "world/Object_Class.h"
#include "world/Room_Class.h"
#include "world/TimeLine_Class.h"
#include "world/World_State.h"

namespace vl {

void SetSoundFinder(TResourceFinder find) {
  // Kept in world state; while it is null, sounds take no part in name lookup.
  WorldState().ws_host.wh_findsound = find;
}

// The order settles clashes: an object named like a sprite wins, and so on down to triggers. The
// result is false only when FindConstant also fails.
bool LookupGameName(std::string_view name, RValue& value) {
  int32_t index = Objects().Find(name);
  if (index < 0) index = Sprites().Find(name);
  // The finder runs only when one is set and no object or sprite has matched.
  if (const TResourceFinder find = WorldState().ws_host.wh_findsound; index < 0 && find) index = find(name);
  if (index < 0) index = Backgrounds().Find(name);
  if (index < 0) index = Paths().Find(name);
  if (index < 0) index = Fonts().Find(name);
  if (index < 0) index = TimeLines().Find(name);
  if (index < 0) index = Scripts().Find(name);
  if (index < 0) index = Rooms().Find(name);
  if (index < 0) index = Triggers().FindConstant(name);
  if (index >= 0) {
    value = RValue(double(index));
    return true;
  }
  return FindConstant(name, value);
}

} // namespace vl
