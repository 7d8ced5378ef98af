/*
 * Turns shapes into vertex arrays (fans, strips and lists) and hands them to the render device
 * with untextured draw states. It also holds each game's primitive state: the circle precision, a
 * unit-circle table built from it, and a builder that collects vertices between
 * Draw_PrimitiveBegin and Draw_PrimitiveEnd. Ellipses and round rectangles share the unit-circle
 * table. It is rebuilt on first use after the precision changes. Every vertex takes its depth from
 * the draw state at the moment it is made, so changing the depth between calls moves later shapes
 * only.
 */
#include "graphics/Graphics_Primitive.h"

#include "graphics/Graphics_Color.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_State.h"
#include "library/Path_Class.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

// One step around the unit circle: the cosine and sine of its angle.
struct RUnitPoint {
  double cs, sn;
};

namespace vl {
// Per-game state reached through the installed graphics state; ResetPrimitiveState puts every
// field back to these defaults.
struct RPrimitiveState {
  // Kept a multiple of 4 by Draw_SetCirclePrecision, so GR_Draw_RoundRect can take whole quarters
  // of the circle.
  int32_t ps_precision = 24;
  std::vector<RUnitPoint> ps_circle; // cos and sin of 2πi / precision, i = 0..precision
  // Kind 0 is rejected by PrimitiveOfKind, so Draw_PrimitiveEnd before any begin draws nothing.
  int32_t ps_kind = 0;               // 0: nothing begun
  int32_t ps_texture = -1;
  std::vector<RVertex> ps_vertices;
};

namespace {

RPrimitiveState& State() {
  return GraphicsState().gs_primitive.Get();
}

const std::vector<RUnitPoint>& UnitCircle() {
  RPrimitiveState& ps = State();
  if (ps.ps_circle.empty()) {
    // Builds precision + 1 points, the last at angle 2π, so that a strip through all of them
    // closes on its start. With precision 24 there are 25 points, and point 6 is at 90°.
    for (int32_t i = 0; i <= ps.ps_precision; ++i) {
      const double a = 2 * std::numbers::pi * i / ps.ps_precision;
      ps.ps_circle.push_back({std::cos(a), std::sin(a)});
    }
  }
  return ps.ps_circle;
}

RVertex Vertex(double x, double y, uint32_t colour) {
  RVertex v;
  v.x = float(x);
  v.y = float(y);
  // The depth is read now, not when the device draws.
  v.z = float(DrawState().dr_depth);
  v.colour = colour;
  return v;
}

// Shapes carry no texture.
void Emit(TPrimitive kind, const RVertex* vertices, size_t count) {
  TRenderDevice* device = GR_Device();
  // Without a device, or with nothing to draw, the device is not touched at all.
  if (!device || count == 0) return;
  device->SetStates(GR_DrawStates(false));
  device->SetTexture(0);
  device->Draw(kind, vertices, int32_t(count));
}

void Emit(TPrimitive kind, const std::vector<RVertex>& vertices) {
  Emit(kind, vertices.data(), vertices.size());
}

struct RBounds {
  double l, t, r, b;
};

// Sorted corners; right and bottom reach 0.01 further when whole, so that they cover the pixels
// they name.
RBounds Sorted(double x1, double y1, double x2, double y2) {
  // Sorting first lets callers give either pair of opposite corners.
  RBounds s{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  // For example, a right edge of 10 becomes 10.01, while 10.5 stays as it is.
  if (s.r == std::floor(s.r)) s.r += 0.01;
  if (s.b == std::floor(s.b)) s.b += 0.01;
  return s;
}

uint32_t Colour(int32_t color) {
  // Joins a game colour to the current drawing alpha.
  return VertexColor(color, DrawState().dr_alpha);
}

} // namespace

void GR_Draw_Point(double x, double y, uint32_t colour) {
  const RVertex v = Vertex(x, y, colour);
  Emit(TPrimitive::PointList, &v, 1);
}

void GR_Draw_Line(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2) {
  const RVertex v[2] = {Vertex(x1, y1, c1), Vertex(x2, y2, c2)};
  Emit(TPrimitive::LineList, v, 2);
}

void GR_Draw_LineWidth(double x1, double y1, double x2, double y2, double w, uint32_t c1, uint32_t c2) {
  const double dx = x2 - x1, dy = y2 - y1, len = std::sqrt(dx * dx + dy * dy);
  // Written as !(len > 0) so that a NaN length is also caught.
  if (!(len > 0)) return;
  // (ox, oy) is half the width along the line's perpendicular. For (0,0) to (10,0) with w = 4, ox
  // = 0 and oy = 2, which gives the corners (0,2), (10,2), (10,-2) and (0,-2).
  const double ox = dy * (w / 2) / len, oy = dx * (w / 2) / len;
  const RVertex v[4] = {Vertex(x1 - ox, y1 + oy, c1), Vertex(x2 - ox, y2 + oy, c2),
                        Vertex(x2 + ox, y2 - oy, c2), Vertex(x1 + ox, y1 - oy, c1)};
  Emit(TPrimitive::TriangleFan, v, 4);
}

void GR_Draw_Rectangle(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2, uint32_t c3,
                       uint32_t c4, bool outline) {
  const RBounds s = Sorted(x1, y1, x2, y2);
  // The fifth vertex repeats the first, so that an outline strip closes. A fill uses only the
  // first four as a fan.
  const RVertex v[5] = {Vertex(s.l, s.t, c1), Vertex(s.r, s.t, c2), Vertex(s.r, s.b, c3),
                        Vertex(s.l, s.b, c4), Vertex(s.l, s.t, c1)};
  if (outline)
    Emit(TPrimitive::LineStrip, v, 5);
  else
    Emit(TPrimitive::TriangleFan, v, 4);
}

void GR_Draw_Triangle(double x1, double y1, double x2, double y2, double x3, double y3, uint32_t c1,
                      uint32_t c2, uint32_t c3, bool outline) {
  // As with the rectangle, the fourth vertex only closes the outline.
  const RVertex v[4] = {Vertex(x1, y1, c1), Vertex(x2, y2, c2), Vertex(x3, y3, c3), Vertex(x1, y1, c1)};
  if (outline)
    Emit(TPrimitive::LineStrip, v, 4);
  else
    Emit(TPrimitive::TriangleList, v, 3);
}

void GR_Draw_Ellipse(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2, bool outline) {
  const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  // fabs keeps the radii positive whichever corner comes first.
  const double rx = std::fabs(x2 - x1) / 2, ry = std::fabs(y2 - y1) / 2;
  std::vector<RVertex> fan{Vertex(cx, cy, c1)};
  for (const RUnitPoint& p : UnitCircle()) fan.push_back(Vertex(cx + rx * p.cs, cy + ry * p.sn, c2));
  // A fill fans out from the centre vertex. An outline skips the centre and runs along the rim
  // alone.
  if (!outline) return Emit(TPrimitive::TriangleFan, fan);
  Emit(TPrimitive::LineStrip, fan.data() + 1, fan.size() - 1);
}

void GR_Draw_RoundRect(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2, bool outline) {
  const RBounds s = Sorted(x1, y1, x2, y2);
  // Corner radii are at most 5, and half the side when the side is shorter: a box 4 wide gets rx =
  // 2.
  const double rx = std::min(10.0, s.r - s.l) / 2, ry = std::min(10.0, s.b - s.t) / 2;
  // The corner arcs in table order: right-bottom, left-bottom, left-top, right-top.
  const double ax[4] = {s.r - rx, s.l + rx, s.l + rx, s.r - rx};
  const double ay[4] = {s.b - ry, s.b - ry, s.t + ry, s.t + ry};
  const std::vector<RUnitPoint>& circle = UnitCircle();
  // Arc k uses circle points k·quarter through (k+1)·quarter. Its last index, precision, is the
  // closing point of the table. Each arc includes both of its ends, so the straight edges join the
  // arcs. With y growing downward, the first quarter (cos and sin both positive) is the
  // bottom-right corner.
  const int32_t quarter = CirclePrecision() / 4;
  std::vector<RVertex> fan{Vertex((s.l + s.r) / 2, (s.t + s.b) / 2, c1)};
  for (int32_t arc = 0; arc < 4; ++arc)
    for (int32_t i = arc * quarter; i <= (arc + 1) * quarter; ++i)
      fan.push_back(Vertex(ax[arc] + rx * circle[size_t(i)].cs, ay[arc] + ry * circle[size_t(i)].sn, c2));
  // Repeats the first rim vertex so that the fill and the outline both close.
  fan.push_back(fan[1]);
  if (!outline) return Emit(TPrimitive::TriangleFan, fan);
  Emit(TPrimitive::LineStrip, fan.data() + 1, fan.size() - 1);
}

void GR_Draw_Arrow(double x1, double y1, double x2, double y2, double size, uint32_t colour) {
  // The shaft is drawn even when both ends are the same point. Only the head needs a length.
  GR_Draw_Line(x1 + 0.01, y1 + 0.01, x2 + 0.01, y2 + 0.01, colour, colour);
  const double dx = x2 - x1, dy = y2 - y1, len = std::sqrt(dx * dx + dy * dy);
  if (!(len > 0)) return;
  // The head is min(len, size) long and spreads a third of that to each side. For (0,0) to (20,0)
  // with size 8, the corners are (12, 8/3), (20, 0) and (12, -8/3).
  const double s = std::min(len, size), gx = dx * s / len, gy = dy * s / len;
  GR_Draw_Triangle(x2 - gx - gy / 3, y2 - gy + gx / 3, x2, y2, x2 - gx + gy / 3, y2 - gy - gx / 3, colour,
                   colour, colour, false);
}

void GR_Draw_Button(double x1, double y1, double x2, double y2, bool up) {
  const uint32_t white = Colour(0xFFFFFF), grey = Colour(0x808080);
  // A button that is up is light on its top-left and dark on its bottom-right; a pressed one is
  // the other way round.
  const uint32_t light = up ? white : grey, dark = up ? grey : white;
  // The two triangles split the box along the diagonal from (x2, y1) to (x1, y2).
  GR_Draw_Triangle(x1, y1, x2, y1, x1, y2, light, light, light, false);
  GR_Draw_Triangle(x1, y2, x2, y1, x2, y2, dark, dark, dark, false);
  // The face takes the vertex colour as it is, without the Colour conversion the edges go through.
  const uint32_t face = DrawState().dr_vertexcolor;
  GR_Draw_Rectangle(x1 + 2, y1 + 2, x2 - 2, y2 - 2, face, face, face, face, false);
}

void GR_Draw_Healthbar(double x1, double y1, double x2, double y2, double amount, int32_t backcol,
                       int32_t mincol, int32_t maxcol, int32_t direction, bool showback, bool showborder) {
  const uint32_t black = Colour(0);
  auto rectangle = [](double l, double t, double r, double b, uint32_t c, bool outline) {
    GR_Draw_Rectangle(l, t, r, b, c, c, c, c, outline);
  };
  if (showback) {
    rectangle(x1, y1, x2, y2, Colour(backcol), false);
    if (showborder) rectangle(x1, y1, x2, y2, black, true);
  }
  // A NaN amount counts as empty. Anything else is held to 0..100.
  amount = std::isnan(amount) ? 0 : std::clamp(amount, 0.0, 100.0);
  const double f = amount / 100;
  double l = x1, t = y1, r = x2, b = y2;
  // Direction 1 fills leftward from x2, 2 downward from y1, 3 upward from y2, and any other value
  // rightward from x1.
  switch (direction) {
  case 1: l = x2 - (x2 - x1) * f; break;
  case 2: b = y1 + (y2 - y1) * f; break;
  case 3: t = y2 - (y2 - y1) * f; break;
  default: r = x1 + (x2 - x1) * f; break;
  }
  const int32_t midcol = MergeColor(mincol, maxcol, 0.5);
  // Below 50 the colour runs from mincol to the midpoint colour; above 50 it runs from there to
  // maxcol. At 75 it is the halfway mix of the midpoint and maxcol.
  const int32_t colour =
      amount > 50 ? MergeColor(midcol, maxcol, (amount - 50) / 50) : MergeColor(mincol, midcol, amount / 50);
  rectangle(l, t, r, b, Colour(colour), false);
  if (showborder) rectangle(l, t, r, b, black, true);
}

void GR_Draw_Clear(uint32_t colour) {
  if (TRenderDevice* device = GR_Device()) device->Clear(colour, true);
}

void GR_Draw_Path(const CPath& path, double x, double y, bool absolute) {
  // About one vertex per 4 units of length: a path 100 long gives 25 steps, which is 26 points at
  // t = i/25. A zero or NaN length draws nothing.
  const double steps = std::nearbyint(path.Length() / 4);
  if (!(steps >= 1)) return;
  // Long paths are drawn in strips of at most this many vertices, each starting where the last
  // one ended.
  constexpr size_t kStrip = 500;
  double dx = 0, dy = 0;
  if (!absolute) {
    const RWayPoint start = path.GetPosition(0);
    dx = x - start.x;
    dy = y - start.y;
  }
  const uint32_t colour = DrawState().dr_vertexcolor;
  // The cap keeps the loop counter finite for huge lengths.
  const int64_t m = int64_t(std::min(steps, 1e9));
  std::vector<RVertex> strip;
  for (int64_t i = 0; i <= m; ++i) {
    const RWayPoint p = path.GetPosition(double(i) / double(m));
    strip.push_back(Vertex(p.x + dx, p.y + dy, colour));
    if (strip.size() == kStrip) {
      Emit(TPrimitive::LineStrip, strip);
      // Keeps the last vertex so that the next strip starts where this one ended. Consecutive
      // strips therefore share one vertex.
      strip.erase(strip.begin(), strip.end() - 1);
    }
  }
  // After a flush the strip holds a single vertex, which makes no segment, so it is not drawn.
  if (strip.size() > 1) Emit(TPrimitive::LineStrip, strip);
}

void Draw_SetCirclePrecision(int32_t precision) {
  RPrimitiveState& ps = State();
  // For example, 30 becomes 28, 2 becomes 4 and 100 becomes 64. Clearing the table makes the next
  // UnitCircle call rebuild it.
  ps.ps_precision = std::clamp(precision, 4, 64) / 4 * 4;
  ps.ps_circle.clear();
}

int32_t CirclePrecision() {
  return State().ps_precision;
}

void Draw_PrimitiveBegin(int32_t kind, int32_t texture) {
  RPrimitiveState& ps = State();
  ps.ps_kind = kind;
  ps.ps_texture = texture;
  // Any vertices of a primitive that was never ended are dropped.
  ps.ps_vertices.clear();
}

void Draw_Vertex(double x, double y, uint32_t colour, double u, double v) {
  std::vector<RVertex>& vertices = State().ps_vertices;
  // The limit is checked before adding, so at most kPrimitiveVertexLimit vertices are kept.
  if (vertices.size() >= size_t(kPrimitiveVertexLimit)) return;
  RVertex vertex = Vertex(x, y, colour);
  vertex.u = float(u);
  vertex.v = float(v);
  vertices.push_back(vertex);
}

bool PrimitiveOfKind(int32_t kind, int32_t n, TPrimitive& primitive, int32_t& used) {
  // Trailing vertices that make no whole primitive are left out. Seven vertices of kind 4 draw 6,
  // and five of kind 2 draw 4.
  switch (kind) {
  case 1: primitive = TPrimitive::PointList, used = n; break;
  case 2: primitive = TPrimitive::LineList, used = n / 2 * 2; break;
  case 3: primitive = TPrimitive::LineStrip, used = n >= 2 ? n : 0; break;
  case 4: primitive = TPrimitive::TriangleList, used = n / 3 * 3; break;
  case 5: primitive = TPrimitive::TriangleStrip, used = n >= 3 ? n : 0; break;
  case 6: primitive = TPrimitive::TriangleFan, used = n >= 3 ? n : 0; break;
  default: return false;
  }
  return true;
}

void Draw_PrimitiveEnd() {
  RPrimitiveState& ps = State();
  TPrimitive kind;
  int32_t used;
  // The vertices and the kind are kept after drawing, so a second end draws them again.
  if (!PrimitiveOfKind(ps.ps_kind, int32_t(ps.ps_vertices.size()), kind, used) || used == 0) return;
  TRenderDevice* device = GR_Device();
  if (!device) return;
  // Textured draw states are used here, unlike the shapes. Texture 0 is set back afterwards so
  // that later draws start untextured.
  device->SetStates(GR_DrawStates(true));
  GR_Texture_Set(ps.ps_texture);
  device->Draw(kind, ps.ps_vertices.data(), used);
  device->SetTexture(0);
}

void ResetPrimitiveState() {
  State() = RPrimitiveState();
}

} // namespace vl
