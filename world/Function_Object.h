#pragma once
// The object functions: reading and setting an object's properties and parent, adding objects and
// events and deleting them while the game runs. Every change of parents or events has the event
// tables built anew.

namespace vl {

// What builds the event tables: the main loop's event lists with the collision pairs. Null restores
// the default, which builds the collision pairs only.
void SetEventTablesBuilder(void (*build)());
void Build_EventTables();

void Register_Function_Object();

} // namespace vl
