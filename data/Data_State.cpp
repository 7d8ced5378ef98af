/*
 * Builds one RDataState holding the game data and the three tables, and keeps the installed one in
 * a CInstalledState. Each accessor goes through DataState() on every call, so it reaches whichever
 * state is installed at that moment. ResetDataState changes the installed state in place and
 * installs nothing.
 */
#include "data/Data_State.h"

#include "data/Background_Class.h"
#include "data/Font_Class.h"
#include "data/Game_File.h"
#include "data/Sprite_Class.h"
#include "platform/Platform_Installed.h"

namespace vl {

RDataState::RDataState()
    : ds_game(std::make_unique<RGameData>()), ds_sprites(std::make_unique<CSpriteTable>()),
      ds_backgrounds(std::make_unique<CBackgroundTable>()), ds_fonts(std::make_unique<CFontTable>()) {}

// Defined here rather than in the header, because the unique_ptr members need their complete types
// to be destroyed.
RDataState::~RDataState() = default;

namespace {

CInstalledState<RDataState> DataStates;

} // namespace

RDataState& DataState() {
  return DataStates.Get();
}

void InstallDataState(RDataState* state) {
  DataStates.Install(state);
}

void ResetDataState() {
  // The values are replaced by assignment, so references taken earlier from GameData() stay valid.
  GameData() = RGameData();
  Sprites().ClearAll();
  Backgrounds().ClearAll();
  Fonts().ClearAll();
}

RGameData& GameData() {
  return *DataState().ds_game;
}

CSpriteTable& Sprites() {
  return *DataState().ds_sprites;
}

CBackgroundTable& Backgrounds() {
  return *DataState().ds_backgrounds;
}

CFontTable& Fonts() {
  return *DataState().ds_fonts;
}

} // namespace vl
