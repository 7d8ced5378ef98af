/*
 * Script builtins that act on the tiles of the room being played, registered as one table by
 * Register_Function_Tile. Each function reaches the room through Room() or TileArg, so with no
 * room playing, setters and layer calls do nothing and every value-returning call gives -1, or 0
 * for tile_exists and tile_get_visible. Script ids are turned into positions in r_tile by the
 * room's FindTile, and any index handed back goes through IdAt, so scripts only ever see ids. The
 * field getters share the Get template, which takes a small lambda that reads one field.
 */
#include "world/Function_Tile.h"

#include "script/Builtin.h"
#include "world/Room_Class.h"
#include "world/World_Run.h"

namespace vl {
namespace {

// Read from the play state on every call rather than kept, so a change of room between calls is
// picked up.
CRoom* Room() {
  return PlayState().ps_room;
}

// The tile whose id is argument 0, or null.
RTile* TileArg(const RCall& c) {
  CRoom* room = Room();
  if (!room) return nullptr;
  // FindTile maps the script id to a storage index; a negative result means no tile has that id.
  const int32_t index = room->FindTile(c.Whole(0));
  return index < 0 ? nullptr : &room->r_tile[size_t(index)];
}

// The id of the tile at index, -1 for none.
double IdAt(const CRoom& room, int32_t index) {
  // The -1 sentinel passes straight through, so callers need no separate not-found branch.
  return index < 0 ? -1.0 : double(room.r_tile[size_t(index)].id);
}

void tile_add(RCall& c) {
  // Set first so that the early return with no room leaves -1 as the result.
  c.Return(-1);
  CRoom* room = Room();
  if (!room) return;
  // Only the background, region, position and depth come from arguments; the other fields keep the
  // defaults RTile starts with.
  RTile t;
  // Argument 0 is the value tile_get_background reads back; arguments 1 to 4 are what
  // tile_get_left, top, width and height return, 5 and 6 the position, 7 the depth.
  t.index = c.Whole(0);
  t.xo = c.Whole(1), t.yo = c.Whole(2), t.w = c.Whole(3), t.h = c.Whole(4);
  t.x = c.Real(5), t.y = c.Real(6);
  t.depth = c.Real(7);
  // AddTile hands back the new tile's index, which IdAt turns into the id given to the script.
  c.Return(IdAt(*room, room->AddTile(t)));
}

void tile_delete(RCall& c) {
  // Deletion works by index, so the id is resolved first and FindTile's result is passed on
  // unchanged.
  if (CRoom* room = Room()) room->DeleteTile(room->FindTile(c.Whole(0)));
}

void tile_exists(RCall& c) {
  c.Return(TileArg(c) ? 1 : 0);
}

// A getter: the field of the tile, -1 when there is none.
template <typename Field>
void Get(RCall& c, Field field) {
  // The field is widened to double, so integer and real fields return by the same path;
  // tile_get_width on an unknown id gives -1.
  const RTile* t = TileArg(c);
  c.Return(t ? double(field(*t)) : -1.0);
}

void tile_get_x(RCall& c) {
  Get(c, [](const RTile& t) { return t.x; });
}
void tile_get_y(RCall& c) {
  Get(c, [](const RTile& t) { return t.y; });
}
void tile_get_left(RCall& c) {
  Get(c, [](const RTile& t) { return t.xo; });
}
void tile_get_top(RCall& c) {
  Get(c, [](const RTile& t) { return t.yo; });
}
void tile_get_width(RCall& c) {
  Get(c, [](const RTile& t) { return t.w; });
}
void tile_get_height(RCall& c) {
  Get(c, [](const RTile& t) { return t.h; });
}
void tile_get_depth(RCall& c) {
  Get(c, [](const RTile& t) { return t.depth; });
}
void tile_get_xscale(RCall& c) {
  Get(c, [](const RTile& t) { return t.xscale; });
}
void tile_get_yscale(RCall& c) {
  Get(c, [](const RTile& t) { return t.yscale; });
}
void tile_get_blend(RCall& c) {
  Get(c, [](const RTile& t) { return t.blend; });
}
void tile_get_alpha(RCall& c) {
  Get(c, [](const RTile& t) { return t.alpha; });
}
void tile_get_background(RCall& c) {
  Get(c, [](const RTile& t) { return t.index; });
}
void tile_get_visible(RCall& c) {
  // Kept out of Get because a missing tile must give 0 here, not -1.
  const RTile* t = TileArg(c);
  c.Return(t && t->visible ? 1 : 0);
}

void tile_set_visible(RCall& c) {
  // Setters ignore an unknown id; the arguments from 1 on are the new values.
  if (RTile* t = TileArg(c)) t->visible = c.Flag(1);
}
void tile_set_background(RCall& c) {
  if (RTile* t = TileArg(c)) t->index = c.Whole(1);
}
void tile_set_depth(RCall& c) {
  if (RTile* t = TileArg(c)) t->depth = c.Real(1);
}
void tile_set_blend(RCall& c) {
  if (RTile* t = TileArg(c)) t->blend = c.Whole(1);
}
void tile_set_alpha(RCall& c) {
  if (RTile* t = TileArg(c)) t->alpha = c.Real(1);
}
void tile_set_position(RCall& c) {
  if (RTile* t = TileArg(c)) t->x = c.Real(1), t->y = c.Real(2);
}
void tile_set_scale(RCall& c) {
  if (RTile* t = TileArg(c)) t->xscale = c.Real(1), t->yscale = c.Real(2);
}
void tile_set_region(RCall& c) {
  if (RTile* t = TileArg(c)) t->xo = c.Whole(1), t->yo = c.Whole(2), t->w = c.Whole(3), t->h = c.Whole(4);
}

void tile_find(RCall& c) {
  CRoom* room = Room();
  // The flag in argument 2 is handed to FindTileAt unchanged; the index found is mapped to an id,
  // or -1 when none.
  c.Return(room ? IdAt(*room, room->FindTileAt(c.Real(0), c.Real(1), c.Flag(2))) : -1.0);
}
void tile_delete_at(RCall& c) {
  if (CRoom* room = Room()) room->DeleteTilesAt(c.Real(0), c.Real(1), c.Flag(2));
}

void tile_layer_hide(RCall& c) {
  // Layer calls select tiles by their depth value, and the selection itself is done inside CRoom.
  if (CRoom* room = Room()) room->HideTilesDepth(c.Real(0));
}
void tile_layer_show(RCall& c) {
  if (CRoom* room = Room()) room->ShowTilesDepth(c.Real(0));
}
void tile_layer_delete(RCall& c) {
  if (CRoom* room = Room()) room->DeleteTilesDepth(c.Real(0));
}
void tile_layer_depth(RCall& c) {
  if (CRoom* room = Room()) room->ChangeTilesDepth(c.Real(0), c.Real(1));
}
void tile_layer_shift(RCall& c) {
  if (CRoom* room = Room()) room->ShiftTilesDepth(c.Real(0), c.Real(1), c.Real(2));
}
void tile_layer_find(RCall& c) {
  CRoom* room = Room();
  // As in tile_find, the index that FindTileAtDepth gives is mapped back to an id, or -1.
  c.Return(room ? IdAt(*room, room->FindTileAtDepth(c.Real(0), c.Real(1), c.Real(2))) : -1.0);
}
void tile_layer_delete_at(RCall& c) {
  if (CRoom* room = Room()) room->DeleteTilesAtDepth(c.Real(0), c.Real(1), c.Real(2));
}

// Each entry gives the script name, the wrapper and an argument description; the ":flag" entries
// match the arguments read through Flag.
const RBuiltin kTileFunctions[] = {
    {"tile_add", Builtin<tile_add>, "arg0, arg1, arg2, arg3, arg4, arg5, arg6, arg7"},
    {"tile_delete", Builtin<tile_delete>, "arg0"},
    {"tile_exists", Builtin<tile_exists>, "arg0"},
    {"tile_get_x", Builtin<tile_get_x>, "arg0"},
    {"tile_get_y", Builtin<tile_get_y>, "arg0"},
    {"tile_get_left", Builtin<tile_get_left>, "arg0"},
    {"tile_get_top", Builtin<tile_get_top>, "arg0"},
    {"tile_get_width", Builtin<tile_get_width>, "arg0"},
    {"tile_get_height", Builtin<tile_get_height>, "arg0"},
    {"tile_get_depth", Builtin<tile_get_depth>, "arg0"},
    {"tile_get_visible", Builtin<tile_get_visible>, "arg0"},
    {"tile_get_xscale", Builtin<tile_get_xscale>, "arg0"},
    {"tile_get_yscale", Builtin<tile_get_yscale>, "arg0"},
    {"tile_get_blend", Builtin<tile_get_blend>, "arg0"},
    {"tile_get_alpha", Builtin<tile_get_alpha>, "arg0"},
    {"tile_get_background", Builtin<tile_get_background>, "arg0"},
    {"tile_set_visible", Builtin<tile_set_visible>, "arg0, arg1:flag"},
    {"tile_set_background", Builtin<tile_set_background>, "arg0, arg1"},
    {"tile_set_depth", Builtin<tile_set_depth>, "arg0, arg1"},
    {"tile_set_blend", Builtin<tile_set_blend>, "arg0, arg1"},
    {"tile_set_alpha", Builtin<tile_set_alpha>, "arg0, arg1"},
    {"tile_set_position", Builtin<tile_set_position>, "arg0, arg1, arg2"},
    {"tile_set_scale", Builtin<tile_set_scale>, "arg0, arg1, arg2"},
    {"tile_set_region", Builtin<tile_set_region>, "arg0, arg1, arg2, arg3, arg4"},
    {"tile_find", Builtin<tile_find>, "arg0, arg1, arg2:flag"},
    {"tile_delete_at", Builtin<tile_delete_at>, "arg0, arg1, arg2:flag"},
    {"tile_layer_hide", Builtin<tile_layer_hide>, "arg0"},
    {"tile_layer_show", Builtin<tile_layer_show>, "arg0"},
    {"tile_layer_delete", Builtin<tile_layer_delete>, "arg0"},
    {"tile_layer_depth", Builtin<tile_layer_depth>, "arg0, arg1"},
    {"tile_layer_shift", Builtin<tile_layer_shift>, "arg0, arg1, arg2"},
    {"tile_layer_find", Builtin<tile_layer_find>, "arg0, arg1, arg2"},
    {"tile_layer_delete_at", Builtin<tile_layer_delete_at>, "arg0, arg1, arg2"},
};

} // namespace

// Registers all entries of the table in one call; no tile function can be called by name before
// this has run.
void Register_Function_Tile() {
  RegisterBuiltins(kTileFunctions);
}

} // namespace vl
