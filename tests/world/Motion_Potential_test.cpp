// Motion planning with instances: grid cells from instances, straight and potential-field steps
// and paths around a solid wall, and the motion functions' failures.
#include "library/Path_Class.h"
#include "script/Code_Function.h"
#include "tests/world/World_Test_Support.h"
#include "world/Function_Motion.h"
#include "world/Instance_Class.h"
#include "world/Interaction_Query.h"
#include "world/Motion_Grid.h"
#include "world/Motion_Potential.h"
#include "world/Object_Class.h"
#include "world/Room_Class.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vl {
namespace {

class Motion : public test::RoomWorld {
protected:
  void SetUp() override {
    Open(10);
    wall = Object(), walker = Object(), brick = Object(wall);
  }
  static double Call(CInstance* self, const std::string& function, const std::vector<double>& args) {
    const RFunction* f = GetBuiltinFunction(FindBuiltinFunction(function));
    EXPECT_NE(f, nullptr) << function;
    std::vector<RValue> values(args.begin(), args.end());
    RValue result;
    if (f) f->f_routine(self, self, int32_t(values.size()), result, values.data());
    return result.Real();
  }

  int32_t wall = 0, walker = 0, brick = 0;
};

TEST_F(Motion, GridCellsFromInstancesWithDescendantsAndMasks) {
  Add(brick, 12, 0); // a descendant of wall, covering columns 1 and 2 of 10-pixel cells
  CGrid grid(0, 0, 4, 2, 10, 10);
  for (const auto& inst : room.r_instance) grid.AddInstance(*inst, false);
  EXPECT_EQ(grid.Cell(0, 0), CGrid::kFree);
  EXPECT_EQ(grid.Cell(1, 0), CGrid::kForbidden);
  EXPECT_EQ(grid.Cell(2, 0), CGrid::kForbidden);
  EXPECT_EQ(grid.Cell(1, 1), CGrid::kFree);
  grid.ClearAll();
  sprites.t_maskhit = false; // the box covers the cells, the mask meets none of them
  grid.AddInstance(*room.r_instance.front(), true);
  EXPECT_EQ(grid.Cell(1, 0), CGrid::kFree);
  // Through the function: wall's descendants count.
  const double id = Call(nullptr, "mp_grid_create", {0, 0, 4, 2, 10, 10});
  sprites.t_maskhit = true;
  Call(nullptr, "mp_grid_add_instances", {id, double(wall), 1});
  EXPECT_EQ(MotionGrid(int32_t(id))->Cell(2, 0), CGrid::kForbidden);
}

TEST_F(Motion, GridFunctionsRefuseBadSizesAndMissingPaths) {
  test::Reports().errors.clear();
  test::Reports().errorAnswer = EErrorAnswer::Ignore;
  EXPECT_EQ(Call(nullptr, "mp_grid_create", {0, 0, -1, 3, 10, 10}), -1);
  EXPECT_EQ(Call(nullptr, "mp_grid_create", {0, 0, 100000, 100000, 1, 1}), -1);
  EXPECT_EQ(Call(nullptr, "mp_grid_create", {0, 0, 2, 2, 0.4, 10}), 0); // made; its cells have no size
  EXPECT_EQ(Call(nullptr, "mp_grid_create", {0, 0, 2, 2, 10, 10}), 1);
  Call(nullptr, "mp_grid_destroy", {0});
  EXPECT_EQ(Call(nullptr, "mp_grid_create", {0, 0, 2, 2, 10, 10}), 0); // the lowest free id again
  EXPECT_EQ(Call(nullptr, "mp_grid_path", {0, 7, 5, 5, 15, 15, 0}), 0);
  Call(nullptr, "mp_grid_add_rectangle", {9, 0, 0, 5, 5}); // no such grid: ignored
  ASSERT_EQ(test::Reports().errors.size(), 3u);
  EXPECT_NE(test::Reports().errors[0].find("Grid size is negative."), std::string::npos);
  EXPECT_NE(test::Reports().errors[1].find("Grid size is too large."), std::string::npos);
  EXPECT_NE(test::Reports().errors[2].find("Trying to assign to a non-existing path."), std::string::npos);
  Call(nullptr, "mp_potential_settings", {0, 0, 0, 0});
  const RPotentialSettings& s = PotentialSettings();
  EXPECT_EQ(s.ps_maxrot, 1);
  EXPECT_EQ(s.ps_rotstep, 1);
  EXPECT_EQ(s.ps_ahead, 1);
  EXPECT_FALSE(s.ps_onspot);
}

TEST_F(Motion, LinearStepsStopAtSolidsButReachNearGoals) {
  CInstance* self = Add(walker, 0, 0);
  Add(wall, 30, 0, true);
  const RObstacle solid;
  EXPECT_FALSE(LinearStep(*self, 100, 0, 8, solid));
  EXPECT_EQ(self->i_x, 8);
  EXPECT_EQ(self->i_direction, 0);
  EXPECT_FALSE(LinearStep(*self, 100, 0, 20, solid)); // 28 would meet the wall: stays
  EXPECT_EQ(self->i_x, 8);
  EXPECT_TRUE(LinearStep(*self, 25, 0, 20, solid)); // the goal is near but not free: true, stays
  EXPECT_EQ(self->i_x, 8);
  EXPECT_TRUE(LinearStep(*self, 8, 0, 1, solid)); // already there
  CPath path;
  EXPECT_FALSE(LinearPath(*self, path, 100, 0, 5, solid)); // blocked on the way
  EXPECT_EQ(self->i_x, 8);                                 // and back where it was
  EXPECT_EQ(path.Point(path.Count() - 1).x, 18);
  EXPECT_TRUE(LinearPath(*self, path, 8, 40, 15, solid));
  EXPECT_EQ(path.Count(), 4); // 8,0 8,15 8,30, then the goal
  EXPECT_FALSE(LinearPath(*self, path, 8, 40, 0, solid));
}

TEST_F(Motion, PotentialStepsGoRoundAndBoxedInPathsEnd) {
  CInstance* self = Add(walker, 0, 20);
  Add(wall, 30, 20, true); // straight ahead
  const RObstacle solid;
  RPotentialSettings settings;
  EXPECT_FALSE(PotentialStep(*self, 100, 20, 10, solid, settings)); // the wall is 3 steps ahead
  EXPECT_NE(self->i_direction, 0); // turned away from the wall, within the turn
  EXPECT_LE(std::abs(self->i_direction > 180 ? self->i_direction - 360 : self->i_direction), 30);
  const double x = self->i_x, y = self->i_y, direction = self->i_direction;
  CPath path;
  EXPECT_TRUE(PotentialPath(*self, path, 100, 20, 10, 4, solid, settings));
  EXPECT_EQ(self->i_x, x);
  EXPECT_EQ(self->i_y, y);
  EXPECT_EQ(self->i_direction, direction);
  EXPECT_EQ(path.Point(path.Count() - 1).x, 100);
  // Boxed in: every direction is blocked and the path never grows; the search still ends.
  CInstance* boxed = Add(walker, 100, 100);
  for (double dx : {-10.0, 10.0})
    for (double dy : {-10.0, 0.0, 10.0}) Add(wall, 100 + dx, 100 + dy, true);
  Add(wall, 100, 90, true), Add(wall, 100, 110, true);
  EXPECT_FALSE(PotentialPath(*boxed, path, 300, 300, 5, 1.5, solid, settings));
  EXPECT_EQ(boxed->i_x, 100);
  EXPECT_FALSE(PotentialPath(*boxed, path, 300, 300, 5, 0.5, solid, settings)); // factor below 1
}

} // namespace
} // namespace vl
