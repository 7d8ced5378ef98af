#pragma once
// Particle systems: types say how a particle looks, moves, changes colour and dies; systems hold
// live particles with their emitters, attractors, destroyers, deflectors and changers, are updated
// once a step and drawn among the room's depths. Type and system ids (and region ids within a
// system) are slots: the first free one is reused, else one is appended. Every random number comes
// from the runner's generator, in a fixed order, so a seeded game gives the same particles.

#include "data/Sprite_Class.h"
#include "graphics/Room_Draw.h"
#include "platform/Platform_Installed.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace vl {

struct RParticleType {
  bool pt_created = false;
  int32_t pt_sprite = -1; // -1: the built-in shape
  bool pt_spriteanim = true, pt_spritestretch = false, pt_spriterandom = false;
  int32_t pt_shape = 0;
  double pt_sizemin = 1, pt_sizemax = 1, pt_sizeincr = 0, pt_sizerand = 0;
  double pt_xscale = 1, pt_yscale = 1;
  int32_t pt_lifemin = 100, pt_lifemax = 100;
  int32_t pt_deathtype = 0, pt_deathnumber = 0, pt_steptype = 0, pt_stepnumber = 0;
  double pt_spmin = 0, pt_spmax = 0, pt_spincr = 0, pt_sprand = 0;
  double pt_dirmin = 0, pt_dirmax = 0, pt_dirincr = 0, pt_dirrand = 0;
  double pt_grav = 0, pt_gravdir = 270;
  double pt_angmin = 0, pt_angmax = 0, pt_angincr = 0, pt_angrand = 0;
  bool pt_angdir = false;
  // 0 one colour, 1 two, 2 three, 3 random RGB, 4 random HSV, 5 a random mix of two.
  int32_t pt_colmode = 0;
  std::array<double, 6> pt_colpar{16777215, 16777215, 16777215, 0, 0, 0};
  double pt_alphastart = 1, pt_alphamiddle = 1, pt_alphaend = 1;
  bool pt_additiveblend = false;
};

struct RParticle {
  int32_t p_parttype = 0;
  int32_t p_age = 0, p_lifetime = 0;
  int32_t p_color = 0;
  int32_t p_spritestart = 0;
  int32_t p_ran = 0; // 0..99999 at birth: shifts the wiggles' phases
  double p_x = 0, p_y = 0, p_xold = 0, p_yold = 0;
  double p_speed = 0, p_dir = 0, p_ang = 0;
  double p_alpha = 1, p_size = 1;
  // The direction of the last move with its sine and cosine: most particles keep theirs.
  double p_movedir = std::numeric_limits<double>::quiet_NaN(), p_movesin = 0, p_movecos = 1;
  bool p_alive = true;
};

// Region shapes: 0 rectangle, 1 ellipse, 2 diamond, 3 line (emitters only).
struct REmitter {
  bool em_created = false;
  int32_t em_number = 0; // particles per update; 0 off
  double em_xmin = 0, em_xmax = 0, em_ymin = 0, em_ymax = 0;
  int32_t em_posdistr = 0, em_shape = 0, em_parttype = 0;
};

struct RAttractor {
  bool at_created = false;
  double at_x = 0, at_y = 0, at_force = 0, at_dist = 0;
  int32_t at_kind = 0; // 0 constant, 1 linear, 2 quadratic
  bool at_additive = true;
};

struct RDestroyer {
  bool de_created = false;
  double de_xmin = 0, de_xmax = 0, de_ymin = 0, de_ymax = 0;
  int32_t de_shape = 0;
};

struct RDeflector {
  bool df_created = false;
  double df_xmin = 0, df_xmax = 0, df_ymin = 0, df_ymax = 0;
  int32_t df_kind = 0; // 1 horizontal bounce, else vertical
  double df_friction = 0;
};

struct RChanger {
  bool ch_created = false;
  double ch_xmin = 0, ch_xmax = 0, ch_ymin = 0, ch_ymax = 0;
  int32_t ch_shape = 0;
  int32_t ch_part1 = -1, ch_part2 = -1;
  int32_t ch_kind = 0; // 0 all, 1 look, 2 motion
};

