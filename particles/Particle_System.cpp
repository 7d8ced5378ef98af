#include "particles/Particle_System.h"

#include "data/Sprite_Class.h"
#include "graphics/Graphics_Color.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Image_Draw.h"
#include "library/Support_Random.h"
#include "particles/Particle_Shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vl {

namespace detail {
CInstalledState<RParticleState> ParticleStates;
} // namespace detail

namespace {

constexpr double kNoDepth = -1000000000, kDepthTolerance = 0.01;
constexpr double kDegree = std::numbers::pi / 180;
constexpr int32_t kBlendAdd = 1, kBlendNormal = 0; // bm_add, bm_normal

// A value of the range by the distribution (0 linear, 1 gaussian, 2 inverse gaussian); nothing is
// drawn when the range is empty.
double RangeValue(int32_t distribution, double min, double max) {
  if (max <= min) return min;
  if (distribution != 1 && distribution != 2) return min + (max - min) * Random01();
  double d = 0;
  do d = (Random01() - 0.5) * 6;
  while (!(std::exp(-d * d / 2) > Random01()));
  if (distribution == 1) return min + (max - min) * (d + 3) / 6;
  if (d < 0) d += 6;
  return min + (max - min) * d / 6;
}

// The triangle wave of the wiggles: -1..1 over g in 0..4.
double Triangle(double g) {
  return (g > 2 ? 4 - g : g) - 1;
}

int32_t Round(double v) {
  return int32_t(std::nearbyint(v));
}

// The type a particle follows: its slot's values even after the type was destroyed.
const RParticleType* TypeOf(int32_t id) {
  const auto& types = ParticleState().pa_types;
  return id >= 0 && id < int32_t(types.size()) ? &types[size_t(id)] : nullptr;
}

// The colour rule: chosen at birth, then followed through the life in modes 1 and 2.
void UpdateColor(RParticle& p, const RParticleType& t) {
  const auto& c = t.pt_colpar;
  if (p.p_age <= 0 || p.p_lifetime <= 0) {
    switch (t.pt_colmode) {
    case 0:
    case 1:
    case 2: p.p_color = ColorFromReal(c[0]); break;
    case 3: {
      const int32_t r = Round(RangeValue(0, c[0], c[1])), g = Round(RangeValue(0, c[2], c[3]));
      p.p_color = int32_t(MakeColorRGB(r, g, Round(RangeValue(0, c[4], c[5]))));
      break;
    }
    case 4: {
      const int32_t h = Round(RangeValue(0, c[0], c[1])), s = Round(RangeValue(0, c[2], c[3]));
      p.p_color = MakeColorHSV(h, s, Round(RangeValue(0, c[4], c[5])));
      break;
    }
    case 5: p.p_color = MergeColor(c[0], c[1], Random01()); break;
    default: break;
    }
    return;
  }
  if (t.pt_colmode == 1) {
    p.p_color = MergeColor(c[0], c[1], std::min(1.0, double(p.p_age) / p.p_lifetime));
  } else if (t.pt_colmode == 2) {
    const double e = std::min(2.0, 2.0 * p.p_age / p.p_lifetime);
    p.p_color = e >= 1 ? MergeColor(c[1], c[2], e - 1) : MergeColor(c[0], c[1], e);
  }
}

// A new particle's fields, drawn in the stated order so that a seed gives the same particles.
RParticle Born(const RParticleType& t, int32_t type, double x, double y) {
  RParticle p;
  p.p_parttype = type;
  p.p_x = p.p_xold = x;
  p.p_y = p.p_yold = y;
  p.p_speed = RangeValue(0, t.pt_spmin, t.pt_spmax);
  p.p_dir = RangeValue(0, t.pt_dirmin, t.pt_dirmax);
  p.p_ang = RangeValue(0, t.pt_angmin, t.pt_angmax);
  p.p_lifetime = Round(RangeValue(0, t.pt_lifemin, t.pt_lifemax));
  p.p_age = 0;
  UpdateColor(p, t);
  p.p_alpha = t.pt_alphastart;
  p.p_size = RangeValue(0, t.pt_sizemin, t.pt_sizemax);
  p.p_spritestart = t.pt_spriterandom ? int32_t(Random(10000)) : 0;
  p.p_ran = int32_t(Random(100000));
  return p;
}

bool Add(RParticleSystem& system, int32_t type, double x, double y) {
  const RParticleType* t = PartType(type);
  if (!t) return false;
  system.sy_particles.push_back(Born(*t, type, x, y));
  return true;
}

// How many particles a number makes: a negative n makes one with probability 1 / -n.
int32_t Count(int32_t n) {
  return n >= 0 ? n : Random(uint64_t(-int64_t(n))) == 0 ? 1 : 0;
}

// n particles of the type at (x, y).
void Spawn(RParticleSystem& system, int32_t type, int32_t n, double x, double y) {
  n = Count(n);
  for (int32_t k = 0; k < n; ++k) Add(system, type, x, y);
}

// Removes the dead, the survivors keeping their order; the array gives memory back when it has
// become much larger than what lives.
void RemoveDead(std::vector<RParticle>& particles) {
  std::erase_if(particles, [](const RParticle& p) { return !p.p_alive; });
  if (particles.capacity() > 1024 && particles.size() < particles.capacity() / 4) particles.shrink_to_fit();
}

// Inside the region's shape, bounds included: ellipse, diamond, or (rectangle and line) the
// rectangle.
bool InShape(int32_t shape, double xmin, double xmax, double ymin, double ymax, double x, double y) {
  if (x < xmin || x > xmax || y < ymin || y > ymax) return false;
  const double u = (x - (xmin + xmax) / 2) * 2 / (xmax - xmin),
               v = (y - (ymin + ymax) / 2) * 2 / (ymax - ymin);
  if (shape == 1) return u * u + v * v <= 1;
  if (shape == 2) return std::abs(u) + std::abs(v) <= 1;
  return true;
}

// 1. Ageing, with the step and death particles of those present when the update began.
void Age(RParticleSystem& system) {
  auto& particles = system.sy_particles;
  const size_t present = particles.size();
  bool died = false;
  for (size_t k = 0; k < present; ++k) {
    RParticle& p = particles[k];
    ++p.p_age;
    const RParticleType* t = TypeOf(p.p_parttype);
    if (p.p_age >= p.p_lifetime) p.p_alive = false, died = true;
    if (!t) continue;
    const int32_t n = p.p_alive ? t->pt_stepnumber : t->pt_deathnumber;
    if (n == 0) continue;
    const int32_t type = p.p_alive ? t->pt_steptype : t->pt_deathtype;
    const double x = p.p_x, y = p.p_y; // p moves when the array grows
    Spawn(system, type, n, x, y);
  }
  if (died) RemoveDead(particles);
}

// 2 and 3. Speed, direction and angle change, gravity and attractors pull, and the particle moves
// with its wiggles.
void Move(RParticleSystem& system, RParticle& p, const RParticleType& t, bool attractors) {
  p.p_xold = p.p_x, p.p_yold = p.p_y;
  p.p_speed = std::max(p.p_speed + t.pt_spincr, 0.0);
  p.p_dir += t.pt_dirincr;
  p.p_ang += t.pt_angincr;
  double sx = 0, sy = 0;
  if (t.pt_grav != 0 || attractors) {
    double vx = p.p_speed * std::cos(p.p_dir * kDegree), vy = -p.p_speed * std::sin(p.p_dir * kDegree);
    if (t.pt_grav != 0)
      vx += t.pt_grav * std::cos(t.pt_gravdir * kDegree), vy -= t.pt_grav * std::sin(t.pt_gravdir * kDegree);
    for (const RAttractor& a : system.sy_attractors) {
      if (!a.at_created) continue;
      const double dx = a.at_x - p.p_x, dy = a.at_y - p.p_y, f = std::sqrt(dx * dx + dy * dy);
      if (f > a.at_dist || f == 0 || a.at_force == 0 || a.at_dist == 0) continue;
      double scale = a.at_force / f;
      const double near = (a.at_dist - f) / a.at_dist;
      if (a.at_kind == 1) scale *= near;
      if (a.at_kind == 2) scale *= near * near;
      if (a.at_additive)
        vx += dx * scale, vy += dy * scale;
      else
        sx += dx * scale, sy += dy * scale;
    }
    p.p_speed = std::sqrt(vx * vx + vy * vy);
    if (vx == 0)
      p.p_dir = vy > 0 ? 270 : vy < 0 ? 90 : 0;
    else {
      p.p_dir = -std::atan2(vy, vx) / kDegree;
      if (p.p_dir < 0) p.p_dir += 360;
      if (p.p_dir >= 360) p.p_dir -= 360;
    }
  }
  double length = p.p_speed, dir = p.p_dir;
  if (t.pt_sprand != 0) length += t.pt_sprand * Triangle(double((p.p_age + 4 * p.p_ran) % 20) / 5);
  if (t.pt_dirrand != 0) dir += t.pt_dirrand * Triangle(double((p.p_age + 3 * p.p_ran) % 24) / 6);
  if (length != 0) {
    if (dir != p.p_movedir) {
      p.p_movedir = dir;
      ::sincos(dir * kDegree, &p.p_movesin, &p.p_movecos);
    }
    p.p_x += length * p.p_movecos, p.p_y -= length * p.p_movesin;
  }
  p.p_x += sx, p.p_y += sy;
}

// 4. Deflectors bounce what is inside them.
void Deflect(RParticleSystem& system) {
  for (const RDeflector& d : system.sy_deflectors) {
    if (!d.df_created || !(d.df_xmin < d.df_xmax) || !(d.df_ymin < d.df_ymax)) continue;
    for (RParticle& p : system.sy_particles) {
      if (p.p_x < d.df_xmin || p.p_x > d.df_xmax || p.p_y < d.df_ymin || p.p_y > d.df_ymax) continue;
      if (d.df_kind == 1) {
        p.p_dir = 180 - p.p_dir;
        if (p.p_dir < 0) p.p_dir += 360;
        p.p_x = 2 * p.p_xold - p.p_x;
      } else {
        p.p_dir = 360 - p.p_dir;
        p.p_y = 2 * p.p_yold - p.p_y;
      }
      p.p_speed = std::max(p.p_speed - d.df_friction, 0.0);
    }
  }
}

// 5. Changers turn the particles of one type inside them into another.
void Change(RParticleSystem& system) {
  for (const RChanger& ch : system.sy_changers) {
    if (!ch.ch_created || !(ch.ch_xmin < ch.ch_xmax) || !(ch.ch_ymin < ch.ch_ymax)) continue;
    const RParticleType* to = PartType(ch.ch_part2);
    if (!to) continue;
    for (RParticle& p : system.sy_particles) {
      if (p.p_parttype != ch.ch_part1 ||
          !InShape(ch.ch_shape, ch.ch_xmin, ch.ch_xmax, ch.ch_ymin, ch.ch_ymax, p.p_x, p.p_y))
        continue;
      const RParticle made = Born(*to, ch.ch_part2, p.p_x, p.p_y);
      if (ch.ch_kind == 0) {
        p = made;
        continue;
      }
      p.p_parttype = ch.ch_part2;
      if (ch.ch_kind == 1) {
        p.p_ang = made.p_ang, p.p_color = made.p_color, p.p_alpha = made.p_alpha;
        p.p_size = made.p_size, p.p_spritestart = made.p_spritestart;
      } else if (ch.ch_kind == 2) {
        p.p_speed = made.p_speed, p.p_dir = made.p_dir;
      }
    }
  }
}

// 6. Destroyers end what is inside them; the line shape ends nothing.
void Destroy(RParticleSystem& system) {
  bool died = false;
  for (const RDestroyer& d : system.sy_destroyers) {
    if (!d.de_created || d.de_shape == 3 || !(d.de_xmin < d.de_xmax) || !(d.de_ymin < d.de_ymax)) continue;
    for (RParticle& p : system.sy_particles)
      if (InShape(d.de_shape, d.de_xmin, d.de_xmax, d.de_ymin, d.de_ymax, p.p_x, p.p_y))
        p.p_alive = false, died = true;
  }
  if (died) RemoveDead(system.sy_particles);
}

// 7. Size, colour and alpha through the life.
void Grow(RParticle& p, const RParticleType& t) {
  p.p_size = std::max(p.p_size + t.pt_sizeincr, 0.0);
  UpdateColor(p, t);
  const double e = p.p_lifetime <= 0 ? 1 : 2.0 * p.p_age / p.p_lifetime;
  p.p_alpha = e < 1 ? (1 - e) * t.pt_alphastart + e * t.pt_alphamiddle
                    : (2 - e) * t.pt_alphamiddle + (e - 1) * t.pt_alphaend;
}

template <class T>
bool AnyCreated(std::vector<T>& table) {
  return std::any_of(table.begin(), table.end(), [](T& r) { return CreatedFlag(r); });
}

// One particle as the type shows it.
void DrawParticle(const RParticleSystem& system, const RParticle& p, const RParticleType& t, int32_t& blend) {
  if (p.p_lifetime <= 0) return;
  const CSprite* sprite =
      Sprites().Exists(t.pt_sprite) ? Sprites().Get(t.pt_sprite) : Particle_Shape(t.pt_shape);
  if (!sprite || sprite->Count() == 0) return;
  int32_t frame = p.p_spritestart;
  if (t.pt_spriteanim)
    frame +=
        t.pt_spritestretch ? int32_t(std::floor(double(sprite->Count()) * p.p_age / p.p_lifetime)) : p.p_age;
  double angle = p.p_ang, size = p.p_size;
  if (t.pt_angdir) angle += p.p_dir;
  if (t.pt_angrand != 0) angle += t.pt_angrand * Triangle(double((p.p_age + 2 * p.p_ran) % 16) / 4);
  if (t.pt_sizerand != 0) size += t.pt_sizerand * Triangle(double((p.p_age + p.p_ran) % 16) / 4);
  // Additive particles set their blend mode and the normal one comes back after them; other
  // particles draw with the game's. Set only on a change, so that runs stay one batch.
  if (t.pt_additiveblend) {
    if (blend != kBlendAdd) GR_Set_BlendMode(blend = kBlendAdd);
  } else if (blend == kBlendAdd) {
    GR_Set_BlendMode(blend = kBlendNormal);
  }
  Draw(*sprite, frame, p.p_x + system.sy_xdraw, p.p_y + system.sy_ydraw, t.pt_xscale * size,
       t.pt_yscale * size, angle, p.p_color, p.p_alpha);
}

} // namespace

