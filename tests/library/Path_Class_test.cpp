/*
 * Exercises CPath, a list of points with speeds that is straight or smoothed, open or closed, and
 * CPathList, a numbered list of named paths read from a stream section. Square gives a 100-unit
 * square that tests the derived point list (IntCount, IntPoints), Length and GetPosition, where t
 * goes from 0 to 1 along the path's length. The later tests cover setter limits, index checks on
 * editing, the geometric transforms, and loading, adding, duplicating, assigning and deleting list
 * entries.
 */
#include "data/Support_Stream.h"
#include "library/Path_Class.h"

#include <gtest/gtest.h>

namespace vl {
namespace {

// Corners go in order (0,0), (100,0), (100,100), (0,100), each with speed 100; kind 0 gives
// straight sides and kind 1 a smoothed curve in the tests below.
CPath Square(int32_t kind, bool closed) {
  CPath path;
  path.i_kind = kind;
  path.SetClosed(closed);
  for (auto [x, y] : {std::pair{0, 0}, {100, 0}, {100, 100}, {0, 100}}) path.AddPoint(x, y, 100);
  return path;
}

// Compares the position at fraction t to within 1e-9 and puts t in any failure message.
void ExpectAt(const CPath& path, double t, double x, double y) {
  const RWayPoint p = path.GetPosition(t);
  EXPECT_NEAR(p.x, x, 1e-9) << "t = " << t;
  EXPECT_NEAR(p.y, y, 1e-9) << "t = " << t;
}

TEST(Path, NewPathIsEmptyStraightClosedWithPrecisionFour) {
  CPath path;
  EXPECT_EQ(path.Count(), 0);
  EXPECT_EQ(path.i_kind, 0);
  EXPECT_TRUE(path.i_closed);
  EXPECT_EQ(path.i_precision, 4);
  // Even with no points, a position comes back, with x 0 and speed 100.
  const RWayPoint p = path.GetPosition(0.5);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.speed, 100);
}

TEST(Path, ClosedStraightSquare) {
  const CPath path = Square(0, true);
  // Closing adds a side back to the first corner: 5 points and 4 * 100 = 400 long, so t 0.5 is 200
  // along at (100,100) and t 0.125 is 50 along the first side.
  EXPECT_EQ(path.IntCount(), 5);
  EXPECT_DOUBLE_EQ(path.Length(), 400);
  ExpectAt(path, 0.5, 100, 100);
  ExpectAt(path, 0.125, 50, 0);
  ExpectAt(path, 0.875, 0, 50);
  ExpectAt(path, 1, 0, 0); // back at the start
}

TEST(Path, OpenStraightSquareEndsAtItsLastPoint) {
  const CPath path = Square(0, false);
  // Open, the square has three sides, so 4 points and a length of 300.
  EXPECT_EQ(path.IntCount(), 4);
  EXPECT_DOUBLE_EQ(path.Length(), 300);
  ExpectAt(path, 1, 0, 100);
}

TEST(Path, PositionOutsideZeroToOneIsClamped) {
  const CPath path = Square(0, false);
  ExpectAt(path, -1, 0, 0);
  ExpectAt(path, 2, 0, 100);
}

TEST(Path, SpeedIsInterpolated) {
  CPath path;
  path.SetClosed(false);
  path.AddPoint(0, 0, 100);
  path.AddPoint(10, 0, 200);
  // A quarter of the way from speed 100 to 200 gives 100 + 0.25 * 100 = 125.
  EXPECT_DOUBLE_EQ(path.Speed(0.25), 125);
}

TEST(Path, SmoothOpenWithTwoPointsIsTheStraightLine) {
  CPath path;
  path.SetKind(1);
  path.SetClosed(false);
  path.AddPoint(0, 0, 100);
  path.AddPoint(30, 40, 100);
  EXPECT_EQ(path.IntCount(), 2);
  // A 30-40-50 triangle: the distance from (0,0) to (30,40) is 50.
  EXPECT_DOUBLE_EQ(path.Length(), 50);
}

TEST(Path, SmoothOpenWithOnePointHasTwoEqualPointsAndNoLength) {
  CPath path;
  path.SetKind(1);
  path.SetClosed(false);
  path.AddPoint(7, 8, 100);
  EXPECT_EQ(path.IntCount(), 2);
  EXPECT_EQ(path.Length(), 0);
  ExpectAt(path, 0.7, 7, 8);
}

TEST(Path, SmoothWithPrecisionZero) {
  CPath open = Square(1, false);
  open.SetPrecision(0);
  EXPECT_EQ(open.IntCount(), 2);
  // At precision 0 the open smooth path keeps only its two end points, while the closed one keeps
  // none.
  EXPECT_DOUBLE_EQ(open.Length(), 100); // (0,0) to (0,100)
  CPath closed = Square(1, true);
  closed.SetPrecision(0);
  EXPECT_EQ(closed.IntCount(), 0);
}

TEST(Path, SmoothCurveStaysInsideTheCornersAndIsOrdered) {
  const CPath path = Square(1, true);
  ASSERT_GT(path.IntCount(), 5);
  EXPECT_EQ(path.IntPoints().front().x, path.IntPoints().back().x);
  EXPECT_EQ(path.IntPoints().front().y, path.IntPoints().back().y);
  for (const RIntPoint& p : path.IntPoints()) {
    EXPECT_GE(p.x, 0);
    EXPECT_LE(p.x, 100);
  }
  for (int32_t i = 1; i < path.IntCount(); ++i) EXPECT_GE(path.IntPoints()[i].l, path.IntPoints()[i - 1].l);
  EXPECT_LT(path.Length(), 400); // corners are cut
}

TEST(Path, SettersNormalize) {
  CPath path;
  // Precision is held to 0..8, and a kind outside those known falls back to 0.
  path.SetPrecision(12);
  EXPECT_EQ(path.i_precision, 8);
  path.SetPrecision(-3);
  EXPECT_EQ(path.i_precision, 0);
  path.SetKind(5);
  EXPECT_EQ(path.i_kind, 0);
}

TEST(Path, PointEditingIgnoresBadIndices) {
  CPath path = Square(0, false);
  // Insert at 5, change at 4 and delete at -1 all fall outside the four points, so nothing
  // changes; insert also accepts an index equal to the count.
  path.InsertPoint(5, 1, 1, 1);
  path.ChangePoint(4, 1, 1, 1);
  path.DeletePoint(-1);
  EXPECT_EQ(path.Count(), 4);
  path.InsertPoint(4, 0, 200, 50); // at the end is allowed
  EXPECT_EQ(path.Count(), 5);
  // The new point (0,200) with speed 50 adds a side of 100 after (0,100), so 300 + 100 = 400.
  EXPECT_DOUBLE_EQ(path.Length(), 400);
  // An index with no point gives a default point with speed 1.
  const RWayPoint none = path.Point(9);
  EXPECT_EQ(none.speed, 1);
}

TEST(Path, RotateTurnsRightOfCentreToAbove) {
  CPath path;
  path.AddPoint(-10, 0, 100);
  path.AddPoint(10, 0, 100);
  // A quarter turn about the centre (0,0) takes (10,0) to (0,-10).
  path.Rotate(90);
  EXPECT_NEAR(path.Point(1).x, 0, 1e-9);
  EXPECT_NEAR(path.Point(1).y, -10, 1e-9);
}

TEST(Path, Transformations) {
  CPath path = Square(0, false);
  // Trace of point 0: the shift gives (10,20); mirroring over x 10..110 gives 110; flipping over y
  // 20..120 gives 120; doubling x about the centre x 60 gives 60 + 2 * 50 = 160; reversing moves
  // it to index 3.
  path.Shift(10, 20);
  EXPECT_EQ(path.Point(0).x, 10);
  path.Mirror();
  EXPECT_EQ(path.Point(0).x, 110);
  path.Flip();
  EXPECT_EQ(path.Point(0).y, 120);
  path.Scale(2, 1);
  EXPECT_EQ(path.Point(0).x, 160);
  path.Reverse();
  EXPECT_EQ(path.Point(3).x, 160);
  path.Append(path);
  EXPECT_EQ(path.Count(), 8);
  double cx, cy;
  CPath().Center(cx, cy);
  EXPECT_EQ(cx, 0);
}

// Entry 0 is written as absent with a false flag, and entry 1 is named pth_line and carries the
// record version under test, then two points as triples of reals making the 50-unit line checked
// below.
CStream PathSection(int32_t recordversion) {
  CStream section;
  section.WriteInteger(800);
  section.WriteInteger(2);
  CStream absent;
  absent.WriteBoolean(false);
  section.WriteStreamC(absent);
  CStream entry;
  entry.WriteBoolean(true);
  entry.WriteString("pth_line");
  entry.WriteInteger(recordversion);
  entry.WriteInteger(0);
  entry.WriteBoolean(false);
  entry.WriteInteger(4);
  entry.WriteInteger(2);
  for (double v : {0.0, 0.0, 100.0, 30.0, 40.0, 100.0}) entry.WriteReal(v);
  section.WriteStreamC(entry);
  section.Seek(0);
  return section;
}

TEST(PathList, LoadsTheSection) {
  CPathList list;
  CStream section = PathSection(530);
  ASSERT_TRUE(list.LoadSection(section));
  EXPECT_EQ(list.Count(), 2);
  EXPECT_FALSE(list.Exists(0));
  // An absent entry has the name "<undefined>".
  EXPECT_EQ(list.Name(0), "<undefined>");
  EXPECT_EQ(list.Find("pth_line"), 1);
  EXPECT_DOUBLE_EQ(list.Get(1)->Length(), 50);
  // Record version 531 is refused, while 530 loads.
  CStream wrong = PathSection(531);
  EXPECT_FALSE(list.LoadSection(wrong));
}

TEST(PathList, AddDuplicateAssignDelete) {
  CPathList list;
  CStream section = PathSection(530);
  ASSERT_TRUE(list.LoadSection(section));
  // Add takes the next index and names the path __newpath followed by that index; duplicating an
  // absent entry gives -1.
  EXPECT_EQ(list.Add(), 2);
  EXPECT_EQ(list.Name(2), "__newpath2");
  EXPECT_EQ(list.Duplicate(0), -1);
  const int32_t copy = list.Duplicate(1);
  EXPECT_EQ(copy, 3);
  EXPECT_DOUBLE_EQ(list.Get(copy)->Length(), 50);
  EXPECT_TRUE(list.Assign(0, 1));
  EXPECT_DOUBLE_EQ(list.Get(0)->Length(), 50);
  EXPECT_FALSE(list.Assign(9, 1));
  // Once entry 1 is deleted, assigning from it fails and its name is no longer found.
  list.Delete(1);
  EXPECT_FALSE(list.Assign(2, 1));
  EXPECT_EQ(list.Find("pth_line"), -1);
}

} // namespace
} // namespace vl
