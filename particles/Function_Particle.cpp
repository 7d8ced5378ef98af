/*
 * Registers the part_ script built-ins, which make and edit particle types, particle systems,
 * their particles and the five kinds of region a system holds. Most handlers read argument 0 as an
 * id and look it up through PartType, PartSystem or Region. They write the call's later arguments
 * straight onto the record found, and do nothing when the lookup gives null. Region handlers read
 * the system from argument 0 and the region from argument 1, so a region is reached only through
 * its system. One template supplies the create, destroy, destroy-all, exists and clear handlers
 * for all five region kinds.
 */
#include "particles/Function_Particle.h"

#include "particles/Particle_System.h"
#include "script/Builtin.h"

namespace vl {

namespace {

// ---- Types -------------------------------------------------------------------------------------

RParticleType* TypeArg(const RCall& c) {
  // PartType gives null for an id that names no type, and each caller below checks for that before
  // writing.
  return PartType(c.Whole(0));
}

// The new id is handed back as a double, the type the call returns values in.
void part_type_create(RCall& c) {
  c.Return(double(PartType_Create()));
}
void part_type_destroy(RCall& c) {
  // The raw id goes straight to PartType_Destroy with no lookup here first.
  PartType_Destroy(c.Whole(0));
}
void part_type_exists(RCall& c) {
  c.Return(TypeArg(c) ? 1.0 : 0.0);
}
void part_type_clear(RCall& c) {
  if (RParticleType* t = TypeArg(c)) PartType_Clear(*t);
}
void part_type_shape(RCall& c) {
  // Setting a shape also resets the sprite to -1, so a sprite chosen earlier is dropped.
  if (RParticleType* t = TypeArg(c)) t->pt_shape = c.Whole(1), t->pt_sprite = -1;
}
void part_type_sprite(RCall& c) {
  if (RParticleType* t = TypeArg(c)) {
    t->pt_sprite = c.Whole(1);
    // Arguments 2 to 4 are flags for animate, stretch and random, in the order of the registered
    // signature.
    t->pt_spriteanim = c.Flag(2), t->pt_spritestretch = c.Flag(3), t->pt_spriterandom = c.Flag(4);
  }
}
void part_type_size(RCall& c) {
  // Arguments 1 to 4 map to min, max, increment and wiggle; the wiggle lands in pt_sizerand.
  if (RParticleType* t = TypeArg(c))
    t->pt_sizemin = c.Real(1), t->pt_sizemax = c.Real(2), t->pt_sizeincr = c.Real(3),
    t->pt_sizerand = c.Real(4);
}
void part_type_scale(RCall& c) {
  if (RParticleType* t = TypeArg(c)) t->pt_xscale = c.Real(1), t->pt_yscale = c.Real(2);
}
void part_type_life(RCall& c) {
  if (RParticleType* t = TypeArg(c)) t->pt_lifemin = c.Whole(1), t->pt_lifemax = c.Whole(2);
}
void part_type_step(RCall& c) {
  // The count comes before the type here, as in the signature "ind, step_number, step_type", and
  // the type is a raw type id, not one of the action tables' numbers.
  if (RParticleType* t = TypeArg(c)) t->pt_stepnumber = c.Whole(1), t->pt_steptype = c.Whole(2);
}
void part_type_death(RCall& c) {
  // Same argument order as part_type_step: death count first, then the raw type id.
  if (RParticleType* t = TypeArg(c)) t->pt_deathnumber = c.Whole(1), t->pt_deathtype = c.Whole(2);
}
void part_type_speed(RCall& c) {
  if (RParticleType* t = TypeArg(c))
    t->pt_spmin = c.Real(1), t->pt_spmax = c.Real(2), t->pt_spincr = c.Real(3), t->pt_sprand = c.Real(4);
}
void part_type_direction(RCall& c) {
  if (RParticleType* t = TypeArg(c))
    t->pt_dirmin = c.Real(1), t->pt_dirmax = c.Real(2), t->pt_dirincr = c.Real(3), t->pt_dirrand = c.Real(4);
}
void part_type_orientation(RCall& c) {
  if (RParticleType* t = TypeArg(c)) {
    t->pt_angmin = c.Real(1), t->pt_angmax = c.Real(2), t->pt_angincr = c.Real(3), t->pt_angrand = c.Real(4);
    // pt_angdir is the same flag that Particle_Effect's AngleFollowsDirection turns on.
    t->pt_angdir = c.Flag(5);
  }
}
void part_type_gravity(RCall& c) {
  if (RParticleType* t = TypeArg(c)) t->pt_grav = c.Real(1), t->pt_gravdir = c.Real(2);
}
// Colour modes with their parameters: the colours are whole numbers, the ranges reals.
void SetColors(const RCall& c, int32_t mode, int32_t count, bool whole) {
  // Copies arguments 1..count into pt_colpar[0..count-1]; for example part_type_color_rgb, mode 3
  // with count 6, puts red_min..blue_max into slots 0 to 5.
  RParticleType* t = TypeArg(c);
  if (!t) return;
  // Slots at or past count keep whatever earlier colour calls left in them.
  t->pt_colmode = mode;
  for (int32_t k = 0; k < count; ++k) t->pt_colpar[size_t(k)] = whole ? c.Whole(k + 1) : c.Real(k + 1);
}
void part_type_color1(RCall& c) {
  SetColors(c, 0, 1, true);
}
void part_type_color2(RCall& c) {
  SetColors(c, 1, 2, true);
}
void part_type_color3(RCall& c) {
  SetColors(c, 2, 3, true);
}
void part_type_color_mix(RCall& c) {
  // Mode 5 is also what action_parttype_color picks for its mixed choice.
  SetColors(c, 5, 2, true);
}
void part_type_color_rgb(RCall& c) {
  SetColors(c, 3, 6, true);
}
void part_type_color_hsv(RCall& c) {
  SetColors(c, 4, 6, true);
}
void part_type_alpha1(RCall& c) {
  if (RParticleType* t = TypeArg(c)) t->pt_alphastart = t->pt_alphamiddle = t->pt_alphaend = c.Real(1);
}
void part_type_alpha2(RCall& c) {
  if (RParticleType* t = TypeArg(c))
    t->pt_alphastart = c.Real(1), t->pt_alphamiddle = (c.Real(1) + c.Real(2)) / 2, t->pt_alphaend = c.Real(2);
}
void part_type_alpha3(RCall& c) {
  if (RParticleType* t = TypeArg(c))
    t->pt_alphastart = c.Real(1), t->pt_alphamiddle = c.Real(2), t->pt_alphaend = c.Real(3);
}
void part_type_blend(RCall& c) {
  if (RParticleType* t = TypeArg(c)) t->pt_additiveblend = c.Flag(1);
}

// ---- Systems and particles ---------------------------------------------------------------------

RParticleSystem* SystemArg(const RCall& c) {
  // Argument 0 is the system id for every system, particle and region handler below.
  return PartSystem(c.Whole(0));
}

void part_system_create(RCall& c) {
  c.Return(double(PartSystem_Create()));
}
void part_system_destroy(RCall& c) {
  // Like part_type_destroy, the raw id is passed on without a lookup.
  PartSystem_Destroy(c.Whole(0));
}
void part_system_exists(RCall& c) {
  c.Return(SystemArg(c) ? 1.0 : 0.0);
}
void part_system_clear(RCall& c) {
  // Goes through PartSystem_Clear, whereas part_particles_clear only empties the particle list.
  if (RParticleSystem* s = SystemArg(c)) PartSystem_Clear(*s);
}
void part_system_draw_order(RCall& c) {
  if (RParticleSystem* s = SystemArg(c)) s->sy_oldtonew = c.Flag(1);
}
void part_system_depth(RCall& c) {
  if (RParticleSystem* s = SystemArg(c)) s->sy_depth = c.Real(1);
}
void part_system_position(RCall& c) {
  if (RParticleSystem* s = SystemArg(c)) s->sy_xdraw = c.Real(1), s->sy_ydraw = c.Real(2);
}
void part_system_automatic_update(RCall& c) {
  if (RParticleSystem* s = SystemArg(c)) s->sy_automaticupdate = c.Flag(1);
}
void part_system_automatic_draw(RCall& c) {
  if (RParticleSystem* s = SystemArg(c)) s->sy_automaticdraw = c.Flag(1);
}
void part_system_update(RCall& c) {
  // Steps the system once on demand, separate from the automatic-update flag above.
  if (RParticleSystem* s = SystemArg(c)) PartSystem_Update(*s);
}
void part_system_drawit(RCall& c) {
  if (RParticleSystem* s = SystemArg(c)) PartSystem_Draw(*s);
}
void part_particles_create(RCall& c) {
  if (RParticleSystem* s = SystemArg(c)) Particles_Create(*s, c.Real(1), c.Real(2), c.Whole(3), c.Whole(4));
}
void part_particles_create_color(RCall& c) {
  // Argument 4 is the colour and argument 5 the number, matching the signature "ps, x, y,
  // parttype, color, number".
  if (RParticleSystem* s = SystemArg(c))
    Particles_CreateColor(*s, c.Real(1), c.Real(2), c.Whole(3), c.Whole(4), c.Whole(5));
}
void part_particles_clear(RCall& c) {
  if (RParticleSystem* s = SystemArg(c)) s->sy_particles.clear();
}
void part_particles_count(RCall& c) {
  const RParticleSystem* s = SystemArg(c);
  // An unknown system reports 0, the same as a system with no particles.
  c.Return(s ? double(s->sy_particles.size()) : 0.0);
}

// ---- Regions: the same five functions for each kind --------------------------------------------

template <class T, std::vector<T> RParticleSystem::*Table>
struct RRegionFunctions {
  // The region of arguments 0 (system) and 1 (id), or null.
  static T* Arg(const RCall& c) {
    // The system is looked up first, then Region resolves argument 1 in the vector that Table
    // selects, for example sy_emitters for REmitters.
    RParticleSystem* s = SystemArg(c);
    return s ? Region(s->*Table, c.Whole(1)) : nullptr;
  }
  static void Create(RCall& c) {
    RParticleSystem* s = SystemArg(c);
    // Gives -1, not 0, when the system does not exist, so the caller gets no id.
    c.Return(s ? double(Region_Create(s->*Table)) : -1.0);
  }
  static void Destroy(RCall& c) {
    // Only lowers the created flag and leaves the record in the vector, while DestroyAll below
    // empties the vector.
    if (T* r = Arg(c)) CreatedFlag(*r) = false;
  }
  static void DestroyAll(RCall& c) {
    if (RParticleSystem* s = SystemArg(c)) (s->*Table).clear();
  }
  static void Exists(RCall& c) { c.Return(Arg(c) ? 1.0 : 0.0); }
  static void Clear(RCall& c) {
    // The flag is set again after the reset, so the region keeps counting as created whatever a
    // default T holds.
    if (T* r = Arg(c)) *r = T(), CreatedFlag(*r) = true;
  }
};
using REmitters = RRegionFunctions<REmitter, &RParticleSystem::sy_emitters>;
using RAttractors = RRegionFunctions<RAttractor, &RParticleSystem::sy_attractors>;
using RDestroyers = RRegionFunctions<RDestroyer, &RParticleSystem::sy_destroyers>;
using RDeflectors = RRegionFunctions<RDeflector, &RParticleSystem::sy_deflectors>;
using RChangers = RRegionFunctions<RChanger, &RParticleSystem::sy_changers>;

void part_emitter_region(RCall& c) {
  if (REmitter* e = REmitters::Arg(c)) {
    // Arguments 2 to 5 are the box, 6 the shape and 7 the position distribution.
    e->em_xmin = c.Real(2), e->em_xmax = c.Real(3), e->em_ymin = c.Real(4), e->em_ymax = c.Real(5);
    e->em_shape = c.Whole(6), e->em_posdistr = c.Whole(7);
  }
}
void part_emitter_burst(RCall& c) {
  // SystemArg is dereferenced unchecked because REmitters::Arg only returned non-null when the
  // system exists; the type id is raw here.
  if (REmitter* e = REmitters::Arg(c)) Emitter_Burst(*SystemArg(c), *e, c.Whole(2), c.Whole(3));
}
void part_emitter_stream(RCall& c) {
  // Only stores the type and number on the emitter; unlike part_emitter_burst, no particles are
  // made here.
  if (REmitter* e = REmitters::Arg(c)) e->em_parttype = c.Whole(2), e->em_number = c.Whole(3);
}
void part_attractor_position(RCall& c) {
  if (RAttractor* a = RAttractors::Arg(c)) a->at_x = c.Real(2), a->at_y = c.Real(3);
}
void part_attractor_force(RCall& c) {
  // Argument 5 is read as a flag for additive force.
  if (RAttractor* a = RAttractors::Arg(c))
    a->at_force = c.Real(2), a->at_dist = c.Real(3), a->at_kind = c.Whole(4), a->at_additive = c.Flag(5);
}
void part_destroyer_region(RCall& c) {
  if (RDestroyer* d = RDestroyers::Arg(c)) {
    d->de_xmin = c.Real(2), d->de_xmax = c.Real(3), d->de_ymin = c.Real(4), d->de_ymax = c.Real(5);
    d->de_shape = c.Whole(6);
  }
}
void part_deflector_region(RCall& c) {
  if (RDeflector* d = RDeflectors::Arg(c))
    d->df_xmin = c.Real(2), d->df_xmax = c.Real(3), d->df_ymin = c.Real(4), d->df_ymax = c.Real(5);
}
void part_deflector_kind(RCall& c) {
  if (RDeflector* d = RDeflectors::Arg(c)) d->df_kind = c.Whole(2);
}
void part_deflector_friction(RCall& c) {
  if (RDeflector* d = RDeflectors::Arg(c)) d->df_friction = c.Real(2);
}
void part_changer_region(RCall& c) {
  if (RChanger* ch = RChangers::Arg(c)) {
    ch->ch_xmin = c.Real(2), ch->ch_xmax = c.Real(3), ch->ch_ymin = c.Real(4), ch->ch_ymax = c.Real(5);
    ch->ch_shape = c.Whole(6);
  }
}
void part_changer_types(RCall& c) {
  // Both types are raw type ids, the first in argument 2 and the second in argument 3.
  if (RChanger* ch = RChangers::Arg(c)) ch->ch_part1 = c.Whole(2), ch->ch_part2 = c.Whole(3);
}
void part_changer_kind(RCall& c) {
  if (RChanger* ch = RChangers::Arg(c)) ch->ch_kind = c.Whole(2);
}

// Maps each script name to its handler and argument list; part_type_color and part_type_alpha are
// further names for the three-value handlers.
const RBuiltin kParticleFunctions[] = {
    {"part_type_create", Builtin<part_type_create>, ""},
    {"part_type_destroy", Builtin<part_type_destroy>, "ind"},
    {"part_type_exists", Builtin<part_type_exists>, "ind"},
    {"part_type_clear", Builtin<part_type_clear>, "ind"},
    {"part_type_shape", Builtin<part_type_shape>, "ind, shape"},
    {"part_type_sprite", Builtin<part_type_sprite>, "ind, sprite, animat, stretch, random"},
    {"part_type_size", Builtin<part_type_size>, "ind, size_min, size_max, size_incr, size_wiggle"},
    {"part_type_scale", Builtin<part_type_scale>, "ind, xscale, yscale"},
    {"part_type_life", Builtin<part_type_life>, "ind, life_min, life_max"},
    {"part_type_step", Builtin<part_type_step>, "ind, step_number, step_type"},
    {"part_type_death", Builtin<part_type_death>, "ind, death_number, death_type"},
    {"part_type_speed", Builtin<part_type_speed>, "ind, speed_min, speed_max, speed_incr, speed_wiggle"},
    {"part_type_direction", Builtin<part_type_direction>, "ind, dir_min, dir_max, dir_incr, dir_wiggle"},
    {"part_type_orientation", Builtin<part_type_orientation>,
     "ind, ang_min, ang_max, ang_incr, ang_wiggle, ang_relative"},
    {"part_type_gravity", Builtin<part_type_gravity>, "ind, grav_amount, grav_dir"},
    {"part_type_color1", Builtin<part_type_color1>, "ind, color1"},
    {"part_type_color2", Builtin<part_type_color2>, "ind, color1, color2"},
    {"part_type_color3", Builtin<part_type_color3>, "ind, color1, color2, color3"},
    {"part_type_color", Builtin<part_type_color3>, "ind, color1, color2, color3"},
    {"part_type_color_mix", Builtin<part_type_color_mix>, "ind, color1, color2"},
    {"part_type_color_rgb", Builtin<part_type_color_rgb>,
     "ind, red_min, red_max, green_min, green_max, blue_min, blue_max"},
    {"part_type_color_hsv", Builtin<part_type_color_hsv>,
     "ind, hue_min, hue_max, sat_min, sat_max, val_min, val_max"},
    {"part_type_alpha1", Builtin<part_type_alpha1>, "ind, alpha1"},
    {"part_type_alpha2", Builtin<part_type_alpha2>, "ind, alpha1, alpha2"},
    {"part_type_alpha3", Builtin<part_type_alpha3>, "ind, alpha1, alpha2, alpha3"},
    {"part_type_alpha", Builtin<part_type_alpha3>, "ind, alpha1, alpha2, alpha3"},
    {"part_type_blend", Builtin<part_type_blend>, "ind, additive"},
    {"part_system_create", Builtin<part_system_create>, ""},
    {"part_system_destroy", Builtin<part_system_destroy>, "ps"},
    {"part_system_exists", Builtin<part_system_exists>, "ps"},
    {"part_system_clear", Builtin<part_system_clear>, "ps"},
    {"part_system_draw_order", Builtin<part_system_draw_order>, "ps, oldtonew"},
    {"part_system_depth", Builtin<part_system_depth>, "ps, depth"},
    {"part_system_position", Builtin<part_system_position>, "ps, x, y"},
    {"part_system_automatic_update", Builtin<part_system_automatic_update>, "ps, automatic"},
    {"part_system_automatic_draw", Builtin<part_system_automatic_draw>, "ps, automatic"},
    {"part_system_update", Builtin<part_system_update>, "ps"},
    {"part_system_drawit", Builtin<part_system_drawit>, "ps"},
    {"part_particles_create", Builtin<part_particles_create>, "ps, x, y, parttype, number"},
    {"part_particles_create_color", Builtin<part_particles_create_color>,
     "ps, x, y, parttype, color, number"},
    {"part_particles_clear", Builtin<part_particles_clear>, "ps"},
    {"part_particles_count", Builtin<part_particles_count>, "ps"},
    {"part_emitter_create", Builtin<REmitters::Create>, "ps"},
    {"part_emitter_destroy", Builtin<REmitters::Destroy>, "ps, ind"},
    {"part_emitter_destroy_all", Builtin<REmitters::DestroyAll>, "ps"},
    {"part_emitter_exists", Builtin<REmitters::Exists>, "ps, ind"},
    {"part_emitter_clear", Builtin<REmitters::Clear>, "ps, ind"},
    {"part_emitter_region", Builtin<part_emitter_region>,
     "ps, ind, xmin, xmax, ymin, ymax, shape, distribution"},
    {"part_emitter_burst", Builtin<part_emitter_burst>, "ps, ind, parttype, number"},
    {"part_emitter_stream", Builtin<part_emitter_stream>, "ps, ind, parttype, number"},
    {"part_attractor_create", Builtin<RAttractors::Create>, "ps"},
    {"part_attractor_destroy", Builtin<RAttractors::Destroy>, "ps, ind"},
    {"part_attractor_destroy_all", Builtin<RAttractors::DestroyAll>, "ps"},
    {"part_attractor_exists", Builtin<RAttractors::Exists>, "ps, ind"},
    {"part_attractor_clear", Builtin<RAttractors::Clear>, "ps, ind"},
    {"part_attractor_position", Builtin<part_attractor_position>, "ps, ind, x, y"},
    {"part_attractor_force", Builtin<part_attractor_force>, "ps, ind, force, dist, kind, additive"},
    {"part_destroyer_create", Builtin<RDestroyers::Create>, "ps"},
    {"part_destroyer_destroy", Builtin<RDestroyers::Destroy>, "ps, ind"},
    {"part_destroyer_destroy_all", Builtin<RDestroyers::DestroyAll>, "ps"},
    {"part_destroyer_exists", Builtin<RDestroyers::Exists>, "ps, ind"},
    {"part_destroyer_clear", Builtin<RDestroyers::Clear>, "ps, ind"},
    {"part_destroyer_region", Builtin<part_destroyer_region>, "ps, ind, xmin, xmax, ymin, ymax, shape"},
    {"part_deflector_create", Builtin<RDeflectors::Create>, "ps"},
    {"part_deflector_destroy", Builtin<RDeflectors::Destroy>, "ps, ind"},
    {"part_deflector_destroy_all", Builtin<RDeflectors::DestroyAll>, "ps"},
    {"part_deflector_exists", Builtin<RDeflectors::Exists>, "ps, ind"},
    {"part_deflector_clear", Builtin<RDeflectors::Clear>, "ps, ind"},
    {"part_deflector_region", Builtin<part_deflector_region>, "ps, ind, xmin, xmax, ymin, ymax"},
    {"part_deflector_kind", Builtin<part_deflector_kind>, "ps, ind, kind"},
    {"part_deflector_friction", Builtin<part_deflector_friction>, "ps, ind, friction"},
    {"part_changer_create", Builtin<RChangers::Create>, "ps"},
    {"part_changer_destroy", Builtin<RChangers::Destroy>, "ps, ind"},
    {"part_changer_destroy_all", Builtin<RChangers::DestroyAll>, "ps"},
    {"part_changer_exists", Builtin<RChangers::Exists>, "ps, ind"},
    {"part_changer_clear", Builtin<RChangers::Clear>, "ps, ind"},
    {"part_changer_region", Builtin<part_changer_region>, "ps, ind, xmin, xmax, ymin, ymax, shape"},
    {"part_changer_types", Builtin<part_changer_types>, "ps, ind, parttype1, parttype2"},
    {"part_changer_kind", Builtin<part_changer_kind>, "ps, ind, kind"},
};

} // namespace

void Register_Function_Particle() {
  RegisterBuiltins(kParticleFunctions);
}

} // namespace vl
