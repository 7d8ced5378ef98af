#include "particles/Action_Particle.h"

#include "particles/Particle_Effect.h"
#include "particles/Particle_System.h"
#include "script/Builtin.h"
#include "world/Instance_Class.h"
#include "world/World_Run.h"

namespace vl {

namespace {

constexpr int32_t kTableSize = 16;

// A place, offset from self when the action is relative.
double PlaceX(const RCall& c, int32_t i) {
  return PlayState().ps_argumentrelative && c.c_self ? c.c_self->i_x + c.Real(i) : c.Real(i);
}
double PlaceY(const RCall& c, int32_t i) {
  return PlayState().ps_argumentrelative && c.c_self ? c.c_self->i_y + c.Real(i) : c.Real(i);
}

// The actions' system, made at depth 0 on first use.
RParticleSystem& ActionSystem() {
  RParticleState& state = ParticleState();
  if (!PartSystem(state.pa_actionsystem)) state.pa_actionsystem = PartSystem_Create();
  return *PartSystem(state.pa_actionsystem);
}

// Entry n of one of the actions' tables; null for a number outside 0..15.
int32_t* Entry(std::array<int32_t, kTableSize>& table, int32_t n) {
  return n >= 0 && n < kTableSize ? &table[size_t(n)] : nullptr;
}

// The type behind the actions' type number, made when it does not exist yet.
RParticleType* ActionType(int32_t n) {
  int32_t* id = Entry(ParticleState().pa_actiontypes, n);
  if (!id) return nullptr;
  if (!PartType(*id)) *id = PartType_Create();
  return PartType(*id);
}
// The type id of a number, for particles made from it; -1 when it has none.
int32_t TypeId(int32_t n) {
  const int32_t* id = Entry(ParticleState().pa_actiontypes, n);
  return id && PartType(*id) ? *id : -1;
}

// The emitter behind the actions' emitter number, or null when it was not created.
REmitter* ActionEmitter(int32_t n) {
  RParticleState& state = ParticleState();
  RParticleSystem* system = PartSystem(state.pa_actionsystem);
  const int32_t* id = Entry(state.pa_actionemitters, n);
  return system && id ? Region(system->sy_emitters, *id) : nullptr;
}

// A new system at the depth; the tables start again.
void action_partsyst_create(RCall& c) {
  RParticleState& state = ParticleState();
  PartSystem_Destroy(state.pa_actionsystem);
  for (int32_t id : state.pa_actiontypes) PartType_Destroy(id);
  state.pa_actiontypes = state.pa_actionemitters = RParticleState::Unset();
  ActionSystem().sy_depth = c.Real(0);
}
void action_partsyst_destroy(RCall& c) {
  RParticleState& state = ParticleState();
  PartSystem_Destroy(state.pa_actionsystem);
  state.pa_actionsystem = -1;
  state.pa_actionemitters = RParticleState::Unset();
}
void action_partsyst_clear(RCall& c) {
  if (RParticleSystem* system = PartSystem(ParticleState().pa_actionsystem)) system->sy_particles.clear();
}

// type, shape, sprite (below 0: the shape), size min, size max, size change.
void action_parttype_create(RCall& c) {
  RParticleType* t = ActionType(c.Whole(0));
  if (!t) return;
  t->pt_shape = c.Whole(1);
  t->pt_sprite = c.Whole(2) >= 0 ? c.Whole(2) : -1;
  t->pt_sizemin = c.Real(3), t->pt_sizemax = c.Real(4), t->pt_sizeincr = c.Real(5);
}
// type, 0 mixed or 1 changing, colour 1, colour 2, start alpha, end alpha.
void action_parttype_color(RCall& c) {
  RParticleType* t = ActionType(c.Whole(0));
  if (!t) return;
  t->pt_colmode = c.Whole(1) == 0 ? 5 : 1;
  t->pt_colpar[0] = c.Whole(2), t->pt_colpar[1] = c.Whole(3);
  t->pt_alphastart = c.Real(4), t->pt_alphaend = c.Real(5);
  t->pt_alphamiddle = (c.Real(4) + c.Real(5)) / 2;
}
void action_parttype_life(RCall& c) {
  if (RParticleType* t = ActionType(c.Whole(0))) t->pt_lifemin = c.Whole(1), t->pt_lifemax = c.Whole(2);
}
// type, speed min, speed max, direction min, direction max, friction (slowing every step).
void action_parttype_speed(RCall& c) {
  RParticleType* t = ActionType(c.Whole(0));
  if (!t) return;
  t->pt_spmin = c.Real(1), t->pt_spmax = c.Real(2), t->pt_spincr = -c.Real(5);
  t->pt_dirmin = c.Real(3), t->pt_dirmax = c.Real(4);
}
void action_parttype_gravity(RCall& c) {
  if (RParticleType* t = ActionType(c.Whole(0))) t->pt_grav = c.Real(1), t->pt_gravdir = c.Real(2);
}
// type, step type, step number, death type, death number; the types are the actions' numbers.
void action_parttype_secondary(RCall& c) {
  RParticleType* t = ActionType(c.Whole(0));
  if (!t) return;
  t->pt_steptype = TypeId(c.Whole(1)), t->pt_stepnumber = c.Whole(2);
  t->pt_deathtype = TypeId(c.Whole(3)), t->pt_deathnumber = c.Whole(4);
}

// emitter, shape, xmin, xmax, ymin, ymax.
void action_partemit_create(RCall& c) {
  int32_t* id = Entry(ParticleState().pa_actionemitters, c.Whole(0));
  if (!id) return;
  RParticleSystem& system = ActionSystem();
  if (!Region(system.sy_emitters, *id)) *id = Region_Create(system.sy_emitters);
  REmitter& e = *Region(system.sy_emitters, *id);
  e.em_shape = c.Whole(1);
  e.em_xmin = PlaceX(c, 2), e.em_xmax = PlaceX(c, 3), e.em_ymin = PlaceY(c, 4), e.em_ymax = PlaceY(c, 5);
}
void action_partemit_destroy(RCall& c) {
  if (REmitter* e = ActionEmitter(c.Whole(0))) e->em_created = false;
  if (int32_t* id = Entry(ParticleState().pa_actionemitters, c.Whole(0))) *id = -1;
}
// emitter, type, number.
void action_partemit_burst(RCall& c) {
  REmitter* e = ActionEmitter(c.Whole(0));
  if (!e) return c.Error("The particle emitter must first be created.");
  Emitter_Burst(ActionSystem(), *e, TypeId(c.Whole(1)), c.Whole(2));
}
void action_partemit_stream(RCall& c) {
  REmitter* e = ActionEmitter(c.Whole(0));
  if (!e) return c.Error("The particle emitter must first be created.");
  e->em_parttype = TypeId(c.Whole(1)), e->em_number = c.Whole(2);
}

// kind, x, y, size, colour, 0 below or 1 above the instances.
void action_effect(RCall& c) {
  Effect_Create(c.Flag(5), c.Whole(0), PlaceX(c, 1), PlaceY(c, 2), c.Whole(3), c.Whole(4));
}

const RBuiltin kParticleActions[] = {
    {"action_partsyst_create", Builtin<action_partsyst_create>, "depth"},
    {"action_partsyst_destroy", Builtin<action_partsyst_destroy>, ""},
    {"action_partsyst_clear", Builtin<action_partsyst_clear>, ""},
    {"action_parttype_create", Builtin<action_parttype_create>,
     "type, shape, sprite, size_min, size_max, size_incr"},
    {"action_parttype_create_old", Builtin<action_parttype_create>,
     "type, shape, sprite, size_min, size_max, size_incr"},
    {"action_parttype_color", Builtin<action_parttype_color>,
     "type, changing, color1, color2, alpha1, alpha2"},
    {"action_parttype_life", Builtin<action_parttype_life>, "type, life_min, life_max"},
    {"action_parttype_speed", Builtin<action_parttype_speed>,
     "type, speed_min, speed_max, dir_min, dir_max, friction"},
    {"action_parttype_gravity", Builtin<action_parttype_gravity>, "type, amount, direction"},
    {"action_parttype_secondary", Builtin<action_parttype_secondary>,
     "type, step_type, step_number, death_type, death_number"},
    {"action_partemit_create", Builtin<action_partemit_create>, "emitter, shape, xmin, xmax, ymin, ymax"},
    {"action_partemit_destroy", Builtin<action_partemit_destroy>, "emitter"},
    {"action_partemit_burst", Builtin<action_partemit_burst>, "emitter, type, number"},
    {"action_partemit_stream", Builtin<action_partemit_stream>, "emitter, type, number"},
    {"action_effect", Builtin<action_effect>, "kind, x, y, size, color, where"},
};

} // namespace

void Register_Action_Particle() {
  RegisterBuiltins(kParticleActions);
}

} // namespace vl
