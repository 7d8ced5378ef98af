#pragma once
// The actions that need more than the world: waiting with a redraw, the message dialog and its
// question, the mouse, sounds, the cursor, full screen, the snapshot and the web page.

namespace vl {

void Register_Runner_Actions();

} // namespace vl
