/*
 * Draws textured quads from the texture pool. Each draw call turns its position, scale, origin and
 * angle into four corner points shifted by −0.5, and DrawQuad sends them with texture coordinates
 * and one colour per corner as two triangles, pushing the quad device states and the texture
 * before each draw. Colours reach the device through VertexColor, which swaps the game's red and
 * blue and adds alpha. The draw colour and alpha live in the draw state, and each setter rebuilds
 * the combined vertex colour from both.
 */
#include "graphics/Graphics_Draw.h"

#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_State.h"

#include <algorithm>
#include <cmath>

namespace vl {
namespace {

// Unlike the pool lookup in the device code, this is also null when there is no device, so a draw
// stops before touching a missing device.
const RTexture* DrawableTexture(int32_t id) {
  RGraphicsDevice& gd = GraphicsDevice();
  if (!gd.gd_device || id < 0 || size_t(id) >= gd.gd_textures.size()) return nullptr;
  const RTexture& texture = gd.gd_textures[size_t(id)];
  return texture.used ? &texture : nullptr;
}

// The corner offsets (left, top, right, bottom) from the anchor, already shifted by −0.5.
struct RCorners {
  double l, t, r, b;
};

// A textured quad; corners top-left, top-right, bottom-right, bottom-left. The device batches
// triangle lists, so the fan of two triangles goes as a list of the same two.
void DrawQuad(const RTexture& texture, const double (&px)[4], const double (&py)[4], double u0, double v0,
              double u1, double v1, const uint32_t (&colours)[4]) {
  TRenderDevice* device = GR_Device();
  // Every quad takes the draw state's depth.
  const float z = float(DrawState().dr_depth);
  const double us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
  RVertex corner[4];
  for (int i = 0; i < 4; ++i) {
    corner[i].x = float(px[i]);
    corner[i].y = float(py[i]);
    corner[i].z = z;
    corner[i].colour = colours[i];
    corner[i].u = float(us[i]);
    corner[i].v = float(vs[i]);
  }
  // Triangles (0, 1, 2) and (0, 2, 3) cover the quad.
  const RVertex list[6] = {corner[0], corner[1], corner[2], corner[0], corner[2], corner[3]};
  device->SetStates(GR_DrawStates(false));
  device->SetTexture(texture.tex);
  device->Draw(TPrimitive::TriangleList, list, 6);
}

// Places the corners around the anchor turned by angle; tiny angles are not turned.
void Place(double x, double y, const RCorners& c, double angle, double (&px)[4], double (&py)[4]) {
  const double dx[4] = {c.l, c.r, c.r, c.l}, dy[4] = {c.t, c.t, c.b, c.b};
  // Below 0.001 radians the offsets are added directly, with no sin and cos rounding.
  if (std::fabs(angle) < 0.001) {
    for (int i = 0; i < 4; ++i) {
      px[i] = x + dx[i];
      py[i] = y + dy[i];
    }
    return;
  }
  // With angle π/2 the right offset (r, 0) lands at (x, y − r): up the y-down screen.
  const double cs = std::cos(angle), sn = std::sin(angle);
  for (int i = 0; i < 4; ++i) {
    px[i] = x + dx[i] * cs + dy[i] * sn;
    py[i] = y - dx[i] * sn + dy[i] * cs;
  }
}

void DrawWhole(const RTexture& texture, const double (&px)[4], const double (&py)[4], uint32_t colour) {
  const uint32_t colours[4] = {colour, colour, colour, colour};
  // Texture coordinates end at w / wt and h / ht, so the device's padding is left out.
  DrawQuad(texture, px, py, 0, 0, double(texture.w) / texture.wt, double(texture.h) / texture.ht, colours);
}

void DrawPartOf(const RTexture& texture, double xo, double yo, double pw, double ph, double x, double y,
                double xscale, double yscale, double angle, const uint32_t (&colours)[4]) {
  double px[4], py[4];
  // The scaled part spans from −0.5: a 16 × 16 part at scale 2 runs from −0.5 to 31.5.
  Place(x, y, {-0.5, -0.5, xscale * pw - 0.5, yscale * ph - 0.5}, angle, px, py);
  // Part coordinates over the device size: xo 16, pw 16 in a 64-wide texture give u 0.25 to 0.5.
  DrawQuad(texture, px, py, xo / texture.wt, yo / texture.ht, (xo + pw) / texture.wt, (yo + ph) / texture.ht,
           colours);
}

// The first tile position along one direction: cut into the area when tiled.
double TileStart(double at, int32_t step, bool tiled, double lo) {
  // Clamped to ±1e15 before rounding so the cast to 64 bits stays in range.
  int64_t c = int64_t(std::nearbyint(std::clamp(at, -1e15, 1e15)));
  if (!tiled) return double(c);
  // At 70 with step 32: 70 % 32 = 6, then 6 − 32 = −26; at −40 the remainder −8 is already below
  // 1.
  c %= step; // keeps the dividend's sign
  if (c >= 1) c -= step;
  while (double(c + step) < lo) c += step;
  return double(c);
}

} // namespace

RDrawState& DrawState() {
  return GraphicsState().gs_draw.Get();
}

void ResetDrawState() {
  GraphicsState().gs_draw.Get() = RDrawState();
}

uint32_t VertexColor(int32_t color, double alpha) {
  // Alpha 0.5 gives 127.5, which rounds to the even 128 under the default rounding mode; colour
  // 0x0000FF at alpha 1 gives 0xFFFF0000.
  const double a = std::nearbyint(std::clamp(alpha * 255.0, 0.0, 255.0));
  const uint32_t c = uint32_t(color);
  return (uint32_t(a) << 24) | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

void Draw_SetColor(int32_t color) {
  GraphicsState().gs_draw.Get().dr_color = color;
  GraphicsState().gs_draw.Get().dr_vertexcolor = VertexColor(color, GraphicsState().gs_draw.Get().dr_alpha);
}

void Draw_SetAlpha(double alpha) {
  // NaN becomes 0 and other values are clamped to 0..1; the vertex colour is rebuilt from the
  // stored colour.
  GraphicsState().gs_draw.Get().dr_alpha = std::isnan(alpha) ? 0.0 : std::clamp(alpha, 0.0, 1.0);
  GraphicsState().gs_draw.Get().dr_vertexcolor =
      VertexColor(GraphicsState().gs_draw.Get().dr_color, GraphicsState().gs_draw.Get().dr_alpha);
}

void GR_Draw_Simple(int32_t tex, double x, double y) {
  const RTexture* texture = DrawableTexture(tex);
  if (!texture) return;
  double px[4], py[4];
  // Unscaled and unturned, in white at full alpha, so the texture shows as stored.
  Place(x, y, {-0.5, -0.5, texture->w - 0.5, texture->h - 0.5}, 0, px, py);
  DrawWhole(*texture, px, py, 0xFFFFFFFFu);
}

void GR_Draw_Transformed(int32_t tex, double x, double y, double xscale, double yscale, double angle,
                         double xorig, double yorig, int32_t color, double alpha) {
  const RTexture* texture = DrawableTexture(tex);
  if (!texture) return;
  // The origin scales with the image: xorig 8 at xscale 2 puts the left edge 16.5 left of x, and
  // any turn is about (x, y).
  const double l = -xscale * xorig - 0.5, t = -yscale * yorig - 0.5;
  double px[4], py[4];
  Place(x, y, {l, t, l + texture->w * xscale, t + texture->h * yscale}, angle, px, py);
  DrawWhole(*texture, px, py, VertexColor(color, alpha));
}

void GR_Draw_Part(int32_t tex, double xo, double yo, double pw, double ph, double x, double y, double xscale,
                  double yscale, double angle, int32_t color, double alpha) {
  const RTexture* texture = DrawableTexture(tex);
  if (!texture) return;
  const uint32_t c = VertexColor(color, alpha);
  DrawPartOf(*texture, xo, yo, pw, ph, x, y, xscale, yscale, angle, {c, c, c, c});
}

void GR_Draw_General(int32_t tex, double xo, double yo, double pw, double ph, double x, double y,
                     double xscale, double yscale, double angle, int32_t c1, int32_t c2, int32_t c3,
                     int32_t c4, double alpha) {
  const RTexture* texture = DrawableTexture(tex);
  if (!texture) return;
  // One colour per corner in DrawQuad's order, top-left, top-right, bottom-right, bottom-left, all
  // with the same alpha.
  DrawPartOf(
      *texture, xo, yo, pw, ph, x, y, xscale, yscale, angle,
      {VertexColor(c1, alpha), VertexColor(c2, alpha), VertexColor(c3, alpha), VertexColor(c4, alpha)});
}

void GR_Draw_FreeQuad(int32_t tex, double x1, double y1, double x2, double y2, double x3, double y3,
                      double x4, double y4, double alpha) {
  const RTexture* texture = DrawableTexture(tex);
  if (!texture) return;
  // Corners are taken as given, each moved by −0.5, and drawn in white with the given alpha.
  const double px[4] = {x1 - 0.5, x2 - 0.5, x3 - 0.5, x4 - 0.5};
  const double py[4] = {y1 - 0.5, y2 - 0.5, y3 - 0.5, y4 - 0.5};
  DrawWhole(*texture, px, py, VertexColor(0xFFFFFF, alpha));
}

void GR_Draw_Tiled(int32_t tex, double x, double y, double xscale, double yscale, double xorig, double yorig,
                   bool htiled, bool vtiled, double xr, double yr, double wr, double hr, int32_t color,
                   double alpha) {
  const RTexture* texture = DrawableTexture(tex);
  if (!texture) return;
  const double sw = std::nearbyint(texture->w * xscale), sh = std::nearbyint(texture->h * yscale);
  // A step below 1 or NaN, or a non-finite position, draws nothing, so the loops below always
  // advance.
  if (!(sw >= 1) || !(sh >= 1) || !std::isfinite(x) || !std::isfinite(y)) return;
  const double l = -xscale * xorig - 0.5, t = -yscale * yorig - 0.5;
  const RCorners corners{l, t, texture->w * xscale + l, texture->h * yscale + t};
  const uint32_t colour = VertexColor(color, alpha);
  // Capped at 1e9 so the cast to int32 holds.
  const int32_t stepx = int32_t(std::min(sw, 1e9)), stepy = int32_t(std::min(sh, 1e9));
  // An untiled direction draws one tile at the rounded position and leaves by break; if that start
  // lies at or past the area's far edge, nothing is drawn.
  for (double cx = TileStart(x, stepx, htiled, xr); cx < xr + wr; cx += stepx) {
    for (double cy = TileStart(y, stepy, vtiled, yr); cy < yr + hr; cy += stepy) {
      double px[4], py[4];
      Place(cx, cy, corners, 0, px, py);
      DrawWhole(*texture, px, py, colour);
      if (!vtiled) break;
    }
    if (!htiled) break;
  }
}

} // namespace vl
