/*
 * Keeps the 3D part of the graphics state and turns script requests into render-device calls. The
 * world transform and its stack are stored as matrices, and the world and projections are sent to
 * the device when one exists. Every shape and user primitive goes through one builder. Begin
 * records the kind and texture and empties the vertex list, Vertex appends, and End either hands
 * the primitive to a recorder while a model is recorded or sets states and texture and draws.
 * Lights are kept as eight slots, and the whole enabled set is sent again after each change.
 */
#include "graphics/Graphics_3D.h"

#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Model.h"
#include "graphics/Graphics_Primitive.h"
#include "graphics/Graphics_State.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vl {

namespace {

constexpr double kPi = std::numbers::pi;

float Radians(double degrees) {
  return float(degrees * kPi / 180);
}

void ApplyProjection(const RMatrix& view, const RMatrix* projection) {
  TRenderDevice* device = GR_Device();
  // Without a device nothing is sent, and this function keeps no copy of the matrices.
  if (!device) return;
  device->SetTransform(TTransform::View, view.data());
  // A null projection leaves the device's projection as it was and changes only the view.
  if (projection) device->SetTransform(TTransform::Projection, projection->data());
}

// The view of the 2D-style cameras: from (c, eyez) towards (c, 0), turned by angle.
RMatrix CameraView(double x, double y, double w, double h, double angle, float eyez) {
  // The eye sits over the rectangle's centre: (0, 0, 640, 480) gives (320, 240). Angle 0 gives up
  // (0, 1, 0), and angle 90 gives turn -pi/2 and up (-1, 0, 0).
  const float cx = float(x + w / 2), cy = float(y + h / 2);
  const float turn = Radians(-angle);
  return MatrixLookAtLH({cx, cy, eyez}, {cx, cy, 0}, {std::sin(turn), std::cos(turn), 0});
}

RVertex ShapeVertex(double x, double y, double z, double nx, double ny, double nz, double u, double v) {
  RVertex vertex;
  vertex.x = float(x), vertex.y = float(y), vertex.z = float(z);
  vertex.nx = float(nx), vertex.ny = float(ny), vertex.nz = float(nz);
  vertex.u = float(u), vertex.v = float(v);
  vertex.colour = D3D_PlainColour();
  return vertex;
}

// Texture repetition is on while a shape draws, and as it was afterwards.
class CRepeating {
public:
  // Saves the current repetition before turning it on. Copying is deleted, so only one destructor
  // restores the saved value.
  CRepeating() : r_was(GraphicsDevice().gd_states.rs_repeat) { GR_Set_TextureRepeat(true); }
  ~CRepeating() { GR_Set_TextureRepeat(r_was); }
  CRepeating(const CRepeating&) = delete;
  CRepeating& operator=(const CRepeating&) = delete;

private:
  bool r_was;
};

struct RShapePoint {
  double x, y, z, nx, ny, nz, u, v;
};

void Primitive(int32_t kind, int32_t tex, std::initializer_list<RShapePoint> points) {
  D3D_PrimitiveBegin(kind, tex);
  // Each point becomes one vertex in list order, so the order written in the shapes below fixes
  // each face's winding.
  for (const RShapePoint& p : points) D3D_Vertex(ShapeVertex(p.x, p.y, p.z, p.nx, p.ny, p.nz, p.u, p.v));
  D3D_PrimitiveEnd();
}

constexpr int32_t kFan = 6, kStrip = 5;

int32_t Steps(int32_t steps) {
  // For example, 2 becomes 3 and 200 becomes 128.
  return std::clamp(steps, 3, 128);
}

// Cylinders and cones: the side from z1 up, an open top for cones, and a cap at each closed end.
void Round(double x1, double y1, double z1, double x2, double y2, double z2, int32_t tex, double h, double v,
           bool closed, int32_t steps, bool cone) {
  steps = Steps(steps);
  const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, rx = (x2 - x1) / 2, ry = (y2 - y1) / 2;
  // Holds steps + 1 entries, so the last one (theta 2*pi) repeats the first and closes the ring
  // without wrapping indices. Steps 4 gives 0, 90, 180, 270 and 360 degrees.
  std::vector<std::pair<double, double>> unit(size_t(steps) + 1);
  for (int32_t i = 0; i <= steps; ++i) {
    const double theta = 2 * kPi * i / steps;
    unit[size_t(i)] = {std::cos(theta), std::sin(theta)};
  }
  auto px = [&](int32_t i) { return cx + rx * unit[size_t(i)].first; };
  auto py = [&](int32_t i) { return cy + ry * unit[size_t(i)].second; };
  // A cylinder's top cap at z2 is a fan from the centre through every ring point, facing +z. Cones
  // get none, because their side meets at the apex.
  if (closed && !cone) {
    D3D_PrimitiveBegin(kFan, tex);
    D3D_Vertex(ShapeVertex(cx, cy, z2, 0, 0, 1, 0, v));
    for (int32_t i = 0; i <= steps; ++i) D3D_Vertex(ShapeVertex(px(i), py(i), z2, 0, 0, 1, 0, v));
    D3D_PrimitiveEnd();
  }
  D3D_PrimitiveBegin(kStrip, tex);
  for (int32_t i = 0; i <= steps; ++i) {
    // u runs from 0 to h around the ring. The texture v is v at z2 and 0 at z1.
    const double u = i * h / steps;
    const auto [c, s] = unit[size_t(i)];
    // For a cone, the upper vertex of every pair is the apex at the centre on z2, while the normal
    // stays horizontal.
    if (cone)
      D3D_Vertex(ShapeVertex(cx, cy, z2, 0, 0, 1, u, v));
    else
      D3D_Vertex(ShapeVertex(px(i), py(i), z2, c, s, 0, u, v));
    D3D_Vertex(ShapeVertex(px(i), py(i), z1, c, s, 0, u, 0));
  }
  D3D_PrimitiveEnd();
  if (closed) {
    D3D_PrimitiveBegin(kFan, tex);
    D3D_Vertex(ShapeVertex(cx, cy, z1, 0, 0, -1, 0, 0));
    // The bottom cap walks the ring backwards, so it winds opposite to the top cap, matching its
    // -z normal.
    for (int32_t i = steps; i >= 0; --i) D3D_Vertex(ShapeVertex(px(i), py(i), z1, 0, 0, -1, 0, 0));
    D3D_PrimitiveEnd();
  }
}

} // namespace

