/*
 * Requests room changes, game end, restart and loading by setting New_Room to a room index or to
 * one of the kRoom markers, leaving the change itself to the main loop. Creates, destroys and
 * changes instances: destruction runs the destroy event and marks the instance rather than
 * removing it. Also registers the script functions for placement, collision, motion, sleeping,
 * copying and activation. Most of these are thin wrappers that pass self, other and the converted
 * arguments to the query and motion helpers.
 */
#include "world/Function_Interaction.h"

#include "data/Sprite_Class.h"
#include "platform/Platform.h"
#include "script/Builtin.h"
#include "script/Code_Error.h"
#include "world/Event_Class.h"
#include "world/Interaction_Motion.h"
#include "world/Interaction_Query.h"
#include "world/Object_Class.h"
#include "world/Room_Class.h"
#include "world/World_Report.h"
#include "world/World_Run.h"
#include "world/World_State.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace vl {

namespace {

// The error is reported with true as its flag, and the pending room change is replaced by
// kRoomFatal.
void Fatal(const std::string& message) {
  ReportEventError(message, true);
  New_Room() = kRoomFatal;
}

} // namespace

void Goto_Room(int32_t index, int32_t transition) {
  // The index is stored before it is checked, so a room that does not exist turns the request into
  // the fatal marker.
  New_Room() = index;
  PlayState().ps_transition = transition;
  if (!Rooms().Exists(index)) Fatal("Unexisting room number: " + std::to_string(index));
}

void Goto_Previous(int32_t transition) {
  const int32_t current = PlayState().ps_roomindex;
  // The previous and next moves follow the room order, not the room indices, and report a fatal
  // error at its ends.
  if (current == RoomOrderFirst()) return Fatal("Moving to previous room before the first room.");
  Goto_Room(RoomOrderPrevious(current), transition);
}

void Goto_Next(int32_t transition) {
  const int32_t current = PlayState().ps_roomindex;
  if (current == RoomOrderLast()) return Fatal("Moving to next room after the last room.");
  Goto_Room(RoomOrderNext(current), transition);
}

void Restart_Room(int32_t transition) {
  // Restarting requests the current room again, by its index.
  Goto_Room(PlayState().ps_roomindex, transition);
}

void End_Game() {
  New_Room() = kRoomEnd;
}

void Restart_Game() {
  New_Room() = kRoomRestart;
}

void Load_Game(const std::string& file) {
  // The file name is stored in the play state before the load marker is set.
  PlayState().ps_loadfile = file;
  New_Room() = kRoomLoad;
}

namespace {

struct RMotion {
  double speed, direction;
};

CInstance* CreateWith(int32_t object, double x, double y, const RMotion* motion) {
  CRoom* room = PlayState().ps_room;
  // An unknown object is reported; no room returns null silently.
  if (!Objects().Exists(object)) {
    ReportFunctionError("Creating instance for non-existing object: " + std::to_string(object));
    return nullptr;
  }
  if (!room) return nullptr;
  CInstance* inst = room->AddInstance(object, x, y);
  if (!inst) return nullptr; // the ids are used up, which is reported
  // The motion is set before the create event, so that event sees it and may change it.
  if (motion) {
    inst->SetSpeed(motion->speed);
    inst->SetDirection(motion->direction);
  }
  PerformEvent(inst, inst, ev_create, 0);
  return inst;
}

} // namespace

CInstance* Create_Instance(int32_t object, double x, double y) {
  return CreateWith(object, x, y, nullptr);
}

CInstance* Create_Instance_Moving(int32_t object, double x, double y, double speed, double direction) {
  const RMotion motion{speed, direction};
  return CreateWith(object, x, y, &motion);
}

void Destroy_Instance(CInstance* inst) {
  // A marked instance is skipped, so its destroy event does not run again after marking.
  if (!inst || inst->i_marked) return;
  PerformEvent(inst, inst, ev_destroy, 0);
  inst->i_marked = true;
}

