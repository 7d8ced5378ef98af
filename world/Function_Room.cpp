/*
 * Provides the script functions that edit room resources by index: size, caption, code,
 * persistence, background colour, the background and view slots, instances and tiles. Every
 * function finds the room from argument 0 through Rooms() and does nothing when it does not exist.
 * The add functions return the new instance's or tile's id, or -1 when nothing was added. Names,
 * existence, duplication and assignment come from the shared resource templates.
 */
#include "world/Function_Room.h"

#include "data/Background_Class.h"
#include "script/Builtin.h"
#include "script/Builtin_Resource.h"
#include "world/Room_Class.h"

#include <string>

namespace vl {

namespace {

CRoom* RoomArg(const RValue& v) {
  return Rooms().Get(ArgumentWhole(v));
}

void room_set_width(RCall& c) {
  if (CRoom* room = RoomArg(c.Arg(0))) room->r_width = c.Whole(1);
}

void room_set_height(RCall& c) {
  if (CRoom* room = RoomArg(c.Arg(0))) room->r_height = c.Whole(1);
}

void room_set_caption(RCall& c) {
  if (CRoom* room = RoomArg(c.Arg(0))) room->r_caption = c.Str(1);
}

void room_set_persistent(RCall& c) {
  if (CRoom* room = RoomArg(c.Arg(0))) room->r_persistent = c.Flag(1);
}

void room_set_code(RCall& c) {
  if (CRoom* room = RoomArg(c.Arg(0))) room->r_code = c.Str(1);
}

void room_set_background_color(RCall& c) {
  if (CRoom* room = RoomArg(c.Arg(0))) {
    // Argument 1 is the colour and argument 2 whether it is drawn.
    room->r_color = c.Whole(1);
    room->r_showcolor = c.Flag(2);
  }
}

// The blend colour stays.
void room_set_background(RCall& c) {
  CRoom* room = RoomArg(c.Arg(0));
  const int32_t bind = c.Whole(1);
  // Slot numbers must lie in 0 to kRoomBackgrounds - 1; any other value is ignored without an
  // error.
  if (!room || bind < 0 || bind >= kRoomBackgrounds) return;
  CBack& b = room->r_background[size_t(bind)];
  b.visible = c.Flag(2);
  b.foreground = c.Flag(3);
  b.index = c.Whole(4);
  b.x = c.Real(5);
  b.y = c.Real(6);
  b.htiled = c.Flag(7);
  b.vtiled = c.Flag(8);
  b.hspeed = c.Real(9);
  b.vspeed = c.Real(10);
  b.alpha = c.Real(11);
  // The scale is reset to 1 on each call, while the blend colour keeps its value.
  b.xscale = b.yscale = 1;
}

// The angle stays.
void room_set_view(RCall& c) {
  CRoom* room = RoomArg(c.Arg(0));
  const int32_t vind = c.Whole(1);
  // Slot numbers must lie in 0 to kRoomViews - 1; others are ignored without an error.
  if (!room || vind < 0 || vind >= kRoomViews) return;
  CView& v = room->r_view[size_t(vind)];
  v.visible = c.Flag(2);
  v.xview = c.Whole(3);
  v.yview = c.Whole(4);
  v.wview = c.Whole(5);
  v.hview = c.Whole(6);
  v.xport = c.Whole(7);
  v.yport = c.Whole(8);
  v.wport = c.Whole(9);
  v.hport = c.Whole(10);
  v.hborder = c.Whole(11);
  v.vborder = c.Whole(12);
  v.hspeed = c.Whole(13);
  v.vspeed = c.Whole(14);
  // The followed index is taken from the last argument, the obj of the signature.
  v.index = c.Whole(15);
}

void room_set_view_enabled(RCall& c) {
  if (CRoom* room = RoomArg(c.Arg(0))) room->r_enableviews = c.Flag(1);
}

void room_add(RCall& c) {
  c.Return(double(Rooms().Add()));
}

void room_instance_add(RCall& c) {
  // Set first so every failure below leaves -1 as the result.
  c.Return(-1.0);
  CRoom* room = RoomArg(c.Arg(0));
  if (!room) return;
  // The object comes from argument 3 and the position from 1 and 2; the result is the new
  // instance's id.
  if (const CInstance* inst = room->AddInstance(c.Whole(3), c.Real(1), c.Real(2)))
    c.Return(double(inst->i_id));
}

void room_instance_clear(RCall& c) {
  if (CRoom* room = RoomArg(c.Arg(0))) room->ClearInstances();
}

// The background is checked before the room.
void AddTile(RCall& c, double xscale, double yscale, double alpha) {
  const int32_t back = c.Whole(1);
  // A missing background is reported before the room is looked up, and in that case no result is
  // set.
  if (!Backgrounds().Exists(back)) return ReportFunctionError("Background does not exist.");
  c.Return(-1.0);
  CRoom* room = RoomArg(c.Arg(0));
  if (!room) return;
  RTile tile;
  tile.index = back;
  tile.xo = c.Whole(2);
  tile.yo = c.Whole(3);
  tile.w = c.Whole(4);
  tile.h = c.Whole(5);
  tile.x = c.Real(6);
  tile.y = c.Real(7);
  tile.depth = c.Real(8);
  tile.xscale = xscale;
  tile.yscale = yscale;
  tile.alpha = alpha;
  // AddTile gives the tile's position in r_tile, negative on failure; the result is the id stored
  // at that position, not the position itself.
  if (const int32_t at = room->AddTile(tile); at >= 0) c.Return(double(room->r_tile[size_t(at)].id));
}

void room_tile_add(RCall& c) {
  // The plain form adds an unscaled, opaque tile.
  AddTile(c, 1, 1, 1);
}

void room_tile_add_ext(RCall& c) {
  // The extended form reads scales and alpha from arguments 9 to 11.
  AddTile(c, c.Real(9), c.Real(10), c.Real(11));
}

void room_tile_clear(RCall& c) {
  if (CRoom* room = RoomArg(c.Arg(0))) room->ClearTiles();
}

const RBuiltin kRoomFunctions[] = {
    {"room_name", Builtin<ResourceName<Rooms>>, "ind:resource"},
    {"room_exists", Builtin<ResourceExists<Rooms>>, "ind:resource"},
    {"room_get_name", Builtin<ResourceName<Rooms>>, "ind:resource"},
    {"room_set_width", Builtin<room_set_width>, "ind:resource, val"},
    {"room_set_height", Builtin<room_set_height>, "ind:resource, val"},
    {"room_set_caption", Builtin<room_set_caption>, "ind:resource, val:string"},
    {"room_set_persistent", Builtin<room_set_persistent>, "ind:resource, val:flag"},
    {"room_set_code", Builtin<room_set_code>, "ind:resource, val:string"},
    {"room_set_background_color", Builtin<room_set_background_color>, "ind:resource, col, show:flag"},
    {"room_set_background", Builtin<room_set_background>,
     "ind:resource, bind, vis:flag, fore:flag, back, x, y, htiled:flag, vtiled:flag, hspeed, vspeed, alpha"},
    {"room_set_view", Builtin<room_set_view>,
     "ind:resource, vind, vis:flag, xview, yview, wview, hview, xport, yport, wport, hport, hborder, "
     "vborder, hspeed, vspeed, obj"},
    {"room_set_view_enabled", Builtin<room_set_view_enabled>, "ind:resource, val:flag"},
    {"room_add", Builtin<room_add>, ""},
    {"room_duplicate", Builtin<ResourceDuplicate<Rooms, "room">>, "ind:resource"},
    {"room_assign", Builtin<ResourceAssign<Rooms, "room">>, "ind:resource, room"},
    {"room_instance_add", Builtin<room_instance_add>, "ind:resource, x, y, obj"},
    {"room_instance_clear", Builtin<room_instance_clear>, "ind:resource"},
    {"room_tile_add", Builtin<room_tile_add>, "ind:resource, back, left, top, width, height, x, y, depth"},
    {"room_tile_add_ext", Builtin<room_tile_add_ext>,
     "ind:resource, back, left, top, width, height, x, y, depth, xscale, yscale, alpha"},
    {"room_tile_clear", Builtin<room_tile_clear>, "ind:resource"},
};

} // namespace

void Register_Function_Room() {
  RegisterBuiltins(kRoomFunctions);
}

} // namespace vl
