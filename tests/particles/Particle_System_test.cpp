// The particle engine without drawing: ids, ageing, step and death particles, emitter regions and
// distributions, gravity, attractors, deflectors, changers, destroyers, alpha and colour through the
// life, and the functions' answers for ids that name nothing.
#include "graphics/Graphics_Color.h"
#include "library/Support_Random.h"
#include "particles/Function_Particle.h"
#include "particles/Particle_System.h"
#include "tests/library/Function_Test_Support.h"

#include <cmath>
#include <gtest/gtest.h>

namespace vl::test {
namespace {

class Particles : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    static const bool registered = (Register_Function_Particle(), true);
    (void)registered;
  }
  void SetUp() override {
    SetRandomSeed(20261214);
    type = PartType_Create();
    system = PartSystem_Create();
  }
  void TearDown() override { ResetParticleState(); }
  RParticleType& Type() { return *PartType(type); }
  RParticleSystem& System() { return *PartSystem(system); }
  std::vector<RParticle>& Live() { return System().sy_particles; }
  // One particle of the type at (x, y), its index.
  size_t One(double x, double y, int32_t t = -1) {
    Particles_Create(System(), x, y, t < 0 ? type : t, 1);
    return Live().size() - 1;
  }
  static double Call(std::string_view name, std::initializer_list<RValue> args) {
    return CallFunction(name, args).Real();
  }

  int32_t type = -1, system = -1;
};

TEST_F(Particles, IdsAreSlotsReusedAndUnknownIdsDoNothing) {
  const int32_t second = PartType_Create();
  PartType_Destroy(type);
  EXPECT_EQ(PartType_Create(), type);
  EXPECT_EQ(PartType_Create(), second + 1);
  const int32_t e0 = int32_t(Call("part_emitter_create", {RValue(system)}));
  const int32_t e1 = int32_t(Call("part_emitter_create", {RValue(system)}));
  Call("part_emitter_destroy", {RValue(system), RValue(e0)});
  EXPECT_EQ(Call("part_emitter_exists", {RValue(system), RValue(e0)}), 0);
  EXPECT_EQ(Call("part_emitter_create", {RValue(system)}), e0);
  EXPECT_EQ(e1, 1);
  for (const char* create : {"part_emitter_create", "part_attractor_create", "part_destroyer_create",
                             "part_deflector_create", "part_changer_create"})
    EXPECT_EQ(Call(create, {RValue(7)}), -1) << create;
  EXPECT_EQ(Call("part_particles_count", {RValue(-1)}), 0);
  EXPECT_EQ(Call("part_type_exists", {RValue(99)}), 0);
  Call("part_type_size", {RValue(99), RValue(1), RValue(2), RValue(3), RValue(4)}); // nothing, no error
  Call("part_emitter_burst", {RValue(system), RValue(9), RValue(type), RValue(5)});
  EXPECT_TRUE(Live().empty());
  // A cleared changer is back to no types.
  const int32_t ch = int32_t(Call("part_changer_create", {RValue(system)}));
  Call("part_changer_types", {RValue(system), RValue(ch), RValue(1), RValue(2)});
  Call("part_changer_clear", {RValue(system), RValue(ch)});
  EXPECT_EQ(System().sy_changers[size_t(ch)].ch_part1, -1);
}

// Life 1 dies at the first update; the survivors keep their order around the dead.
TEST_F(Particles, AgeingAndDeathKeepTheSurvivorsOrder) {
  const int32_t brief = PartType_Create();
  PartType(brief)->pt_lifemin = PartType(brief)->pt_lifemax = 1;
  Type().pt_lifemin = Type().pt_lifemax = 3;
  for (int32_t k = 0; k < 6; ++k) One(k, 0, k % 2 ? brief : type);
  PartSystem_Update(System());
  ASSERT_EQ(Live().size(), 3u);
  for (size_t k = 0; k < 3; ++k) EXPECT_EQ(Live()[k].p_x, 2.0 * k);
  PartSystem_Update(System());
  PartSystem_Update(System());
  EXPECT_TRUE(Live().empty());
}

// Death particles come at the dying particle's place; -3 step particles come about a third of the
// time.
TEST_F(Particles, StepAndDeathParticles) {
  const int32_t spark = PartType_Create();
  PartType(spark)->pt_lifemin = PartType(spark)->pt_lifemax = 1000;
  Type().pt_lifemin = Type().pt_lifemax = 2;
  Type().pt_deathnumber = 4, Type().pt_deathtype = spark;
  One(5, 6);
  PartSystem_Update(System());
  PartSystem_Update(System());
  ASSERT_EQ(Live().size(), 4u);
  EXPECT_EQ(Live()[0].p_parttype, spark);
  EXPECT_EQ(Live()[0].p_x, 5);

  Live().clear();
  Type().pt_lifemin = Type().pt_lifemax = 100000;
  Type().pt_stepnumber = -3, Type().pt_steptype = spark;
  for (int32_t k = 0; k < 300; ++k) One(0, 0);
  PartSystem_Update(System());
  const size_t made = Live().size() - 300;
  EXPECT_GT(made, 70u);
  EXPECT_LT(made, 130u);
}

