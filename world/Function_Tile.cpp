#include "world/Function_Tile.h"

#include "script/Code_Function.h"
#include "script/Code_Operator.h"
#include "world/Room_Class.h"
#include "world/World_Run.h"

namespace vl {
namespace {

#define VL_ARGS CInstance *, CInstance *, int32_t, RValue &result, const RValue *a

CRoom* Room() {
  return PlayState().ps_room;
}

double Real(const RValue* a, int i) {
  return ArgumentReal(a[i]);
}
int32_t Whole(const RValue* a, int i) {
  return ArgumentWhole(a[i]);
}
bool Bool(const RValue* a, int i) {
  return IsTrue(ArgumentReal(a[i]));
}

// The tile whose id is argument 0, or null.
RTile* TileArg(const RValue* a) {
  CRoom* room = Room();
  if (!room) return nullptr;
  const int32_t index = room->FindTile(Whole(a, 0));
  return index < 0 ? nullptr : &room->r_tile[size_t(index)];
}

// The id of the tile at index, -1 for none.
double IdAt(const CRoom& room, int32_t index) {
  return index < 0 ? -1.0 : double(room.r_tile[size_t(index)].id);
}

void tile_add(VL_ARGS) {
  result.SetReal(-1);
  CRoom* room = Room();
  if (!room) return;
  RTile t;
  t.index = Whole(a, 0);
  t.xo = Whole(a, 1), t.yo = Whole(a, 2), t.w = Whole(a, 3), t.h = Whole(a, 4);
  t.x = Real(a, 5), t.y = Real(a, 6);
  t.depth = Real(a, 7);
  result.SetReal(IdAt(*room, room->AddTile(t)));
}

void tile_delete(VL_ARGS) {
  if (CRoom* room = Room()) room->DeleteTile(room->FindTile(Whole(a, 0)));
}

void tile_exists(VL_ARGS) {
  result.SetReal(TileArg(a) ? 1 : 0);
}

// A getter: the field of the tile, -1 when there is none.
template <typename Field>
void Get(RValue& result, const RValue* a, Field field) {
  const RTile* t = TileArg(a);
  result.SetReal(t ? double(field(*t)) : -1.0);
}

void tile_get_x(VL_ARGS) {
  Get(result, a, [](const RTile& t) { return t.x; });
}
void tile_get_y(VL_ARGS) {
  Get(result, a, [](const RTile& t) { return t.y; });
}
void tile_get_left(VL_ARGS) {
  Get(result, a, [](const RTile& t) { return t.xo; });
}
void tile_get_top(VL_ARGS) {
  Get(result, a, [](const RTile& t) { return t.yo; });
}
void tile_get_width(VL_ARGS) {
  Get(result, a, [](const RTile& t) { return t.w; });
}
void tile_get_height(VL_ARGS) {
  Get(result, a, [](const RTile& t) { return t.h; });
}
void tile_get_depth(VL_ARGS) {
  Get(result, a, [](const RTile& t) { return t.depth; });
}
void tile_get_xscale(VL_ARGS) {
  Get(result, a, [](const RTile& t) { return t.xscale; });
}
void tile_get_yscale(VL_ARGS) {
  Get(result, a, [](const RTile& t) { return t.yscale; });
}
void tile_get_blend(VL_ARGS) {
  Get(result, a, [](const RTile& t) { return t.blend; });
}
void tile_get_alpha(VL_ARGS) {
  Get(result, a, [](const RTile& t) { return t.alpha; });
}
void tile_get_background(VL_ARGS) {
  Get(result, a, [](const RTile& t) { return t.index; });
}
void tile_get_visible(VL_ARGS) {
  const RTile* t = TileArg(a);
  result.SetReal(t && t->visible ? 1 : 0);
}

void tile_set_visible(VL_ARGS) {
  if (RTile* t = TileArg(a)) t->visible = Bool(a, 1);
}
void tile_set_background(VL_ARGS) {
  if (RTile* t = TileArg(a)) t->index = Whole(a, 1);
}
void tile_set_depth(VL_ARGS) {
  if (RTile* t = TileArg(a)) t->depth = Real(a, 1);
}
void tile_set_blend(VL_ARGS) {
  if (RTile* t = TileArg(a)) t->blend = Whole(a, 1);
}
void tile_set_alpha(VL_ARGS) {
  if (RTile* t = TileArg(a)) t->alpha = Real(a, 1);
}
void tile_set_position(VL_ARGS) {
  if (RTile* t = TileArg(a)) t->x = Real(a, 1), t->y = Real(a, 2);
}
void tile_set_scale(VL_ARGS) {
  if (RTile* t = TileArg(a)) t->xscale = Real(a, 1), t->yscale = Real(a, 2);
}
void tile_set_region(VL_ARGS) {
  if (RTile* t = TileArg(a)) t->xo = Whole(a, 1), t->yo = Whole(a, 2), t->w = Whole(a, 3), t->h = Whole(a, 4);
}

void tile_find(VL_ARGS) {
  CRoom* room = Room();
  result.SetReal(room ? IdAt(*room, room->FindTileAt(Real(a, 0), Real(a, 1), Bool(a, 2))) : -1.0);
}
void tile_delete_at(VL_ARGS) {
  if (CRoom* room = Room()) room->DeleteTilesAt(Real(a, 0), Real(a, 1), Bool(a, 2));
}

void tile_layer_hide(VL_ARGS) {
  if (CRoom* room = Room()) room->HideTilesDepth(Real(a, 0));
}
void tile_layer_show(VL_ARGS) {
  if (CRoom* room = Room()) room->ShowTilesDepth(Real(a, 0));
}
void tile_layer_delete(VL_ARGS) {
  if (CRoom* room = Room()) room->DeleteTilesDepth(Real(a, 0));
}
void tile_layer_depth(VL_ARGS) {
  if (CRoom* room = Room()) room->ChangeTilesDepth(Real(a, 0), Real(a, 1));
}
void tile_layer_shift(VL_ARGS) {
  if (CRoom* room = Room()) room->ShiftTilesDepth(Real(a, 0), Real(a, 1), Real(a, 2));
}
void tile_layer_find(VL_ARGS) {
  CRoom* room = Room();
  result.SetReal(room ? IdAt(*room, room->FindTileAtDepth(Real(a, 0), Real(a, 1), Real(a, 2))) : -1.0);
}
void tile_layer_delete_at(VL_ARGS) {
  if (CRoom* room = Room()) room->DeleteTilesAtDepth(Real(a, 0), Real(a, 1), Real(a, 2));
}

#undef VL_ARGS

} // namespace

void Register_Function_Tile() {
  RegisterFunction("tile_add", tile_add, 8);
  RegisterFunction("tile_delete", tile_delete, 1);
  RegisterFunction("tile_exists", tile_exists, 1);
  RegisterFunction("tile_get_x", tile_get_x, 1);
  RegisterFunction("tile_get_y", tile_get_y, 1);
  RegisterFunction("tile_get_left", tile_get_left, 1);
  RegisterFunction("tile_get_top", tile_get_top, 1);
  RegisterFunction("tile_get_width", tile_get_width, 1);
  RegisterFunction("tile_get_height", tile_get_height, 1);
  RegisterFunction("tile_get_depth", tile_get_depth, 1);
  RegisterFunction("tile_get_visible", tile_get_visible, 1);
  RegisterFunction("tile_get_xscale", tile_get_xscale, 1);
  RegisterFunction("tile_get_yscale", tile_get_yscale, 1);
  RegisterFunction("tile_get_blend", tile_get_blend, 1);
  RegisterFunction("tile_get_alpha", tile_get_alpha, 1);
  RegisterFunction("tile_get_background", tile_get_background, 1);
  RegisterFunction("tile_set_visible", tile_set_visible, 2);
  RegisterFunction("tile_set_background", tile_set_background, 2);
  RegisterFunction("tile_set_depth", tile_set_depth, 2);
  RegisterFunction("tile_set_blend", tile_set_blend, 2);
  RegisterFunction("tile_set_alpha", tile_set_alpha, 2);
  RegisterFunction("tile_set_position", tile_set_position, 3);
  RegisterFunction("tile_set_scale", tile_set_scale, 3);
  RegisterFunction("tile_set_region", tile_set_region, 5);
  RegisterFunction("tile_find", tile_find, 3);
  RegisterFunction("tile_delete_at", tile_delete_at, 3);
  RegisterFunction("tile_layer_hide", tile_layer_hide, 1);
  RegisterFunction("tile_layer_show", tile_layer_show, 1);
  RegisterFunction("tile_layer_delete", tile_layer_delete, 1);
  RegisterFunction("tile_layer_depth", tile_layer_depth, 2);
  RegisterFunction("tile_layer_shift", tile_layer_shift, 3);
  RegisterFunction("tile_layer_find", tile_layer_find, 3);
  RegisterFunction("tile_layer_delete_at", tile_layer_delete_at, 3);
}

} // namespace vl
