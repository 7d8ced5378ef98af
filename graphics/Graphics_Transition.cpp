#include "graphics/Graphics_Transition.h"

#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Primitive.h"
#include "graphics/Graphics_State.h"
#include "graphics/Graphics_Surface.h"
#include "graphics/Room_Draw.h"
#include "platform/Platform.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Extension_Class.h"
#include "script/Script_Class.h"
#include "world/Instance_Class.h"
#include "world/Variable_World.h"
#include "world/World_Run.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace vl {

namespace {

constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kKindLimit = 1000000, kTableGrowth = 1000;
constexpr int32_t kDefaultRefresh = 60; // Hz, when the display does not say

// Round half to even, as the frame geometry is stated.
double Round(double v) {
  return std::nearbyint(v);
}

bool Defined(int32_t kind) {
  const RTransitionState& state = TransitionState();
  return kind >= 1 && kind < int32_t(state.ts_function.size()) && state.ts_function[size_t(kind)] >= 0;
}

// The picture of one surface, or nothing when the game freed it meanwhile.
int32_t Texture(int32_t surface) {
  const RSurface* s = Surface_Get(surface);
  return s ? s->tex : -1;
}

// The whole surface at (x, y).
void Whole(int32_t surface, double x, double y, double alpha = 1) {
  if (const RSurface* s = Surface_Get(surface))
    GR_Draw_Part(s->tex, 0, 0, s->w, s->h, x, y, 1, 1, 0, kWhite, alpha);
}

// The part (l, t, pw, ph) of the new surface at the same place.
void NewPart(double l, double t, double pw, double ph) {
  GR_Draw_Part(Texture(TransitionState().ts_new), l, t, pw, ph, l, t, 1, 1, 0, kWhite, 1);
}

// Kinds 1..4: the old room, then the new one revealed from one side.
void Reveal(int32_t kind, double w, double h, double x) {
  const double across = Round(w * x), down = Round(h * x);
  Whole(TransitionState().ts_old, 0, 0);
  switch (kind) {
  case 1: return NewPart(0, 0, across, h);
  case 2: return NewPart(w - across, 0, across, h);
  case 3: return NewPart(0, 0, w, down);
  default: return NewPart(0, h - down, w, down);
  }
}

// Kinds 10..13: every second strip of the new room one by one, then the rest revealed beneath
// them. c (vertical strips) or e (horizontal strips) is the direction.
void Interlaced(int32_t c, int32_t e, double w, double h, double x) {
  const RTransitionState& state = TransitionState();
  const int32_t d = std::max(GameVariables().gv_transitionsteps, 1), k = int32_t(Round(x * d)), g = d / 2;
  if (k == d) return Whole(state.ts_new, 0, 0);
  if (g < k)
    Reveal(c == 1 ? 1 : c == -1 ? 2 : e == 1 ? 3 : 4, w, h, double(k - g) / g);
  else
    Whole(state.ts_old, 0, 0);
  const int32_t direction = c != 0 ? c : e;
  for (int32_t i = 0; i <= g; ++i) {
    if (direction == 1 ? i > k : i < g - k) continue;
    if (c != 0)
      NewPart(Round(2 * i * w / d), 0, Round(w / d), h);
    else
      NewPart(0, Round(2 * i * h / d), w, Round(h / d));
  }
}

// Kinds 18 and 19: the new room scaled by x and turned, its centre kept at the area's centre.
void Rotated(double sign, double w, double h, double x) {
  const double a = sign * 2 * std::numbers::pi * std::sqrt(x);
  const double left = w / 2 - (x * w / 2) * std::cos(a) - (x * h / 2) * std::sin(a);
  const double top = h / 2 - (x * h / 2) * std::cos(a) + (x * w / 2) * std::sin(a);
  Whole(TransitionState().ts_old, 0, 0);
  GR_Draw_Transformed(Texture(TransitionState().ts_new), left, top, x, x, a, 0, 0, kWhite, 1);
}

void DrawBuiltin(int32_t kind, double w, double h, double x) {
  const RTransitionState& state = TransitionState();
  const double across = Round(w * x), down = Round(h * x);
  switch (kind) {
  case 1:
  case 2:
  case 3:
  case 4: return Reveal(kind, w, h, x);
  case 5:
    Whole(state.ts_old, 0, 0);
    return NewPart(Round((w - w * x) / 2), Round((h - h * x) / 2), across, down);
  case 6: return Whole(state.ts_old, 0, 0), Whole(state.ts_new, across - w, 0);
  case 7: return Whole(state.ts_old, 0, 0), Whole(state.ts_new, w - across, 0);
  case 8: return Whole(state.ts_old, 0, 0), Whole(state.ts_new, 0, down - h);
  case 9: return Whole(state.ts_old, 0, 0), Whole(state.ts_new, 0, h - down);
  case 10: return Interlaced(1, 0, w, h, x);
  case 11: return Interlaced(-1, 0, w, h, x);
  case 12: return Interlaced(0, 1, w, h, x);
  case 13: return Interlaced(0, -1, w, h, x);
  case 14: return Whole(state.ts_old, across, 0), Whole(state.ts_new, across - w, 0);
  case 15: return Whole(state.ts_old, -across, 0), Whole(state.ts_new, w - across, 0);
  case 16: return Whole(state.ts_old, 0, down), Whole(state.ts_new, 0, down - h);
  case 17: return Whole(state.ts_old, 0, -down), Whole(state.ts_new, 0, h - down);
  case 18: return Rotated(1, w, h, x);
  case 19: return Rotated(-1, w, h, x);
  case 20: return Whole(state.ts_old, 0, 0), Whole(state.ts_new, 0, 0, x);
  default:
    GR_Draw_Clear(VertexColor(0, 1));
    if (x > 0.5) return Whole(state.ts_new, 0, 0, 2 * x - 1);
    return Whole(state.ts_old, 0, 0, 1 - 2 * x);
  }
}

// A defined kind's function with a temporary instance as self and other; a script or extension
// function that fails is reported each frame, not fatal.
void DrawDefined(int32_t kind, double w, double h, double x) {
  const RTransitionState& state = TransitionState();
  const int32_t function = state.ts_function[size_t(kind)];
  if (function < kScriptFunction) return;
  CInstance temporary;
  std::array<RValue, 5> args{RValue(double(state.ts_old)), RValue(double(state.ts_new)), RValue(w), RValue(h),
                             RValue(x)};
  RValue result;
  const bool ok =
      function < kExtensionFunction
          ? CallScript(function - kScriptFunction, &temporary, &temporary, result, false, args.data(), 5)
          : Extensions().Call(function - kExtensionFunction, &temporary, &temporary, result, args.data(), 5);
  if (ok) return;
  const std::string text = ErrorText();
  ClearError();
  ReportError("ERROR in transition function " + state.ts_name[size_t(kind)] + "\r" + text, false);
}

// Every frame waits for the retrace whatever the synchronization. Headless there is none: the
// virtual clock advances by one refresh period of the display mode.
void WaitRetrace() {
  if (const auto pump = GraphicsState().gs_host.gh_pump) pump();
  if (!Clock().IsVirtual()) return GR_Wait_VSync();
  const int32_t hz = Display().CurrentMode().frequency;
  Clock().SleepMicroseconds(1000000 / (hz > 0 ? hz : kDefaultRefresh));
}

void FreeSurfaces() {
  RTransitionState& state = TransitionState();
  Surface_Free(state.ts_old);
  Surface_Free(state.ts_new);
  state.ts_old = state.ts_new = -1;
}

} // namespace

