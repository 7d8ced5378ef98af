/*
 * Owns one game's state for every floor and makes it current: the constructor installs each member
 * on its floor, and the destructor installs null on each floor in reverse order.
 */
#include "runner/Runner_Game.h"

namespace vl {

CGame::CGame() {
  InstallPathState(&g_paths);
  InstallDataState(&g_data);
  InstallScriptState(&g_script);
  InstallLibraryState(&g_library);
  InstallDataStructureState(&g_datastructures);
  InstallWorldState(&g_world);
  InstallGraphicsState(&g_graphics);
  InstallSoundState(&g_sound);
  InstallParticleState(&g_particles);
  InstallMultiplayerState(&g_multiplayer);
  InstallRunnerState(&g_runner);
}

CGame::~CGame() {
  // Reverse order of installation, runner first and paths last, mirroring the constructor.
  InstallRunnerState(nullptr);
  InstallMultiplayerState(nullptr);
  InstallParticleState(nullptr);
  InstallSoundState(nullptr);
  InstallGraphicsState(nullptr);
  InstallWorldState(nullptr);
  InstallDataStructureState(nullptr);
  InstallLibraryState(nullptr);
  InstallScriptState(nullptr);
  InstallDataState(nullptr);
  InstallPathState(nullptr);
}

} // namespace vl
