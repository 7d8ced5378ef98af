// The shapes, the primitive builder, draw_path and the texture look-ups on a recording device:
// the exact vertices, kinds and colours each function sends, the circle precision and vertex cap
// at their edges, and the messages.
#include "data/Background_Class.h"
#include "data/Data_State.h"
#include "data/Sprite_Class.h"
#include "graphics/Function_Primitive.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Primitive.h"
#include "library/Library_State.h"
#include "library/Path_Class.h"
#include "script/Support_Report.h"
#include "tests/graphics/device/Recording_Device.h"
#include "tests/library/Function_Test_Support.h"
#include "tests/support/Test_Platform.h"
#include "world/Function_Motion.h"
#include "world/Instance_Class.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace vl::test {
namespace {

// Messages reported through the function error sink during the current test. SetUp clears it, and
// CRecordedErrors appends to it.
std::vector<std::string> Errors;

// Appends each message unchanged, so tests can compare exact texts and counts.
class CRecordedErrors final : public CFunctionErrorSink {
public:
  void ReportFunctionError(std::string_view m) override { Errors.emplace_back(m); }
};

struct RPoint {
  double x, y;
};

// Runs each test on a recording device at 640 × 480. Its log holds, per draw, the primitive kind,
// vertices and texture, along with the render states and the named calls.
class Primitives : public ::testing::Test {
protected:
  void SetUp() override {
    // The static initializer runs once per process, so the primitive functions are registered once
    // however many tests run.
    static const bool registered = (Register_Function_Primitive(), true);
    (void)registered;
    // Static so the sink outlives each test; TearDown unhooks it.
    static CRecordedErrors recorded;
    SetFunctionErrorSink(&recorded);
    Errors.clear();
    platform.Services().sv_render = std::make_unique<TRecordingFactory>(log);
    InstallServices(&platform.Services());
    ASSERT_TRUE(GR_D3D_Init(nullptr, 640, 480, false));
    // The log is emptied after init, so it holds only the draws the test itself makes.
    log.draws.clear();
  }
  void TearDown() override {
    ResetGraphicsState();
    ResetLibraryState();
    ResetDataState();
    InstallServices(nullptr);
    SetFunctionErrorSink(nullptr);
  }
  static RValue Call(std::string_view name, std::initializer_list<RValue> args, CInstance* self = nullptr) {
    return CallFunction(name, args, self);
  }
  // Flags any count other than one. At() then throws on an empty log instead of reading past it,
  // which fails the test.
  const RDraw& Only() const {
    EXPECT_EQ(log.draws.size(), 1u);
    return log.draws.at(0);
  }
  // Vertices are stored as float, so the expected points are narrowed before comparing. On a size
  // mismatch the ASSERT returns from this helper only.
  static void ExpectPoints(const RDraw& draw, const std::vector<RPoint>& points) {
    ASSERT_EQ(draw.dw_vertices.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i) {
      EXPECT_FLOAT_EQ(draw.dw_vertices[i].x, float(points[i].x)) << "vertex " << i;
      EXPECT_FLOAT_EQ(draw.dw_vertices[i].y, float(points[i].y)) << "vertex " << i;
    }
  }
  static std::vector<uint32_t> Colours(const RDraw& draw) {
    std::vector<uint32_t> colours;
    for (const RVertex& v : draw.dw_vertices) colours.push_back(v.colour);
    return colours;
  }