// Every shape keeps its particles inside it; the line puts them on its diagonal; the gaussian
// crowds the middle and the inverse gaussian the ends.
TEST_F(Particles, EmitterShapesAndDistributions) {
  REmitter e;
  e.em_xmin = 100, e.em_xmax = 200, e.em_ymin = 50, e.em_ymax = 150;
  // The share of particles in the middle half across.
  const auto middleShare = [&] {
    int32_t middle = 0;
    for (const RParticle& p : Live()) middle += std::abs(p.p_x - 150) < 25;
    return double(middle) / double(Live().size());
  };
  for (int32_t distribution = 0; distribution < 3; ++distribution)
    for (int32_t shape = 0; shape < 4; ++shape) {
      Live().clear();
      e.em_shape = shape, e.em_posdistr = distribution;
      Emitter_Burst(System(), e, type, 2000);
      ASSERT_EQ(Live().size(), 2000u);
      for (const RParticle& p : Live()) {
        const double u = (p.p_x - 150) / 50, v = (p.p_y - 100) / 50;
        ASSERT_TRUE(std::abs(u) <= 1 && std::abs(v) <= 1) << shape << " " << distribution;
        if (shape == 1) {
          ASSERT_LE(u * u + v * v, 1 + 1e-9);
        } else if (shape == 2) {
          ASSERT_LE(std::abs(u) + std::abs(v), 1 + 1e-9);
        } else if (shape == 3) {
          ASSERT_NEAR(u, v, 1e-9);
        }
      }
      if (shape != 0) continue;
      const double share = middleShare();
      if (distribution == 0) {
        EXPECT_NEAR(share, 0.5, 0.05);
      } else if (distribution == 1) {
        EXPECT_GT(share, 0.6);
      } else {
        EXPECT_LT(share, 0.4);
      }
    }
  // A stream of -10 emits in about one update out of ten.
  Live().clear();
  Type().pt_lifemin = Type().pt_lifemax = 100000;
  e.em_number = -10, e.em_parttype = type, e.em_created = true;
  System().sy_emitters.push_back(e);
  for (int32_t k = 0; k < 1000; ++k) PartSystem_Update(System());
  EXPECT_GT(Live().size(), 60u);
  EXPECT_LT(Live().size(), 140u);
}

TEST_F(Particles, GravityAndAttractors) {
  Type().pt_grav = 0.5, Type().pt_gravdir = 270;
  const size_t falling = One(0, 0);
  PartSystem_Update(System());
  EXPECT_NEAR(Live()[falling].p_speed, 0.5, 1e-12);
  EXPECT_NEAR(Live()[falling].p_dir, 270, 1e-9);
  EXPECT_NEAR(Live()[falling].p_y, 0.5, 1e-12);

  // Not additive: moved towards the attractor while within its distance, own motion unchanged.
  Live().clear();
  Type().pt_grav = 0, Type().pt_spmin = Type().pt_spmax = 1, Type().pt_dirmin = Type().pt_dirmax = 0;
  RAttractor a;
  a.at_created = true, a.at_x = 10, a.at_y = 100, a.at_force = 2, a.at_dist = 50, a.at_additive = false;
  System().sy_attractors.push_back(a);
  const size_t near = One(10, 120), far = One(10, 0);
  PartSystem_Update(System());
  EXPECT_NEAR(Live()[near].p_x, 11, 1e-9);
  EXPECT_NEAR(Live()[near].p_y, 118, 1e-9);
  EXPECT_NEAR(Live()[near].p_speed, 1, 1e-9);
  EXPECT_NEAR(Live()[near].p_dir, 0, 1e-9);
  EXPECT_NEAR(Live()[far].p_y, 0, 1e-9);
  // Additive, linear: the pull joins the velocity, scaled by how near it is.
  System().sy_attractors[0].at_additive = true, System().sy_attractors[0].at_kind = 1;
  Live().clear();
  const size_t pulled = One(10, 125);
  PartSystem_Update(System());
  EXPECT_NEAR(Live()[pulled].p_speed, std::hypot(1, 2 * 0.5), 1e-9);
}

