#pragma once
// The game data of one game: the container's values and settings and the sprite, background and
// font tables. A game owns one; the accessors (GameData(), Sprites(), ...) reach the one installed.

#include <memory>

namespace vl {

struct RGameData;
class CSpriteTable;
class CBackgroundTable;
class CFontTable;

struct RDataState {
  RDataState();
  ~RDataState();
  std::unique_ptr<RGameData> ds_game;
  std::unique_ptr<CSpriteTable> ds_sprites;
  std::unique_ptr<CBackgroundTable> ds_backgrounds;
  std::unique_ptr<CFontTable> ds_fonts;
};

// The installed game's data, or the data used outside any game (tests, tools).
RDataState& DataState();
// Makes state the current game's; null goes back to the data outside any game.
void InstallDataState(RDataState* state);

// The container's values and settings as before any game was read, and empty tables.
void ResetDataState();

} // namespace vl
