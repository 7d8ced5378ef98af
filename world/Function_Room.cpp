#include "world/Function_Room.h"

#include "data/Background_Class.h"
#include "script/Code_Function.h"
#include "script/Code_Operator.h"
#include "world/Room_Class.h"
#include "world/World_Report.h"

#include <string>

namespace vl {

namespace {

#define VL_ROOM_ARGS CInstance *, CInstance *, int32_t, RValue &r, const RValue *a

CRoom* RoomArg(const RValue& v) {
  return Rooms().Get(ArgumentWhole(v));
}

bool Flag(const RValue& v) {
  return ArgumentReal(v) >= 0.5;
}

double Real(const RValue& v) {
  return ArgumentReal(v);
}

void room_exists(VL_ROOM_ARGS) {
  r = RValue(RoomArg(a[0]) ? 1.0 : 0.0);
}

void room_name(VL_ROOM_ARGS) {
  r = RValue(Rooms().Name(ArgumentWhole(a[0])));
}

void room_set_width(VL_ROOM_ARGS) {
  if (CRoom* room = RoomArg(a[0])) room->r_width = ArgumentWhole(a[1]);
}

void room_set_height(VL_ROOM_ARGS) {
  if (CRoom* room = RoomArg(a[0])) room->r_height = ArgumentWhole(a[1]);
}

void room_set_caption(VL_ROOM_ARGS) {
  if (CRoom* room = RoomArg(a[0])) room->r_caption = a[1].Str();
}

void room_set_persistent(VL_ROOM_ARGS) {
  if (CRoom* room = RoomArg(a[0])) room->r_persistent = Flag(a[1]);
}

void room_set_code(VL_ROOM_ARGS) {
  if (CRoom* room = RoomArg(a[0])) room->r_code = a[1].Str();
}

void room_set_background_color(VL_ROOM_ARGS) {
  if (CRoom* room = RoomArg(a[0])) {
    room->r_color = ArgumentWhole(a[1]);
    room->r_showcolor = Flag(a[2]);
  }
}

// The blend colour stays.
void room_set_background(VL_ROOM_ARGS) {
  CRoom* room = RoomArg(a[0]);
  const int32_t bind = ArgumentWhole(a[1]);
  if (!room || bind < 0 || bind >= kRoomBackgrounds) return;
  CBack& b = room->r_background[size_t(bind)];
  b.visible = Flag(a[2]);
  b.foreground = Flag(a[3]);
  b.index = ArgumentWhole(a[4]);
  b.x = Real(a[5]);
  b.y = Real(a[6]);
  b.htiled = Flag(a[7]);
  b.vtiled = Flag(a[8]);
  b.hspeed = Real(a[9]);
  b.vspeed = Real(a[10]);
  b.alpha = Real(a[11]);
  b.xscale = b.yscale = 1;
}

// The angle stays.
void room_set_view(VL_ROOM_ARGS) {
  CRoom* room = RoomArg(a[0]);
  const int32_t vind = ArgumentWhole(a[1]);
  if (!room || vind < 0 || vind >= kRoomViews) return;
  CView& v = room->r_view[size_t(vind)];
  v.visible = Flag(a[2]);
  v.xview = ArgumentWhole(a[3]);
  v.yview = ArgumentWhole(a[4]);
  v.wview = ArgumentWhole(a[5]);
  v.hview = ArgumentWhole(a[6]);
  v.xport = ArgumentWhole(a[7]);
  v.yport = ArgumentWhole(a[8]);
  v.wport = ArgumentWhole(a[9]);
  v.hport = ArgumentWhole(a[10]);
  v.hborder = ArgumentWhole(a[11]);
  v.vborder = ArgumentWhole(a[12]);
  v.hspeed = ArgumentWhole(a[13]);
  v.vspeed = ArgumentWhole(a[14]);
  v.index = ArgumentWhole(a[15]);
}

void room_set_view_enabled(VL_ROOM_ARGS) {
  if (CRoom* room = RoomArg(a[0])) room->r_enableviews = Flag(a[1]);
}

void room_add(VL_ROOM_ARGS) {
  r = RValue(double(Rooms().Add()));
}

void room_duplicate(VL_ROOM_ARGS) {
  const int32_t ind = ArgumentWhole(a[0]);
  if (!Rooms().Exists(ind)) return ReportEventError("Trying to duplicate non-existing room.", false);
  r = RValue(double(Rooms().Duplicate(ind)));
}

void room_assign(VL_ROOM_ARGS) {
  if (!Rooms().Assign(ArgumentWhole(a[0]), ArgumentWhole(a[1])))
    ReportEventError("Error assigning a room.", false);
}

void room_instance_add(VL_ROOM_ARGS) {
  r = RValue(-1.0);
  CRoom* room = RoomArg(a[0]);
  if (!room) return;
  if (const CInstance* inst = room->AddInstance(ArgumentWhole(a[3]), Real(a[1]), Real(a[2])))
    r = RValue(double(inst->i_id));
}

void room_instance_clear(VL_ROOM_ARGS) {
  if (CRoom* room = RoomArg(a[0])) room->ClearInstances();
}

// The background is checked before the room.
void AddTile(RValue& r, const RValue* a, double xscale, double yscale, double alpha) {
  const int32_t back = ArgumentWhole(a[1]);
  if (!Backgrounds().Exists(back)) return ReportEventError("Background does not exist.", false);
  r = RValue(-1.0);
  CRoom* room = RoomArg(a[0]);
  if (!room) return;
  RTile tile;
  tile.index = back;
  tile.xo = ArgumentWhole(a[2]);
  tile.yo = ArgumentWhole(a[3]);
  tile.w = ArgumentWhole(a[4]);
  tile.h = ArgumentWhole(a[5]);
  tile.x = Real(a[6]);
  tile.y = Real(a[7]);
  tile.depth = Real(a[8]);
  tile.xscale = xscale;
  tile.yscale = yscale;
  tile.alpha = alpha;
  if (const int32_t at = room->AddTile(tile); at >= 0) r = RValue(double(room->r_tile[size_t(at)].id));
}

void room_tile_add(VL_ROOM_ARGS) {
  AddTile(r, a, 1, 1, 1);
}

void room_tile_add_ext(VL_ROOM_ARGS) {
  AddTile(r, a, Real(a[9]), Real(a[10]), Real(a[11]));
}

void room_tile_clear(VL_ROOM_ARGS) {
  if (CRoom* room = RoomArg(a[0])) room->ClearTiles();
}

#undef VL_ROOM_ARGS

} // namespace

void Register_Function_Room() {
  RegisterFunction("room_name", room_name, 1);
  RegisterFunction("room_exists", room_exists, 1);
  RegisterFunction("room_get_name", room_name, 1);
  RegisterFunction("room_set_width", room_set_width, 2);
  RegisterFunction("room_set_height", room_set_height, 2);
  RegisterFunction("room_set_caption", room_set_caption, 2);
  RegisterFunction("room_set_persistent", room_set_persistent, 2);
  RegisterFunction("room_set_code", room_set_code, 2);
  RegisterFunction("room_set_background_color", room_set_background_color, 3);
  RegisterFunction("room_set_background", room_set_background, 12);
  RegisterFunction("room_set_view", room_set_view, 16);
  RegisterFunction("room_set_view_enabled", room_set_view_enabled, 2);
  RegisterFunction("room_add", room_add, 0);
  RegisterFunction("room_duplicate", room_duplicate, 1);
  RegisterFunction("room_assign", room_assign, 2);
  RegisterFunction("room_instance_add", room_instance_add, 4);
  RegisterFunction("room_instance_clear", room_instance_clear, 1);
  RegisterFunction("room_tile_add", room_tile_add, 9);
  RegisterFunction("room_tile_add_ext", room_tile_add_ext, 12);
  RegisterFunction("room_tile_clear", room_tile_clear, 1);
}

} // namespace vl
