/*
 * Exposes the room-transition registry to scripts as two built-ins. Each takes the kind as a whole
 * number and returns 1 or 0 from the registry's answer.
 */
#include "graphics/Function_Transition.h"

#include "graphics/Graphics_Transition.h"
#include "script/Builtin.h"

namespace vl {

namespace {

void transition_define(RCall& c) {
  c.Return(Transition_Define(c.Whole(0), c.Str(1)) ? 1.0 : 0.0);
}
void transition_exists(RCall& c) {
  c.Return(Transition_Exists(c.Whole(0)) ? 1.0 : 0.0);
}

const RBuiltin kTransitionFunctions[] = {
    {"transition_define", Builtin<transition_define>, "kind, name:string"},
    {"transition_exists", Builtin<transition_exists>, "kind"},
};

} // namespace

void Register_Function_Transition() {
  RegisterBuiltins(kTransitionFunctions);
}

} // namespace vl
