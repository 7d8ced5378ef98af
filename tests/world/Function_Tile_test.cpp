// The tile functions on the room being played, as tables of calls and what they give: a new tile's
// fields, the setters, missing ids and no room, finding and deleting at points with the foreground
// rule, and the layer operations by exact depth.
#include "script/Code_Function.h"
#include "tests/world/World_Test_Support.h"
#include "world/Room_Class.h"
#include "world/World_Run.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vl {
namespace {

// One call and its result; calls whose result is not asked for give 0.
struct RCall {
  std::string function;
  std::vector<double> args;
  // Results are compared with exact equality, so fractional expectations must come out exactly.
  double expected = 0;
};

class TileFunctions : public testing::Test {
protected:
  void SetUp() override {
    // Points the played room at this fixture's room so the tile functions act on it; the world is
    // reset before and after each test.
    test::ResetWorld();
    PlayState().ps_room = &room;
  }
  void TearDown() override { test::ResetWorld(); }

  static double Call(const std::string& function, const std::vector<double>& args) {
    // Finds the builtin by name; an unknown name fails the test and the call gives 0.
    const RFunction* f = GetBuiltinFunction(FindBuiltinFunction(function));
    EXPECT_NE(f, nullptr) << function;
    if (!f) return 0;
    // The table's argument count must equal the number given, so each row also checks the
    // function's arity.
    EXPECT_EQ(f->f_argnumb, int32_t(args.size())) << function;
    std::vector<RValue> values(args.begin(), args.end());
    RValue result;
    // Calls the routine directly with two null pointers first, then the count, the result slot and
    // the converted arguments.
    f->f_routine(nullptr, nullptr, int32_t(values.size()), result, values.data());
    EXPECT_TRUE(result.IsReal()) << function;
    return result.Real();
  }
  static void Run(const std::vector<RCall>& calls) {
    for (const RCall& c : calls) {
      std::string args;
      for (double a : c.args) args += " " + std::to_string(a);
      // On a mismatch the message shows the function and its arguments, each printed by
      // std::to_string with six decimals.
      EXPECT_EQ(Call(c.function, c.args), c.expected) << c.function << args;
    }
  }
  // tile_add(background, left, top, width, height, x, y, depth): the new tile's id.
  static double Add(double x, double y, double depth, double w = 16, double h = 16) {
    // Background 0 and source corner 0,0; only the place, depth and size vary.
    return Call("tile_add", {0, 0, 0, w, h, x, y, depth});
  }

