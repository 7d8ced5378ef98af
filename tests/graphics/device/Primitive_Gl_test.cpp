// Shapes drawn on OpenGL through EGL (llvmpipe): filled interiors exact by read-back, draw_getpixel,
// batching of consecutive shapes of one kind (which must not change a pixel), flat shading of
// strips and fans, and golden images of outlines, circles and lines with an edge band.
#include "graphics/Function_Color.h"
#include "graphics/Function_Device.h"
#include "graphics/Function_Primitive.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Primitive.h"
#include "library/Library_State.h"
#include "library/Path_Class.h"
#include "platform/render/gl/Platform_Gl.h"
#include "tests/graphics/device/Golden_Image.h"
#include "tests/graphics/device/Pinned_Renderer.h"
#include "tests/library/Function_Test_Support.h"
#include "tests/support/Test_Platform.h"
#include "world/Function_Motion.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace vl::test {
namespace {

constexpr uint32_t kBack = 0xFF203040u;

RValue Call(std::string_view name, std::initializer_list<RValue> args) {
  return CallFunction(name, args);
}

class GlPrimitives : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    PinSoftwareRenderer();
    static const bool registered =
        (Register_Function_Color(), Register_Function_Primitive(), Register_Function_Device(), true);
    (void)registered;
  }
  void SetUp() override {
    platform.Services().sv_render = CreateEglRenderFactory();
    InstallServices(&platform.Services());
    ASSERT_TRUE(GR_D3D_Init(nullptr, 640, 480, false));
    ASSERT_NE(GR_Read_Whole(), nullptr) << "no OpenGL 3.3 core context through EGL";
    device = GR_Device();
  }
  void TearDown() override {
    ResetGraphicsState();
    ResetLibraryState();
    InstallServices(nullptr);
  }
  // The render area w × h cleared to the back colour.
  void Area(int32_t w, int32_t h) {
    GR_Set_RenderArea(w, h);
    device->Clear(kBack, true);
  }
  static TBitmap32 Shot() {
    std::unique_ptr<TBitmap32> shot = GR_Read_Whole();
    return shot ? *shot : TBitmap32();
  }
  // Every pixel of the box (inclusive) has the colour.
  static ::testing::AssertionResult Filled(const TBitmap32& shot, int32_t l, int32_t t, int32_t r, int32_t b,
                                           uint32_t colour) {
    for (int32_t y = t; y <= b; ++y)
      for (int32_t x = l; x <= r; ++x)
        if (shot.GetPixel(x, y) != colour)
          return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << std::hex
                                               << shot.GetPixel(x, y) << ", not " << colour;
    return ::testing::AssertionSuccess();
  }

  TTestPlatform platform;
  TRenderDevice* device = nullptr;
};

TEST_F(GlPrimitives, MotionGridCellsAreFilledRedAndGreen) {
  static const bool registered = (Register_Function_Motion(), true);
  (void)registered;
  Area(64, 32);
  const RValue grid = Call("mp_grid_create", {4, 2, 3, 2, 10, 8});
  Call("mp_grid_add_cell", {grid, 1, 1});
  Call("mp_grid_draw", {grid});
  const TBitmap32 shot = Shot();
  EXPECT_TRUE(Filled(shot, 4, 2, 33, 9, 0xFF008000u));    // the top row: free, green
  EXPECT_TRUE(Filled(shot, 4, 10, 13, 17, 0xFF008000u));  // below it, left
  EXPECT_TRUE(Filled(shot, 14, 10, 23, 17, 0xFFFF0000u)); // the forbidden cell, red
  EXPECT_TRUE(Filled(shot, 24, 10, 33, 17, 0xFF008000u));
  // Each cell reaches its right and bottom edges, as draw_rectangle_color does: one column and row
  // past the last cells, then nothing.
  EXPECT_TRUE(Filled(shot, 34, 2, 34, 18, 0xFF008000u));
  EXPECT_TRUE(Filled(shot, 14, 18, 23, 18, 0xFFFF0000u));
  EXPECT_TRUE(Filled(shot, 35, 0, 63, 31, kBack));
  EXPECT_TRUE(Filled(shot, 0, 19, 34, 31, kBack));
}

