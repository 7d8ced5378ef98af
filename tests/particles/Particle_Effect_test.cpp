// The ready-made effects: how many particles each kind and size makes, their lifetimes and changes
// at room speeds 30 and 60, the two systems and the 35 types they keep, and clearing.
#include "library/Support_Random.h"
#include "particles/Particle_Effect.h"
#include "particles/Particle_System.h"
#include "tests/library/Function_Test_Support.h"
#include "world/Room_Class.h"
#include "world/Variable_World.h"
#include "world/World_Run.h"
#include "world/World_State.h"

#include <gtest/gtest.h>

namespace vl::test {
namespace {

class Effects : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    static const bool registered = (Register_Function_Effect(), true);
    (void)registered;
  }
  void SetUp() override {
    SetRandomSeed(7);
    room.r_width = 640, room.r_height = 480, room.r_speed = 30;
    PlayState().ps_room = &room;
  }
  void TearDown() override {
    ResetParticleState();
    ResetWorldState();
  }
  static RParticleSystem& Below() { return *PartSystem(ParticleState().pa_effectbelow); }
  static RParticleSystem& Above() { return *PartSystem(ParticleState().pa_effectabove); }

  CRoom room;
};

struct REffectCase {
  int32_t ec_kind, ec_size, ec_speed, ec_fps;
  size_t ec_count;
  int32_t ec_lifemin, ec_lifemax; // over the particles made
  double ec_sizeincr;             // of the first particle's type
};

TEST_F(Effects, CountsLifetimesAndChangesByKindSizeAndSpeed) {
  const REffectCase cases[] = {
      {1, 0, 30, 30, 1, 10, 12, 0.15},   {1, 0, 60, 60, 1, 20, 24, 0.075}, // e = 1/2
      {1, 0, 60, 40, 1, 13, 16, 0.1125},                                   // e = 30/40
      {1, 0, 60, 0, 1, 10, 12, 0.15},                                      // no frames counted yet
      {0, 1, 30, 30, 21, 12, 17, 0.1},   {3, 2, 30, 30, 250, 30, 40, 0},    {3, 5, 30, 30, 150, 20, 30, 0},
      {4, 0, 30, 30, 6, 25, 25, -0.01},  {5, 2, 30, 30, 16, 50, 50, -0.01}, {9, 1, 30, 30, 1, 100, 100, 0},
      {10, 1, 30, 30, 5, 96, 96, 0},     {11, 2, 30, 30, 7, 240, 240, 0},   {12, 1, 30, 30, 0, 0, 0, 0},
  };
  for (const REffectCase& c : cases) {
    room.r_speed = c.ec_speed;
    GameVariables().gv_fps = c.ec_fps;
    Effect_Create(false, c.ec_kind, 100, 100, c.ec_size, 0xFF);
    const auto& made = Below().sy_particles;
    const std::string label = "kind " + std::to_string(c.ec_kind) + " size " + std::to_string(c.ec_size) +
                              " at " + std::to_string(c.ec_speed) + "/" + std::to_string(c.ec_fps);
    ASSERT_EQ(made.size(), c.ec_count) << label;
    for (const RParticle& p : made) {
      EXPECT_GE(p.p_lifetime, c.ec_lifemin) << label;
      EXPECT_LE(p.p_lifetime, c.ec_lifemax) << label;
    }
    if (!made.empty()) {
      EXPECT_DOUBLE_EQ(PartType(made[0].p_parttype)->pt_sizeincr, c.ec_sizeincr) << label;
    }
    Effect_Clear();
  }
}

// Kind 0 ends with one black particle; kind 4 scatters within its half-width; above and below are
// the two systems at their depths, and clearing empties both.
TEST_F(Effects, ColoursPlacesAndSystems) {
  Effect_Create(true, 0, 50, 60, 0, 0x00FF00);
  ASSERT_EQ(Above().sy_particles.size(), 21u);
  EXPECT_EQ(Above().sy_particles[0].p_color, 0x00FF00);
  EXPECT_EQ(Above().sy_particles[20].p_color, 0);
  EXPECT_EQ(Above().sy_depth, -100000);
  EXPECT_EQ(Below().sy_depth, 100000);
  EXPECT_TRUE(Below().sy_particles.empty());
  Effect_Create(false, 4, 200, 300, 0, 0);
  for (const RParticle& p : Below().sy_particles) {
    EXPECT_TRUE(p.p_x >= 195 && p.p_x < 205) << p.p_x;
    EXPECT_TRUE(p.p_y >= 295 && p.p_y < 305) << p.p_y;
  }
  CallFunction("effect_clear", {});
  EXPECT_TRUE(Above().sy_particles.empty() && Below().sy_particles.empty());
}

// The 35 types take the lowest ids at the first effect, even one of a kind that does not exist; a
// destroyed system is made again.
TEST_F(Effects, TypesAndSystemsAreMadeOnceAtTheFirstEffect) {
  Effect_Create(false, 12, 0, 0, 1, 0);
  EXPECT_EQ(PartType_Create(), 35);
  const int32_t below = ParticleState().pa_effectbelow;
  PartSystem_Destroy(below);
  Effect_Create(false, 1, 0, 0, 1, 0);
  EXPECT_EQ(Below().sy_particles.size(), 1u);
  EXPECT_EQ(PartType_Create(), 36);
}

} // namespace
} // namespace vl::test
