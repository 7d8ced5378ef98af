#include "world/Function_Interaction.h"

#include "data/Sprite_Class.h"
#include "platform/Platform.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "world/Event_Class.h"
#include "world/Interaction_Motion.h"
#include "world/Interaction_Query.h"
#include "world/Object_Class.h"
#include "world/Room_Class.h"
#include "world/World_Report.h"
#include "world/World_Run.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace vl {

namespace {

int32_t ToInt(const RValue& v) {
  return v.IsReal() ? int32_t(std::nearbyint(v.Real())) : 0;
}

void Fatal(const std::string& message) {
  ReportEventError(message, true);
  New_Room = kRoomFatal;
}

} // namespace

void Goto_Room(int32_t index, int32_t transition) {
  New_Room = index;
  PlayState().ps_transition = transition;
  if (!Rooms().Exists(index)) Fatal("Unexisting room number: " + std::to_string(index));
}

void Goto_Previous(int32_t transition) {
  const int32_t current = PlayState().ps_roomindex;
  if (current == RoomOrderFirst()) return Fatal("Moving to previous room before the first room.");
  Goto_Room(RoomOrderPrevious(current), transition);
}

void Goto_Next(int32_t transition) {
  const int32_t current = PlayState().ps_roomindex;
  if (current == RoomOrderLast()) return Fatal("Moving to next room after the last room.");
  Goto_Room(RoomOrderNext(current), transition);
}

void Restart_Room(int32_t transition) {
  Goto_Room(PlayState().ps_roomindex, transition);
}

void End_Game() {
  New_Room = kRoomEnd;
}

void Restart_Game() {
  New_Room = kRoomRestart;
}

void Load_Game(const std::string& file) {
  PlayState().ps_loadfile = file;
  New_Room = kRoomLoad;
}

