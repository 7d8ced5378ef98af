/*
 * Registers the functions that run events from code and carries out event_inherited. event_perform
 * and event_user go to PerformEvent with self and other, and event_user maps its number n to the
 * other event 10 + n. Event_Inherited reads the current event, finds the object that owns it and
 * performs the same event type and number as that object's parent defines it.
 */
#include "world/Function_Event.h"

#include "script/Builtin.h"
#include "script/Code_Operator.h"
#include "world/Event_Class.h"
#include "world/Object_Class.h"
#include "world/World_Report.h"
#include "world/World_Run.h"

namespace vl {

namespace {

void event_perform(RCall& c) {
  PerformEvent(c.c_self, c.c_other, c.Whole(0), c.Whole(1));
}

void event_perform_object(RCall& c) {
  PlayHost().PerformEventObject(c.c_self, c.c_other, c.Whole(0), c.Whole(1), c.Whole(2));
}

void event_user(RCall& c) {
  // For example, event_user(2) performs other event 12, which OtherEventName calls "User Defined
  // 2".
  PerformEvent(c.c_self, c.c_other, ev_other, 10 + c.Whole(0));
}

void event_inherited(RCall& c) {
  Event_Inherited(c.c_self, c.c_other);
}

const RBuiltin kEventFunctions[] = {
    {"event_perform", Builtin<event_perform>, "type, number"},
    {"event_perform_object", Builtin<event_perform_object>, "object:resource, type, number"},
    {"event_user", Builtin<event_user>, "n"},
    {"event_inherited", Builtin<event_inherited>, ""},
};

} // namespace

// The current object owns the event being run, so inside an inherited event this reaches the
// grandparent.
void Event_Inherited(CInstance* self, CInstance* other) {
  // The current event is copied before the parent's event runs.
  const RCurrentEvent current = CurrentEvent();
  const CObject* object = Objects().Get(current.event_object);
  // An unknown owner, or a parent that is not an existing object, returns without running
  // anything.
  if (!object || !Objects().Exists(object->o_parent)) return;
  PlayHost().PerformEventObject(self, other, object->o_parent, current.event_type, current.event_number);
}

void Register_Function_Event() {
  RegisterBuiltins(kEventFunctions);
}

} // namespace vl
