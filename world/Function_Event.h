#pragma once
// Events performed on demand from code: event_perform, event_perform_object, event_user and
// event_inherited.

namespace vl {

class CInstance;

// The event being run, as the parent of its owner has it, for self and other; nothing when the
// owner has no parent.
void Event_Inherited(CInstance* self, CInstance* other);

void Register_Function_Event();

} // namespace vl