R3DState& D3DState() {
  return GraphicsState().gs_3d.Get();
}

void Reset3DState() {
  // Meshes are dropped while the models still exist, before Clear.
  D3D_DropMeshes();
  GraphicsState().gs_3d.Clear();
}

void D3D_DropMeshes() {
  // Empty model slots are skipped.
  for (auto& model : D3DState().d3_models)
    if (model) model->DropMesh();
}

void D3D_SetDepth(double depth) {
  // In 3D, 20000 becomes 16000; in 2D, any depth becomes 0.
  DrawState().dr_depth = GraphicsDevice().gd_3d ? std::clamp(depth, -16000.0, 16000.0) : 0.0;
}

void D3D_SetMode(bool on) {
  RGraphicsDevice& gd = GraphicsDevice();
  // An unchanged mode returns early, so the perspective and hidden-surface states are touched only
  // on a real switch.
  if (gd.gd_3d == on) return;
  gd.gd_3d = on;
  gd.gd_states.rs_perspective = on;
  GR_Set_Hidden(on);
}

// ---- World transform and its stack --------------------------------------------------------------

void D3D_SetWorld(const RMatrix& world) {
  D3DState().d3_world = world;
  // Stored before it is sent, so the matrix is kept even when no device exists.
  D3D_ApplyWorld();
}

void D3D_AddWorld(const RMatrix& transform) {
  D3D_SetWorld(MatrixMultiply(D3DState().d3_world, transform));
}

void D3D_ApplyWorld() {
  if (TRenderDevice* device = GR_Device())
    device->SetTransform(TTransform::World, D3DState().d3_world.data());
}

void D3D_StackClear() {
  D3DState().d3_stack.clear();
}

bool D3D_StackEmpty() {
  return D3DState().d3_stack.empty();
}

bool D3D_StackPush() {
  R3DState& d3 = D3DState();
  // With 1001 matrices stored, push returns false and the stack is unchanged.
  if (d3.d3_stack.size() >= kTransformStackDepth) return false;
  d3.d3_stack.push_back(d3.d3_world);
  return true;
}

