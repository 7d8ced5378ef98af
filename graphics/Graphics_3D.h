#pragma once
// 3D drawing: the mode switch, the world transform and its stack, the projections, the builder of
// 3D primitives (its own, of 32001 vertices, apart from the 2D one), the six shapes and the lights.
// Vertices carry a colour flag in bit 0 of their colour: set when the colour came with the vertex,
// clear when it is the drawing colour, which models recolour.

#include "graphics/Graphics_Matrix.h"
#include "platform/Platform_Render.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace vl {

class CGraphicsRecorder;
class C3D_Model;

// A light as the device takes it: directional or point, its colour 0..1, direction or position,
// range and linear attenuation.
struct RLight {
  bool lt_point = false;
  bool lt_enabled = false;
  std::array<float, 3> lt_colour{}, lt_vector{};
  float lt_range = 0, lt_attenuation = 0;
};

constexpr int32_t kLights = 8;
constexpr int32_t kBuilderVertices = 32001;
constexpr size_t kTransformStackDepth = 1001;

struct R3DState {
  RMatrix d3_world = MatrixIdentity();
  std::vector<RMatrix> d3_stack;
  int32_t d3_kind = 0;
  int32_t d3_texture = -1;
  std::vector<RVertex> d3_vertices;         // the primitive being built
  CGraphicsRecorder* d3_recorder = nullptr; // takes the primitives while a model is recorded
  bool d3_plainused = false;                // a recorded vertex took the drawing colour
  std::vector<std::unique_ptr<C3D_Model>> d3_models;
  uint32_t d3_ambient = 0; // a game colour
  std::array<RLight, kLights> d3_lights;
};
R3DState& D3DState();
// Frees the models' device buffers (before the device goes) and forgets everything.
void Reset3DState();
// Frees the models' device buffers; each model records its mesh again when next drawn.
void D3D_DropMeshes();

// d3d_start and d3d_end: a change of mode switches the perspective and hidden-surface removal with it.
void D3D_SetMode(bool on);
// The z of 2D drawing: clamped to -16000..16000 in 3D mode, 0 outside it.
void D3D_SetDepth(double depth);

// The world transform: set, or applied after the current one.
void D3D_SetWorld(const RMatrix& world);
void D3D_AddWorld(const RMatrix& transform);
// Hands the world transform to the device (a new camera, a new device).
void D3D_ApplyWorld();
// The stack: each false when it is full (push) or empty (the others).
void D3D_StackClear();
bool D3D_StackEmpty();
bool D3D_StackPush();
bool D3D_StackPop();
bool D3D_StackTop();
bool D3D_StackDiscard();

// The projections; angles in degrees.
void D3D_SetProjection(const std::array<float, 3>& from, const std::array<float, 3>& to,
                       const std::array<float, 3>& up);
void D3D_SetProjectionExt(const std::array<float, 3>& from, const std::array<float, 3>& to,
                          const std::array<float, 3>& up, double angle, double aspect, double znear,
                          double zfar);
void D3D_SetProjectionOrtho(double x, double y, double w, double h, double angle);
void D3D_SetProjectionPerspective(double x, double y, double w, double h, double angle);

// The vertex colour of a vertex that takes the drawing colour (flag clear), and of one given its
// own colour (flag set).
uint32_t D3D_PlainColour();
uint32_t D3D_OwnColour(int32_t color, double alpha);

// The builder: kinds 1..6 as the pr_ constants; vertices beyond 32001 are ignored. The end draws,
// or hands the primitive to the recorder.
void D3D_PrimitiveBegin(int32_t kind, int32_t texture);
void D3D_Vertex(const RVertex& vertex);
void D3D_PrimitiveEnd();

// The shapes, in the drawing colour, with texture repetition on while they draw.
void D3D_Draw_Block(double x1, double y1, double z1, double x2, double y2, double z2, int32_t tex, double h,
                    double v);
void D3D_Draw_Cylinder(double x1, double y1, double z1, double x2, double y2, double z2, int32_t tex,
                       double h, double v, bool closed, int32_t steps);
void D3D_Draw_Cone(double x1, double y1, double z1, double x2, double y2, double z2, int32_t tex, double h,
                   double v, bool closed, int32_t steps);
void D3D_Draw_Ellipsoid(double x1, double y1, double z1, double x2, double y2, double z2, int32_t tex,
                        double h, double v, int32_t steps);
void D3D_Draw_Wall(double x1, double y1, double z1, double x2, double y2, double z2, int32_t tex, double h,
                   double v);
void D3D_Draw_Floor(double x1, double y1, double z1, double x2, double y2, double z2, int32_t tex, double h,
                    double v);

// Hands the ambient colour and the lights that are on to the device.
void D3D_ApplyLights();
// Lights: colours are game colours 0x00BBGGRR; indices outside 0..7 are ignored.
void D3D_LightAmbient(int32_t color);
void D3D_LightDirection(int32_t ind, double dx, double dy, double dz, int32_t color);
void D3D_LightPoint(int32_t ind, double x, double y, double z, double range, int32_t color);
void D3D_LightEnable(int32_t ind, bool enable);

} // namespace vl