  TTestPlatform platform;
  RDeviceLog log;
};

// Only draw_point sends its position unchanged; draw_point_color and both line calls add 0.01 to
// each coordinate. Game colours are 0x00BBGGRR, so 0x0000FF becomes the vertex colour 0xFFFF0000.
TEST_F(Primitives, PointsAndLinesSitAHundredthOffExceptThePlainPoint) {
  Draw_SetColor(0x0000FF);
  Call("draw_point", {5, 6});
  Call("draw_point_color", {5, 6, 0x00FF00});
  Call("draw_line", {1, 2, 3, 4});
  Call("draw_line_color", {1, 2, 3, 4, 0xFF0000, 0x00FF00});
  ASSERT_EQ(log.draws.size(), 4u);
  EXPECT_EQ(log.draws[0].dw_primitive, TPrimitive::PointList);
  ExpectPoints(log.draws[0], {{5, 6}});
  EXPECT_EQ(Colours(log.draws[0]), std::vector<uint32_t>{0xFFFF0000u});
  ExpectPoints(log.draws[1], {{5.01, 6.01}});
  EXPECT_EQ(Colours(log.draws[1]), std::vector<uint32_t>{0xFF00FF00u});
  EXPECT_EQ(log.draws[2].dw_primitive, TPrimitive::LineList);
  ExpectPoints(log.draws[2], {{1.01, 2.01}, {3.01, 4.01}});
  ExpectPoints(log.draws[3], {{1.01, 2.01}, {3.01, 4.01}});
  EXPECT_EQ(Colours(log.draws[3]), (std::vector<uint32_t>{0xFF0000FFu, 0xFF00FF00u}));
  for (const RDraw& d : log.draws) EXPECT_EQ(d.dw_texture, 0u);
}

// Alpha 0.5 becomes 0x80 even in a colour passed to the call, and the draw state's depth becomes
// each vertex's z.
TEST_F(Primitives, GivenColoursTakeTheDrawingAlphaAndVerticesTheDepth) {
  Draw_SetAlpha(0.5);
  DrawState().dr_depth = 7;
  Call("draw_point_color", {0, 0, 0xFFFFFF});
  EXPECT_EQ(Only().dw_vertices[0].colour, 0x80FFFFFFu);
  EXPECT_EQ(Only().dw_vertices[0].z, 7.0f);
}

// For width 4 on a horizontal line, the corners sit 2 above and 2 below each end. The order is
// start above, end above, end below, start below, with the start in the first colour.
TEST_F(Primitives, ThickLinesAreAQuadAcrossTheirDirection) {
  Call("draw_line_width_color", {10, 20, 30, 20, 4, 0x0000FF, 0xFF0000});
  EXPECT_EQ(Only().dw_primitive, TPrimitive::TriangleFan);
  ExpectPoints(Only(), {{10, 22}, {30, 22}, {30, 18}, {10, 18}});
  EXPECT_EQ(Colours(Only()), (std::vector<uint32_t>{0xFFFF0000u, 0xFF0000FFu, 0xFF0000FFu, 0xFFFF0000u}));
  log.draws.clear();
  Call("draw_line_width", {0, 0, 3, 4, 10}); // len 5: ox = 4, oy = 3
  ExpectPoints(Only(), {{-4, 3}, {-1, 7}, {7, 1}, {4, -3}});
  log.draws.clear();
  // A zero-length line has no direction, so nothing is sent.
  Call("draw_line_width", {5, 5, 5, 5, 3});
  EXPECT_TRUE(log.draws.empty());
}

// A grid at (4, 6) of 2 × 1 cells, each 10 × 10, with cell (1, 0) forbidden. Each cell becomes a
// quad like draw_rectangle's, its whole right and bottom edges moved 0.01 out.
TEST_F(Primitives, MotionGridsDrawEveryCellRedOrGreenInTheDrawingAlpha) {
  static const bool registered = (Register_Function_Motion(), true);
  (void)registered;
  Draw_SetAlpha(0.5);
  const RValue grid = Call("mp_grid_create", {4, 6, 2, 1, 10, 10});
  Call("mp_grid_add_cell", {grid, 1, 0});
  Call("mp_grid_draw", {grid});
  ASSERT_EQ(log.draws.size(), 2u);
  ExpectPoints(log.draws[0], {{4, 6}, {14.01, 6}, {14.01, 16.01}, {4, 16.01}});
  EXPECT_EQ(Colours(log.draws[0]), std::vector<uint32_t>(4, 0x80008000u)); // free: green
  ExpectPoints(log.draws[1], {{14, 6}, {24.01, 6}, {24.01, 16.01}, {14, 16.01}});
  EXPECT_EQ(Colours(log.draws[1]), std::vector<uint32_t>(4, 0x80FF0000u)); // forbidden: red
  log.draws.clear();
  // Cells 0.4 wide draw nothing, and so does an unknown grid id.
  Call("mp_grid_draw", {Call("mp_grid_create", {0, 0, 2, 2, 0.4, 10})}); // cells of no width
  Call("mp_grid_draw", {99});
  EXPECT_TRUE(log.draws.empty());
}

// Corners are sorted, so (10, 10, 0, 0) draws as (0, 0, 10, 10). Only right and bottom edges on
// whole numbers move 0.01 out, so 10.5 stays while 10 becomes 10.01.
TEST_F(Primitives, RectanglesSortTheirCornersAndReachPastWholeEdges) {
  Call("draw_rectangle", {10, 10, 0, 0, 0});
  EXPECT_EQ(Only().dw_primitive, TPrimitive::TriangleFan);
  ExpectPoints(Only(), {{0, 0}, {10.01, 0}, {10.01, 10.01}, {0, 10.01}});
  log.draws.clear();
  Call("draw_rectangle", {0.5, 0, 10.5, 10, 1});
  EXPECT_EQ(Only().dw_primitive, TPrimitive::LineStrip);
  ExpectPoints(Only(), {{0.5, 0}, {10.5, 0}, {10.5, 10.01}, {0.5, 10.01}, {0.5, 0}});
  log.draws.clear();
  // Colours 1..4 land in the red byte of the corners in the order top-left, top-right,
  // bottom-right, bottom-left.
  Call("draw_rectangle_color", {10, 10, 0, 0, 1, 2, 3, 4, 0});
  EXPECT_EQ(Colours(Only()), (std::vector<uint32_t>{0xFF010000u, 0xFF020000u, 0xFF030000u, 0xFF040000u}));
}

// A filled triangle is one triangle list of three coloured corners; an outline sends the corners
// and then the first corner again.
TEST_F(Primitives, TrianglesAreOneTriangleOrAClosedStrip) {
  Call("draw_triangle_color", {0, 0, 10, 0, 0, 10, 1, 2, 3, 0});
  EXPECT_EQ(Only().dw_primitive, TPrimitive::TriangleList);
  ExpectPoints(Only(), {{0, 0}, {10, 0}, {0, 10}});
  EXPECT_EQ(Colours(Only()), (std::vector<uint32_t>{0xFF010000u, 0xFF020000u, 0xFF030000u}));
  log.draws.clear();
  Call("draw_triangle", {0, 0, 10, 0, 0, 10, 1});
  EXPECT_EQ(Only().dw_primitive, TPrimitive::LineStrip);
  ExpectPoints(Only(), {{0, 0}, {10, 0}, {0, 10}, {0, 0}});
}

TEST_F(Primitives, CirclePrecisionIsCutAndRoundedDownToFours) {
  // Precision is held to 4..64 and then rounded down to a multiple of 4: 30 → 28, 63 → 60, 7 → 4,
  // −5 → 4, 1e12 → 64.
  const std::pair<double, int32_t> cases[] = {{30, 28}, {2, 4},   {100, 64}, {4, 4},    {7, 4},
                                              {63, 60}, {64, 64}, {-5, 4},   {1e12, 64}};
  for (auto [asked, got] : cases) {
    Call("draw_set_circle_precision", {asked});
    EXPECT_EQ(CirclePrecision(), got) << asked;
  }
  // Circles have precision segments: a fan of precision + 2 vertices, an outline of precision + 1.
  Call("draw_set_circle_precision", {8});
  // A filled circle puts the centre in the first colour and the rim in the second.
  Call("draw_circle_color", {50, 40, 10, 0x0000FF, 0x00FF00, 0});
  Call("draw_circle", {50, 40, 10, 1});
  ASSERT_EQ(log.draws.size(), 2u);
  EXPECT_EQ(log.draws[0].dw_primitive, TPrimitive::TriangleFan);
  ASSERT_EQ(log.draws[0].dw_vertices.size(), 10u);
  EXPECT_EQ(log.draws[0].dw_vertices[0].colour, 0xFFFF0000u);
  EXPECT_EQ(log.draws[0].dw_vertices[1].colour, 0xFF00FF00u);
  // At precision 8 the rim steps 45° at a time. It starts at angle 0, (60, 40), moves toward
  // growing y, and returns to (60, 40): nine rim points, ten with the centre.
  const double r = 10 / std::sqrt(2.0);
  const std::vector<RPoint> rim = {{60, 40},         {50 + r, 40 + r}, {50, 50},
                                   {50 - r, 40 + r}, {40, 40},         {50 - r, 40 - r},
                                   {50, 30},         {50 + r, 40 - r}, {60, 40}};
  std::vector<RPoint> fan{{50, 40}};
  fan.insert(fan.end(), rim.begin(), rim.end());
  ExpectPoints(log.draws[0], fan);
  EXPECT_EQ(log.draws[1].dw_primitive, TPrimitive::LineStrip);
  ExpectPoints(log.draws[1], rim);
}

TEST_F(Primitives, EllipsesUseTheirBoxsHalfSides) {
  Call("draw_set_circle_precision", {4});
  // The box is 10..30 × 10..50, giving centre (20, 30) and half sides 10 and 20. At precision 4
  // the rim runs right, bottom, left, top, then right again.
  Call("draw_ellipse", {30, 10, 10, 50, 1}); // corners need not be sorted
  ExpectPoints(Only(), {{30, 30}, {20, 50}, {10, 30}, {20, 10}, {30, 30}});
}

TEST_F(Primitives, RoundRectanglesJoinFourQuarterArcs) {
  Call("draw_set_circle_precision", {4});
  Call("draw_roundrect_color", {0, 0, 40, 20, 0x0000FF, 0x00FF00, 0});
  // Corner ellipses 10 × 10; arcs right-bottom, left-bottom, left-top, right-top, closed.
  const double r = 40.01, b = 20.01;
  ExpectPoints(Only(), {{20.005, 10.005},
                        {r, b - 5},
                        {r - 5, b},
                        {5, b},
                        {0, b - 5},
                        {0, 5},
                        {5, 0},
                        {r - 5, 0},
                        {r, 5},
                        {r, b - 5}});
  // The centre takes the first colour, and the rim, up to closing vertex 9, takes the second.
  EXPECT_EQ(Only().dw_vertices[0].colour, 0xFFFF0000u);
  EXPECT_EQ(Only().dw_vertices[9].colour, 0xFF00FF00u);
  log.draws.clear();
  // A rectangle narrower than 10 uses its own width; the outline leaves out the centre.
  Call("draw_roundrect", {0, 0, 4.5, 30.5, 1});
  EXPECT_EQ(Only().dw_primitive, TPrimitive::LineStrip);
  ASSERT_EQ(Only().dw_vertices.size(), 9u);
  // The corners use half of 4.5, which is 2.25. Since 4.5 is not a whole number, the right edge
  // stays at 4.5.
  EXPECT_FLOAT_EQ(Only().dw_vertices[0].x, 4.5f);
  EXPECT_FLOAT_EQ(Only().dw_vertices[1].x, 2.25f);
}

// The shaft is draw_line's, 0.01 off. The head reaches back 6 from the tip with a half width of a
// third of that, 2.
TEST_F(Primitives, ArrowsAreALineAndAHead) {
  Call("draw_arrow", {0, 0, 30, 0, 6});
  ASSERT_EQ(log.draws.size(), 2u);
  ExpectPoints(log.draws[0], {{0.01, 0.01}, {30.01, 0.01}});
  EXPECT_EQ(log.draws[1].dw_primitive, TPrimitive::TriangleList);
  ExpectPoints(log.draws[1], {{24, 2}, {30, 0}, {24, -2}});
  log.draws.clear();
  Call("draw_arrow", {0, 0, 3, 0, 6}); // the head is at most the length
  // The head is cut to the length 3, so its base lies at x 0 and its half width is 1.
  ExpectPoints(log.draws.at(1), {{0, 1}, {3, 0}, {0, -1}});
  log.draws.clear();
  // With no length there is no direction for a head, so only the line is sent.
  Call("draw_arrow", {4, 4, 4, 4, 6});
  EXPECT_EQ(log.draws.size(), 1u); // the line only
}

// Raised: the upper-left triangle is white and the lower-right grey, both at the drawing alpha.
// The face is inset by 2 in the drawing colour, its whole right and bottom edges moved 0.01 out.
// Pressed swaps white and grey.
TEST_F(Primitives, ButtonsLightTheirUpperLeftWhenUp) {
  Draw_SetColor(0x00FF00);
  Draw_SetAlpha(0.5);
  Call("draw_button", {0, 0, 20, 10, 1});
  ASSERT_EQ(log.draws.size(), 3u);
  ExpectPoints(log.draws[0], {{0, 0}, {20, 0}, {0, 10}});
  EXPECT_EQ(log.draws[0].dw_vertices[0].colour, 0x80FFFFFFu);
  ExpectPoints(log.draws[1], {{0, 10}, {20, 0}, {20, 10}});
  EXPECT_EQ(log.draws[1].dw_vertices[0].colour, 0x80808080u);
  ExpectPoints(log.draws[2], {{2, 2}, {18.01, 2}, {18.01, 8.01}, {2, 8.01}});
  EXPECT_EQ(log.draws[2].dw_vertices[0].colour, 0x8000FF00u);
  log.draws.clear();
  Call("draw_button", {0, 0, 20, 10, 0});
  EXPECT_EQ(log.draws[0].dw_vertices[0].colour, 0x80808080u);
  EXPECT_EQ(log.draws[1].dw_vertices[0].colour, 0x80FFFFFFu);
}

// After the box and amount come the back colour, low colour, high colour, direction, and then
// flags for the back and the border. Back 0xFF0000 is game blue, and the border is black.
TEST_F(Primitives, HealthBarsMixThroughTheMidColour) {
  // Red to green at 75: mid (128, 128, 0), then halfway to green (64, 192, 0).
  Call("draw_healthbar", {0, 0, 100, 10, 75, 0xFF0000, 0x0000FF, 0x00FF00, 0, 1, 1});
  ASSERT_EQ(log.draws.size(), 4u);
  EXPECT_EQ(log.draws[0].dw_vertices[0].colour, 0xFF0000FFu); // the back
  EXPECT_EQ(log.draws[1].dw_primitive, TPrimitive::LineStrip);
  EXPECT_EQ(log.draws[1].dw_vertices[0].colour, 0xFF000000u);
  ExpectPoints(log.draws[2], {{0, 0}, {75.01, 0}, {75.01, 10.01}, {0, 10.01}});
  EXPECT_EQ(log.draws[2].dw_vertices[0].colour, 0xFF40C000u);
  EXPECT_EQ(log.draws[3].dw_primitive, TPrimitive::LineStrip);

  struct RCase {
    double amount;
    int32_t direction;
    std::vector<RPoint> bar;
    uint32_t colour;
  };
  // Direction 1 grows from the right, 2 from the top and 3 from the bottom. Amounts are cut to
  // 0..100. At 25 the colour is halfway from red to mid, (192, 64, 0). At 30 it is 255 − 0.6 × 127
  // ≈ 179 red and 0.6 × 128 ≈ 77 green.
  const RCase cases[] = {
      {25, 1, {{75, 0}, {100.01, 0}, {100.01, 10.01}, {75, 10.01}}, 0xFFC04000u},
      {50, 2, {{0, 0}, {100.01, 0}, {100.01, 5.01}, {0, 5.01}}, 0xFF808000u},
      {30, 3, {{0, 7}, {100.01, 7}, {100.01, 10.01}, {0, 10.01}}, 0xFFB34D00u}, // 0.6 of the way to mid
      {150, 7, {{0, 0}, {100.01, 0}, {100.01, 10.01}, {0, 10.01}}, 0xFF00FF00u},
      {-5, 0, {{0, 0}, {0.01, 0}, {0.01, 10.01}, {0, 10.01}}, 0xFFFF0000u},
  };
  for (const RCase& c : cases) {
    log.draws.clear();
    // With the back and border off, only the bar is sent.
    Call("draw_healthbar", {0, 0, 100, 10, c.amount, 0, 0x0000FF, 0x00FF00, double(c.direction), 0, 0});
    ASSERT_EQ(log.draws.size(), 1u) << c.amount;
    ExpectPoints(log.draws[0], c.bar);
    EXPECT_EQ(log.draws[0].dw_vertices[0].colour, c.colour) << c.amount;
  }
}

// Both clears log the same call, colour plus depth; the alpha argument leaves no trace in it.
TEST_F(Primitives, ClearingKeepsOrTakesTheAlpha) {
  log.calls.clear();
  Call("draw_clear", {0x0000FF});
  Call("draw_clear_alpha", {0x0000FF, 0.5});
  EXPECT_EQ(log.calls, (std::vector<std::string>{"clear+depth", "clear+depth"}));
}

TEST_F(Primitives, TheBuilderCountsPrimitivesByKindAndStopsAt1001Vertices) {
  struct RCase {
    int32_t kind, vertices;
    TPrimitive drawn;
    size_t sent; // 0: nothing drawn
  };
  // Kinds 1..6 are point list, line list, line strip, triangle list, triangle strip and triangle
  // fan. Lists drop a trailing partial group (5 → 4, 7 → 6). Too few vertices for one primitive
  // sends nothing, and kinds 0 and 7 also send nothing.
  const RCase cases[] = {
      {1, 3, TPrimitive::PointList, 3},    {2, 5, TPrimitive::LineList, 4},
      {2, 1, TPrimitive::LineList, 0},     {3, 2, TPrimitive::LineStrip, 2},
      {3, 1, TPrimitive::LineStrip, 0},    {4, 2, TPrimitive::TriangleList, 0},
      {4, 7, TPrimitive::TriangleList, 6}, {5, 3, TPrimitive::TriangleStrip, 3},
      {6, 2, TPrimitive::TriangleFan, 0},  {6, 1200, TPrimitive::TriangleFan, 1001},
      {7, 9, TPrimitive::PointList, 0},    {0, 9, TPrimitive::PointList, 0},
  };
  for (const RCase& c : cases) {
    log.draws.clear();
    Call("draw_primitive_begin", {double(c.kind)});
    for (int32_t i = 0; i < c.vertices; ++i) Call("draw_vertex", {double(i), double(i % 7)});
    Call("draw_primitive_end", {});
    if (c.sent == 0) {
      EXPECT_TRUE(log.draws.empty()) << c.kind << " " << c.vertices;
      continue;
    }
    ASSERT_EQ(log.draws.size(), 1u) << c.kind << " " << c.vertices;
    EXPECT_EQ(log.draws[0].dw_primitive, c.drawn);
    EXPECT_EQ(log.draws[0].dw_vertices.size(), c.sent);
  }
}

// Vertices with no colour of their own take the drawing colour at the drawing alpha, 0x80FF0000.
// Those with a colour use their own alpha: 0.25 gives 0x40, and 3 is cut to 1. Texture coordinates
// pass through unchanged, v 2 included, and a vertex given none gets u 0.
TEST_F(Primitives, TheBuilderCarriesColoursTextureCoordinatesAndTheTexture) {
  const int32_t tex = GR_Texture_Create_Empty(8, 8, false);
  Draw_SetColor(0x0000FF);
  Draw_SetAlpha(0.5);
  GR_Set_TextureRepeat(true);
  Call("draw_primitive_begin_texture", {4, double(tex)});
  Call("draw_vertex", {1, 2});
  Call("draw_vertex_color", {3, 4, 0x00FF00, 0.25});
  Call("draw_vertex_texture", {5, 6, 0.5, 0.75});
  Call("draw_vertex_texture_color", {7, 8, 1, 2, 0xFF0000, 1});
  Call("draw_vertex_texture_color", {9, 9, 1, 2, 0xFF0000, 3}); // alpha cut to 1
  Call("draw_vertex_texture_color", {9, 9, 1, 2, 0xFF0000, 1});
  // Cleared so the states checked are only those set while the primitive is drawn.
  log.states.clear();
  Call("draw_primitive_end", {});
  ASSERT_EQ(log.draws.size(), 1u);
  const RDraw& d = log.draws[0];
  // The draw binds the device texture behind the id, not the id itself.
  EXPECT_EQ(d.dw_texture, GraphicsDevice().gd_textures[size_t(tex)].tex);
  EXPECT_EQ(Colours(d), (std::vector<uint32_t>{0x80FF0000u, 0x4000FF00u, 0x80FF0000u, 0xFF0000FFu,
                                               0xFF0000FFu, 0xFF0000FFu}));
  EXPECT_EQ(d.dw_vertices[1].u, 0);
  EXPECT_EQ(d.dw_vertices[2].u, 0.5f);
  EXPECT_EQ(d.dw_vertices[2].v, 0.75f);
  EXPECT_EQ(d.dw_vertices[3].v, 2);
  ASSERT_FALSE(log.states.empty());
  EXPECT_TRUE(log.states.back().ds_repeat); // primitives follow texture_set_repeat
  // Shapes drawn after it carry no texture.
  Call("draw_point", {0, 0});
  EXPECT_EQ(log.draws.back().dw_texture, 0u);
}

// A point list has no group rounding, so of the 1006 vertices the first 1001, with x 0..1000, are
// kept.
TEST_F(Primitives, TheVertexCapKeepsTheFirst1001) {
  Call("draw_primitive_begin", {1});
  for (int32_t i = 0; i < kPrimitiveVertexLimit + 5; ++i) Call("draw_vertex", {double(i), 0});
  Call("draw_primitive_end", {});
  ASSERT_EQ(Only().dw_vertices.size(), 1001u);
  EXPECT_EQ(Only().dw_vertices.back().x, 1000);
  // A new begin empties the list.
  log.draws.clear();
  Call("draw_primitive_begin", {1});
  Call("draw_vertex", {1, 1});
  Call("draw_primitive_end", {});
  EXPECT_EQ(Only().dw_vertices.size(), 1u);
}

TEST_F(Primitives, PathsDrawAsStripsAtTheirStartOrWhereTheyAre) {
  // The nonexistent id 0 reports this exact text, spelling included, and draws nothing.
  Call("draw_path", {0, 0, 0, 0});
  EXPECT_EQ(Errors, std::vector<std::string>{"Trying to drawn non-existing path."});
  const int32_t id = Paths().Add();
  CPath& path = *Paths().Get(id);
  path.SetClosed(false);
  path.AddPoint(10, 10, 100);
  path.AddPoint(26, 10, 100); // length 16: four steps of 4
  // Mode 0 shifts the path so its first point lands at (100, 50); mode 1 draws it at its own
  // points.
  Call("draw_path", {double(id), 100, 50, 0});
  ExpectPoints(Only(), {{100, 50}, {104, 50}, {108, 50}, {112, 50}, {116, 50}});
  EXPECT_EQ(Only().dw_primitive, TPrimitive::LineStrip);
  log.draws.clear();
  Call("draw_path", {double(id), 100, 50, 1});
  ExpectPoints(Only(), {{10, 10}, {14, 10}, {18, 10}, {22, 10}, {26, 10}});
  // A path shorter than 2 draws nothing (length / 4 rounds to 0).
  log.draws.clear();
  path.ChangePoint(1, 11.9, 10, 100);
  Call("draw_path", {double(id), 0, 0, 1});
  EXPECT_TRUE(log.draws.empty());
  // Long paths come in strips of 500 vertices, each beginning where the last ended.
  path.ChangePoint(1, 10 + 4 * 1200, 10, 100);
  Call("draw_path", {double(id), 0, 0, 1});
  // A length of 4800 gives 1200 steps and 1201 vertices. Strips of 500 share their ends, so they
  // cover 0..499, 499..998 and 998..1200, the last holding 203.
  ASSERT_EQ(log.draws.size(), 3u);
  EXPECT_EQ(log.draws[0].dw_vertices.size(), 500u);
  EXPECT_EQ(log.draws[1].dw_vertices.size(), 500u);
  EXPECT_EQ(log.draws[2].dw_vertices.size(), 1201u - 998u);
  EXPECT_EQ(log.draws[1].dw_vertices[0].x, log.draws[0].dw_vertices.back().x);
  // No message is added after the first.
  EXPECT_EQ(Errors.size(), 1u);
}

TEST_F(Primitives, TexturesOfSpritesAndBackgrounds) {
  // Sprite 0 and background 0 are missing. Ids 3 and −1 also return −1 and report too, which makes
  // the four messages counted at the end.
  Call("sprite_get_texture", {0, 0});
  Call("background_get_texture", {0});
  EXPECT_EQ(Errors, (std::vector<std::string>{"Trying to get texture from non-existing sprite.",
                                              "Trying to get texture from non-existing background."}));
  EXPECT_EQ(ExpectReal(Call("sprite_get_texture", {3, 0}), "sprite"), -1);
  EXPECT_EQ(ExpectReal(Call("background_get_texture", {-1}), "background"), -1);

  CSprite& sprite = *Sprites().Get(Sprites().Add());
  sprite.i_bitmap.assign(3, TBitmap32(2, 2));
  sprite.i_tex = {11, 12, 13};
  CInstance self(100001, 0, 0, 0);
  // The instance's image floors to 4, and 4 mod 3 is frame 1, texture 12. Every negative sub-image
  // takes that frame, and sub-image 4 wraps to it as well.
  self.i_imageindex = 4.9; // floor 4, frame 1
  const std::pair<double, double> frames[] = {{0, 11}, {2, 13}, {4, 12}, {-1, 12}, {-7, 12}};
  for (auto [subimg, tex] : frames)
    EXPECT_EQ(ExpectReal(Call("sprite_get_texture", {0, subimg}, &self), "sprite"), tex) << subimg;

  CBackground& back = *Backgrounds().Get(Backgrounds().Add());
  back.CreateColor(4, 4, 0xFF);
  // InitTexture gives the background a live texture id. FreeTexture ends it, after which
  // texture_exists returns 0.
  back.InitTexture();
  const double tex = ExpectReal(Call("background_get_texture", {0}), "background");
  EXPECT_GE(tex, 0);
  EXPECT_EQ(ExpectReal(Call("texture_exists", {tex}), "exists"), 1);
  EXPECT_EQ(ExpectReal(Call("texture_exists", {tex + 1}), "exists"), 0);
  EXPECT_EQ(ExpectReal(Call("texture_exists", {-1}), "exists"), 0);
  back.FreeTexture();
  EXPECT_EQ(ExpectReal(Call("texture_exists", {tex}), "exists"), 0);
  EXPECT_EQ(Errors.size(), 4u); // only the missing sprite and background reported
}

TEST_F(Primitives, NothingIsDrawnWithoutADeviceAndBadNumbersDoNotCrash) {
  // NaN and infinite arguments must return without crashing, and nothing about what they draw is
  // checked. A NaN precision falls to 4.
  Call("draw_rectangle", {std::nan(""), 1e308, -1e308, std::numeric_limits<double>::infinity(), 0});
  Call("draw_healthbar", {0, 0, 1, 1, std::nan(""), 0, 0, 0, 1e300, 1, 1});
  Call("draw_set_circle_precision", {std::nan("")});
  EXPECT_EQ(CirclePrecision(), 4);
  // With the graphics state reset there is no device, so the draws and the clear must do nothing,
  // and draw_getpixel gives 0.
  ResetGraphicsState();
  Call("draw_circle", {0, 0, 5, 0});
  Call("draw_clear", {0});
  Call("draw_primitive_begin", {4});
  for (int32_t i = 0; i < 3; ++i) Call("draw_vertex", {double(i), double(i)});
  Call("draw_primitive_end", {});
  EXPECT_EQ(ExpectReal(Call("draw_getpixel", {0, 0}), "pixel"), 0);
}

} // namespace
} // namespace vl::test