RTransitionState& TransitionState() {
  return GraphicsState().gs_transition.Get();
}

void SetTransitionPump(void (*pump)()) {
  GraphicsState().gs_host.gh_pump = pump;
}

bool Transition_Exists(int32_t kind) {
  return (kind >= 1 && kind <= kBuiltinKinds) || Defined(kind);
}

bool Transition_Define(int32_t kind, std::string_view name) {
  int32_t function = Scripts().Find(name);
  if (function >= 0) {
    function += kScriptFunction;
  } else if ((function = Extensions().FindFunction(name)) >= 0) {
    function += kExtensionFunction;
  } else if ((function = FindBuiltinFunction(name)) < 0) {
    return false;
  }
  if (kind <= 0 || kind >= kKindLimit) return true;
  RTransitionState& state = TransitionState();
  if (kind >= int32_t(state.ts_function.size())) {
    state.ts_function.resize(size_t(kind + kTableGrowth), -1);
    state.ts_name.resize(size_t(kind + kTableGrowth));
  }
  state.ts_function[size_t(kind)] = function;
  state.ts_name[size_t(kind)] = std::string(name);
  return true;
}

void Transition_Prepare(int32_t kind) {
  Transition_Drop();
  RTransitionState& state = TransitionState();
  state.ts_kind = kind;
  if (!Transition_Exists(kind)) return;
  const RGraphicsDevice& gd = GraphicsDevice();
  const int32_t w = gd.gd_width, h = gd.gd_height;
  state.ts_old = Surface_Create(w, h);
  if (state.ts_old < 0) {
    state.ts_kind = -1;
    return;
  }
  Surface_SetTarget(state.ts_old);
  // The old room as it was, drawn as though no room change were asked for.
  const int32_t code = New_Room();
  New_Room() = kRoomNone;
  Room_Draw();
  New_Room() = code;
  state.ts_new = Surface_Create(w, h);
  if (state.ts_new < 0 || !Surface_SetTarget(state.ts_new)) {
    state.ts_kind = -1;
    FreeSurfaces();
  }
}

void Transition_Draw(double x) {
  const RGraphicsDevice& gd = GraphicsDevice();
  const int32_t kind = TransitionState().ts_kind;
  if (Defined(kind))
    DrawDefined(kind, gd.gd_width, gd.gd_height, x);
  else
    DrawBuiltin(kind, gd.gd_width, gd.gd_height, x);
}

void Transition_Play() {
  RTransitionState& state = TransitionState();
  if (!Transition_Exists(state.ts_kind) || state.ts_old < 0) {
    GR_D3D_End_Frame();
    return;
  }
  Surface_ResetTarget();
  const int32_t steps = std::max(GameVariables().gv_transitionsteps, 1);
  for (int32_t count = 0; count <= steps; ++count) {
    GR_D3D_Start_Frame();
    Transition_Draw(double(count) / steps);
    WaitRetrace();
    GR_D3D_End_Frame();
  }
  FreeSurfaces();
}

void Transition_Drop() {
  FreeSurfaces(); // the new surface, the target, gives the screen back as it goes
}

} // namespace vl