void InstallParticleState(RParticleState* state) {
  detail::ParticleStates.Install(state);
}

void ResetParticleState() {
  ParticleState() = RParticleState();
}

// ---- Types and systems -------------------------------------------------------------------------

int32_t PartType_Create() {
  auto& types = ParticleState().pa_types;
  auto slot = std::find_if(types.begin(), types.end(), [](const RParticleType& t) { return !t.pt_created; });
  if (slot == types.end()) slot = types.insert(types.end(), RParticleType());
  PartType_Clear(*slot);
  slot->pt_created = true;
  return int32_t(slot - types.begin());
}

void PartType_Destroy(int32_t id) {
  if (RParticleType* type = PartType(id)) {
    PartType_Clear(*type);
    type->pt_created = false;
  }
}

RParticleType* PartType(int32_t id) {
  auto& types = ParticleState().pa_types;
  return id >= 0 && id < int32_t(types.size()) && types[size_t(id)].pt_created ? &types[size_t(id)] : nullptr;
}

// Every field back to its default, the blend and the last colour parameters too: a type made in a
// freed slot starts as a new one.
void PartType_Clear(RParticleType& type) {
  const bool created = type.pt_created;
  type = RParticleType();
  type.pt_created = created;
}

int32_t PartSystem_Create() {
  RParticleState& state = ParticleState();
  if (state.pa_shapes.empty()) state.pa_shapes = Make_ParticleShapes();
  auto& systems = state.pa_systems;
  auto slot =
      std::find_if(systems.begin(), systems.end(), [](const RParticleSystem& s) { return !s.sy_created; });
  if (slot == systems.end()) slot = systems.insert(systems.end(), RParticleSystem());
  PartSystem_Clear(*slot);
  slot->sy_created = true;
  return int32_t(slot - systems.begin());
}