TEST_F(GlPrimitives, FilledInteriorsAreExact) {
  Area(96, 64);
  Call("draw_set_color", {0x0000FF});
  Call("draw_rectangle", {10, 10, 0, 0, 0}); // the same pixels as (0, 0, 10, 10)
  Call("draw_set_color", {0x00FF00});
  Call("draw_triangle", {20, 0, 44, 0, 20, 24, 0});
  Call("draw_set_color", {0xFF0000});
  Call("draw_circle", {70, 20, 12, 0});
  Call("draw_line_width_color", {0, 40, 30, 40, 6, 0xFFFFFF, 0xFFFFFF});
  Call("draw_healthbar", {40, 40, 89, 59, 75, 0, 0x0000FF, 0x00FF00, 0, 0, 0});
  const TBitmap32 shot = Shot();
  ASSERT_EQ(shot.s_w, 96);
  EXPECT_TRUE(Filled(shot, 0, 0, 10, 10, 0xFFFF0000u));
  EXPECT_TRUE(Filled(shot, 11, 0, 11, 10, kBack));
  EXPECT_TRUE(Filled(shot, 0, 11, 10, 11, kBack));
  // The triangle's inside, away from its slanted edge.
  EXPECT_TRUE(Filled(shot, 21, 1, 30, 10, 0xFF00FF00u));
  EXPECT_TRUE(Filled(shot, 45, 0, 47, 3, kBack));
  // The circle's inscribed square (24 segments reach at least 0.99 of the radius).
  EXPECT_TRUE(Filled(shot, 63, 13, 77, 27, 0xFF0000FFu));
  EXPECT_EQ(shot.GetPixel(70, 34), kBack);
  EXPECT_TRUE(Filled(shot, 1, 38, 29, 42, 0xFFFFFFFFu));
  // At 75 the bar reaches x 40 + 49 × 0.75 = 76.75, in the mix of the mid colour and green.
  EXPECT_TRUE(Filled(shot, 40, 40, 76, 59, 0xFF40C000u));
  EXPECT_TRUE(Filled(shot, 77, 40, 89, 59, kBack));
}

TEST_F(GlPrimitives, GetPixelReadsWhatWasDrawn) {
  Area(32, 16);
  Call("draw_clear", {0x112233});
  Call("draw_set_color", {0x445566});
  Call("draw_point", {31, 15});
  Call("draw_point_color", {3, 4, 0x0000FF});
  auto pixel = [](double x, double y) { return ExpectReal(Call("draw_getpixel", {x, y}), "draw_getpixel"); };
  EXPECT_EQ(pixel(0, 0), 0x112233);
  EXPECT_EQ(pixel(31, 15), 0x445566);
  EXPECT_EQ(pixel(3, 4), 0x0000FF);
  EXPECT_EQ(pixel(-5, -7), 0x112233); // below 0 becomes 0
  EXPECT_EQ(pixel(3.4, 4.4), 0x0000FF);
  EXPECT_EQ(pixel(32, 0), 0); // beyond the right or bottom edge
  EXPECT_EQ(pixel(0, 16), 0);
  // draw_clear_alpha leaves the screen opaque.
  Call("draw_clear_alpha", {0x00FF00, 0.2});
  EXPECT_EQ(Shot().GetPixel(5, 5), 0xFF00FF00u);
}

