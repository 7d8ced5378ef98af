/*
 * Provides the script functions on object resources: reading and setting properties, setting the
 * parent, adding and deleting objects, and clearing and adding events. Getters return -1 for an
 * object that does not exist, and most setters then do nothing. Each change to parents, the set of
 * objects or events calls Build_EventTables, which runs the builder stored through
 * SetEventTablesBuilder or falls back to the collision pairs. A parent change and a deletion first
 * rebuild the played room's instance lists, so the tables are built from the new parent relation.
 */
#include "world/Function_Object.h"

#include "script/Builtin.h"
#include "script/Builtin_Resource.h"
#include "world/Object_Class.h"
#include "world/Room_Class.h"
#include "world/Run_Handle_Collision.h"
#include "world/World_Run.h"
#include "world/World_State.h"

#include <string>

namespace vl {

namespace {

// The played room's lists of the instances of an object and its descendants follow the parents.
void RebuildRoomLists() {
  // When no room is played there are no lists to rebuild.
  if (CRoom* room = PlayState().ps_room) room->RebuildLists();
}

CObject* ObjectArg(const RValue& v) {
  return Objects().Get(ArgumentWhole(v));
}

// A property of the object, or -1 when there is none.
template <typename Get>
void Property(RValue& r, const RValue& ind, Get get) {
  const CObject* object = ObjectArg(ind);
  // The property is converted to a double, so booleans come out as 1 or 0.
  r = RValue(object ? double(get(*object)) : -1.0);
}

void object_get_sprite(RCall& c) {
  Property(c.c_result, c.Arg(0), [](const CObject& o) { return o.o_spriteindex; });
}

void object_get_solid(RCall& c) {
  Property(c.c_result, c.Arg(0), [](const CObject& o) { return o.o_solid ? 1 : 0; });
}

void object_get_visible(RCall& c) {
  Property(c.c_result, c.Arg(0), [](const CObject& o) { return o.o_visible ? 1 : 0; });
}

void object_get_depth(RCall& c) {
  Property(c.c_result, c.Arg(0), [](const CObject& o) { return o.o_depth; });
}

void object_get_persistent(RCall& c) {
  Property(c.c_result, c.Arg(0), [](const CObject& o) { return o.o_persistent ? 1 : 0; });
}

void object_get_mask(RCall& c) {
  Property(c.c_result, c.Arg(0), [](const CObject& o) { return o.o_mask; });
}

void object_get_parent(RCall& c) {
  Property(c.c_result, c.Arg(0), [](const CObject& o) { return o.o_parent; });
}

void object_is_ancestor(RCall& c) {
  const CObject* object = ObjectArg(c.Arg(0));
  // -1 when the first object does not exist, otherwise 1 or 0 by whether it descends from the
  // object in argument 1.
  c.Return(!object ? -1.0 : object->IsDecendentOf(c.Whole(1)) ? 1.0 : 0.0);
}

void object_set_sprite(RCall& c) {
  if (CObject* object = ObjectArg(c.Arg(0))) object->o_spriteindex = c.Whole(1);
}

void object_set_solid(RCall& c) {
  if (CObject* object = ObjectArg(c.Arg(0))) object->o_solid = c.Flag(1);
}

void object_set_visible(RCall& c) {
  if (CObject* object = ObjectArg(c.Arg(0))) object->o_visible = c.Flag(1);
}

void object_set_depth(RCall& c) {
  if (CObject* object = ObjectArg(c.Arg(0))) object->o_depth = c.Whole(1);
}

void object_set_persistent(RCall& c) {
  if (CObject* object = ObjectArg(c.Arg(0))) object->o_persistent = c.Flag(1);
}

void object_set_mask(RCall& c) {
  if (CObject* object = ObjectArg(c.Arg(0))) object->o_mask = c.Whole(1);
}

void object_set_parent(RCall& c) {
  const int32_t ind = c.Whole(0);
  // A missing object returns silently, while a missing parent is reported.
  if (!Objects().Exists(ind)) return;
  int32_t parent = c.Whole(1);
  if (parent < 0) {
    // Any negative parent, such as -5, is stored as -1, meaning no parent.
    parent = -1;
  } else if (!Objects().Exists(parent)) {
    return ReportFunctionError("Setting a non-existing parent.");
  } else if (parent == ind || Objects().Get(parent)->IsDecendentOf(ind)) {
    return ReportFunctionError("Creating a cycle in the parent relation.");
  }
  Objects().SetParent(ind, parent);
  // The room lists follow the new parent relation before the event tables are built.
  RebuildRoomLists();
  Build_EventTables();
}

void object_add(RCall& c) {
  // The result is the new object's index.
  c.Return(double(Objects().Add()));
  Build_EventTables(); // collision events may name the new index already
}

void object_delete(RCall& c) {
  const int32_t ind = c.Whole(0);
  // The error is reported and no result is set.
  if (!Objects().Exists(ind)) return ReportFunctionError("Trying to delete non-existing object.");
  Objects().Delete(ind);
  RebuildRoomLists();
  Build_EventTables();
  c.Return(1.0);
}

void object_event_clear(RCall& c) {
  const int32_t ind = c.Whole(0);
  if (!Objects().Exists(ind)) return;
  Objects().ClearEvent(ind, c.Whole(1), c.Whole(2));
  Build_EventTables();
}

// The action compiles as part of the code that adds it: a compile error names that code's event.
void object_event_add(RCall& c) {
  CObject* object = ObjectArg(c.Arg(0));
  // A null event from CreateEvent leaves everything unchanged.
  CEvent* event = object ? object->CreateEvent(c.Whole(1), c.Whole(2)) : nullptr;
  if (!event) return;
  event->AddCodeAction(c.Str(3));
  // Only the action just appended is compiled.
  event->e_actions.back().Compile();
  Build_EventTables();
}

const RBuiltin kObjectFunctions[] = {
    {"object_name", Builtin<ResourceName<Objects>>, "ind:resource"},
    {"object_exists", Builtin<ResourceExists<Objects>>, "ind:resource"},
    {"object_get_name", Builtin<ResourceName<Objects>>, "ind:resource"},
    {"object_get_sprite", Builtin<object_get_sprite>, "ind:resource"},
    {"object_get_solid", Builtin<object_get_solid>, "ind:resource"},
    {"object_get_visible", Builtin<object_get_visible>, "ind:resource"},
    {"object_get_depth", Builtin<object_get_depth>, "ind:resource"},
    {"object_get_persistent", Builtin<object_get_persistent>, "ind:resource"},
    {"object_get_mask", Builtin<object_get_mask>, "ind:resource"},
    {"object_get_parent", Builtin<object_get_parent>, "ind:resource"},
    {"object_is_ancestor", Builtin<object_is_ancestor>, "ind1:resource, ind2"},
    {"object_set_sprite", Builtin<object_set_sprite>, "ind:resource, val"},
    {"object_set_solid", Builtin<object_set_solid>, "ind:resource, val:flag"},
    {"object_set_visible", Builtin<object_set_visible>, "ind:resource, val:flag"},
    {"object_set_depth", Builtin<object_set_depth>, "ind:resource, val"},
    {"object_set_persistent", Builtin<object_set_persistent>, "ind:resource, val:flag"},
    {"object_set_mask", Builtin<object_set_mask>, "ind:resource, val"},
    {"object_set_parent", Builtin<object_set_parent>, "ind:resource, parent"},
    {"object_add", Builtin<object_add>, ""},
    {"object_delete", Builtin<object_delete>, "ind:resource"},
    {"object_event_clear", Builtin<object_event_clear>, "ind:resource, type, numb"},
    {"object_event_add", Builtin<object_event_add>, "ind:resource, type, numb, code:string"},
};

} // namespace

void SetEventTablesBuilder(void (*build)()) {
  // Kept in the world state's host part, so each game being played has its own builder.
  WorldState().ws_host.wh_buildeventtables = build;
}

void Build_EventTables() {
  // The host's builder is used when one is set, otherwise only the collision pairs are built.
  if (const auto build = WorldState().ws_host.wh_buildeventtables)
    build();
  else
    Build_CollisionPairs();
}

void Register_Function_Object() {
  RegisterBuiltins(kObjectFunctions);
}

} // namespace vl