bool D3D_StackPop() {
  R3DState& d3 = D3DState();
  if (d3.d3_stack.empty()) return false;
  // Copied before pop_back, since a reference to back() would die with the element.
  const RMatrix top = d3.d3_stack.back();
  d3.d3_stack.pop_back();
  D3D_SetWorld(top);
  return true;
}

bool D3D_StackTop() {
  R3DState& d3 = D3DState();
  if (d3.d3_stack.empty()) return false;
  D3D_SetWorld(d3.d3_stack.back());
  return true;
}

bool D3D_StackDiscard() {
  R3DState& d3 = D3DState();
  if (d3.d3_stack.empty()) return false;
  d3.d3_stack.pop_back();
  return true;
}

// ---- Projections --------------------------------------------------------------------------------

void D3D_SetProjection(const std::array<float, 3>& from, const std::array<float, 3>& to,
                       const std::array<float, 3>& up) {
  ApplyProjection(MatrixLookAtLH(from, to, up), nullptr);
}

void D3D_SetProjectionExt(const std::array<float, 3>& from, const std::array<float, 3>& to,
                          const std::array<float, 3>& up, double angle, double aspect, double znear,
                          double zfar) {
  const RMatrix projection = MatrixPerspectiveFovLH(Radians(angle), float(aspect), float(znear), float(zfar));
  ApplyProjection(MatrixLookAtLH(from, to, up), &projection);
}

void D3D_SetProjectionOrtho(double x, double y, double w, double h, double angle) {
  // The height goes in negated, which mirrors the projection's vertical axis. With the eye at z
  // -16000, near 1 and far 32000 cover z from -15999 to 16000, the range D3D_SetDepth clamps to.
  const RMatrix projection = MatrixOrthoLH(float(w), float(-h), 1, 32000);
  ApplyProjection(CameraView(x, y, w, h, angle, -16000), &projection);
}

void D3D_SetProjectionPerspective(double x, double y, double w, double h, double angle) {
  // The view is 1 wide at distance 1, and the eye is at -w. At z 0 it therefore spans w by h, so
  // 640 by 480 gives aspect 0.75 and a 640 by 480 view.
  const RMatrix projection = MatrixPerspectiveLH(1, float(h / w), 1, 32000);
  ApplyProjection(CameraView(x, y, w, h, angle, float(-w)), &projection);
}

// ---- The builder --------------------------------------------------------------------------------

uint32_t D3D_PlainColour() {
  return DrawState().dr_vertexcolor & ~1u;
}

uint32_t D3D_OwnColour(int32_t color, double alpha) {
  return VertexColor(color, alpha) | 1u;
}

void D3D_PrimitiveBegin(int32_t kind, int32_t texture) {
  R3DState& d3 = D3DState();
  d3.d3_kind = kind;
  d3.d3_texture = texture;
  // Emptied here, so a Begin without an End discards whatever was built.
  d3.d3_vertices.clear();
}

void D3D_Vertex(const RVertex& vertex) {
  std::vector<RVertex>& vertices = D3DState().d3_vertices;
  // Vertices past kBuilderVertices are dropped silently, and End still draws the ones kept.
  if (vertices.size() >= size_t(kBuilderVertices)) return;
  vertices.push_back(vertex);
}

void D3D_PrimitiveEnd() {
  R3DState& d3 = D3DState();
  TPrimitive kind;
  int32_t used;
  // A false answer or zero usable vertices draws nothing and leaves the list as it is.
  if (!PrimitiveOfKind(d3.d3_kind, int32_t(d3.d3_vertices.size()), kind, used) || used == 0) return;
  if (d3.d3_recorder) {
    // Only the used vertices are scanned. Any one with bit 0 clear marks the recording as taking
    // the drawing colour.
    for (int32_t i = 0; i < used; ++i)
      if (!(d3.d3_vertices[size_t(i)].colour & 1u)) d3.d3_plainused = true;
    d3.d3_recorder->AddPrims(kind, used, d3.d3_vertices.data());
    return;
  }
  TRenderDevice* device = GR_Device();
  if (!device) return;
  // States are set for every primitive, and the texture is cleared afterwards so later drawing
  // does not inherit it.
  device->SetStates(GR_DrawStates(true));
  GR_Texture_Set(d3.d3_texture);
  device->Draw(kind, d3.d3_vertices.data(), used);
  device->SetTexture(0);
}

