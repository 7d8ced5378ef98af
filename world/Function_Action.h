#pragma once
// The functions behind the drag-and-drop actions that act on the world alone: motion and paths,
// instances and sprites, alarms and time lines, rooms and the game, questions, scripts, score,
// lives and health. They read the relative flag of the action being run from the play state; the
// actions that need drawing, sound, input or dialogs are the runner's.

#include "script/Variable_Value.h"

#include <cstdint>

namespace vl {

// The comparison of the comparing questions: 1 smaller, 2 larger, anything else equal; reals by
// their difference with the language's tolerance, strings by character code. A real against a
// string reports "Cannot compare arguments." and answers false.
bool Action_Compare(const RValue& value1, const RValue& value2, int32_t operation);

void Register_Function_Action();
void Register_Action_Questions();

} // namespace vl