void PartSystem_Destroy(int32_t id) {
  if (RParticleSystem* system = PartSystem(id)) *system = RParticleSystem();
}

RParticleSystem* PartSystem(int32_t id) {
  auto& systems = ParticleState().pa_systems;
  return id >= 0 && id < int32_t(systems.size()) && systems[size_t(id)].sy_created ? &systems[size_t(id)]
                                                                                   : nullptr;
}

void PartSystem_Clear(RParticleSystem& system) {
  const bool created = system.sy_created;
  system = RParticleSystem();
  system.sy_created = created;
}

const CSprite* Particle_Shape(int32_t k) {
  const auto& shapes = ParticleState().pa_shapes;
  return k >= 0 && k < int32_t(shapes.size()) ? shapes[size_t(k)].get() : nullptr;
}

// ---- Particles ---------------------------------------------------------------------------------

void Particles_Create(RParticleSystem& system, double x, double y, int32_t type, int32_t number) {
  if (!PartType(type) || number <= 0) return;
  system.sy_particles.reserve(system.sy_particles.size() + size_t(number));
  for (int32_t k = 0; k < number; ++k) Add(system, type, x, y);
}

void Particles_CreateColor(RParticleSystem& system, double x, double y, int32_t type, int32_t color,
                           int32_t number) {
  const size_t first = system.sy_particles.size();
  Particles_Create(system, x, y, type, number);
  for (size_t k = first; k < system.sy_particles.size(); ++k) system.sy_particles[k].p_color = color;
}

