// 3D drawing: the mode and its states, the transform stack, the builder and the shapes' exact
// vertices on a recording device; depth, projections, transforms and models read back from
// llvmpipe; the model file.
#include "data/Game_File.h"
#include "graphics/Function_3D.h"
#include "graphics/Graphics_3D.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Model.h"
#include "graphics/Graphics_Primitive.h"
#include "tests/graphics/device/Draw_Test_Support.h"
#include "tests/library/Function_Test_Support.h"
#include "tests/support/Test_Support.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace vl::test {
namespace {

namespace fs = std::filesystem;

RValue Call(std::string_view name, std::initializer_list<RValue> args) {
  return CallFunction(name, args);
}

class D3D : public DrawTest {
protected:
  static void SetUpTestSuite() {
    DrawTest::SetUpTestSuite();
    static const bool registered = (Register_Function_3D(), true);
    (void)registered;
  }
  // A square of one colour from (x1, y1) to (x2, y2) at depth z, as a fan.
  static void Square(double x1, double y1, double x2, double y2, double z, int32_t colour) {
    Call("d3d_primitive_begin", {6});
    for (auto [x, y] : {std::pair{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}})
      Call("d3d_vertex_color", {x, y, z, double(colour), 1});
    Call("d3d_primitive_end", {});
  }
  // The pixel as 0x00RRGGBB, the colour flag bit included.
  static uint32_t Pixel(int32_t x, int32_t y) {
    const std::unique_ptr<TBitmap32> shot = GR_Read_Whole();
    return shot ? shot->GetPixel(x, y) & 0xFFFFFFu : 0;
  }
};

TEST_F(D3D, ModeStatesDepthAndTheStack) {
  Start(true, 64, 64);
  const RRenderStates& rs = GraphicsDevice().gd_states;
  Call("d3d_set_depth", {500});
  EXPECT_EQ(DrawState().dr_depth, 0); // outside 3D mode
  EXPECT_EQ(Call("d3d_start", {}).Real(), 1);
  EXPECT_TRUE(GraphicsDevice().gd_3d && rs.rs_hidden && rs.rs_perspective);
  Call("d3d_set_hidden", {0});
  Call("d3d_start", {}); // no change of mode: hidden-surface removal stays off
  EXPECT_FALSE(rs.rs_hidden);
  Call("d3d_set_depth", {20000});
  EXPECT_EQ(DrawState().dr_depth, 16000);
  Call("d3d_end", {});
  EXPECT_FALSE(GraphicsDevice().gd_3d || rs.rs_hidden || rs.rs_perspective);

  EXPECT_EQ(Call("d3d_transform_stack_empty", {}).Real(), 1);
  EXPECT_EQ(Call("d3d_transform_stack_pop", {}).Real(), 0);
  Call("d3d_transform_set_translation", {1, 2, 3});
  EXPECT_EQ(Call("d3d_transform_stack_push", {}).Real(), 1);
  Call("d3d_transform_set_identity", {});
  EXPECT_EQ(Call("d3d_transform_stack_top", {}).Real(), 1); // restores, keeps
  EXPECT_EQ(D3DState().d3_world[12], 1);
  EXPECT_EQ(Call("d3d_transform_stack_empty", {}).Real(), 0);
  for (int i = 1; i < 1001; ++i) ASSERT_EQ(Call("d3d_transform_stack_push", {}).Real(), 1);
  EXPECT_EQ(Call("d3d_transform_stack_push", {}).Real(), 0);
  EXPECT_EQ(D3DState().d3_stack.size(), 1001u);
  EXPECT_EQ(Call("d3d_transform_stack_discard", {}).Real(), 1);
  Call("d3d_transform_stack_clear", {});
  EXPECT_EQ(Call("d3d_transform_stack_empty", {}).Real(), 1);
}

// Every rotation turns by the negated angle: where (1, 0, 0), (0, 1, 0) and (0, 0, 1) go after
// 90 degrees about each axis (row vectors: a point is p·W).
TEST_F(D3D, RotationSigns) {
  Start(true, 64, 64);
  struct RCase {
    const char* function;
    std::vector<RValue> args;
    std::array<float, 9> rows; // the images of the three unit vectors
  };
  const RCase cases[] = {
      {"d3d_transform_set_rotation_x", {90}, {1, 0, 0, 0, 0, -1, 0, 1, 0}},
      {"d3d_transform_set_rotation_y", {90}, {0, 0, 1, 0, 1, 0, -1, 0, 0}},
      {"d3d_transform_set_rotation_z", {90}, {0, -1, 0, 1, 0, 0, 0, 0, 1}},
      {"d3d_transform_set_rotation_axis", {0, 0, 2, 90}, {0, -1, 0, 1, 0, 0, 0, 0, 1}},
  };
  for (const RCase& c : cases) {
    std::vector<RValue> args = c.args;
    RValue result;
    GetBuiltinFunction(FindBuiltinFunction(c.function))
        ->f_routine(nullptr, nullptr, int32_t(args.size()), result, args.data());
    const RMatrix& w = D3DState().d3_world;
    for (size_t r = 0; r < 3; ++r)
      for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(w[r * 4 + k], c.rows[r * 3 + k], 1e-6) << c.function;
  }
  // Added transforms apply after the world's: scale, then move.
  Call("d3d_transform_set_scaling", {2, 2, 2});
  Call("d3d_transform_add_translation", {5, 0, 0});
  EXPECT_EQ(D3DState().d3_world[0], 2);
  EXPECT_EQ(D3DState().d3_world[12], 5);
}

// A triangle list of 7 vertices draws 2 triangles, a line strip of one none, and vertices beyond
// 32001 are dropped; plain vertices carry the drawing colour with the flag bit clear.
TEST_F(D3D, TheBuilderCountsAndFlagsItsVertices) {
  Start(true, 64, 64);
  Call("d3d_primitive_begin", {4});
  for (int i = 0; i < 7; ++i) Call("d3d_vertex", {double(i), 0, 0});
  Call("d3d_primitive_end", {});
  ASSERT_EQ(log.draws.size(), 1u);
  EXPECT_EQ(log.draws[0].dw_vertices.size(), 6u);
  EXPECT_EQ(log.draws[0].dw_vertices[0].colour, 0xFF000000u);
  Call("d3d_primitive_begin", {3});
  Call("d3d_vertex_color", {0, 0, 0, 255, 1});
  Call("d3d_primitive_end", {});
  EXPECT_EQ(log.draws.size(), 1u);
  Call("d3d_primitive_begin", {1});
  for (int i = 0; i < 32010; ++i) Call("d3d_vertex_color", {0, 0, 0, 255, 0.5});
  Call("d3d_primitive_end", {});
  ASSERT_EQ(log.draws.size(), 2u);
  EXPECT_EQ(log.draws[1].dw_vertices.size(), 32001u);
  EXPECT_EQ(log.draws[1].dw_vertices[0].colour, 0x80FF0001u);
}

TEST_F(D3D, ShapesSendTheirExactVertices) {
  Start(true, 64, 64);
  log.states.clear();
  Call("d3d_draw_block", {0, 0, 0, 10, 20, 30, -1, 2, 3});
  ASSERT_EQ(log.draws.size(), 6u);
  EXPECT_TRUE(std::any_of(log.states.begin(), log.states.end(),
                          [](const RDeviceStates& st) { return st.ds_repeat; })); // while it draws
  EXPECT_FALSE(log.states.back().ds_repeat);
  for (const RDraw& d : log.draws) EXPECT_EQ(d.dw_primitive, TPrimitive::TriangleFan);
  const RVertex& v = log.draws[3].dw_vertices[2]; // face 4, third corner: (x2, y1, z2) (h, v)
  EXPECT_EQ(std::tuple(v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v), std::tuple(10, 0, 30, 1, 0, 0, 2, 3));
  EXPECT_FALSE(GraphicsDevice().gd_states.rs_repeat); // restored after the shape

  struct RCase {
    const char* shape;
    std::vector<RValue> args;
    std::vector<size_t> counts;
  };
  const RCase cases[] = {
      {"d3d_draw_cylinder", {0, 0, 0, 2, 2, 4, -1, 1, 1, 1, 2}, {5, 8, 5}}, // steps 2 make 3
      {"d3d_draw_cylinder", {0, 0, 0, 2, 2, 4, -1, 1, 1, 0, 500}, {258}},   // 500 make 128
      {"d3d_draw_cone", {0, 0, 0, 2, 2, 4, -1, 1, 1, 1, 4}, {10, 6}},       // no top cap
      {"d3d_draw_ellipsoid", {0, 0, 0, 2, 2, 2, -1, 1, 1, 4}, {10, 10}},    // 2 bands
      {"d3d_draw_wall", {3, 3, 0, 3, 3, 5, -1, 1, 1}, {}},                  // no length
      {"d3d_draw_floor", {0, 0, 0, 4, 4, 0, -1, 1, 1}, {4}},
  };
  for (const RCase& c : cases) {
    log.draws.clear();
    const RFunction* f = GetBuiltinFunction(FindBuiltinFunction(c.shape));
    RValue result;
    std::vector<RValue> args = c.args;
    f->f_routine(nullptr, nullptr, int32_t(args.size()), result, args.data());
    std::vector<size_t> counts;
    for (const RDraw& d : log.draws) counts.push_back(d.dw_vertices.size());
    EXPECT_EQ(counts, c.counts) << c.shape;
  }
  // The cone's apex, then the rim at z1.
  log.draws.clear();
  Call("d3d_draw_cone", {0, 0, 0, 2, 2, 4, -1, 1, 1, 0, 4});
  ASSERT_EQ(log.draws.size(), 1u);
  const RVertex& apex = log.draws[0].dw_vertices[0];
  EXPECT_EQ(std::tuple(apex.x, apex.y, apex.z, apex.nz), std::tuple(1, 1, 4, 1));
  EXPECT_EQ(log.draws[0].dw_vertices[1].x, 2);
}

// The room drawing clears the depth buffer for every view in 3D mode.
TEST_F(D3D, DepthAndHiddenSurfaceRemoval) {
  Start(false, 64, 64);
  Call("d3d_start", {});
  Call("d3d_set_projection_ortho", {0, 0, 64, 64, 0});
  GR_Draw_Clear(0xFF000000u);
  Square(8, 8, 40, 40, 10, 0x0000FF);    // red, near
  Square(24, 24, 56, 56, 100, 0xFF0000); // blue, far, drawn later
  EXPECT_EQ(Pixel(30, 30) & 0xFFFFFEu, 0xFF0000u);
  Square(8, 8, 40, 40, 10, 0x00FF00); // green, near, drawn after the far one
  EXPECT_EQ(Pixel(30, 30) & 0xFFFFFEu, 0x00FF00u);
  EXPECT_EQ(Pixel(50, 50) & 0xFFFFFEu, 0x0000FEu);
  Call("d3d_set_hidden", {0});
  Square(24, 24, 56, 56, 100, 0xFF0000);
  EXPECT_EQ(Pixel(30, 30) & 0xFFFFFEu, 0x0000FEu);
  // The colour flag stays in read-back: blue's lowest bit.
  EXPECT_EQ(Pixel(30, 30) & 1u, 1u);
  Call("d3d_set_hidden", {1});
  GR_Device()->ClearDepth();
  Square(24, 24, 56, 56, 500, 0x00FF00); // far again, but the depth was cleared
  EXPECT_EQ(Pixel(30, 30) & 0xFFFFFEu, 0x00FF00u);
}

// Culling removes the triangles that wind counter-clockwise on the screen.
TEST_F(D3D, CullingRemovesOneWinding) {
  Start(false, 64, 64);
  Call("d3d_start", {});
  Call("d3d_set_projection_ortho", {0, 0, 64, 64, 0});
  Call("d3d_set_culling", {1});
  GR_Draw_Clear(0xFF000000u);
  Square(4, 4, 20, 20, 0, 0xFFFFFF); // clockwise on the screen (y grows downwards)
  Call("d3d_primitive_begin", {6});
  for (auto [x, y] : {std::pair{30, 4}, {30, 20}, {46, 20}, {46, 4}})
    Call("d3d_vertex_color", {double(x), double(y), 0, 0xFFFFFF, 1});
  Call("d3d_primitive_end", {});
  EXPECT_NE(Pixel(12, 12) & 0xFFFFFE, 0u);
  EXPECT_EQ(Pixel(38, 12) & 0xFFFFFE, 0u);
  Call("d3d_set_culling", {0});
  Call("d3d_primitive_begin", {6});
  for (auto [x, y] : {std::pair{30, 4}, {30, 20}, {46, 20}, {46, 4}})
    Call("d3d_vertex_color", {double(x), double(y), 0, 0xFFFFFF, 1});
  Call("d3d_primitive_end", {});
  EXPECT_NE(Pixel(38, 12) & 0xFFFFFE, 0u);
}

// Orthographic: pixel for pixel. Transforms apply in order (translate, then turn by the angle,
// counter-clockwise on the screen). Perspective: as computed by hand.
TEST_F(D3D, ProjectionsAndTransforms) {
  Start(false, 64, 64);
  Call("d3d_start", {});
  Call("d3d_set_projection_ortho", {0, 0, 64, 64, 0});
  GR_Draw_Clear(0xFF000000u);
  Square(10, 12, 20, 22, 0, 0xFFFFFF);
  const TBitmap32 shot = *GR_Read_Whole();
  EXPECT_NE(shot.GetPixel(10, 12) & 0xFFFFFE, 0u);
  EXPECT_NE(shot.GetPixel(19, 21) & 0xFFFFFE, 0u);
  EXPECT_EQ(shot.GetPixel(9, 12) & 0xFFFFFE, 0u);
  EXPECT_EQ(shot.GetPixel(20, 21) & 0xFFFFFE, 0u);

  GR_Draw_Clear(0xFF000000u);
  Call("d3d_set_projection_ortho", {-32, -32, 64, 64, 0});
  Call("d3d_transform_set_translation", {10, 0, 0});
  Call("d3d_transform_add_rotation_z", {90});
  Square(4, -1, 6, 1, 0, 0xFFFFFF); // around (5, 0): moved to (15, 0), turned to (0, -15)
  Call("d3d_transform_set_identity", {});
  EXPECT_NE(Pixel(32, 32 - 15) & 0xFFFFFE, 0u);
  EXPECT_EQ(Pixel(32 + 15, 32) & 0xFFFFFE, 0u);

  // Seen from the origin along +z with a field of 90 degrees, x at depth 20 lands at 32 + x / 20 × 32:
  // the square from x = 5 to 7 covers 40 to 43.2, shifted half a pixel.
  GR_Draw_Clear(0xFF000000u);
  Call("d3d_set_projection_ext", {0, 0, 0, 0, 0, 1, 0, 1, 0, 90, 1, 1, 100});
  Square(5, -1.5, 7, 1.5, 20, 0xFFFFFF);
  EXPECT_EQ(Pixel(39, 32) & 0xFFFFFE, 0u);
  EXPECT_NE(Pixel(40, 32) & 0xFFFFFE, 0u);
  EXPECT_NE(Pixel(42, 32) & 0xFFFFFE, 0u);
  EXPECT_EQ(Pixel(44, 32) & 0xFFFFFE, 0u);
}

// Views in 3D mode are perspective until d3d_set_perspective(false).
TEST_F(D3D, TheViewCameraFollowsThePerspectiveFlag) {
  Start(false, 64, 64);
  Call("d3d_start", {});
  Call("d3d_set_perspective", {0});
  GR_Set_Camera(0, 0, 64, 64, 0);
  GR_Draw_Clear(0xFF000000u);
  Square(10, 10, 20, 20, 64, 0xFFFFFF); // deeper, yet where an orthographic camera puts it
  EXPECT_NE(Pixel(15, 15) & 0xFFFFFE, 0u);
  EXPECT_EQ(Pixel(23, 23) & 0xFFFFFE, 0u);
  Call("d3d_set_perspective", {1});
  GR_Set_Camera(0, 0, 64, 64, 0);
  GR_Draw_Clear(0xFF000000u);
  // Twice as far as the plane z = 0: half the size, about the centre; this camera's projection has
  // no flip, so y grows upwards on the screen.
  Square(10, 10, 20, 20, 64, 0xFFFFFF);
  EXPECT_EQ(Pixel(15, 15) & 0xFFFFFE, 0u);
  EXPECT_NE(Pixel(23, 40) & 0xFFFFFE, 0u);
}

// Lighting as docs/3d-lighting.md states it, on flat-shaded quads facing the eye: ambient plus the
// drawing colour times each light's colour times the cosine, point lights attenuated by
// 1 / (1 + 4d / range) and dark beyond their range. Within 2 per channel.
TEST_F(D3D, LightsFollowTheDocumentedEquation) {
  Start(false, 64, 64);
  Call("d3d_start", {});
  Call("d3d_set_projection_ortho", {0, 0, 64, 64, 0});
  Call("d3d_set_lighting", {1});
  Call("d3d_set_shading", {0});
  Call("d3d_light_define_ambient", {0x202020});
  Draw_SetColor(0x808080);
  // A quad facing the eye (normal towards -z), its first vertex at (x, y, 0).
  auto quad = [](double x, double y, double nx, double ny, double nz) {
    Call("d3d_primitive_begin", {6});
    for (auto [dx, dy] : {std::pair{0, 0}, {8, 0}, {8, 8}, {0, 8}})
      Call("d3d_vertex_normal", {x + dx, y + dy, 0, nx, ny, nz});
    Call("d3d_primitive_end", {});
  };
  auto grey = [](int32_t x, int32_t y) { return int32_t(Pixel(x, y) >> 8 & 255); };
  GR_Draw_Clear(0xFF000000u);
  quad(0, 0, 0, 0, -1); // no light yet: the ambient colour alone
  Call("d3d_light_define_direction", {0, 0, 0, 1, 0xFFFFFF});
  quad(10, 0, 0, 0, -1); // defined, not enabled
  Call("d3d_light_enable", {0, 1});
  quad(20, 0, 0, 0, -1);                                   // facing the light: 32 + 128
  quad(30, 0, 0, std::sin(M_PI / 3), -std::cos(M_PI / 3)); // at 60 degrees: 32 + 64
  quad(40, 0, 0, 0, 1);                                    // facing away: the ambient colour
  Call("d3d_light_enable", {0, 0});
  // A fan's first triangle takes its second vertex, (10, 22, 0): 12.8 from the light, at a cosine
  // of 10 / 12.8.
  Call("d3d_light_define_point", {1, 2, 22, -10, 100, 0xFFFFFF});
  Call("d3d_light_enable", {1, 1});
  quad(2, 22, 0, 0, -1);
  const double d = std::sqrt(8.0 * 8 + 10 * 10);
  const int32_t point = int32_t(std::lround(32 + 128 * (10 / d) / (1 + 4 * d / 100)));
  Call("d3d_light_define_point", {1, 2, 42, -10, 5, 0xFFFFFF});
  quad(2, 42, 0, 0, -1); // beyond the range
  const int32_t expected[][3] = {{4, 4, 32},  {14, 4, 32},    {24, 4, 160}, {34, 4, 96},
                                 {44, 4, 32}, {9, 23, point}, {9, 43, 32}};
  for (const auto& [x, y, g] : expected) EXPECT_NEAR(grey(x, y), g, 2) << x << "," << y;
}

// Linear fog by eye depth (the 2D-style camera's eye is at z = -16000): none before the start,
// half way at the middle, all of it from the end on.
TEST_F(D3D, LinearFogByDepth) {
  Start(false, 64, 64);
  Call("d3d_start", {});
  Call("d3d_set_projection_ortho", {0, 0, 64, 64, 0});
  Call("d3d_set_fog", {1, 0xFFFFFF, 16100, 16300});
  GR_Draw_Clear(0xFF000000u);
  Square(0, 0, 10, 10, 50, 0x000000);
  Square(20, 0, 30, 10, 200, 0x000000);
  Square(40, 0, 50, 10, 400, 0x000000);
  EXPECT_NEAR(int32_t(Pixel(5, 5) & 255), 0, 2);
  EXPECT_NEAR(int32_t(Pixel(25, 5) & 255), 128, 2);
  EXPECT_NEAR(int32_t(Pixel(45, 5) & 255), 255, 2);
  Call("d3d_set_fog", {0, 0xFFFFFF, 16100, 16300});
  Square(40, 20, 50, 30, 400, 0x000000);
  EXPECT_NEAR(int32_t(Pixel(45, 25) & 255), 0, 2);
}

// A model keeps its first mesh until cleared; plain vertices follow the drawing colour, coloured
// ones keep theirs.
TEST_F(D3D, ModelsRecordOnceAndRecolourPlainVertices) {
  Start(false, 64, 64);
  Call("d3d_start", {});
  Call("d3d_set_projection_ortho", {0, 0, 64, 64, 0});
  const RValue plain = Call("d3d_model_create", {});
  const RValue own = Call("d3d_model_create", {});
  EXPECT_EQ(std::pair(plain.Real(), own.Real()), std::pair(0.0, 1.0));
  Call("d3d_model_floor", {plain, 0, 0, 0, 10, 10, 0, 1, 1});
  Call("d3d_model_primitive_begin", {own, 6});
  for (auto [x, y] : {std::pair{0, 0}, {10, 0}, {10, 10}, {0, 10}})
    Call("d3d_model_vertex_color", {own, double(x), double(y), 0, 0x00FF00, 1});
  Call("d3d_model_primitive_end", {own});
  GR_Draw_Clear(0xFF000000u);
  Draw_SetColor(0x0000FF); // red
  Call("d3d_model_draw", {plain, 5, 5, 0, -1});
  Call("d3d_model_draw", {own, 30, 30, 0, -1});
  EXPECT_EQ(Pixel(10, 10), 0xFF0000u); // plain: red, flag clear
  EXPECT_EQ(Pixel(35, 35), 0x00FF01u); // own colour: flag set
  Draw_SetColor(0xFF0000);             // blue
  Call("d3d_model_draw", {plain, 5, 5, 0, -1});
  Call("d3d_model_draw", {own, 30, 30, 0, -1});
  EXPECT_EQ(Pixel(10, 10), 0x0000FEu);
  EXPECT_EQ(Pixel(35, 35), 0x00FF01u);
  // Entries added after the first drawing show only after the model is cleared.
  Call("d3d_model_floor", {plain, 20, 0, 0, 30, 10, 0, 1, 1});
  GR_Draw_Clear(0xFF000000u);
  Call("d3d_model_draw", {plain, 0, 0, 0, -1});
  EXPECT_EQ(Pixel(25, 5), 0u);
  Call("d3d_model_clear", {plain});
  Call("d3d_model_floor", {plain, 20, 0, 0, 30, 10, 0, 1, 1});
  Call("d3d_model_draw", {plain, 0, 0, 0, -1});
  EXPECT_EQ(Pixel(25, 5), 0x0000FEu);
  EXPECT_GE(GR_Device()->Stats().st_drawcalls, 1);
}

TEST_F(D3D, ModelFilesRoundTripAndRefuseWhatTheyCannotRead) {
  Start(true, 64, 64);
  TScratchDir dir;
  const std::string file = (dir.Path() / "m.d3d").string();
  const RValue m = Call("d3d_model_create", {});
  Call("d3d_model_primitive_begin", {m, 4});
  Call("d3d_model_vertex_normal_texture_color", {m, 1.5, -2, 3, 0, 0, 1, 0.25, 0.125, 255.4, 0.5});
  Call("d3d_model_primitive_end", {m});
  Call("d3d_model_cylinder", {m, 0, 0, 0, 1, 1, 1, 2, 2, 0.7, 12.4});
  EXPECT_EQ(Call("d3d_model_save", {m, RValue(std::string_view(file))}).Real(), 1);
  std::ifstream in(file, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(text, "100\r\n4\r\n"
                  "0 4.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000\r\n"
                  "9 1.5000 -2.0000 3.0000 0.0000 0.0000 1.0000 0.2500 0.1250 255.0000 0.5000\r\n"
                  "1 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000\r\n"
                  "11 0.0000 0.0000 0.0000 1.0000 1.0000 1.0000 2.0000 2.0000 1.0000 12.0000\r\n");
  const RValue copy = Call("d3d_model_create", {});
  EXPECT_EQ(Call("d3d_model_load", {copy, RValue(std::string_view(file))}).Real(), 1);
  const std::string again = (dir.Path() / "again.d3d").string();
  Call("d3d_model_save", {copy, RValue(std::string_view(again))});
  std::ifstream in2(again, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in2), {}), text);

  const char* bad[] = {"101\r\n0\r\n", "100\r\n2\r\n1 0 0 0 0 0 0 0 0 0 0\r\n", "100\r\nx\r\n",
                       "100\r\n1\r\n1 0 0 0 0 0 0 0 0 0\r\n"};
  for (const char* b : bad) {
    { std::ofstream(file, std::ios::binary) << b; }
    EXPECT_EQ(Call("d3d_model_load", {copy, RValue(std::string_view(file))}).Real(), 0) << b;
    EXPECT_TRUE(Model_Get(int32_t(copy.Real()))->Entries().empty());
  }
  EXPECT_EQ(Call("d3d_model_load", {99, RValue(std::string_view(file))}).Real(), 0);
  // Secure mode writes no file named with a folder.
  GameData().gd_securemode = true;
  EXPECT_EQ(Call("d3d_model_save", {m, RValue(std::string_view(file))}).Real(), 0);
  GameData().gd_securemode = false;
  Call("d3d_model_destroy", {m});
  EXPECT_EQ(Call("d3d_model_create", {}).Real(), m.Real()); // the lowest empty slot
}

} // namespace
} // namespace vl::test