namespace {

void ReportNoObject(int32_t object) {
  ReportFunctionError("Asking to change into non-existing object: " + std::to_string(object));
}

// The active instances containing the point, in room order, before any of them is acted on.
std::vector<CInstance*> InstancesAt(double x, double y) {
  // The list is gathered before any instance is acted on, so instances created or marked by the
  // events that follow do not change which ones are visited.
  std::vector<CInstance*> hits;
  if (const CRoom* room = PlayState().ps_room)
    for (const auto& inst : room->r_instance)
      if (!inst->i_marked && inst->Collision_Point(true, x, y)) hits.push_back(inst.get());
  return hits;
}

} // namespace

void Change_Instance(CInstance* inst, int32_t object, bool events) {
  if (!Objects().Exists(object)) return ReportNoObject(object);
  CRoom* room = PlayState().ps_room;
  if (!inst || inst->i_marked || !room) return;
  // The destroy event runs on the old instance before the copy exists.
  if (events) PerformEvent(inst, inst, ev_destroy, 0);
  // The new instance takes an id of its own before it becomes a copy that keeps the old one; when
  // the ids are used up (reported) the instance stays as it is.
  if (!Rooms().NextInstanceId()) return;
  CInstance copy;
  copy.Assign(*inst);
  copy.SetObjectIndex(object);
  CInstance* changed = room->AddInstanceCopy(copy);
  // The old instance is marked only after the copy is added, and the create event runs on the
  // copy.
  inst->i_marked = true;
  if (events) PerformEvent(changed, changed, ev_create, 0);
}

void Destroy_At(double x, double y) {
  for (CInstance* inst : InstancesAt(x, y)) Destroy_Instance(inst);
}

void Change_At(int32_t object, bool events, double x, double y) {
  if (!Objects().Exists(object)) return ReportNoObject(object);
  // An unknown object is reported once here, before any instance at the point is visited.
  for (CInstance* inst : InstancesAt(x, y)) Change_Instance(inst, object, events);
}