void Emitter_Burst(RParticleSystem& system, const REmitter& e, int32_t type, int32_t number) {
  const RParticleType* t = PartType(type);
  number = Count(number);
  if (number <= 0) return;
  if (t) system.sy_particles.reserve(system.sy_particles.size() + size_t(number));
  const bool line = e.em_shape == 3;
  for (int32_t k = 0; k < number; ++k) {
    double fx = 0, fy = 0;
    for (;;) {
      fx = RangeValue(e.em_posdistr, 0, 1);
      fy = RangeValue(e.em_posdistr, 0, 1);
      if (e.em_posdistr == 2 && !line) {
        if (Random01() >= 0.5)
          fy = RangeValue(0, 0, 1);
        else
          fx = RangeValue(0, 0, 1);
      }
      if (e.em_shape == 1 && (fx - 0.5) * (fx - 0.5) + (fy - 0.5) * (fy - 0.5) > 0.25) continue;
      if (e.em_shape == 2 && std::abs(fx - 0.5) + std::abs(fy - 0.5) > 0.5) continue;
      break;
    }
    // The places are drawn even for a type that does not exist, as the random sequence has them.
    if (t)
      system.sy_particles.push_back(Born(*t, type, e.em_xmin + fx * (e.em_xmax - e.em_xmin),
                                         e.em_ymin + (line ? fx : fy) * (e.em_ymax - e.em_ymin)));
  }
}

