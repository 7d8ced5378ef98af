// The motion-planning grid: cells of room rectangles, and the breadth-first path with its order of
// expansion and walk back, on grids whose paths are known by hand.
#include "library/Path_Class.h"
#include "world/Motion_Grid.h"

#include <array>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace vl::test {
namespace {

using RPoints = std::vector<std::pair<double, double>>;

RPoints PointsOf(const CPath& path) {
  RPoints points;
  for (int32_t i = 0; i < path.Count(); ++i) points.emplace_back(path.Point(i).x, path.Point(i).y);
  return points;
}

// Four columns and three rows of 10-pixel cells at the room's origin.
CGrid Grid() {
  return CGrid(0, 0, 4, 3, 10, 10);
}

TEST(MotionGrid, PathsAreTheOnesTheSearchOrderGives) {
  CGrid grid = Grid();
  CPath path;
  ASSERT_TRUE(grid.FindPath(path, 5, 5, 35, 25, false));
  // Walking back, left comes first: along the bottom row, then up the left column.
  EXPECT_EQ(PointsOf(path), (RPoints{{5, 5}, {5, 15}, {5, 25}, {15, 25}, {25, 25}, {35, 25}}));
  EXPECT_EQ(path.i_kind, 0);
  EXPECT_FALSE(path.i_closed);
  EXPECT_EQ(path.Point(0).speed, 100);
  ASSERT_TRUE(grid.FindPath(path, 5, 5, 35, 25, true));
  EXPECT_EQ(PointsOf(path), (RPoints{{5, 5}, {15, 15}, {25, 25}, {35, 25}}));
  // Diagonal neighbours without diagonals: through the left neighbour of the goal.
  ASSERT_TRUE(grid.FindPath(path, 5, 5, 15, 15, false));
  EXPECT_EQ(PointsOf(path), (RPoints{{5, 5}, {5, 15}, {15, 15}}));
  // The same cell: the start and the goal only.
  ASSERT_TRUE(grid.FindPath(path, 1, 2, 8, 9, true));
  EXPECT_EQ(PointsOf(path), (RPoints{{1, 2}, {8, 9}}));
}

TEST(MotionGrid, DiagonalsNeverCutAForbiddenCorner) {
  CGrid grid = Grid();
  grid.AddCell(1, 0);
  CPath path;
  ASSERT_TRUE(grid.FindPath(path, 5, 5, 15, 15, true));
  EXPECT_EQ(PointsOf(path), (RPoints{{5, 5}, {5, 15}, {15, 15}}));
}

TEST(MotionGrid, FailuresLeaveThePathAndTheCells) {
  CGrid grid = Grid();
  grid.AddRectangle(25, -40, 20, 400); // column 2 whole: a wall
  CPath path;
  path.AddPoint(1, 1, 50);
  for (const auto& [xs, ys, xg, yg] :
       std::vector<std::array<int32_t, 4>>{{5, 5, 35, 5},   // behind the wall
                                           {-1, 5, 5, 5},   // start outside
                                           {5, 5, 40, 5},   // goal outside (one past the last column)
                                           {25, 5, 5, 5},   // start forbidden
                                           {5, 5, 25, 25}}) // goal forbidden
    EXPECT_FALSE(grid.FindPath(path, xs, ys, xg, yg, true)) << xs << "," << ys << " " << xg << "," << yg;
  EXPECT_EQ(PointsOf(path), (RPoints{{1, 1}}));
  for (int32_t i = 0; i < 4; ++i)
    for (int32_t j = 0; j < 3; ++j) EXPECT_EQ(grid.Cell(i, j), i == 2 ? CGrid::kForbidden : CGrid::kFree);
}

TEST(MotionGrid, RectanglesTakeTheCellsTheyTouch) {
  CGrid grid = Grid();
  grid.AddRectangle(12, 3, -5, -5); // corners in any order; a little left of the grid is column 0
  EXPECT_EQ(grid.Cell(0, 0), CGrid::kForbidden);
  EXPECT_EQ(grid.Cell(1, 0), CGrid::kForbidden);
  EXPECT_EQ(grid.Cell(2, 0), CGrid::kFree);
  EXPECT_EQ(grid.Cell(0, 1), CGrid::kFree);
  grid.AddRectangle(-30, -30, -15, -15); // wholly outside: nothing
  grid.AddRectangle(100, 0, 120, 5);
  EXPECT_EQ(grid.Cell(3, 0), CGrid::kFree);
  grid.ClearRectangle(0, 0, 39, 29);
  EXPECT_EQ(grid.Cell(0, 0), CGrid::kFree);
  grid.AddCell(4, 0); // outside: ignored
  grid.AddCell(3, 2);
  EXPECT_EQ(grid.Cell(3, 2), CGrid::kForbidden);
  grid.ClearAll();
  EXPECT_EQ(grid.Cell(3, 2), CGrid::kFree);
}

TEST(MotionGrid, CellsOfNoSizeHaveNoPlace) {
  CGrid grid(0, 0, 3, 3, 0, 10);
  grid.AddRectangle(0, 0, 100, 100);
  EXPECT_EQ(grid.Cell(0, 0), CGrid::kFree);
  CPath path;
  EXPECT_FALSE(grid.FindPath(path, 0, 0, 0, 0, false));
  EXPECT_FALSE(grid.HasPlace());
}

} // namespace
} // namespace vl::test
