/*
 * Holds the installed world state and resets the current one for a new game. The tables are
 * emptied and the collision pairs rebuilt; then the play state, room request, event and game
 * variables are set back to their defaults, while the host stays as it was.
 */
#include "world/World_State.h"

#include "world/Object_Class.h"
#include "world/Room_Class.h"
#include "world/Run_Handle_Collision.h"
#include "world/TimeLine_Class.h"
#include "world/Variable_World.h"
#include "world/World_Report.h"
#include "world/World_Run.h"

namespace vl {

namespace detail {

CInstalledState<RWorldState> WorldStates;

} // namespace detail

void InstallWorldState(RWorldState* state) {
  detail::WorldStates.Install(state);
}

void ResetWorldState() {
  Objects().ClearAll();
  Build_CollisionPairs();
  Rooms().ClearAll();
  TimeLines().ClearAll();
  PlayState() = RPlayState();
  New_Room() = kRoomNone;
  CurrentEvent() = RCurrentEvent();
  GameVariables() = RGameVariables();
}

} // namespace vl