struct RParticleSystem {
  bool sy_created = false;
  std::vector<RParticle> sy_particles;
  std::vector<REmitter> sy_emitters;
  std::vector<RAttractor> sy_attractors;
  std::vector<RDestroyer> sy_destroyers;
  std::vector<RDeflector> sy_deflectors;
  std::vector<RChanger> sy_changers;
  bool sy_oldtonew = true;
  double sy_depth = 0, sy_xdraw = 0, sy_ydraw = 0;
  bool sy_automaticupdate = true, sy_automaticdraw = true;
};

// The highest depth of the systems drawn with the room (-1e9 when none), the highest strictly below
// depth, and drawing those within 0.01 of a depth.
double Particles_HighestDepth();
double Particles_DepthBelow(double depth);
void Particles_DrawAt(double depth);

// The room drawing's view of them.
class CParticleDepths final : public CParticleDraw {
public:
  double HighestDepth() override { return Particles_HighestDepth(); }
  double DepthBelow(double depth) override { return Particles_DepthBelow(depth); }
  void DrawAt(double depth) override { Particles_DrawAt(depth); }
};

struct RParticleState {
  std::vector<RParticleType> pa_types;
  std::vector<RParticleSystem> pa_systems;
  // The built-in shapes, made at the first system's creation.
  std::vector<std::unique_ptr<CSprite>> pa_shapes;
  // The ready-made effects' two systems and 35 types, made at the first effect.
  int32_t pa_effectbelow = -1, pa_effectabove = -1;
  std::vector<int32_t> pa_effecttypes;
  // The actions' own system and their tables of 16 types and 16 emitters (-1: none yet).
  int32_t pa_actionsystem = -1;
  std::array<int32_t, 16> pa_actiontypes = Unset(), pa_actionemitters = Unset();
  CParticleDepths pa_depths; // what the room drawing is lent

  static constexpr std::array<int32_t, 16> Unset() {
    std::array<int32_t, 16> table{};
    table.fill(-1);
    return table;
  }
};

namespace detail {
extern CInstalledState<RParticleState> ParticleStates;
} // namespace detail

inline RParticleState& ParticleState() {
  return detail::ParticleStates.Get();
}
void InstallParticleState(RParticleState* state);
// Forgets every type and system and frees the shapes' textures (before the render device goes).
void ResetParticleState();

// Types.
int32_t PartType_Create();
void PartType_Destroy(int32_t id);
// Null when the id names no created type.
RParticleType* PartType(int32_t id);
void PartType_Clear(RParticleType& type);

// Systems.
int32_t PartSystem_Create();
void PartSystem_Destroy(int32_t id);
RParticleSystem* PartSystem(int32_t id);
void PartSystem_Clear(RParticleSystem& system);

// Each region record's slot flag.
inline bool& CreatedFlag(REmitter& r) {
  return r.em_created;
}
inline bool& CreatedFlag(RAttractor& r) {
  return r.at_created;
}
inline bool& CreatedFlag(RDestroyer& r) {
  return r.de_created;
}
inline bool& CreatedFlag(RDeflector& r) {
  return r.df_created;
}
inline bool& CreatedFlag(RChanger& r) {
  return r.ch_created;
}

// A region of a system by id: null when it does not exist.
template <class T>
T* Region(std::vector<T>& table, int32_t id) {
  return id >= 0 && id < int32_t(table.size()) && CreatedFlag(table[size_t(id)]) ? &table[size_t(id)]
                                                                                 : nullptr;
}
// A new cleared region in the first free slot; its id.
template <class T>
int32_t Region_Create(std::vector<T>& table) {
  size_t id = 0;
  while (id < table.size() && CreatedFlag(table[id])) ++id;
  if (id == table.size()) table.emplace_back();
  table[id] = T();
  CreatedFlag(table[id]) = true;
  return int32_t(id);
}

// number particles of the type at (x, y); a type that does not exist makes none. With a colour,
// each new particle takes it.
void Particles_Create(RParticleSystem& system, double x, double y, int32_t type, int32_t number);
void Particles_CreateColor(RParticleSystem& system, double x, double y, int32_t type, int32_t color,
                           int32_t number);
// Emits number particles of the type from the emitter's region (a negative number: one particle
// with probability 1 / -number).
void Emitter_Burst(RParticleSystem& system, const REmitter& emitter, int32_t type, int32_t number);

void PartSystem_Update(RParticleSystem& system);
void PartSystem_Draw(const RParticleSystem& system);
// Every system with automatic update, in id order: once a step.
void Particles_UpdateAll();

// The built-in shape k (0..13), made with the first system; null before or for another k.
const CSprite* Particle_Shape(int32_t k);

} // namespace vl