  CRoom room;
};

TEST_F(TileFunctions, ANewTileAndItsSetters) {
  const double a = Call("tile_add", {3, 4, 5, 16, 8, 10.5, -20, 7.5});
  // The first tile in a fresh room gets kTileIdBase + 1, and the next tile gets one more.
  EXPECT_EQ(a, CRoomTable::kTileIdBase + 1);
  EXPECT_EQ(Call("tile_add", {99, 0, 0, 1, 1, 0, 0, 0}), a + 1); // a missing background is allowed
  // Setters convert what they store: region 3.5 and 4.5 both read back 4, background 1.6 reads 2,
  // and visibility reads 0 for 0.49 but 1 from 0.5.
  Run({
      {"tile_exists", {a}, 1},
      {"tile_get_background", {a}, 3},
      {"tile_get_left", {a}, 4},
      {"tile_get_top", {a}, 5},
      {"tile_get_width", {a}, 16},
      {"tile_get_height", {a}, 8},
      {"tile_get_x", {a}, 10.5},
      {"tile_get_y", {a}, -20},
      {"tile_get_depth", {a}, 7.5},
      {"tile_get_xscale", {a}, 1},
      {"tile_get_yscale", {a}, 1},
      {"tile_get_blend", {a}, 0xFFFFFF},
      {"tile_get_alpha", {a}, 1},
      {"tile_get_visible", {a}, 1},
      {"tile_set_position", {a, 1.25, 2}},
      {"tile_set_scale", {a, -2, 0.5}},
      {"tile_set_region", {a, 1, 2, 3.5, 4.5}}, // rounded half to even
      {"tile_set_blend", {a, 255}},
      {"tile_set_alpha", {a, 0.25}},
      {"tile_set_depth", {a, -3.5}},
      {"tile_set_background", {a, 1.6}},
      {"tile_set_visible", {a, 0.49}},
      {"tile_get_x", {a}, 1.25},
      {"tile_get_y", {a}, 2},
      {"tile_get_xscale", {a}, -2},
      {"tile_get_yscale", {a}, 0.5},
      {"tile_get_left", {a}, 1},
      {"tile_get_top", {a}, 2},
      {"tile_get_width", {a}, 4},
      {"tile_get_height", {a}, 4},
      {"tile_get_blend", {a}, 255},
      {"tile_get_alpha", {a}, 0.25},
      {"tile_get_depth", {a}, -3.5},
      {"tile_get_background", {a}, 2},
      {"tile_get_visible", {a}, 0},
      {"tile_set_visible", {a, 0.5}},
      {"tile_get_visible", {a}, 1},
      {"tile_delete", {a}},
      {"tile_exists", {a}, 0},
      {"tile_exists", {a + 1}, 1},
  });
}

TEST_F(TileFunctions, MissingIdsAndNoRoomAreSilent) {
  // a is the only tile; every call below either misses it or has no room to look in.
  const double a = Add(0, 0, 0);
  const std::vector<std::string> getters = {"tile_get_x",     "tile_get_y",      "tile_get_left",
                                            "tile_get_top",   "tile_get_width",  "tile_get_height",
                                            "tile_get_depth", "tile_get_xscale", "tile_get_yscale",
                                            "tile_get_blend", "tile_get_alpha",  "tile_get_background"};
  // First pass: the room is present but the id is 100 past a; second pass: no room, with a's real
  // id.
  for (CRoom* played : {&room, static_cast<CRoom*>(nullptr)}) {
    PlayState().ps_room = played;
    const double id = played ? a + 100 : a;
    // Each getter gives -1 on a miss; tile_get_visible, checked below, gives 0 instead.
    for (const std::string& getter : getters) EXPECT_EQ(Call(getter, {id}), -1) << getter;
    Run({
        {"tile_exists", {id}, 0},
        {"tile_get_visible", {id}, 0},
        {"tile_set_position", {id, 5, 5}},
        {"tile_set_scale", {id, 2, 2}},
        {"tile_set_region", {id, 1, 1, 1, 1}},
        {"tile_set_visible", {id, 0}},
        {"tile_set_background", {id, 1}},
        {"tile_set_depth", {id, 1}},
        {"tile_set_blend", {id, 0}},
        {"tile_set_alpha", {id, 0}},
        {"tile_delete", {id}},
        {"tile_find", {1, 1, 0}, played ? a : -1},
        {"tile_layer_find", {0, 1, 1}, played ? a : -1},
        {"tile_delete_at", {100, 100, 0}},
        {"tile_layer_hide", {9}},
        {"tile_layer_delete_at", {0, 100, 100}},
    });
  }
  // Adding with no room fails with -1 and creates nothing.
  EXPECT_EQ(Add(0, 0, 0), -1); // no room
  PlayState().ps_room = &room;
  // After both passes the room still holds only a, unchanged by the setters and deletes, with
  // background index 0.
  ASSERT_EQ(room.TileNumber(), 1);
  const RTile& t = room.r_tile[0];
  EXPECT_EQ(t.x, 0);
  EXPECT_EQ(t.xscale, 1);
  EXPECT_TRUE(t.visible);
  EXPECT_EQ(t.index, 0);
}

TEST_F(TileFunctions, FindingAndDeletingAtAPointByForeground) {
  // Three 16-by-16 tiles share the square from 10 to 26 at depths 0, -5 and 5, added in that
  // order, so room order decides between back and deep.
  const double back = Add(10, 10, 0), fore = Add(10, 10, -5), deep = Add(10, 10, 5);
  Run({
      {"tile_find", {12, 12, 0}, back}, // the first with depth at least 0, in room order
      {"tile_find", {12, 12, 1}, fore}, // depth below 0
      {"tile_find", {25.5, 12, 0}, back},
      {"tile_find", {26, 12, 0}, -1}, // the area is half open
      {"tile_find", {9.9, 12, 0}, -1},
      {"tile_delete_at", {26, 26, 0}}, // here both ends count: depth 0 and 5 go
      {"tile_exists", {back}, 0},
      {"tile_exists", {deep}, 0},
      {"tile_exists", {fore}, 1},
  });
  // A depth-0 tile away from fore, so the point 41,11 lies in it alone.
  const double zero = Add(40, 10, 0);
  Run({
      {"tile_find", {41, 11, 1}, -1},  // depth 0 is never foreground for finding
      {"tile_delete_at", {41, 11, 1}}, // but is for deleting
      {"tile_exists", {zero}, 0},
      {"tile_delete_at", {12, 12, 1}},
      {"tile_exists", {fore}, 0},
  });
}

TEST_F(TileFunctions, LayersActOnExactlyOneDepth) {
  // d's depth differs from a's by 0.0000001, so it shows whether layers match depths exactly; c
  // sits at depth 4, and b lies 50 to the right of a.
  const double a = Add(0, 0, 3), b = Add(50, 0, 3), c = Add(0, 0, 4), d = Add(0, 0, 3.0000001);
  // After the shift b spans x from 55 to 71, so the point 56,0 finds it on layer 3 and, once the
  // layer has moved, on layer 8; layer 4 holds only c, at 0 to 16.
  Run({
      {"tile_layer_hide", {3}},
      {"tile_get_visible", {a}, 0},
      {"tile_get_visible", {b}, 0},
      {"tile_get_visible", {c}, 1},
      {"tile_get_visible", {d}, 1},
      {"tile_layer_show", {3}},
      {"tile_get_visible", {b}, 1},
      {"tile_layer_shift", {3, 5, -2.5}},
      {"tile_get_x", {b}, 55},
      {"tile_get_y", {a}, -2.5},
      {"tile_get_x", {c}, 0},
      {"tile_layer_find", {3, 56, 0}, b},
      {"tile_layer_find", {4, 56, 0}, -1},
      {"tile_layer_find", {4, 1, 1}, c},
      {"tile_layer_depth", {3, 8}},
      {"tile_get_depth", {a}, 8},
      {"tile_get_depth", {d}, 3.0000001},
      {"tile_layer_find", {8, 56, 0}, b},
      {"tile_layer_delete_at", {8, 56, 0}},
      {"tile_exists", {b}, 0},
      {"tile_exists", {a}, 1},
      {"tile_layer_delete", {4}},
      {"tile_exists", {c}, 0},
      {"tile_exists", {d}, 1},
  });
}

} // namespace
} // namespace vl
