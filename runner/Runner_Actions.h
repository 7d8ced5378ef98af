#pragma once
// The actions that need more than the world: waiting with a redraw, the message dialog and its
// question, the mouse, sounds, the cursor, full screen, the snapshot and the web page. And the
// actions whose subsystems come later, which say once that they are not available yet.

namespace vl {

void Register_Runner_Actions();
// Registered before every family as stand-ins, which an action built meanwhile in a family replaces.
void Register_Actions_Later();

} // namespace vl