// The stages in their order. Motion and growth are one pass when nothing acts between them: no
// particle is made, removed or drawn for in between.
void PartSystem_Update(RParticleSystem& system) {
  if (!system.sy_particles.empty()) {
    Age(system);
    const bool attractors = AnyCreated(system.sy_attractors);
    const bool between = AnyCreated(system.sy_deflectors) || AnyCreated(system.sy_changers) ||
                         AnyCreated(system.sy_destroyers);
    for (RParticle& p : system.sy_particles)
      if (const RParticleType* t = TypeOf(p.p_parttype)) {
        Move(system, p, *t, attractors);
        if (!between) Grow(p, *t);
      }
    if (between) {
      Deflect(system);
      Change(system);
      Destroy(system);
      for (RParticle& p : system.sy_particles)
        if (const RParticleType* t = TypeOf(p.p_parttype)) Grow(p, *t);
    }
  }
  // Streams: their particles first move at the next update. Emitting may add to the emitters'
  // system only, never to the emitter table, so the loop's references stay.
  for (const REmitter& e : system.sy_emitters)
    if (e.em_created && e.em_number != 0) Emitter_Burst(system, e, e.em_parttype, e.em_number);
}

void Particles_UpdateAll() {
  auto& systems = ParticleState().pa_systems;
  for (size_t id = 0; id < systems.size(); ++id)
    if (systems[id].sy_created && systems[id].sy_automaticupdate) PartSystem_Update(systems[id]);
}

// Linear interpolation for the particles, the game's setting back afterwards.
void PartSystem_Draw(const RParticleSystem& system) {
  if (system.sy_particles.empty()) return;
  const bool interpolation = GraphicsDevice().gd_states.rs_interpolation;
  if (!interpolation) GR_Set_Interpolation(true);
  int32_t blend = -1;
  const auto& particles = system.sy_particles;
  const auto one = [&](const RParticle& p) {
    if (const RParticleType* t = TypeOf(p.p_parttype)) DrawParticle(system, p, *t, blend);
  };
  if (system.sy_oldtonew)
    std::for_each(particles.begin(), particles.end(), one);
  else
    std::for_each(particles.rbegin(), particles.rend(), one);
  if (blend == kBlendAdd) GR_Set_BlendMode(kBlendNormal);
  if (!interpolation) GR_Set_Interpolation(false);
}

// ---- Among the room's depths -------------------------------------------------------------------

double Particles_HighestDepth() {
  double best = kNoDepth;
  for (const RParticleSystem& s : ParticleState().pa_systems)
    if (s.sy_created && s.sy_automaticdraw) best = std::max(best, s.sy_depth);
  return best;
}

double Particles_DepthBelow(double depth) {
  double best = kNoDepth;
  for (const RParticleSystem& s : ParticleState().pa_systems)
    if (s.sy_created && s.sy_automaticdraw && s.sy_depth < depth) best = std::max(best, s.sy_depth);
  return best;
}

void Particles_DrawAt(double depth) {
  for (const RParticleSystem& s : ParticleState().pa_systems)
    if (s.sy_created && s.sy_automaticdraw && std::abs(s.sy_depth - depth) < kDepthTolerance)
      PartSystem_Draw(s);
}

} // namespace vl