namespace {

void F_InstanceChange(RCall& c) {
  Change_Instance(c.c_self, c.Whole(0), c.Flag(1));
}

void F_PositionDestroy(RCall& c) {
  Destroy_At(c.Real(0), c.Real(1));
}

void F_PositionChange(RCall& c) {
  Change_At(c.Whole(2), c.Flag(3), c.Real(0), c.Real(1));
}

void F_PathEnd(RCall& c) {
  if (c.c_self) c.c_self->i_pathindex = -1;
}

// path_start(path, speed, endaction, absolute): follows the path unscaled and unturned.
void F_PathStart(RCall& c) {
  if (!c.c_self) return;
  // A speed that is not a real becomes 0. The path is absolute only when argument 3 is a real of
  // at least 0.5, so 1 is absolute and 0 is relative.
  const double speed = c.Arg(1).IsReal() ? c.Arg(1).Real() : 0;
  const bool absolute = c.Arg(3).IsReal() && c.Arg(3).Real() >= 0.5;
  c.c_self->Assign_Path(c.Whole(0), speed, c.Whole(2), absolute, 1, 0);
}

void F_InstanceDestroy(RCall& c) {
  Destroy_Instance(c.c_self);
}

void F_RoomGotoPrevious(RCall& c) {
  // The room functions from code pass on the transition already held in the play state.
  Goto_Previous(PlayState().ps_transition);
}

void F_RoomGotoNext(RCall& c) {
  Goto_Next(PlayState().ps_transition);
}

void F_RoomRestart(RCall& c) {
  Restart_Room(PlayState().ps_transition);
}

void F_GameEnd(RCall& c) {
  End_Game();
}

void F_GameRestart(RCall& c) {
  Restart_Game();
}

void F_RoomGoto(RCall& c) {
  Goto_Room(c.Whole(0), PlayState().ps_transition);
}

// The neighbour of an existing room in the room order, else -1.
void F_RoomPrevious(RCall& c) {
  const int32_t r = c.Whole(0);
  // For example, a room index that does not exist returns -1 rather than asking the room order.
  c.Return(double(Rooms().Exists(r) ? RoomOrderPrevious(r) : -1));
}

void F_RoomNext(RCall& c) {
  const int32_t r = c.Whole(0);
  c.Return(double(Rooms().Exists(r) ? RoomOrderNext(r) : -1));
}

std::string ToText(const RValue& v) {
  // A value that is not a string becomes the empty string.
  return v.IsString() ? std::string(v.Str()) : std::string();
}

void F_GameLoad(RCall& c) {
  Load_Game(ToText(c.Arg(0)));
}

// Saving is the main loop's.
void F_GameSave(RCall& c) {
  PlayHost().SaveGame(ToText(c.Arg(0)));
}

void F_InstanceCreate(RCall& c) {
  // A coordinate that is not a real becomes 0. The result is the new id, or kNoone when nothing
  // was created.
  const double x = c.Arg(0).IsReal() ? c.Arg(0).Real() : 0, y = c.Arg(1).IsReal() ? c.Arg(1).Real() : 0;
  CInstance* inst = Create_Instance(c.Whole(2), x, y);
  c.Return(double(inst ? inst->i_id : kNoone));
}

// ---- Places, shapes, finding and measuring ------------------------------------------------------

RValue Truth(bool b) {
  // Truth values are returned as the reals 1 and 0.
  return RValue(b ? 1.0 : 0.0);
}

void F_PlaceFree(RCall& c) {
  c.c_result = Truth(Place_Free(c.c_self, c.Real(0), c.Real(1)));
}
void F_PlaceEmpty(RCall& c) {
  c.c_result = Truth(Place_Empty(c.c_self, c.Real(0), c.Real(1)));
}
void F_PlaceMeeting(RCall& c) {
  // The object argument goes through SelfOrOther with self and other before the search. A result
  // other than kNoone means a meeting.
  c.c_result = Truth(
      Instance_Place(c.c_self, c.Real(0), c.Real(1), SelfOrOther(c.Whole(2), c.c_self, c.c_other)) != kNoone);
}
void F_InstancePlace(RCall& c) {
  c.Return(double(Instance_Place(c.c_self, c.Real(0), c.Real(1), c.Whole(2))));
}
void F_PlaceSnapped(RCall& c) {
  c.c_result = Truth(Place_Snapped(c.c_self, c.Real(0), c.Real(1)));
}
void F_PositionEmpty(RCall& c) {
  c.c_result = Truth(Position_Empty(c.Real(0), c.Real(1)));
}
void F_PositionMeeting(RCall& c) {
  c.c_result =
      Truth(Instance_Position(c.Real(0), c.Real(1), SelfOrOther(c.Whole(2), c.c_self, c.c_other)) != kNoone);
}
void F_InstancePosition(RCall& c) {
  c.Return(double(Instance_Position(c.Real(0), c.Real(1), c.Whole(2))));
}

void F_CollisionPoint(RCall& c) {
  // A point is passed as the first corner, with 0 for the second.
  c.Return(double(Collision_Shape(c.c_self, EShape::kPoint, c.Real(0), c.Real(1), 0, 0, c.Whole(2), c.Flag(3),
                                  c.Flag(4))));
}
template <EShape shape>
void F_CollisionBox(RCall& c) {
  c.Return(double(Collision_Shape(c.c_self, shape, c.Real(0), c.Real(1), c.Real(2), c.Real(3), c.Whole(4),
                                  c.Flag(5), c.Flag(6))));
}
void F_CollisionCircle(RCall& c) {
  const double x = c.Real(0), y = c.Real(1), radius = c.Real(2);
  // The circle is passed as an ellipse in its bounding box. For example, centre (100, 50) with
  // radius 10 gives the box from (90, 40) to (110, 60).
  c.Return(double(Collision_Shape(c.c_self, EShape::kEllipse, x - radius, y - radius, x + radius, y + radius,
                                  c.Whole(3), c.Flag(4), c.Flag(5))));
}

void F_InstanceExists(RCall& c) {
  c.c_result = Truth(Instance_Exists(c.c_self, c.c_other, c.Whole(0)));
}
void F_InstanceNumber(RCall& c) {
  c.Return(double(Instance_Number(c.c_self, c.c_other, c.Whole(0))));
}
void F_InstanceFind(RCall& c) {
  c.Return(double(Instance_Find(c.Whole(0), c.Whole(1))));
}
template <bool furthest>
void F_InstanceNearest(RCall& c) {
  c.Return(double(Instance_Nearest(c.Real(0), c.Real(1), c.Whole(2), furthest)));
}
void F_DistanceToPoint(RCall& c) {
  c.Return(Distance_To_Point(c.c_self, c.Real(0), c.Real(1)));
}
void F_DistanceToObject(RCall& c) {
  c.Return(Distance_To_Object(c.c_self, c.c_other, c.Whole(0)));
}

// ---- Motion -------------------------------------------------------------------------------------

void F_MotionSet(RCall& c) {
  if (!c.c_self) return;
  c.c_self->SetDirection(c.Real(0));
  c.c_self->SetSpeed(c.Real(1));
}
void F_MotionAdd(RCall& c) {
  // As in motion_set, argument 0 is the direction and argument 1 the speed.
  if (c.c_self) c.c_self->AddTo_Speed(c.Real(1), c.Real(0));
}
void F_MoveTowardsPoint(RCall& c) {
  Move_Towards_Point(c.c_self, c.Real(0), c.Real(1), c.Real(2));
}
void F_MoveSnap(RCall& c) {
  Move_Snap(c.c_self, c.Real(0), c.Real(1));
}
void F_MoveWrap(RCall& c) {
  // The two flags choose horizontal and vertical wrapping, and argument 2 is passed on as a real.
  Move_Wrap(c.c_self, c.Flag(0), c.Flag(1), c.Real(2));
}
void F_MoveRandom(RCall& c) {
  Move_Random(c.c_self, c.Real(0), c.Real(1));
}
template <bool solid>
void F_MoveContactIn(RCall& c) {
  Move_Contact(c.c_self, c.Real(0), c.Real(1), solid);
}
template <bool solid>
void F_MoveOutside(RCall& c) {
  Move_Outside(c.c_self, c.Real(0), c.Real(1), solid);
}
// Towards contact when free here, else out of the collision, in the direction given.
void F_MoveContact(RCall& c) {
  // Whether self's current place is free decides between moving to contact and moving out. Both
  // count only solid instances.
  if (!c.c_self) return;
  if (Place_Free(c.c_self, c.c_self->i_x, c.c_self->i_y))
    Move_Contact(c.c_self, c.Real(0), -1, true);
  else
    Move_Outside(c.c_self, c.Real(0), -1, true);
}
template <bool solid>
void F_MoveBounce(RCall& c) {
  Move_Bounce(c.c_self, c.Flag(0), solid);
}

// ---- Waiting ------------------------------------------------------------------------------------

// sleep(milliseconds): no step runs and nothing is drawn meanwhile.
void F_Sleep(RCall& c) {
  const double ms = c.Real(0);
  // This rejects zero, negative and NaN durations.
  if (!(ms > 0)) return;
  // Capping at 1e12 milliseconds keeps the product within int64. For example, 1.5 ms becomes 1500
  // microseconds.
  const int64_t microseconds = int64_t(std::min(ms, 1e12) * 1000);
  // A wait hook set through SetSleepWait takes precedence over the platform clock.
  if (const auto wait = WorldState().ws_host.wh_sleep)
    wait(microseconds);
  else
    Clock().SleepMicroseconds(microseconds);
}

// ---- Instances and activation -------------------------------------------------------------------

// A new instance of self's object where self is, a copy of self but for its own id.
void F_InstanceCopy(RCall& c) {
  // The kNoone result is set first, so every early return leaves it in place.
  c.Return(double(kNoone));
  CRoom* room = PlayState().ps_room;
  if (!c.c_self || !room) return;
  const std::optional<int32_t> id = Rooms().NextInstanceId();
  if (!id) return; // the ids are used up, which is reported
  CInstance copy;
  copy.Assign(*c.c_self);
  // Unlike Change_Instance, the copy gets the fresh id. The id is returned before any create event
  // runs.
  copy.i_id = *id;
  CInstance* made = room->AddInstanceCopy(copy);
  c.Return(double(made->i_id));
  // Argument 0 decides whether the copy's create event runs.
  if (c.Flag(0)) PerformEvent(made, made, ev_create, 0);
}

void F_InstanceSprite(RCall& c) {
  Instance_Sprite(c.c_self, c.Whole(0));
}

void F_DeactivateAll(RCall& c) {
  // The activation wrappers pass self and other where the helper needs them to resolve the object
  // argument.
  Deactivate_All(c.c_self, c.Flag(0));
}
void F_DeactivateObject(RCall& c) {
  Deactivate_Object(c.c_self, c.c_other, c.Whole(0));
}
void F_DeactivateRegion(RCall& c) {
  Deactivate_Region(c.c_self, c.Real(0), c.Real(1), c.Real(2), c.Real(3), c.Flag(4), c.Flag(5));
}
void F_ActivateAll(RCall& c) {
  Activate_All();
}
void F_ActivateObject(RCall& c) {
  Activate_Object(c.c_self, c.c_other, c.Whole(0));
}
void F_ActivateRegion(RCall& c) {
  Activate_Region(c.Real(0), c.Real(1), c.Real(2), c.Real(3), c.Flag(4));
}

// Each entry holds the script name, the wrapper and the argument list. move_bounce and
// move_bounce_solid share the solid-only wrapper.
const RBuiltin kInteractionFunctions[] = {
    {"path_end", Builtin<F_PathEnd>, ""},
    {"instance_destroy", Builtin<F_InstanceDestroy>, ""},
    {"instance_activate_all", Builtin<F_ActivateAll>, ""},
    {"room_goto_previous", Builtin<F_RoomGotoPrevious>, ""},
    {"room_goto_next", Builtin<F_RoomGotoNext>, ""},
    {"room_restart", Builtin<F_RoomRestart>, ""},
    {"game_end", Builtin<F_GameEnd>, ""},
    {"game_restart", Builtin<F_GameRestart>, ""},
    {"move_contact", Builtin<F_MoveContact>, "arg0"},
    {"move_bounce", Builtin<F_MoveBounce<true>>, "arg0:flag"},
    {"move_bounce_solid", Builtin<F_MoveBounce<true>>, "arg0:flag"},
    {"move_bounce_all", Builtin<F_MoveBounce<false>>, "arg0:flag"},
    {"distance_to_object", Builtin<F_DistanceToObject>, "arg0"},
    {"instance_exists", Builtin<F_InstanceExists>, "arg0"},
    {"instance_number", Builtin<F_InstanceNumber>, "arg0"},
    {"instance_copy", Builtin<F_InstanceCopy>, "arg0:flag"},
    {"instance_sprite", Builtin<F_InstanceSprite>, "arg0"},
    {"instance_deactivate_all", Builtin<F_DeactivateAll>, "arg0:flag"},
    {"instance_deactivate_object", Builtin<F_DeactivateObject>, "arg0"},
    {"instance_activate_object", Builtin<F_ActivateObject>, "arg0"},
    {"room_goto", Builtin<F_RoomGoto>, "arg0"},
    {"room_previous", Builtin<F_RoomPrevious>, "arg0"},
    {"room_next", Builtin<F_RoomNext>, "arg0"},
    {"game_load", Builtin<F_GameLoad>, "arg0:any"},
    {"game_save", Builtin<F_GameSave>, "arg0:any"},
    {"sleep", Builtin<F_Sleep>, "arg0"},
    {"move_random", Builtin<F_MoveRandom>, "arg0, arg1"},
    {"place_free", Builtin<F_PlaceFree>, "arg0, arg1"},
    {"place_empty", Builtin<F_PlaceEmpty>, "arg0, arg1"},
    {"place_snapped", Builtin<F_PlaceSnapped>, "arg0, arg1"},
    {"move_snap", Builtin<F_MoveSnap>, "arg0, arg1"},
    {"move_contact_solid", Builtin<F_MoveContactIn<true>>, "arg0, arg1"},
    {"move_contact_all", Builtin<F_MoveContactIn<false>>, "arg0, arg1"},
    {"move_outside_solid", Builtin<F_MoveOutside<true>>, "arg0, arg1"},
    {"move_outside_all", Builtin<F_MoveOutside<false>>, "arg0, arg1"},
    {"motion_set", Builtin<F_MotionSet>, "arg0, arg1"},
    {"motion_add", Builtin<F_MotionAdd>, "arg0, arg1"},
    {"distance_to_point", Builtin<F_DistanceToPoint>, "arg0, arg1"},
    {"instance_find", Builtin<F_InstanceFind>, "arg0, arg1"},
    {"instance_change", Builtin<F_InstanceChange>, "arg0, arg1:flag"},
    {"position_empty", Builtin<F_PositionEmpty>, "arg0, arg1"},
    {"position_destroy", Builtin<F_PositionDestroy>, "arg0, arg1"},
    {"place_meeting", Builtin<F_PlaceMeeting>, "arg0, arg1, arg2"},
    {"move_towards_point", Builtin<F_MoveTowardsPoint>, "arg0, arg1, arg2"},
    {"move_wrap", Builtin<F_MoveWrap>, "arg0:flag, arg1:flag, arg2"},
    {"instance_position", Builtin<F_InstancePosition>, "arg0, arg1, arg2"},
    {"instance_nearest", Builtin<F_InstanceNearest<false>>, "arg0, arg1, arg2"},
    {"instance_furthest", Builtin<F_InstanceNearest<true>>, "arg0, arg1, arg2"},
    {"instance_place", Builtin<F_InstancePlace>, "arg0, arg1, arg2"},
    {"instance_create", Builtin<F_InstanceCreate>, "arg0:any, arg1:any, arg2"},
    {"position_meeting", Builtin<F_PositionMeeting>, "arg0, arg1, arg2"},
    {"path_start", Builtin<F_PathStart>, "arg0, arg1:any, arg2, arg3:any"},
    {"position_change", Builtin<F_PositionChange>, "arg0, arg1, arg2, arg3:flag"},
    {"collision_point", Builtin<F_CollisionPoint>, "arg0, arg1, arg2, arg3:flag, arg4:flag"},
    {"instance_activate_region", Builtin<F_ActivateRegion>, "arg0, arg1, arg2, arg3, arg4:flag"},
    {"collision_circle", Builtin<F_CollisionCircle>, "arg0, arg1, arg2, arg3, arg4:flag, arg5:flag"},
    {"instance_deactivate_region", Builtin<F_DeactivateRegion>,
     "arg0, arg1, arg2, arg3, arg4:flag, arg5:flag"},
    {"collision_rectangle", Builtin<F_CollisionBox<EShape::kRectangle>>,
     "x1, y1, x2, y2, obj, prec:flag, notme:flag"},
    {"collision_ellipse", Builtin<F_CollisionBox<EShape::kEllipse>>,
     "x1, y1, x2, y2, obj, prec:flag, notme:flag"},
    {"collision_line", Builtin<F_CollisionBox<EShape::kLine>>, "x1, y1, x2, y2, obj, prec:flag, notme:flag"},
};

} // namespace

// A sprite that does not exist is reported but still assigned.
void Instance_Sprite(CInstance* self, int32_t sprite) {
  if (!self) return;
  if (!Sprites().Exists(sprite))
    ReportFunctionError("Setting instance to non-existing sprite: " + std::to_string(sprite));
  self->SetSpriteIndex(sprite);
}

// Passing null makes sleep fall back to the platform clock.
void SetSleepWait(void (*wait)(int64_t microseconds)) {
  WorldState().ws_host.wh_sleep = wait;
}

// The whole interaction table is registered with one call.
void Register_Function_Interaction() {
  // In the order of the function table.
  RegisterBuiltins(kInteractionFunctions);
}

} // namespace vl
