/*
 * Tests triggers once per step moment: each trigger with that moment and compiled code is
 * evaluated for every instance of each object that has a trigger event for it. A result that is a
 * real of at least 0.5 performs that object's trigger event on the instance. A failing test
 * reports the error and goes on to the next instance.
 */
#include "world/Trigger_Step.h"

#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Trigger_Class.h"
#include "world/Event_Class.h"
#include "world/Object_Class.h"
#include "world/Room_Class.h"
#include "world/World_Run.h"

#include <vector>

namespace vl {

namespace {

void TestInstances(int32_t t, const CTrigger& trigger, int32_t object) {
  CRoom* room = PlayState().ps_room;
  if (!room) return;
  // A copy: the events performed may create or destroy instances.
  const std::vector<CInstance*> instances = room->ObjectList(object);
  for (CInstance* inst : instances) {
    // A pending room change stops the tests for the rest of this object's instances.
    if (New_Room() != kRoomNone) return;
    if (inst->i_marked) continue;
    RValue result;
    if (!RunCodeOrError(inst, inst, *trigger.i_code, result)) {
      ReportError("ERROR in trigger " + trigger.i_name + "\r\n" + ErrorText(), false);
      continue;
    }
    if (result.IsReal() && result.Real() >= 0.5) PerformEvent(inst, inst, ev_trigger, t);
  }
}

} // namespace

void Trigger_Step(int32_t moment) {
  const CTriggerTable& triggers = Triggers();
  for (int32_t t = 0; t < triggers.Count(); ++t) {
    const CTrigger* trigger = triggers.Get(t);
    if (!trigger || trigger->i_moment != moment || !trigger->i_code || !trigger->i_code->i_compiled) continue;
    for (int32_t o = 0; o < Objects().Count(); ++o)
      if (Objects().Exists(o) && Objects().FindEvent(o, ev_trigger, t)) TestInstances(t, *trigger, o);
  }
}

} // namespace vl