// Kind 1 bounces horizontally: a particle moving right at speed 4 comes back to where it was
// minus 4 and goes left; other kinds bounce vertically. Friction slows.
TEST_F(Particles, Deflectors) {
  Type().pt_spmin = Type().pt_spmax = 4;
  RDeflector d;
  d.df_created = true, d.df_xmin = 20, d.df_xmax = 40, d.df_ymin = 0, d.df_ymax = 40, d.df_kind = 1;
  d.df_friction = 1;
  System().sy_deflectors.push_back(d);
  const size_t p = One(18, 10);
  PartSystem_Update(System());
  EXPECT_NEAR(Live()[p].p_x, 14, 1e-9);
  EXPECT_NEAR(Live()[p].p_dir, 180, 1e-9);
  EXPECT_NEAR(Live()[p].p_speed, 3, 1e-9);
  PartSystem_Update(System());
  EXPECT_NEAR(Live()[p].p_x, 11, 1e-9);

  System().sy_deflectors[0].df_kind = 0;
  Type().pt_dirmin = Type().pt_dirmax = 270;
  Live().clear();
  const size_t q = One(30, -2);
  PartSystem_Update(System());
  EXPECT_NEAR(Live()[q].p_y, -6, 1e-9);
  EXPECT_NEAR(Live()[q].p_dir, 90, 1e-9);
}

// The ellipse keeps the rectangle's corners; the line shape destroys nothing.
TEST_F(Particles, DestroyerShapes) {
  RDestroyer d;
  d.de_created = true, d.de_xmin = 0, d.de_xmax = 100, d.de_ymin = 0, d.de_ymax = 100, d.de_shape = 1;
  System().sy_destroyers.push_back(d);
  for (auto [x, y] : {std::pair{50.0, 50.0}, {2.0, 2.0}, {98.0, 98.0}, {50.0, 1.0}, {150.0, 50.0}}) One(x, y);
  PartSystem_Update(System());
  ASSERT_EQ(Live().size(), 3u);
  EXPECT_EQ(Live()[0].p_x, 2);
  EXPECT_EQ(Live()[1].p_x, 98);
  EXPECT_EQ(Live()[2].p_x, 150);
  System().sy_destroyers[0].de_shape = 3;
  One(50, 50);
  PartSystem_Update(System());
  EXPECT_EQ(Live().size(), 4u);
}

// All, look only, or motion only; age and lifetime stay unless the whole particle is replaced.
TEST_F(Particles, ChangerKinds) {
  const int32_t to = PartType_Create();
  RParticleType& t = *PartType(to);
  t.pt_sizemin = t.pt_sizemax = 3, t.pt_spmin = t.pt_spmax = 2, t.pt_dirmin = t.pt_dirmax = 90;
  t.pt_lifemin = t.pt_lifemax = 50;
  RChanger ch;
  ch.ch_created = true, ch.ch_xmin = 0, ch.ch_xmax = 10, ch.ch_ymin = 0, ch.ch_ymax = 10;
  ch.ch_part1 = type, ch.ch_part2 = to;
  System().sy_changers.push_back(ch);
  for (int32_t kind = 0; kind < 3; ++kind) {
    Live().clear();
    System().sy_changers[0].ch_kind = kind;
    const size_t p = One(5, 5);
    PartSystem_Update(System());
    const RParticle& r = Live()[p];
    EXPECT_EQ(r.p_parttype, to) << kind;
    EXPECT_EQ(r.p_size, kind == 2 ? 1 : 3) << kind;
    EXPECT_EQ(r.p_speed, kind == 1 ? 0 : 2) << kind;
    EXPECT_EQ(r.p_lifetime, kind == 0 ? 50 : 100) << kind;
    EXPECT_EQ(r.p_age, kind == 0 ? 0 : 1) << kind;
  }
}

// alpha2(1, 0): 1 at birth, a half at half life, near 0 at the end; the given colour stays in
// mode 0 but follows the type in mode 1.
TEST_F(Particles, AlphaAndColourThroughTheLife) {
  Call("part_type_alpha2", {RValue(type), RValue(1), RValue(0)});
  Type().pt_lifemin = Type().pt_lifemax = 10;
  const size_t p = One(0, 0);
  EXPECT_EQ(Live()[p].p_alpha, 1);
  for (int32_t k = 0; k < 5; ++k) PartSystem_Update(System());
  EXPECT_NEAR(Live()[p].p_alpha, 0.5, 1e-12);
  for (int32_t k = 0; k < 4; ++k) PartSystem_Update(System());
  EXPECT_NEAR(Live()[p].p_alpha, 0.1, 1e-12);

  Live().clear();
  Call("part_type_color2", {RValue(type), RValue(255), RValue(0xFF0000)});
  Particles_CreateColor(System(), 0, 0, type, 0x00FF00, 1);
  EXPECT_EQ(Live()[0].p_color, 0x00FF00);
  Type().pt_colmode = 0;
  PartSystem_Update(System());
  EXPECT_EQ(Live()[0].p_color, 0x00FF00);
  Type().pt_colmode = 1;
  PartSystem_Update(System());
  EXPECT_EQ(Live()[0].p_color, MergeColor(255, 0xFF0000, 0.2));
}

} // namespace
} // namespace vl::test
