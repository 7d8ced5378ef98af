#pragma once
// The built-in functions that map the mouse through the views: window_view_mouse_get_x/_y/_set
// through one view's port, window_views_mouse_get_x/_y/_set through all of them.

namespace vl {

void Register_Function_View();

} // namespace vl
