/*
 * Makes twelve ready-made effects on request from scripts and the action code. Effect_Create first
 * calls Prepare, which keeps two particle systems at fixed depths below and above the instances,
 * plus a pool of 35 particle types, in the shared particle state, making them when missing. Effect
 * then retunes the type for the chosen kind and size through CEffect and spawns particles into the
 * chosen system. The tuning is written at 30 steps a second and rescaled by SpeedFactor, so an
 * effect lasts and travels about the same whatever the room speed. Effect_Clear empties both
 * systems' particles but keeps the systems and the types.
 */
#include "particles/Particle_Effect.h"

#include "library/Support_Random.h"
#include "particles/Particle_System.h"
#include "script/Builtin.h"
#include "world/Room_Class.h"
#include "world/Variable_World.h"
#include "world/World_Run.h"

#include <cmath>

namespace vl {

namespace {

// 35 types are 6 for kind 0, plus 9 kinds with 3 each, plus 2 single ones.
constexpr int32_t kEffectTypes = 35, kEffectKinds = 12;
constexpr double kDepthBelow = 100000, kDepthAbove = -100000;
constexpr int32_t kBlack = 0;

// The first of each kind's types: 6 for kind 0, 3 for kinds 1 to 9, 1 for kinds 10 and 11.
constexpr int32_t FirstType(int32_t kind) {
  // Kind 4 starts at 6 + 3 * 3 = 15 and uses slots 15 to 17 for its sizes; kind 11 gives 34, the
  // last slot.
  return kind == 0 ? 0 : kind <= 9 ? 6 + 3 * (kind - 1) : 33 + (kind - 10);
}

// What keeps an effect the same whatever the room speed: 1 up to 30 steps a second, else 30 over
// the room speed, or over the counted frames when the room runs well below its speed.
double SpeedFactor() {
  const CRoom* room = PlayState().ps_room;
  const double speed = room ? room->r_speed : 30, fps = GameVariables().gv_fps;
  if (speed <= 30 || fps <= 30) return 1;
  // Room speed 60 with 60 counted frames gives 30/60 = 0.5; room speed 60 with 40 frames passes
  // 1.2 * 40 = 48, so it gives 30/40 = 0.75.
  return speed >= 1.2 * fps ? 30 / fps : 30 / speed;
}

// The tuned values of one effect: lifetimes in steps, speeds and changes per step, all at 30
// steps a second.
class CEffect {
public:
  // The type is reset on each use, so no setting survives from an earlier effect; a type id that
  // names nothing leaves f_type null.
  CEffect(int32_t type, double e) : f_type(PartType(type)), f_e(e) {
    if (f_type) PartType_Clear(*f_type);
  }
  CEffect& Shape(int32_t shape) {
    return Set([&](RParticleType& t) { t.pt_shape = shape; });
  }
  CEffect& Size(double min, double max, double incr) {
    // Only the per-step size change is scaled by the speed factor; the sizes themselves are not.
    return Set([&](RParticleType& t) { t.pt_sizemin = min, t.pt_sizemax = max, t.pt_sizeincr = incr * f_e; });
  }
  CEffect& Scale(double x, double y) {
    return Set([&](RParticleType& t) { t.pt_xscale = x, t.pt_yscale = y; });
  }
  CEffect& Speed(double min, double max, double incr) {
    // Per-step speeds are multiplied by the factor: at 0.5 each step moves half as far, but there
    // are twice as many steps.
    return Set(
        [&](RParticleType& t) { t.pt_spmin = min * f_e, t.pt_spmax = max * f_e, t.pt_spincr = incr * f_e; });
  }
  CEffect& Direction(double min, double max, double wiggle = 0) {
    return Set([&](RParticleType& t) { t.pt_dirmin = min, t.pt_dirmax = max, t.pt_dirrand = wiggle; });
  }
  CEffect& RandomOrientation() {
    return Set([](RParticleType& t) { t.pt_angmin = 0, t.pt_angmax = 360; });
  }
  CEffect& Gravity(double amount, double dir) {
    return Set([&](RParticleType& t) { t.pt_grav = amount * f_e, t.pt_gravdir = dir; });
  }
  CEffect& Alpha(double start, double middle, double end) {
    return Set(
        [&](RParticleType& t) { t.pt_alphastart = start, t.pt_alphamiddle = middle, t.pt_alphaend = end; });
  }
  CEffect& Fade(double start, double end) { return Alpha(start, (start + end) / 2, end); }
  CEffect& Life(double min, double max) {
    return Set([&](RParticleType& t) { t.pt_lifemin = Steps(min), t.pt_lifemax = Steps(max); });
  }
  CEffect& AngleFollowsDirection() {
    return Set([](RParticleType& t) { t.pt_angdir = true; });
  }

private:
  template <class F>
  CEffect& Set(F set) {
    // With no type, every setter in the chain is skipped but still returns the object.
    if (f_type) set(*f_type);
    return *this;
  }
  // A lifetime is divided by the factor and rounded: 15 steps at a factor of 0.5 become 30.
  int32_t Steps(double steps) const { return int32_t(std::nearbyint(steps / f_e)); }

