// The interaction functions on a room of 16 x 16 instances: place and shape tests with their
// selectors, finding and measuring, the moves and bounces, and deactivation with its order.
#include "library/Support_Random.h"
#include "tests/world/World_Test_Support.h"
#include "world/Instance_Class.h"
#include "world/Interaction_Motion.h"
#include "world/Interaction_Query.h"
#include "world/Object_Class.h"
#include "world/Query_Grid.h"
#include "world/Room_Class.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace vl {
namespace {

// Each test starts with a 200 by 100 room and four objects; child is made from thing, so the tests
// can count on child being a descendant of thing.
class Interaction : public test::RoomWorld {
protected:
  void SetUp() override {
    Open(16);
    room.r_width = 200, room.r_height = 100;
    wall = Object(), ball = Object(), thing = Object(), child = Object(thing);
  }
  // Lists the ids of the active instances in room order, space-separated and less 100000. The
  // first instance added reads as 1, so four instances with the second and third deactivated give
  // "1 4".
  std::string ActiveIds() const {
    std::string ids;
    for (const auto& inst : room.r_instance)
      ids += (ids.empty() ? "" : " ") + std::to_string(inst->i_id - 100000);
    return ids;
  }

  // Object indices, filled in by SetUp before each test.
  int32_t wall = 0, ball = 0, thing = 0, child = 0;
};

// Only solids block Place_Free, while Place_Empty counts every instance. The ball's box spans 16
// pixels from its position, so at (10, 0) it covers x 10..25 and meets the solid at 20. At (0, 30)
// it covers y 30..45 and meets the loose instance at y 40.
TEST_F(Interaction, PlaceTestsSkipSelfAndMarkedAndCountSolidsOnlyWhereAsked) {
  CInstance* self = Add(ball, 0, 0);
  CInstance* solid = Add(wall, 20, 0, true);
  CInstance* loose = Add(thing, 0, 40);
  EXPECT_TRUE(Place_Free(self, 0, 0)); // itself is no obstacle
  EXPECT_FALSE(Place_Free(self, 10, 0));
  EXPECT_TRUE(Place_Free(self, 0, 30));   // not solid
  EXPECT_FALSE(Place_Empty(self, 0, 30)); // but there
  EXPECT_EQ(self->i_x, 0);                // and self is back
  EXPECT_EQ(Instance_Place(self, 10, 0, wall), solid->i_id);
  EXPECT_EQ(Instance_Place(self, 0, 30, thing), loose->i_id);
  EXPECT_EQ(Instance_Place(self, 10, 0, thing), kNoone);
  // A marked instance is passed over as if it were gone, so the same place is now free.
  solid->i_marked = true;
  EXPECT_TRUE(Place_Free(self, 10, 0));
  // (25, 5) lies only inside the marked solid's box, so no instance is found there.
  EXPECT_TRUE(Position_Empty(25, 5));
  EXPECT_EQ(Instance_Position(5, 45, thing), loose->i_id);
  // 32.0004 is still accepted as on the 16-pixel grid, while 33 is a whole pixel off it.
  EXPECT_TRUE(Place_Snapped(Add(ball, 32.0004, 48), 16, 16));
  EXPECT_FALSE(Place_Snapped(Add(ball, 33, 48), 16, 0));
}

// Far beyond any room and scaled past the integers boxes are kept in, instances still meet.
TEST_F(Interaction, InstancesFarOutStillMeet) {
  CInstance* self = Add(ball, 3e9, 0);
  CInstance* other = Add(thing, 3e9 + 4, 0);
  EXPECT_EQ(Instance_Place(self, 3e9, 0, thing), other->i_id);
  EXPECT_TRUE(self->Collision_Instance(*other, false));
  // With an x scale of 1e10 and self moved to 0, its box reaches far past 3e9 and still takes in
  // the other instance there.
  self->i_imagescalex = 1e10;
  self->SetPosition(0, 0);
  EXPECT_EQ(Instance_Place(self, 0, 0, thing), other->i_id);
}

// Each row pairs a selector with the id a point query at (5, 5) should return. The selector can be
// everyone, an object or its parent, an instance id, or values that select nothing. other sits at
// x 100, so the point never reaches it.
TEST_F(Interaction, SelectorsOfTheShapeQueries) {
  CInstance* self = Add(ball, 0, 0);
  CInstance* kid = Add(child, 0, 0);
  CInstance* other = Add(wall, 100, 0);
  struct RCase {
    int32_t obj;
    bool notme;
    int32_t found;
  };
  const RCase cases[] = {
      {kSelectAll, false, self->i_id}, // collision_point may find self
      {kSelectAll, true, kid->i_id},
      {thing, false, kid->i_id}, // through the parent
      {child, false, kid->i_id},
      {kid->i_id, false, kid->i_id},
      {ball, true, kNoone},
      {-1, false, kNoone},
      {-2, false, kNoone},
      {wall, false, kNoone},
      {other->i_id, false, kNoone},
      {12345, false, kNoone},
  };
  // The point lies inside both self's and kid's boxes, so notme alone decides whether self can be
  // the answer.
  for (const RCase& c : cases)
    EXPECT_EQ(Collision_Shape(self, EShape::kPoint, 5, 5, 0, 0, c.obj, true, c.notme), c.found)
        << c.obj << " " << c.notme;
  // The rectangle spans x 90..120 and covers other's box, which starts at x 100.
  EXPECT_EQ(Collision_Shape(self, EShape::kRectangle, 90, -5, 120, 5, kSelectAll, false, false), other->i_id);
  // The line at y 8 crosses x 100..115, where other's box lies.
  EXPECT_EQ(Collision_Shape(self, EShape::kLine, 50, 8, 150, 8, kSelectAll, false, false), other->i_id);
  // The ellipse lies in the empty area between self at the origin and other at x 100.
  EXPECT_EQ(Collision_Shape(self, EShape::kEllipse, 40, 40, 60, 60, kSelectAll, false, false), kNoone);
  kid->i_deactivated = true; // only active instances are found, even by id
  EXPECT_EQ(Collision_Shape(self, EShape::kPoint, 5, 5, 0, 0, kid->i_id, true, false), kNoone);
}

TEST_F(Interaction, FindingCountingAndMeasuring) {
  CInstance* self = Add(ball, 0, 0);
  EXPECT_EQ(Instance_Nearest(0, 0, thing, false), kNoone);
  CInstance* far = Add(thing, 200000, 0);
  EXPECT_EQ(Instance_Nearest(0, 0, thing, false), kNoone); // beyond 100000 pixels
  EXPECT_EQ(Instance_Nearest(0, 0, thing, true), far->i_id);
  CInstance* a = Add(child, 30, 40);
  CInstance* b = Add(thing, 30, 40); // as near: the first stays
  EXPECT_EQ(Instance_Nearest(0, 0, thing, false), a->i_id);
  // An instance id is not taken as a selector here: nothing is found even though a exists.
  EXPECT_EQ(Instance_Nearest(0, 0, a->i_id, false), kNoone);
  // From (1, 1) self at (0, 0) is the nearest of all instances.
  EXPECT_EQ(Instance_Nearest(1, 1, kSelectAll, false), self->i_id);

  // far, a and b each count, a through its parent thing; 115 adds self.
  EXPECT_EQ(Instance_Number(self, nullptr, thing), 3);
  EXPECT_EQ(Instance_Number(self, nullptr, kSelectAll), 4);
  EXPECT_EQ(Instance_Number(self, nullptr, -2), 0);
  EXPECT_TRUE(Instance_Exists(self, nullptr, -1));
  // Once b is marked, it drops out of the count by object and the count by its own id.
  b->i_marked = true;
  EXPECT_EQ(Instance_Number(self, nullptr, thing), 2);
  EXPECT_EQ(Instance_Number(self, nullptr, b->i_id), 0);
  EXPECT_EQ(Instance_Find(thing, 1), a->i_id); // the recursive list, in room order
  EXPECT_EQ(Instance_Find(thing, 2), kNoone);  // two unmarked
  EXPECT_EQ(Instance_Find(a->i_id, 0), a->i_id);
  EXPECT_EQ(Instance_Find(a->i_id, 1), kNoone);

  EXPECT_DOUBLE_EQ(Distance_To_Point(self, 10, 10), 0);
  EXPECT_DOUBLE_EQ(Distance_To_Point(self, 18, 19), 5); // from the box's corner (15, 15)
  EXPECT_DOUBLE_EQ(Distance_To_Object(self, nullptr, thing), std::hypot(15, 25)); // to a's box at (30, 40)
  // Passing a as the other instance gives the same distance as selecting it by id.
  EXPECT_DOUBLE_EQ(Distance_To_Object(self, a, -2), Distance_To_Object(self, nullptr, a->i_id));
  // Measuring to self and measuring to an object with no instances both give 1000000.
  EXPECT_DOUBLE_EQ(Distance_To_Object(self, self, -2), 1000000);
  EXPECT_DOUBLE_EQ(Distance_To_Object(self, nullptr, wall), 1000000);
}

TEST_F(Interaction, ContactOutsideSnapAndWrap) {
  CInstance* self = Add(ball, 0, 0);
  Add(wall, 40, 0, true);
  // Direction 0 moves right; the ball's 16-pixel box then ends at x 39, so the ball stops at 24.
  Move_Contact(self, 0, -1, true);
  EXPECT_EQ(self->i_x, 24);        // one pixel short of the wall's box at 40
  Move_Contact(self, 0, -1, true); // no room to move
  EXPECT_EQ(self->i_x, 24);
  self->SetPosition(0, 50);
  Move_Contact(self, 0, 0, true); // maxdist 0: at most 1000 pixels
  EXPECT_EQ(self->i_x, 1000);

  self->SetPosition(30, 0);
  // From 30 the box (30..45) overlaps the wall at 40. Moving left at 180 degrees ends at 24, the
  // first place where it is clear.
  EXPECT_TRUE(Move_Outside(self, 180, -1, true));
  EXPECT_EQ(self->i_x, 24);
  EXPECT_TRUE(Move_Outside(self, 180, 5, true)); // already outside: stays
  EXPECT_EQ(self->i_x, 24);
  self->SetPosition(38, 0);
  // From 38 a limit of 3 pixels reaches only 35, where the box (35..50) still overlaps the wall.
  // The call reports failure yet keeps the partial move.
  EXPECT_FALSE(Move_Outside(self, 180, 3, true));
  EXPECT_EQ(self->i_x, 35);

  self->SetPosition(24, 40);
  Move_Snap(self, 16, 0); // 1.5 rounds to even
  EXPECT_EQ(self->i_x, 32);
  self->SetPosition(-0.5, 50);
  // -0.5 leaves the 200-wide room on the left and reappears at 199.5; y stays inside, so it is
  // unchanged.
  Move_Wrap(self, true, true, 0);
  EXPECT_EQ(self->i_x, 199.5);
  EXPECT_EQ(self->i_y, 50);
}

TEST_F(Interaction, BouncesOffWallsAndCorners) {
  struct RCase {
    const char* what;
    std::vector<std::pair<double, double>> walls;
    double hspeed, vspeed;
    bool advanced;
    double hafter, vafter;
  };
  // With the ball's 16-pixel box at the origin, a wall at (20, 0) is met by the horizontal step of
  // 8 (box 8..23). A wall at (20, 20) is met only when both steps are taken together.
  const RCase cases[] = {
      {"wall to the right", {{20, 0}}, 8, 2, false, -8, 2},
      {"floor", {{0, 20}}, 2, 8, false, 2, -8},
      {"corner only", {{20, 20}}, 8, 8, false, -8, -8},
      {"inside a corner", {{20, 0}, {0, 20}}, 8, 8, false, -8, -8},
      {"free", {}, 8, 8, false, 8, 8},
      {"advanced, wall to the right", {{20, -40}, {20, -20}, {20, 0}, {20, 20}, {20, 40}}, 8, 0, true, -8, 0},
  };
  for (const RCase& c : cases) {
    // Each case starts from an empty room so that walls of earlier cases do not remain.
    room.ClearInstances();
    CInstance* self = Add(ball, 0, 0);
    for (auto [x, y] : c.walls) Add(wall, x, y, true);
    self->SetHSpeed(c.hspeed);
    self->SetVSpeed(c.vspeed);
    Move_Bounce(self, c.advanced, true);
    EXPECT_NEAR(self->i_hspeed, c.hafter, 1e-9) << c.what;
    EXPECT_NEAR(self->i_vspeed, c.vafter, 1e-9) << c.what;
  }
}

// The sprite is 300 by 10, wider than the 200-pixel room, so x keeps its value of 7. y is a
// multiple of 10 no greater than 90, which is 100 less the box height of 10. The 16-wide ball
// lands on a multiple of 8 no greater than 184.
TEST_F(Interaction, RandomPlacesKeepACoordinateTheBoxCannotFit) {
  sprites.t_sprites[1] = RSpriteShape{1, RBounds{0, 0, 299, 9}, 0, 0}; // wider than the room
  Objects().Get(thing)->o_spriteindex = 1;
  CInstance* wide = Add(thing, 7, 0);
  // A fixed seed makes the random places the same on every run.
  SetRandomSeed(1);
  Move_Random(wide, 0, 10);
  EXPECT_EQ(wide->i_x, 7);
  EXPECT_EQ(std::fmod(wide->i_y, 10), 0);
  EXPECT_LT(wide->i_y, 91);
  CInstance* small = Add(ball, 0, 0);
  Move_Random(small, 8, 0);
  EXPECT_EQ(std::fmod(small->i_x, 8), 0);
  EXPECT_LT(small->i_x, 185);
}

TEST_F(Interaction, DeactivationKeepsOrderAndActivationFollowsParents) {
  CInstance* self = Add(ball, 0, 0);
  // In order of creation: 1 is self (ball), 2 thing, 3 child and 4 wall.
  Add(thing, 50, 0), Add(child, 100, 50), Add(wall, 150, 50);
  Deactivate_Object(self, nullptr, thing); // with its child
  EXPECT_EQ(ActiveIds(), "1 4");
  Activate_All();
  // Reactivated instances go to the end of the active list, behind those that stayed active.
  EXPECT_EQ(ActiveIds(), "1 4 2 3");
  // Selecting everyone deactivates self too, leaving the list empty.
  Deactivate_Object(self, nullptr, kSelectAll);
  EXPECT_EQ(ActiveIds(), "");
  Activate_Object(self, nullptr, kSelectAll); // back at the end, in deactivation order
  EXPECT_EQ(ActiveIds(), "1 4 2 3");
  // The region spans x 40..120 and y 0..40. 2 at (50, 0) is inside, while 3 at (100, 50) lies
  // below it.
  Deactivate_Region(self, 40, 0, 80, 40, true, false); // 2 by its box
  EXPECT_EQ(ActiveIds(), "1 4 3");
  // Deactivating outside the region takes 3 and 4; self is spared, and 2 is already inactive.
  Deactivate_Region(self, 40, 0, 80, 40, false, true); // all outside but self
  EXPECT_EQ(ActiveIds(), "1");
  Activate_Object(self, nullptr, child);
  EXPECT_EQ(ActiveIds(), "1 3");
  // The region spans x 140..240 and y 40..140, which holds only the wall at (150, 50).
  Activate_Region(140, 40, 100, 100, true);
  EXPECT_EQ(ActiveIds(), "1 3 4");
  Deactivate_All(self, true);
  EXPECT_EQ(ActiveIds(), "1");
  EXPECT_FALSE(Instance_Exists(self, nullptr, thing));
}

// The grids give exactly the scan's answers while instances move, appear, are marked and leave the
// active list between queries.
TEST_F(Interaction, GridsAnswerAsTheScanDoes) {
  // child gets a 40 by 8 shape so that not every instance has the same box.
  sprites.t_sprites[1] = RSpriteShape{1, RBounds{0, 0, 39, 7}, 0, 0};
  Objects().Get(child)->o_spriteindex = 1;
  const int32_t bare = Object();
  Objects().Get(bare)->o_spriteindex = -1; // no shape
  const int32_t objects[] = {wall, ball, thing, child, bare};
  std::mt19937 random(7);
  const auto pick = [&](int32_t n) { return int32_t(random() % uint32_t(n)); };
  // Coordinates run from -50 to 349.9 in steps of 0.1, so instances and queries reach past every
  // edge of the room.
  const auto coordinate = [&] { return double(pick(4000)) / 10 - 50; };
  // 300 instances to start with, about a third of them solid.
  for (int32_t i = 0; i < 300; ++i) Add(objects[pick(5)], coordinate(), coordinate(), pick(3) == 0);
  int32_t mismatches = 0;
  for (int32_t round = 0; round < 3000; ++round) {
    // Out of 20: 12 move an instance, 3 add one, 1 marks one, 2 deactivate a 30 by 30 region and 2
    // activate a 60 by 60 region.
    const int32_t change = pick(20);
    CInstance* some = room.Number() ? room.Instance(pick(room.Number())) : nullptr;
    if (change < 12 && some) {
      some->SetPosition(coordinate(), coordinate());
    } else if (change < 15) {
      Add(objects[pick(5)], coordinate(), coordinate(), pick(3) == 0);
    } else if (change < 16 && some) {
      some->i_marked = true;
    } else if (change < 18) {
      Deactivate_Region(nullptr, coordinate(), coordinate(), 30, 30, true, false);
    } else {
      Activate_Region(coordinate(), coordinate(), 60, 60, true);
    }
    CInstance* self = room.Number() ? room.Instance(pick(room.Number())) : nullptr;
    if (!self) continue;
    const double x = coordinate(), y = coordinate(), x2 = coordinate(), y2 = coordinate();
    const int32_t obj = pick(3) == 0 ? kSelectAll : objects[pick(5)];
    const EShape shape = EShape(pick(4));
    const bool prec = pick(2), notme = pick(2);
    const auto answers = [&] {
      return std::vector<double>{double(Place_Free(self, x, y)),
                                 double(Place_Empty(self, x, y)),
                                 double(Instance_Place(self, x, y, obj)),
                                 double(Position_Empty(x, y)),
                                 double(Instance_Position(x, y, obj)),
                                 double(Collision_Shape(self, shape, x, y, x2, y2, obj, prec, notme))};
    };
    // The same questions are asked first with the grids and then by scanning, and grids are
    // switched back on before the next round changes anything.
    const std::vector<double> grid = answers();
    SetQueryGrids(false);
    const std::vector<double> scan = answers();
    SetQueryGrids(true);
    // Only the first five failing rounds are reported, so a broken grid does not flood the output.
    if (grid != scan && ++mismatches <= 5) ADD_FAILURE() << "round " << round;
  }
  EXPECT_EQ(mismatches, 0);
  // Keeps the comparison meaningful: the run must end with a well-filled room, not one emptied by
  // deactivation.
  EXPECT_GT(room.Number(), 100);
}

} // namespace
} // namespace vl
