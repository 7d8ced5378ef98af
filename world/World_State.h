#pragma once
// The world's state of one game: objects, rooms with the room being played and the one requested,
// time lines, the collision pairs, the event being performed, the game variables and the query
// grids. A game owns one; the accessors (Objects(), Rooms(), PlayState(), ...) reach the one
// installed.

#include "data/Unit_State.h"
#include "platform/Platform_Installed.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vl {

class CObjectTable;
class CRoomTable;
class CTimeLineTable;
class CInstance;
struct RCurrentEvent;
struct RGameVariables;
struct RCollisionPairs;
class CQueryGrids;
class CBoxWatch;
struct RMotionState;

class CRoom;
class CPlayHost;
class CSpriteShapes;
class CBackgroundSizes;

// What the floors above lend to the world for one game. Null: events and saving do nothing, no
// sprite shapes or background sizes are known, no sound is found by name, sleeping waits on the
// clock alone, and event tables are only the collision pairs.
struct RWorldHost {
  CPlayHost* wh_play = nullptr;
  const CSpriteShapes* wh_shapes = nullptr;
  const CBackgroundSizes* wh_sizes = nullptr;
  int32_t (*wh_findsound)(std::string_view name) = nullptr;
  void (*wh_sleep)(int64_t microseconds) = nullptr;
  void (*wh_buildeventtables)() = nullptr;
};

// What the world's functions share with the main loop about the room being played.
struct RPlayState {
  CRoom* ps_room = nullptr;         // the live room being played; null outside a game
  int32_t ps_roomindex = -1;        // its index
  int32_t ps_transition = 0;        // transition kind for the next room change
  std::string ps_loadfile;          // the saved game to load when the new-room code is the load request
  bool ps_argumentrelative = false; // the relative flag of the action being run
};

struct RWorldState {
  RWorldHost ws_host;
  CUnitState<CObjectTable> ws_objects;
  CUnitState<CRoomTable> ws_rooms;
  CUnitState<CTimeLineTable> ws_timelines;
  RPlayState ws_play;
  int32_t ws_newroom = -1; // the room requested; kRoomNone (-1) for none
  CUnitState<RCollisionPairs> ws_pairs;
  CUnitState<RCurrentEvent> ws_event;
  CUnitState<RGameVariables> ws_variables;
  CBoxWatch* ws_boxwatch = nullptr;   // the collision pass under way, told of every box change
  CBoxWatch* ws_indexwatch = nullptr; // the query grids, told of every box change
  CUnitState<CQueryGrids> ws_grids;
  std::vector<CInstance*> ws_candidates; // one buffer for every query's candidates
  uint64_t ws_listsversion = 0;          // the last version given to a room's instance lists
  CUnitState<RMotionState> ws_motion;    // motion-planning grids and the potential field's settings
};

namespace detail {
extern CInstalledState<RWorldState> WorldStates;
} // namespace detail

// The installed game's world, or the one used outside any game (tests, tools).
inline RWorldState& WorldState() {
  return detail::WorldStates.Get();
}
// Makes state the current game's; null goes back to the state outside any game.
void InstallWorldState(RWorldState* state);

// No objects or rooms, no room being played or requested, no current event, and the game
// variables at their start values.
void ResetWorldState();

} // namespace vl