  RParticleType* f_type;
  double f_e;
};

// The systems and the types, made when missing.
void Prepare() {
  RParticleState& state = ParticleState();
  if (!PartSystem(state.pa_effectbelow)) {
    state.pa_effectbelow = PartSystem_Create();
    PartSystem(state.pa_effectbelow)->sy_depth = kDepthBelow;
  }
  if (!PartSystem(state.pa_effectabove)) {
    state.pa_effectabove = PartSystem_Create();
    PartSystem(state.pa_effectabove)->sy_depth = kDepthAbove;
  }
  if (state.pa_effecttypes.empty())
    for (int32_t k = 0; k < kEffectTypes; ++k) state.pa_effecttypes.push_back(PartType_Create());
}

void Effect(RParticleSystem& system, int32_t kind, double x, double y, int32_t size, int32_t color) {
  const std::vector<int32_t>& types = ParticleState().pa_effecttypes;
  const double e = SpeedFactor();
  // Any size other than 0 or 2 counts as medium.
  const int32_t z = size == 0 ? 0 : size == 2 ? 2 : 1; // small, medium, large
  // Kinds 0 to 9 add the size offset to their first slot; kinds 10 and 11 have a single type.
  const int32_t own = types[size_t(FirstType(kind) + (kind <= 9 ? z : 0))];
  const auto pick = [z](double s, double m, double l) { return z == 0 ? s : z == 1 ? m : l; };
  const CRoom* room = PlayState().ps_room;
  // Without a room, width and height are 0, which gives the weather kinds zero life and x at 0 or
  // -60.
  const double roomw = room ? room->r_width : 0, roomh = room ? room->r_height : 0;
  switch (kind) {
  case 0: {
    const double lifemax = pick(15, 17, 20);
    CEffect(own, e)
        .Shape(10)
        .RandomOrientation()
        .Direction(0, 360)
        .Fade(0.6, 0)
        .Size(pick(0.1, 0.3, 0.4), pick(0.1, 0.3, 0.4), pick(0.05, 0.1, 0.2))
        .Speed(pick(2, 4, 7), pick(2, 4, 7), -pick(0.1, 0.18, 0.2))
        .Life(pick(10, 12, 15), lifemax);
    // Kind 0's black companion uses slots 3 to 5, after its own three.
    const int32_t black = types[size_t(3 + z)];
    CEffect(black, e)
        .Shape(10)
        .RandomOrientation()
        .Fade(0.8, 0)
        .Life(lifemax, lifemax)
        .Size(pick(0.1, 0.3, 0.4), pick(0.1, 0.3, 0.4), pick(0.1, 0.2, 0.4));
    Particles_CreateColor(system, x, y, own, color, 20);
    // Twenty particles in the given colour and one black particle start at the same point.
    Particles_CreateColor(system, x, y, black, kBlack, 1);
    return;
  }
  case 1:
  case 2: {
    CEffect effect(own, e);
    effect.Shape(6).Fade(1, 0).Life(pick(10, 13, 18), pick(12, 15, 20));
    if (kind == 1)
      effect.Size(0, 0, pick(0.15, 0.25, 0.4));
    else
      effect.Size(0, 0, pick(0.2, 0.35, 0.6)).Scale(1, 0.5);
    return Particles_CreateColor(system, x, y, own, color, 1);
  }
  case 3: {
    const int32_t shared = types[size_t(FirstType(3))];
    CEffect(shared, e)
        .Shape(8)
        .Size(0.1, 0.2, 0)
        .Direction(0, 360)
        .Fade(1, 0.4)
        .Speed(0.5, pick(3, 6, 8), 0)
        .Gravity(pick(0.1, 0.15, 0.17), 270)
        .Life(pick(15, 20, 30), pick(25, 30, 40));
    return Particles_CreateColor(system, x, y, shared, color, int32_t(pick(75, 150, 250)));
  }
  case 4:
  case 5: {
    CEffect effect(own, e);
    effect.Shape(10).Fade(0.4, 0).Life(pick(25, 30, 50), pick(25, 30, 50));
    effect.Size(pick(0.2, 0.4, 0.4), pick(0.4, 0.7, 1), -0.01);
    if (kind == 5) effect.Direction(90, 90).Speed(pick(3, 5, 6), pick(4, 6, 7), 0);
    // For medium, h is 15 and each of the 11 particles gets x - 15 + Random(30), and y likewise.
    const int32_t h = int32_t(pick(5, 15, 30)), count = int32_t(pick(6, 11, 16));
    for (int32_t k = 0; k < count; ++k) {
      const double px = x - h + Random(uint64_t(2 * h));
      const double py = y - h + Random(uint64_t(2 * h));
      Particles_CreateColor(system, px, py, own, color, 1);
    }
    return;
  }
  case 6:
  case 7:
  case 8: {
    const double grown = pick(0.4, 0.75, 1.2);
    CEffect(own, e)
        .Shape(kind == 6   ? 4
               : kind == 7 ? 9
                           : 8)
        .RandomOrientation()
        .Size(grown, grown, -pick(0.02, 0.03, 0.04))
        .Life(pick(20, 25, 30), pick(20, 25, 30));
    return Particles_CreateColor(system, x, y, own, color, 1);
  }
  case 9: {
    const double grown = pick(2, 4, 8);
    CEffect(own, e).Shape(10).Scale(1, 0.5).Alpha(0, 0.3, 0).Life(100, 100).Size(grown, grown, 0);
    return Particles_CreateColor(system, x, y, own, color, 1);
  }
  case 10: {
    CEffect(own, e)
        .Shape(3)
        .Size(0.2, 0.3, 0)
        .AngleFollowsDirection()
        .Speed(7, 7, 0)
        .Direction(255, 255)
        .Alpha(0.4, 0.4, 0.4)
        .Life(roomh * 0.2, roomh * 0.2);
    const int32_t count = int32_t(pick(2, 5, 9));
    for (int32_t k = 0; k < count; ++k) {
      const double px = Random01() * 1.2 * roomw;
      // Starts just above the top, at -30 plus Random(20).
      const double py = double(Random(20)) - 30;
      Particles_CreateColor(system, px, py, own, color, 1);
    }
    return;
  }
  default: {
    CEffect(own, e)
        .Shape(13)
        .Size(0.1, 0.25, 0)
        .RandomOrientation()
        .Speed(2.5, 3, 0)
        .Direction(240, 296, 20)
        .Alpha(0.6, 0.6, 0.6)
        .Life(roomh * 0.5, roomh * 0.5);
    const int32_t count = int32_t(pick(1, 3, 7));
    for (int32_t k = 0; k < count; ++k) {
      // Spread over 1.2 times the room width and shifted 60 to the left.
      const double px = Random01() * 1.2 * roomw - 60;
      const double py = double(Random(20)) - 30;
      Particles_CreateColor(system, px, py, own, color, 1);
    }
    return;
  }
  }
}

} // namespace

void Effect_Create(bool above, int32_t kind, double x, double y, int32_t size, int32_t color) {
  Prepare();
  // Prepare runs before the range check, so even a rejected kind makes the systems and types.
  if (kind < 0 || kind >= kEffectKinds) return;
  const RParticleState& state = ParticleState();
  if (RParticleSystem* system = PartSystem(above ? state.pa_effectabove : state.pa_effectbelow))
    Effect(*system, kind, x, y, size, color);
}

void Effect_Clear() {
  const RParticleState& state = ParticleState();
  // Only the particles go; the systems and types stay for the next effect.
  for (const int32_t id : {state.pa_effectbelow, state.pa_effectabove})
    if (RParticleSystem* system = PartSystem(id)) system->sy_particles.clear();
}

namespace {

void effect_create_below(RCall& c) {
  Effect_Create(false, c.Whole(0), c.Real(1), c.Real(2), c.Whole(3), c.Whole(4));
}
void effect_create_above(RCall& c) {
  Effect_Create(true, c.Whole(0), c.Real(1), c.Real(2), c.Whole(3), c.Whole(4));
}
void effect_clear(RCall& c) {
  Effect_Clear();
}

// Three script names: below and above differ only in the system they pick.
const RBuiltin kEffectFunctions[] = {
    {"effect_create_below", Builtin<effect_create_below>, "kind, x, y, size, color"},
    {"effect_create_above", Builtin<effect_create_above>, "kind, x, y, size, color"},
    {"effect_clear", Builtin<effect_clear>, ""},
};

} // namespace

void Register_Function_Effect() {
  RegisterBuiltins(kEffectFunctions);
}

} // namespace vl