// ---- Shapes -------------------------------------------------------------------------------------

void D3D_Draw_Block(double x1, double y1, double z1, double x2, double y2, double z2, int32_t tex, double h,
                    double v) {
  // The bottom at z1 faces -z and the top at z2 faces +z. Then come the sides at y2, x2, y1 and
  // x1, each a four-point fan textured 0..h across and 0..v up.
  CRepeating repeating;
  Primitive(kFan, tex,
            {{x1, y1, z1, 0, 0, -1, 0, 0},
             {x1, y2, z1, 0, 0, -1, 0, v},
             {x2, y2, z1, 0, 0, -1, h, v},
             {x2, y1, z1, 0, 0, -1, h, 0}});
  Primitive(kFan, tex,
            {{x1, y1, z2, 0, 0, 1, 0, 0},
             {x2, y1, z2, 0, 0, 1, h, 0},
             {x2, y2, z2, 0, 0, 1, h, v},
             {x1, y2, z2, 0, 0, 1, 0, v}});
  Primitive(kFan, tex,
            {{x1, y2, z1, 0, 1, 0, 0, 0},
             {x1, y2, z2, 0, 1, 0, 0, v},
             {x2, y2, z2, 0, 1, 0, h, v},
             {x2, y2, z1, 0, 1, 0, h, 0}});
  Primitive(kFan, tex,
            {{x2, y2, z1, 1, 0, 0, 0, 0},
             {x2, y2, z2, 1, 0, 0, 0, v},
             {x2, y1, z2, 1, 0, 0, h, v},
             {x2, y1, z1, 1, 0, 0, h, 0}});
  Primitive(kFan, tex,
            {{x2, y1, z1, 0, -1, 0, 0, 0},
             {x2, y1, z2, 0, -1, 0, 0, v},
             {x1, y1, z2, 0, -1, 0, h, v},
             {x1, y1, z1, 0, -1, 0, h, 0}});
  Primitive(kFan, tex,
            {{x1, y1, z1, -1, 0, 0, 0, 0},
             {x1, y1, z2, -1, 0, 0, 0, v},
             {x1, y2, z2, -1, 0, 0, h, v},
             {x1, y2, z1, -1, 0, 0, h, 0}});
}

void D3D_Draw_Cylinder(double x1, double y1, double z1, double x2, double y2, double z2, int32_t tex,
                       double h, double v, bool closed, int32_t steps) {
  CRepeating repeating;
  Round(x1, y1, z1, x2, y2, z2, tex, h, v, closed, steps, false);
}

void D3D_Draw_Cone(double x1, double y1, double z1, double x2, double y2, double z2, int32_t tex, double h,
                   double v, bool closed, int32_t steps) {
  CRepeating repeating;
  Round(x1, y1, z1, x2, y2, z2, tex, h, v, closed, steps, true);
}

void D3D_Draw_Ellipsoid(double x1, double y1, double z1, double x2, double y2, double z2, int32_t tex,
                        double h, double v, int32_t steps) {
  CRepeating repeating;
  steps = Steps(steps);
  const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, cz = (z1 + z2) / 2;
  const double rx = (x2 - x1) / 2, ry = (y2 - y1) / 2, rz = (z2 - z1) / 2;
  // The bands run from pole to pole: steps 24 gives 12 bands 15 degrees apart, and steps 25 gives
  // 13.
  const int32_t q = (steps + 1) / 2;
  for (int32_t r = 0; r < q; ++r) {
    D3D_PrimitiveBegin(kStrip, tex);
    for (int32_t i = 0; i <= steps; ++i) {
      const double theta = 2 * kPi * i / steps, u = i * h / steps;
      // Each column adds a vertex on ring r, then one on ring r+1, so one strip covers the band
      // between them. Band 0 (phi 0) sits at z2 with v 0, and band q sits at z1 with v equal to v.
      for (const int32_t band : {r, r + 1}) {
        const double phi = band * kPi / q;
        const double nx = std::sin(phi) * std::cos(theta), ny = std::sin(phi) * std::sin(theta),
                     nz = std::cos(phi);
        D3D_Vertex(ShapeVertex(cx + rx * nx, cy + ry * ny, cz + rz * nz, nx, ny, nz, u, v * band / q));
      }
    }
    D3D_PrimitiveEnd();
  }
}