TEST_F(GlPrimitives, ConsecutiveShapesOfOneKindAreOneDrawCall) {
  Area(128, 128);
  auto calls = [this](auto draw) {
    const int64_t before = device->Stats().st_drawcalls;
    draw();
    EXPECT_NE(GR_Read_Whole(), nullptr); // reading flushes
    return device->Stats().st_drawcalls - before;
  };
  EXPECT_EQ(calls([] {
              for (double i = 0; i < 100; ++i) Call("draw_rectangle", {i, i, i + 5, i + 3, 0});
              for (double i = 0; i < 100; ++i) Call("draw_line", {i, 0, 0, i});
            }),
            2);
  // Outlines, circles and paths are strips that join the lines and triangles around them (as many as
  // one batch holds).
  EXPECT_EQ(calls([] {
              for (double i = 0; i < 10; ++i) {
                Call("draw_rectangle", {i, i, i + 5, i + 3, 1});
                Call("draw_line", {i, 0, 0, i});
                Call("draw_circle", {i, i, 4, 1});
              }
            }),
            1);
  EXPECT_EQ(calls([] {
              for (double i = 0; i < 10; ++i) {
                Call("draw_rectangle", {i, i, i + 5, i + 3, 0});
                Call("draw_line", {i, 0, 0, i});
              }
            }),
            20);
}

// Every shape once: the scene of the golden image, and of the batching comparison.
void Scene() {
  Call("draw_set_circle_precision", {24});
  Call("draw_set_color", {0xFFFFFF});
  Call("draw_rectangle", {4, 4, 40, 24, 1});
  Call("draw_rectangle_color", {44, 4, 80, 24, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 1});
  Call("draw_triangle", {84, 24, 100, 4, 116, 24, 1});
  Call("draw_circle", {136, 14, 10, 1});
  Call("draw_ellipse", {152, 4, 188, 24, 1});
  Call("draw_roundrect", {4, 30, 44, 54, 1});
  Call("draw_set_color", {0x00FFFF});
  Call("draw_roundrect", {50, 30, 90, 54, 0});
  Call("draw_circle_color", {110, 42, 12, 0xFFFFFF, 0xFF0000, 0});
  Call("draw_ellipse_color", {130, 30, 188, 54, 0x00FF00, 0x000080, 0});
  Call("draw_set_color", {0xFFFFFF});
  Call("draw_line", {4, 60, 60, 90});
  Call("draw_line_color", {4, 90, 60, 62, 0x0000FF, 0xFF0000});
  Call("draw_line_width", {70, 62, 120, 88, 5});
  Call("draw_arrow", {130, 88, 186, 62, 12});
  Call("draw_set_color", {0x606060});
  Call("draw_button", {4, 96, 60, 120, 1});
  Call("draw_button", {66, 96, 122, 120, 0});
  Call("draw_healthbar", {128, 100, 186, 116, 40, 0x202020, 0x0000FF, 0x00FF00, 0, 1, 1});
  const int32_t path = Paths().Add();
  CPath& p = *Paths().Get(path);
  p.SetKind(1);
  for (auto [x, y] : {std::pair{0.0, 0.0}, {40.0, 0.0}, {40.0, 20.0}, {10.0, 20.0}}) p.AddPoint(x, y, 100);
  Call("draw_set_color", {0x80FF80});
  Call("draw_path", {double(path), 140, 126, 0});
  Call("draw_primitive_begin", {5});
  for (auto [x, y] : {std::pair{4.0, 130.0}, {4.0, 150.0}, {30.0, 130.0}, {30.0, 150.0}, {60.0, 136.0}})
    Call("draw_vertex_color", {x, y, x * 4 + y * 256, 1});
  Call("draw_primitive_end", {});
  Call("draw_set_color", {0x00FFFF});
  for (double i = 0; i < 8; ++i) Call("draw_point", {70 + i * 3, 140});
}

TEST_F(GlPrimitives, BatchingChangesNoPixel) {
  Area(192, 160);
  Scene();
  const TBitmap32 batched = Shot();
  device->SetBatching(false);
  Area(192, 160);
  ResetLibraryState();
  Scene();
  const TBitmap32 single = Shot();
  device->SetBatching(true);
  EXPECT_TRUE(batched.s_data == single.s_data);
}

