#pragma once
// The tile functions: adding, finding, reading, changing and deleting the tiles of the room being
// played, one by id or a layer by its exact depth. With no room playing they do nothing; a tile id
// that names no tile is silent: getters give -1 (0 for tile_exists and tile_get_visible).

namespace vl {

void Register_Function_Tile();

} // namespace vl
