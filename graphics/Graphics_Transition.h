#pragma once
// Room transitions: the old room is drawn into one surface as the room ends, the new room's first
// drawing lands in a second one, and the transition then shows steps + 1 frames combining the two,
// each waiting for the retrace. Kinds 1..21 are built in; a game may define kinds drawn by a
// script or an extension function.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vl {

// A defined kind's function: a built-in function's index, a script's index + kScriptFunction, or
// an extension function's identifier + kExtensionFunction.
inline constexpr int32_t kScriptFunction = 100000, kExtensionFunction = 500000;
inline constexpr int32_t kBuiltinKinds = 21;

struct RTransitionState {
  int32_t ts_old = -1, ts_new = -1; // the two surfaces, -1 when none
  int32_t ts_kind = 0;              // the kind last prepared; -1 after a failed preparation
  std::vector<int32_t> ts_function; // by kind: -1 when not defined
  std::vector<std::string> ts_name;
};
RTransitionState& TransitionState();

// While a transition waits for the retrace, the window's events are taken (null: none).
void SetTransitionPump(void (*pump)());

// 1..21 and every defined kind.
bool Transition_Exists(int32_t kind);
// Whether a script, extension function or built-in function has that name (tried in that order);
// when one has and 0 < kind < 1000000, the kind is defined with it.
bool Transition_Define(int32_t kind, std::string_view name);

// At room end, before its events: the room drawn into the old surface, later drawing sent to the
// new one. A preparation left unplayed is dropped first.
void Transition_Prepare(int32_t kind);
// After the new room's first drawing: the frames, then both surfaces freed. Without a prepared
// kind, only the end of the frame.
void Transition_Play();
// A prepared transition that will not be played: the screen is the target again and both surfaces
// are freed.
void Transition_Drop();
// One frame's picture of the prepared kind at fraction x, drawn on the current target.
void Transition_Draw(double x);

} // namespace vl