namespace {

struct RMotion {
  double speed, direction;
};

CInstance* CreateWith(int32_t object, double x, double y, const RMotion* motion) {
  CRoom* room = PlayState().ps_room;
  if (!Objects().Exists(object)) {
    ReportEventError("Creating instance for non-existing object: " + std::to_string(object), false);
    return nullptr;
  }
  if (!room) return nullptr;
  CInstance* inst = room->AddInstance(object, x, y);
  if (!inst) return nullptr; // the ids are used up, which is reported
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
  if (!inst || inst->i_marked) return;
  PerformEvent(inst, inst, ev_destroy, 0);
  inst->i_marked = true;
}

namespace {

void ReportNoObject(int32_t object) {
  ReportEventError("Asking to change into non-existing object: " + std::to_string(object), false);
}

// The active instances containing the point, in room order, before any of them is acted on.
std::vector<CInstance*> InstancesAt(double x, double y) {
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
  if (events) PerformEvent(inst, inst, ev_destroy, 0);
  // The new instance takes an id of its own before it becomes a copy that keeps the old one; when
  // the ids are used up (reported) the instance stays as it is.
  if (!Rooms().NextInstanceId()) return;
  CInstance copy;
  copy.Assign(*inst);
  copy.SetObjectIndex(object);
  CInstance* changed = room->AddInstanceCopy(copy);
  inst->i_marked = true;
  if (events) PerformEvent(changed, changed, ev_create, 0);
}

void Destroy_At(double x, double y) {
  for (CInstance* inst : InstancesAt(x, y)) Destroy_Instance(inst);
}

void Change_At(int32_t object, bool events, double x, double y) {
  if (!Objects().Exists(object)) return ReportNoObject(object);
  for (CInstance* inst : InstancesAt(x, y)) Change_Instance(inst, object, events);
}

namespace {

double ToReal(const RValue& v) {
  return v.IsReal() ? v.Real() : 0;
}

bool ToBool(const RValue& v) {
  return v.IsReal() && v.Real() >= 0.5;
}

void F_InstanceChange(CInstance* self, CInstance*, int32_t, RValue&, const RValue* args) {
  Change_Instance(self, ToInt(args[0]), ToBool(args[1]));
}

void F_PositionDestroy(CInstance*, CInstance*, int32_t, RValue&, const RValue* args) {
  Destroy_At(ToReal(args[0]), ToReal(args[1]));
}

void F_PositionChange(CInstance*, CInstance*, int32_t, RValue&, const RValue* args) {
  Change_At(ToInt(args[2]), ToBool(args[3]), ToReal(args[0]), ToReal(args[1]));
}

void F_PathEnd(CInstance* self, CInstance*, int32_t, RValue&, const RValue*) {
  if (self) self->i_pathindex = -1;
}

// path_start(path, speed, endaction, absolute): follows the path unscaled and unturned.
void F_PathStart(CInstance* self, CInstance*, int32_t, RValue&, const RValue* args) {
  if (!self) return;
  const double speed = args[1].IsReal() ? args[1].Real() : 0;
  const bool absolute = args[3].IsReal() && args[3].Real() >= 0.5;
  self->Assign_Path(ToInt(args[0]), speed, ToInt(args[2]), absolute, 1, 0);
}

void F_InstanceDestroy(CInstance* self, CInstance*, int32_t, RValue&, const RValue*) {
  Destroy_Instance(self);
}

void F_RoomGotoPrevious(CInstance*, CInstance*, int32_t, RValue&, const RValue*) {
  Goto_Previous(PlayState().ps_transition);
}

void F_RoomGotoNext(CInstance*, CInstance*, int32_t, RValue&, const RValue*) {
  Goto_Next(PlayState().ps_transition);
}

void F_RoomRestart(CInstance*, CInstance*, int32_t, RValue&, const RValue*) {
  Restart_Room(PlayState().ps_transition);
}

void F_GameEnd(CInstance*, CInstance*, int32_t, RValue&, const RValue*) {
  End_Game();
}

void F_GameRestart(CInstance*, CInstance*, int32_t, RValue&, const RValue*) {
  Restart_Game();
}

void F_RoomGoto(CInstance*, CInstance*, int32_t, RValue&, const RValue* args) {
  Goto_Room(ToInt(args[0]), PlayState().ps_transition);
}

// The neighbour of an existing room in the room order, else -1.
void F_RoomPrevious(CInstance*, CInstance*, int32_t, RValue& result, const RValue* args) {
  const int32_t r = ToInt(args[0]);
  result = RValue(double(Rooms().Exists(r) ? RoomOrderPrevious(r) : -1));
}

void F_RoomNext(CInstance*, CInstance*, int32_t, RValue& result, const RValue* args) {
  const int32_t r = ToInt(args[0]);
  result = RValue(double(Rooms().Exists(r) ? RoomOrderNext(r) : -1));
}

std::string ToText(const RValue& v) {
  return v.IsString() ? std::string(v.Str()) : std::string();
}

void F_GameLoad(CInstance*, CInstance*, int32_t, RValue&, const RValue* args) {
  Load_Game(ToText(args[0]));
}

// Saving is the main loop's.
void F_GameSave(CInstance*, CInstance*, int32_t, RValue&, const RValue* args) {
  PlayHost().SaveGame(ToText(args[0]));
}

void F_InstanceCreate(CInstance*, CInstance*, int32_t, RValue& result, const RValue* args) {
  const double x = args[0].IsReal() ? args[0].Real() : 0, y = args[1].IsReal() ? args[1].Real() : 0;
  CInstance* inst = Create_Instance(ToInt(args[2]), x, y);
  result = RValue(double(inst ? inst->i_id : kNoone));
}

// ---- Places, shapes, finding and measuring ------------------------------------------------------

RValue Truth(bool b) {
  return RValue(b ? 1.0 : 0.0);
}

void F_PlaceFree(CInstance* self, CInstance*, int32_t, RValue& r, const RValue* a) {
  r = Truth(Place_Free(self, ToReal(a[0]), ToReal(a[1])));
}
void F_PlaceEmpty(CInstance* self, CInstance*, int32_t, RValue& r, const RValue* a) {
  r = Truth(Place_Empty(self, ToReal(a[0]), ToReal(a[1])));
}
void F_PlaceMeeting(CInstance* self, CInstance* other, int32_t, RValue& r, const RValue* a) {
  r = Truth(Instance_Place(self, ToReal(a[0]), ToReal(a[1]), SelfOrOther(ToInt(a[2]), self, other)) !=
            kNoone);
}
void F_InstancePlace(CInstance* self, CInstance*, int32_t, RValue& r, const RValue* a) {
  r = RValue(double(Instance_Place(self, ToReal(a[0]), ToReal(a[1]), ToInt(a[2]))));
}
void F_PlaceSnapped(CInstance* self, CInstance*, int32_t, RValue& r, const RValue* a) {
  r = Truth(Place_Snapped(self, ToReal(a[0]), ToReal(a[1])));
}
void F_PositionEmpty(CInstance*, CInstance*, int32_t, RValue& r, const RValue* a) {
  r = Truth(Position_Empty(ToReal(a[0]), ToReal(a[1])));
}
void F_PositionMeeting(CInstance* self, CInstance* other, int32_t, RValue& r, const RValue* a) {
  r = Truth(Instance_Position(ToReal(a[0]), ToReal(a[1]), SelfOrOther(ToInt(a[2]), self, other)) != kNoone);
}
void F_InstancePosition(CInstance*, CInstance*, int32_t, RValue& r, const RValue* a) {
  r = RValue(double(Instance_Position(ToReal(a[0]), ToReal(a[1]), ToInt(a[2]))));
}

void F_CollisionPoint(CInstance* self, CInstance*, int32_t, RValue& r, const RValue* a) {
  r = RValue(double(Collision_Shape(self, EShape::kPoint, ToReal(a[0]), ToReal(a[1]), 0, 0, ToInt(a[2]),
                                    ToBool(a[3]), ToBool(a[4]))));
}
template <EShape shape>
void F_CollisionBox(CInstance* self, CInstance*, int32_t, RValue& r, const RValue* a) {
  r = RValue(double(Collision_Shape(self, shape, ToReal(a[0]), ToReal(a[1]), ToReal(a[2]), ToReal(a[3]),
                                    ToInt(a[4]), ToBool(a[5]), ToBool(a[6]))));
}
void F_CollisionCircle(CInstance* self, CInstance*, int32_t, RValue& r, const RValue* a) {
  const double x = ToReal(a[0]), y = ToReal(a[1]), radius = ToReal(a[2]);
  r = RValue(double(Collision_Shape(self, EShape::kEllipse, x - radius, y - radius, x + radius, y + radius,
                                    ToInt(a[3]), ToBool(a[4]), ToBool(a[5]))));
}

void F_InstanceExists(CInstance* self, CInstance* other, int32_t, RValue& r, const RValue* a) {
  r = Truth(Instance_Exists(self, other, ToInt(a[0])));
}
void F_InstanceNumber(CInstance* self, CInstance* other, int32_t, RValue& r, const RValue* a) {
  r = RValue(double(Instance_Number(self, other, ToInt(a[0]))));
}
void F_InstanceFind(CInstance*, CInstance*, int32_t, RValue& r, const RValue* a) {
  r = RValue(double(Instance_Find(ToInt(a[0]), ToInt(a[1]))));
}
template <bool furthest>
void F_InstanceNearest(CInstance*, CInstance*, int32_t, RValue& r, const RValue* a) {
  r = RValue(double(Instance_Nearest(ToReal(a[0]), ToReal(a[1]), ToInt(a[2]), furthest)));
}
void F_DistanceToPoint(CInstance* self, CInstance*, int32_t, RValue& r, const RValue* a) {
  r = RValue(Distance_To_Point(self, ToReal(a[0]), ToReal(a[1])));
}
void F_DistanceToObject(CInstance* self, CInstance* other, int32_t, RValue& r, const RValue* a) {
  r = RValue(Distance_To_Object(self, other, ToInt(a[0])));
}

// ---- Motion -------------------------------------------------------------------------------------

void F_MotionSet(CInstance* self, CInstance*, int32_t, RValue&, const RValue* a) {
  if (!self) return;
  self->SetDirection(ToReal(a[0]));
  self->SetSpeed(ToReal(a[1]));
}
void F_MotionAdd(CInstance* self, CInstance*, int32_t, RValue&, const RValue* a) {
  if (self) self->AddTo_Speed(ToReal(a[1]), ToReal(a[0]));
}
void F_MoveTowardsPoint(CInstance* self, CInstance*, int32_t, RValue&, const RValue* a) {
  Move_Towards_Point(self, ToReal(a[0]), ToReal(a[1]), ToReal(a[2]));
}
void F_MoveSnap(CInstance* self, CInstance*, int32_t, RValue&, const RValue* a) {
  Move_Snap(self, ToReal(a[0]), ToReal(a[1]));
}
void F_MoveWrap(CInstance* self, CInstance*, int32_t, RValue&, const RValue* a) {
  Move_Wrap(self, ToBool(a[0]), ToBool(a[1]), ToReal(a[2]));
}
void F_MoveRandom(CInstance* self, CInstance*, int32_t, RValue&, const RValue* a) {
  Move_Random(self, ToReal(a[0]), ToReal(a[1]));
}
template <bool solid>
void F_MoveContactIn(CInstance* self, CInstance*, int32_t, RValue&, const RValue* a) {
  Move_Contact(self, ToReal(a[0]), ToReal(a[1]), solid);
}
template <bool solid>
void F_MoveOutside(CInstance* self, CInstance*, int32_t, RValue&, const RValue* a) {
  Move_Outside(self, ToReal(a[0]), ToReal(a[1]), solid);
}
// Towards contact when free here, else out of the collision, in the direction given.
void F_MoveContact(CInstance* self, CInstance*, int32_t, RValue&, const RValue* a) {
  if (!self) return;
  if (Place_Free(self, self->i_x, self->i_y))
    Move_Contact(self, ToReal(a[0]), -1, true);
  else
    Move_Outside(self, ToReal(a[0]), -1, true);
}
template <bool solid>
void F_MoveBounce(CInstance* self, CInstance*, int32_t, RValue&, const RValue* a) {
  Move_Bounce(self, ToBool(a[0]), solid);
}

// ---- Waiting ------------------------------------------------------------------------------------

void (*SleepWait)(int64_t) = nullptr;

// sleep(milliseconds): no step runs and nothing is drawn meanwhile.
void F_Sleep(CInstance*, CInstance*, int32_t, RValue&, const RValue* a) {
  const double ms = ToReal(a[0]);
  if (!(ms > 0)) return;
  const int64_t microseconds = int64_t(std::min(ms, 1e12) * 1000);
  if (SleepWait)
    SleepWait(microseconds);
  else
    Clock().SleepMicroseconds(microseconds);
}

// ---- Instances and activation -------------------------------------------------------------------

// A new instance of self's object where self is, a copy of self but for its own id.
void F_InstanceCopy(CInstance* self, CInstance*, int32_t, RValue& r, const RValue* a) {
  r = RValue(double(kNoone));
  CRoom* room = PlayState().ps_room;
  if (!self || !room) return;
  const std::optional<int32_t> id = Rooms().NextInstanceId();
  if (!id) return; // the ids are used up, which is reported
  CInstance copy;
  copy.Assign(*self);
  copy.i_id = *id;
  CInstance* made = room->AddInstanceCopy(copy);
  r = RValue(double(made->i_id));
  if (ToBool(a[0])) PerformEvent(made, made, ev_create, 0);
}

void F_InstanceSprite(CInstance* self, CInstance*, int32_t, RValue&, const RValue* a) {
  Instance_Sprite(self, ToInt(a[0]));
}

void F_DeactivateAll(CInstance* self, CInstance*, int32_t, RValue&, const RValue* a) {
  Deactivate_All(self, ToBool(a[0]));
}
void F_DeactivateObject(CInstance* self, CInstance* other, int32_t, RValue&, const RValue* a) {
  Deactivate_Object(self, other, ToInt(a[0]));
}
void F_DeactivateRegion(CInstance* self, CInstance*, int32_t, RValue&, const RValue* a) {
  Deactivate_Region(self, ToReal(a[0]), ToReal(a[1]), ToReal(a[2]), ToReal(a[3]), ToBool(a[4]), ToBool(a[5]));
}
void F_ActivateAll(CInstance*, CInstance*, int32_t, RValue&, const RValue*) {
  Activate_All();
}
void F_ActivateObject(CInstance* self, CInstance* other, int32_t, RValue&, const RValue* a) {
  Activate_Object(self, other, ToInt(a[0]));
}
void F_ActivateRegion(CInstance*, CInstance*, int32_t, RValue&, const RValue* a) {
  Activate_Region(ToReal(a[0]), ToReal(a[1]), ToReal(a[2]), ToReal(a[3]), ToBool(a[4]));
}

} // namespace

void Instance_Sprite(CInstance* self, int32_t sprite) {
  if (!self) return;
  if (!Sprites().Exists(sprite))
    ReportEventError("Setting instance to non-existing sprite: " + std::to_string(sprite), false);
  self->SetSpriteIndex(sprite);
}

void SetSleepWait(void (*wait)(int64_t microseconds)) {
  SleepWait = wait;
}

void Register_Function_Interaction() {
  // In the order of the function table.
  RegisterFunction("path_end", F_PathEnd, 0);
  RegisterFunction("instance_destroy", F_InstanceDestroy, 0);
  RegisterFunction("instance_activate_all", F_ActivateAll, 0);
  RegisterFunction("room_goto_previous", F_RoomGotoPrevious, 0);
  RegisterFunction("room_goto_next", F_RoomGotoNext, 0);
  RegisterFunction("room_restart", F_RoomRestart, 0);
  RegisterFunction("game_end", F_GameEnd, 0);
  RegisterFunction("game_restart", F_GameRestart, 0);
  RegisterFunction("move_contact", F_MoveContact, 1);
  RegisterFunction("move_bounce", F_MoveBounce<true>, 1);
  RegisterFunction("move_bounce_solid", F_MoveBounce<true>, 1);
  RegisterFunction("move_bounce_all", F_MoveBounce<false>, 1);
  RegisterFunction("distance_to_object", F_DistanceToObject, 1);
  RegisterFunction("instance_exists", F_InstanceExists, 1);
  RegisterFunction("instance_number", F_InstanceNumber, 1);
  RegisterFunction("instance_copy", F_InstanceCopy, 1);
  RegisterFunction("instance_sprite", F_InstanceSprite, 1);
  RegisterFunction("instance_deactivate_all", F_DeactivateAll, 1);
  RegisterFunction("instance_deactivate_object", F_DeactivateObject, 1);
  RegisterFunction("instance_activate_object", F_ActivateObject, 1);
  RegisterFunction("room_goto", F_RoomGoto, 1);
  RegisterFunction("room_previous", F_RoomPrevious, 1);
  RegisterFunction("room_next", F_RoomNext, 1);
  RegisterFunction("game_load", F_GameLoad, 1);
  RegisterFunction("game_save", F_GameSave, 1);
  RegisterFunction("sleep", F_Sleep, 1);
  RegisterFunction("move_random", F_MoveRandom, 2);
  RegisterFunction("place_free", F_PlaceFree, 2);
  RegisterFunction("place_empty", F_PlaceEmpty, 2);
  RegisterFunction("place_snapped", F_PlaceSnapped, 2);
  RegisterFunction("move_snap", F_MoveSnap, 2);
  RegisterFunction("move_contact_solid", F_MoveContactIn<true>, 2);
  RegisterFunction("move_contact_all", F_MoveContactIn<false>, 2);
  RegisterFunction("move_outside_solid", F_MoveOutside<true>, 2);
  RegisterFunction("move_outside_all", F_MoveOutside<false>, 2);
  RegisterFunction("motion_set", F_MotionSet, 2);
  RegisterFunction("motion_add", F_MotionAdd, 2);
  RegisterFunction("distance_to_point", F_DistanceToPoint, 2);
  RegisterFunction("instance_find", F_InstanceFind, 2);
  RegisterFunction("instance_change", F_InstanceChange, 2);
  RegisterFunction("position_empty", F_PositionEmpty, 2);
  RegisterFunction("position_destroy", F_PositionDestroy, 2);
  RegisterFunction("place_meeting", F_PlaceMeeting, 3);
  RegisterFunction("move_towards_point", F_MoveTowardsPoint, 3);
  RegisterFunction("move_wrap", F_MoveWrap, 3);
  RegisterFunction("instance_position", F_InstancePosition, 3);
  RegisterFunction("instance_nearest", F_InstanceNearest<false>, 3);
  RegisterFunction("instance_furthest", F_InstanceNearest<true>, 3);
  RegisterFunction("instance_place", F_InstancePlace, 3);
  RegisterFunction("instance_create", F_InstanceCreate, 3);
  RegisterFunction("position_meeting", F_PositionMeeting, 3);
  RegisterFunction("path_start", F_PathStart, 4);
  RegisterFunction("position_change", F_PositionChange, 4);
  RegisterFunction("collision_point", F_CollisionPoint, 5);
  RegisterFunction("instance_activate_region", F_ActivateRegion, 5);
  RegisterFunction("collision_circle", F_CollisionCircle, 6);
  RegisterFunction("instance_deactivate_region", F_DeactivateRegion, 6);
  RegisterFunction("collision_rectangle", F_CollisionBox<EShape::kRectangle>, 7);
  RegisterFunction("collision_ellipse", F_CollisionBox<EShape::kEllipse>, 7);
  RegisterFunction("collision_line", F_CollisionBox<EShape::kLine>, 7);
}

} // namespace vl
