#include "data/Data_State.h"

#include "data/Background_Class.h"
#include "data/Font_Class.h"
#include "data/Game_File.h"
#include "data/Sprite_Class.h"

namespace vl {

namespace {

RDataState* Installed = nullptr;

} // namespace

RDataState::RDataState()
    : ds_game(std::make_unique<RGameData>()), ds_sprites(std::make_unique<CSpriteTable>()),
      ds_backgrounds(std::make_unique<CBackgroundTable>()), ds_fonts(std::make_unique<CFontTable>()) {}

RDataState::~RDataState() = default;

RDataState& DataState() {
  static RDataState outside;
  return Installed ? *Installed : outside;
}

void InstallDataState(RDataState* state) {
  Installed = state;
}

void ResetDataState() {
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
