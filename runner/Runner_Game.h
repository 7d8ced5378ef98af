#pragma once
// One game: the state of every floor that a game changes, owned together. Making a game installs
// its state on every floor; destroying it goes back to the state outside any game. Playing another
// game in the same process is making another CGame, so nothing of one reaches the next.

#include "data/Data_State.h"
#include "datastructures/DS_State.h"
#include "graphics/Graphics_State.h"
#include "library/Library_State.h"
#include "multiplayer/Multiplayer_State.h"
#include "particles/Particle_System.h"
#include "platform/Platform_Path.h"
#include "runner/Runner_State.h"
#include "script/Script_State.h"
#include "sound/Sound_State.h"
#include "world/World_State.h"

namespace vl {

class CGame {
public:
  CGame();
  ~CGame();
  CGame(const CGame&) = delete;
  CGame& operator=(const CGame&) = delete;

private:
  RPathState g_paths;
  RDataState g_data;
  RScriptState g_script;
  RLibraryState g_library;
  RDataStructureState g_datastructures;
  RWorldState g_world;
  RGraphicsState g_graphics;
  RSoundState g_sound;
  RParticleState g_particles;
  RMultiplayerState g_multiplayer;
  RRunnerState g_runner;
};

} // namespace vl
