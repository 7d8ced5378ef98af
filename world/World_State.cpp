#include "world/World_State.h"

#include "world/Object_Class.h"
#include "world/Room_Class.h"
#include "world/Run_Handle_Collision.h"
#include "world/TimeLine_Class.h"
#include "world/Variable_World.h"
#include "world/World_Report.h"
#include "world/World_Run.h"

namespace vl {

namespace {

// Made before any code runs: nothing reaches the world's state while statics are made.
RWorldState Outside;

} // namespace

namespace detail {

RWorldState* InstalledWorldState = &Outside;

} // namespace detail

void InstallWorldState(RWorldState* state) {
  detail::InstalledWorldState = state ? state : &Outside;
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
