#pragma once
// The drawing floor's state of one game: the game window with its state, the render device, the
// shared drawing, primitive and text states, and the port table of the last room drawing. A game
// owns one; the accessors reach the one installed.

#include "data/Unit_State.h"
#include "platform/Platform_Installed.h"
#include "platform/Platform_Render.h"
#include "platform/Platform_Windows.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vl {

struct RWindowState;
struct RGraphicsDevice;
struct RDrawState;
struct RPrimitiveState;
struct RTextState;
struct RViewPortTable;
struct RFrameState;
struct RSurfaceState;
struct RTransitionState;
struct R3DState;

class CParticleDraw;

// What the floors above lend to drawing for one game. Null: no trace of the device's steps, no
// particles among the room's depths, and no events taken while a transition plays.
struct RGraphicsHost {
  void (*gh_trace)(const std::string& line) = nullptr;
  CParticleDraw* gh_particles = nullptr;
  // Presents a finished frame in place of the plain presentation (the debug window over the game).
  void (*gh_present)() = nullptr;
  // Takes the window's events while a transition waits for the retrace.
  void (*gh_pump)() = nullptr;
};

struct RGraphicsState {
  RGraphicsHost gs_host;
  CUnitState<RWindowState> gs_window;
  std::unique_ptr<TGameWindow> gs_gamewindow;
  CUnitState<RGraphicsDevice> gs_device;
  CUnitState<RDrawState> gs_draw;
  CUnitState<RPrimitiveState> gs_primitive;
  CUnitState<RTextState> gs_text;
  CUnitState<RViewPortTable> gs_viewports;
  CUnitState<RFrameState> gs_frame; // frames drawn over the game
  CUnitState<RSurfaceState> gs_surfaces;
  CUnitState<RTransitionState> gs_transition;
  CUnitState<R3DState> gs_3d;
  bool gs_drawing = false; // the room is being drawn: a redraw asked for from inside does nothing
};

namespace detail {
extern CInstalledState<RGraphicsState> GraphicsStates;
} // namespace detail

// The installed game's drawing state, or the one used outside any game (tests, tools).
inline RGraphicsState& GraphicsState() {
  return detail::GraphicsStates.Get();
}
// Makes state the current game's; null goes back to the state outside any game.
void InstallGraphicsState(RGraphicsState* state);

} // namespace vl