TEST_F(GlPrimitives, FlatShadingColoursStripAndFanTrianglesByTheirFirstVertex) {
  Area(64, 32);
  GraphicsDevice().gd_states.rs_shading = false;
  // A fan from (0, 0): its triangles are coloured by vertices 1 and 2; a strip's by 0 and 1.
  Call("draw_primitive_begin", {6});
  Call("draw_vertex_color", {0, 0, 0xFFFFFF, 1});
  Call("draw_vertex_color", {30, 0, 0x0000FF, 1});
  Call("draw_vertex_color", {30, 30, 0x00FF00, 1});
  Call("draw_vertex_color", {0, 30, 0xFF0000, 1});
  Call("draw_primitive_end", {});
  Call("draw_primitive_begin", {5});
  Call("draw_vertex_color", {34, 0, 0x0000FF, 1});
  Call("draw_vertex_color", {34, 30, 0x00FF00, 1});
  Call("draw_vertex_color", {62, 0, 0xFF0000, 1});
  Call("draw_vertex_color", {62, 30, 0xFFFFFF, 1});
  Call("draw_primitive_end", {});
  const TBitmap32 shot = Shot();
  EXPECT_EQ(shot.GetPixel(25, 8), 0xFFFF0000u);  // fan triangle 0: vertex 1
  EXPECT_EQ(shot.GetPixel(8, 25), 0xFF00FF00u);  // fan triangle 1: vertex 2
  EXPECT_EQ(shot.GetPixel(38, 8), 0xFFFF0000u);  // strip triangle 0: vertex 0
  EXPECT_EQ(shot.GetPixel(58, 25), 0xFF00FF00u); // strip triangle 1: vertex 1
}

// A textured strip samples the texture at its coordinates, wrapping or clamping as
// texture_set_repeat says; the vertex colour modulates it.
TEST_F(GlPrimitives, TexturedPrimitivesFollowTheRepeatState) {
  Area(40, 20);
  GR_Set_Interpolation(false);
  TBitmap32 two(2, 1);
  two.SetPixel(0, 0, 0xFFFF0000u);
  two.SetPixel(1, 0, 0xFF00FF00u);
  const double tex = GR_Texture_Create_Bitmap(two);
  // Pixels 0..15 of rows y0..y0+7 show the texture twice across (u from 0 to 2).
  auto strip = [tex](double y0) {
    Call("draw_primitive_begin_texture", {5, tex});
    Call("draw_vertex_texture", {0, y0, 0, 0});
    Call("draw_vertex_texture", {0, y0 + 8, 0, 1});
    Call("draw_vertex_texture", {16, y0, 2, 0});
    Call("draw_vertex_texture_color", {16, y0 + 8, 2, 1, 0xFFFFFF, 1});
    Call("draw_primitive_end", {});
  };
  Call("draw_set_color", {0xFFFFFF});
  Call("texture_set_repeat", {1});
  strip(0);
  Call("texture_set_repeat", {0});
  strip(10);
  const TBitmap32 shot = Shot();
  EXPECT_TRUE(Filled(shot, 0, 0, 3, 7, 0xFFFF0000u));
  EXPECT_TRUE(Filled(shot, 4, 0, 7, 7, 0xFF00FF00u));
  EXPECT_TRUE(Filled(shot, 8, 0, 11, 7, 0xFFFF0000u));
  EXPECT_TRUE(Filled(shot, 12, 0, 15, 7, 0xFF00FF00u));
  EXPECT_TRUE(Filled(shot, 0, 10, 3, 17, 0xFFFF0000u));
  EXPECT_TRUE(Filled(shot, 4, 10, 15, 17, 0xFF00FF00u));
  EXPECT_TRUE(Filled(shot, 16, 0, 16, 17, kBack));
}

// Outlines, circles and lines: the edges may move by a pixel between rasterizers, the rest not.
TEST_F(GlPrimitives, GoldenShapes) {
  Area(192, 160);
  Scene();
  EXPECT_TRUE(MatchesGolden(Shot(), "primitives", {2, 1, 0}));
}

} // namespace
} // namespace vl::test
