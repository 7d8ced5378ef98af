#include "world/Function_Object.h"

#include "script/Code_Function.h"
#include "script/Code_Operator.h"
#include "world/Object_Class.h"
#include "world/Room_Class.h"
#include "world/Run_Handle_Collision.h"
#include "world/World_Report.h"
#include "world/World_Run.h"

#include <string>

namespace vl {

namespace {

void (*Builder)() = nullptr;

// The played room's lists of the instances of an object and its descendants follow the parents.
void RebuildRoomLists() {
  if (CRoom* room = PlayState().ps_room) room->RebuildLists();
}

#define VL_OBJECT_ARGS CInstance *, CInstance *, int32_t, RValue &r, const RValue *a

CObject* ObjectArg(const RValue& v) {
  return Objects().Get(ArgumentWhole(v));
}

bool Flag(const RValue& v) {
  return ArgumentReal(v) >= 0.5;
}

// A property of the object, or -1 when there is none.
template <typename Get>
void Property(RValue& r, const RValue& ind, Get get) {
  const CObject* object = ObjectArg(ind);
  r = RValue(object ? double(get(*object)) : -1.0);
}

void object_exists(VL_OBJECT_ARGS) {
  r = RValue(ObjectArg(a[0]) ? 1.0 : 0.0);
}

void object_name(VL_OBJECT_ARGS) {
  r = RValue(Objects().Name(ArgumentWhole(a[0])));
}

void object_get_sprite(VL_OBJECT_ARGS) {
  Property(r, a[0], [](const CObject& o) { return o.o_spriteindex; });
}

void object_get_solid(VL_OBJECT_ARGS) {
  Property(r, a[0], [](const CObject& o) { return o.o_solid ? 1 : 0; });
}

void object_get_visible(VL_OBJECT_ARGS) {
  Property(r, a[0], [](const CObject& o) { return o.o_visible ? 1 : 0; });
}

void object_get_depth(VL_OBJECT_ARGS) {
  Property(r, a[0], [](const CObject& o) { return o.o_depth; });
}

void object_get_persistent(VL_OBJECT_ARGS) {
  Property(r, a[0], [](const CObject& o) { return o.o_persistent ? 1 : 0; });
}

void object_get_mask(VL_OBJECT_ARGS) {
  Property(r, a[0], [](const CObject& o) { return o.o_mask; });
}

void object_get_parent(VL_OBJECT_ARGS) {
  Property(r, a[0], [](const CObject& o) { return o.o_parent; });
}

void object_is_ancestor(VL_OBJECT_ARGS) {
  const CObject* object = ObjectArg(a[0]);
  r = RValue(!object ? -1.0 : object->IsDecendentOf(ArgumentWhole(a[1])) ? 1.0 : 0.0);
}

void object_set_sprite(VL_OBJECT_ARGS) {
  if (CObject* object = ObjectArg(a[0])) object->o_spriteindex = ArgumentWhole(a[1]);
}

void object_set_solid(VL_OBJECT_ARGS) {
  if (CObject* object = ObjectArg(a[0])) object->o_solid = Flag(a[1]);
}

void object_set_visible(VL_OBJECT_ARGS) {
  if (CObject* object = ObjectArg(a[0])) object->o_visible = Flag(a[1]);
}

void object_set_depth(VL_OBJECT_ARGS) {
  if (CObject* object = ObjectArg(a[0])) object->o_depth = ArgumentWhole(a[1]);
}

void object_set_persistent(VL_OBJECT_ARGS) {
  if (CObject* object = ObjectArg(a[0])) object->o_persistent = Flag(a[1]);
}

void object_set_mask(VL_OBJECT_ARGS) {
  if (CObject* object = ObjectArg(a[0])) object->o_mask = ArgumentWhole(a[1]);
}

void object_set_parent(VL_OBJECT_ARGS) {
  const int32_t ind = ArgumentWhole(a[0]);
  if (!Objects().Exists(ind)) return;
  int32_t parent = ArgumentWhole(a[1]);
  if (parent < 0) {
    parent = -1;
  } else if (!Objects().Exists(parent)) {
    return ReportEventError("Setting a non-existing parent.", false);
  } else if (parent == ind || Objects().Get(parent)->IsDecendentOf(ind)) {
    return ReportEventError("Creating a cycle in the parent relation.", false);
  }
  Objects().SetParent(ind, parent);
  RebuildRoomLists();
  Build_EventTables();
}

void object_add(VL_OBJECT_ARGS) {
  r = RValue(double(Objects().Add()));
  Build_EventTables(); // collision events may name the new index already
}

void object_delete(VL_OBJECT_ARGS) {
  const int32_t ind = ArgumentWhole(a[0]);
  if (!Objects().Exists(ind)) return ReportEventError("Trying to delete non-existing object.", false);
  Objects().Delete(ind);
  RebuildRoomLists();
  Build_EventTables();
  r = RValue(1.0);
}

void object_event_clear(VL_OBJECT_ARGS) {
  const int32_t ind = ArgumentWhole(a[0]);
  if (!Objects().Exists(ind)) return;
  Objects().ClearEvent(ind, ArgumentWhole(a[1]), ArgumentWhole(a[2]));
  Build_EventTables();
}

// The action compiles as part of the code that adds it: a compile error names that code's event.
void object_event_add(VL_OBJECT_ARGS) {
  CObject* object = ObjectArg(a[0]);
  CEvent* event = object ? object->CreateEvent(ArgumentWhole(a[1]), ArgumentWhole(a[2])) : nullptr;
  if (!event) return;
  event->AddCodeAction(a[3].Str());
  event->e_actions.back().Compile();
  Build_EventTables();
}

#undef VL_OBJECT_ARGS

} // namespace

void SetEventTablesBuilder(void (*build)()) {
  Builder = build;
}

void Build_EventTables() {
  if (Builder)
    Builder();
  else
    Build_CollisionPairs();
}

void Register_Function_Object() {
  RegisterFunction("object_name", object_name, 1);
  RegisterFunction("object_exists", object_exists, 1);
  RegisterFunction("object_get_name", object_name, 1);
  RegisterFunction("object_get_sprite", object_get_sprite, 1);
  RegisterFunction("object_get_solid", object_get_solid, 1);
  RegisterFunction("object_get_visible", object_get_visible, 1);
  RegisterFunction("object_get_depth", object_get_depth, 1);
  RegisterFunction("object_get_persistent", object_get_persistent, 1);
  RegisterFunction("object_get_mask", object_get_mask, 1);
  RegisterFunction("object_get_parent", object_get_parent, 1);
  RegisterFunction("object_is_ancestor", object_is_ancestor, 2);
  RegisterFunction("object_set_sprite", object_set_sprite, 2);
  RegisterFunction("object_set_solid", object_set_solid, 2);
  RegisterFunction("object_set_visible", object_set_visible, 2);
  RegisterFunction("object_set_depth", object_set_depth, 2);
  RegisterFunction("object_set_persistent", object_set_persistent, 2);
  RegisterFunction("object_set_mask", object_set_mask, 2);
  RegisterFunction("object_set_parent", object_set_parent, 2);
  RegisterFunction("object_add", object_add, 0);
  RegisterFunction("object_delete", object_delete, 1);
  RegisterFunction("object_event_clear", object_event_clear, 3);
  RegisterFunction("object_event_add", object_event_add, 4);
}

} // namespace vl