void D3D_Draw_Wall(double x1, double y1, double z1, double x2, double y2, double z2, int32_t tex, double h,
                   double v) {
  const double length = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
  // A zero-length wall has no normal, so it returns before repetition is touched.
  if (length == 0) return;
  CRepeating repeating;
  // A horizontal normal perpendicular to the wall: from (0, 0) to (10, 0), the length is 10 and
  // the normal is (0, -1, 0).
  const double nx = (y2 - y1) / length, ny = -(x2 - x1) / length;
  Primitive(kFan, tex,
            {{x1, y1, z1, nx, ny, 0, 0, 0},
             {x2, y2, z1, nx, ny, 0, h, 0},
             {x2, y2, z2, nx, ny, 0, h, v},
             {x1, y1, z2, nx, ny, 0, 0, v}});
}

void D3D_Draw_Floor(double x1, double y1, double z1, double x2, double y2, double z2, int32_t tex, double h,
                    double v) {
  CRepeating repeating;
  // The floor slopes along x: the x1 edge lies at z1 and the x2 edge at z2, while the normal stays
  // +z.
  Primitive(kFan, tex,
            {{x1, y1, z1, 0, 0, 1, 0, 0},
             {x1, y2, z1, 0, 0, 1, 0, v},
             {x2, y2, z2, 0, 0, 1, h, v},
             {x2, y1, z2, 0, 0, 1, h, 0}});
}

// ---- Lights -------------------------------------------------------------------------------------

namespace {

std::array<float, 3> LightColour(int32_t color) {
  // For example, 0x0000FF gives {1, 0, 0}.
  return {float(color & 255) / 255.0f, float((color >> 8) & 255) / 255.0f,
          float((color >> 16) & 255) / 255.0f};
}

RLight* Light(int32_t ind) {
  // Out-of-range indices give null, and each light setter then returns without change.
  return ind >= 0 && ind < kLights ? &D3DState().d3_lights[size_t(ind)] : nullptr;
}

} // namespace

void D3D_ApplyLights() {
  TRenderDevice* device = GR_Device();
  if (!device) return;
  const R3DState& d3 = D3DState();
  RDeviceLighting lighting;
  // Only enabled lights are sent, so a disabled one keeps its settings for when it is enabled
  // again.
  lighting.dg_ambient = LightColour(int32_t(d3.d3_ambient));
  for (const RLight& light : d3.d3_lights)
    if (light.lt_enabled)
      lighting.dg_lights.push_back(
          {light.lt_point, light.lt_colour, light.lt_vector, light.lt_range, light.lt_attenuation});
  device->SetLighting(lighting);
}

void D3D_LightAmbient(int32_t color) {
  // For example, 0x12FFFFFF is stored as 0xFFFFFF.
  D3DState().d3_ambient = uint32_t(color) & 0xFFFFFFu;
  D3D_ApplyLights();
}

void D3D_LightDirection(int32_t ind, double dx, double dy, double dz, int32_t color) {
  RLight* light = Light(ind);
  if (!light) return;
  const bool enabled = light->lt_enabled;
  *light = RLight{false, enabled, LightColour(color), {float(dx), float(dy), float(dz)}, 0, 0};
  D3D_ApplyLights();
}

void D3D_LightPoint(int32_t ind, double x, double y, double z, double range, int32_t color) {
  RLight* light = Light(ind);
  if (!light) return;
  const bool enabled = light->lt_enabled;
  *light = RLight{true,
                  enabled,
                  LightColour(color),
                  {float(x), float(y), float(z)},
                  float(range),
                  range > 0 ? float(4 / range) : 0.0f};
  D3D_ApplyLights();
}

void D3D_LightEnable(int32_t ind, bool enable) {
  RLight* light = Light(ind);
  if (!light) return;
  light->lt_enabled = enable;
  D3D_ApplyLights();
}

} // namespace vl
