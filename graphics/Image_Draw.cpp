/*
 * Turns the game's drawing requests for sprites and backgrounds into calls on the Graphics_Draw
 * quad drawers, passing the image's texture. Sprite methods return without drawing when the sprite
 * has no frames, and pass the frame index to GetTexture unchanged; the background methods have no
 * such check. Angles arrive in degrees and are converted here. The sprite origin is handled one of
 * three ways: subtracted from the position, passed to the drawer, or left out.
 */
#include "graphics/Image_Draw.h"

#include "data/Background_Class.h"
#include "data/Sprite_Class.h"
#include "graphics/Graphics_Draw.h"
#include "world/Room_Class.h"
#include "world/World_Run.h"

#include <cmath>
#include <numbers>

namespace vl {

// For example, 90 degrees gives π/2 and -180 gives -π.
double Radians(double degrees) {
  return degrees * std::numbers::pi / 180;
}

// Both sizes become 0 when no room is being played, so callers get an empty area instead of
// reading through a null room.
void RoomArea(double& w, double& h) {
  const CRoom* room = PlayState().ps_room;
  w = room ? room->r_width : 0;
  h = room ? room->r_height : 0;
}

int32_t FrameOf(double imageindex) {
  const double f = std::floor(imageindex);
  // The negated test also catches NaN, which compares false with everything. For example, 3.7
  // gives 3, -0.5 gives -1, 3e9 gives INT32_MAX and -3e9 gives INT32_MIN.
  if (!(f > -2147483648.0)) return std::isnan(f) ? 0 : INT32_MIN;
  return f < 2147483647.0 ? int32_t(f) : INT32_MAX;
}

void DrawSimple(const CSprite& spr, int32_t ind, double x, double y) {
  if (spr.Count() == 0) return;
  // The origin is subtracted so that it lands on (x, y): a sprite with origin (16, 16) drawn at
  // (100, 50) has its top-left corner at (84, 34).
  GR_Draw_Simple(spr.GetTexture(ind), x - spr.i_xorig, y - spr.i_yorig);
}

void Draw(const CSprite& spr, int32_t ind, double x, double y, double xscale, double yscale, double angle,
          int32_t color, double alpha) {
  if (spr.Count() == 0) return;
  // Here the origin goes to the transformed drawer with the scale and angle, instead of being
  // subtracted.
  GR_Draw_Transformed(spr.GetTexture(ind), x, y, xscale, yscale, Radians(angle), spr.i_xorig, spr.i_yorig,
                      color, alpha);
}

void DrawStretched(const CSprite& spr, int32_t ind, double x, double y, double w, double h, int32_t color,
                   double alpha) {
  // The test is written as !(w > 0) so that a NaN width or height also draws nothing.
  if (spr.Count() == 0 || !(w > 0) || !(h > 0)) return;
  // The scale is the wanted size over the sprite's size: a sprite 32 pixels wide stretched to w =
  // 64 gets an xscale of 2. The origin and angle are passed as 0.
  GR_Draw_Transformed(spr.GetTexture(ind), x, y, w / spr.GetWidth(), h / spr.GetHeight(), 0, 0, 0, color,
                      alpha);
}

void DrawPart(const CSprite& spr, int32_t ind, double xo, double yo, double w, double h, double x, double y,
              double xscale, double yscale, int32_t color, double alpha) {
  if (spr.Count() == 0) return;
  // The zero before the colour is the angle, so parts are never rotated here.
  GR_Draw_Part(spr.GetTexture(ind), xo, yo, w, h, x, y, xscale, yscale, 0, color, alpha);
}

void DrawGeneral(const CSprite& spr, int32_t ind, double xo, double yo, double w, double h, double x,
                 double y, double xscale, double yscale, double angle, int32_t c1, int32_t c2, int32_t c3,
                 int32_t c4, double alpha) {
  if (spr.Count() == 0) return;
  GR_Draw_General(spr.GetTexture(ind), xo, yo, w, h, x, y, xscale, yscale, Radians(angle), c1, c2, c3, c4,
                  alpha);
}

void DrawTiled(const CSprite& spr, int32_t ind, double x, double y, double xscale, double yscale, bool htiled,
               bool vtiled, double xr, double yr, double wr, double hr, int32_t color, double alpha) {
  if (spr.Count() == 0) return;
  GR_Draw_Tiled(spr.GetTexture(ind), x, y, xscale, yscale, spr.i_xorig, spr.i_yorig, htiled, vtiled, xr, yr,
                wr, hr, color, alpha);
}

void DrawSpritePos(const CSprite& spr, int32_t ind, double x1, double y1, double x2, double y2, double x3,
                   double y3, double x4, double y4, double alpha) {
  if (spr.Count() == 0) return;
  GR_Draw_FreeQuad(spr.GetTexture(ind), x1, y1, x2, y2, x3, y3, x4, y4, alpha);
}

void DrawSimple(const CBackground& back, double x, double y) {
  GR_Draw_Simple(back.GetTexture(), x, y);
}

void Draw(const CBackground& back, double x, double y, double xscale, double yscale, double angle,
          int32_t color, double alpha) {
  GR_Draw_Transformed(back.GetTexture(), x, y, xscale, yscale, Radians(angle), 0, 0, color, alpha);
}

void DrawStretched(const CBackground& back, double x, double y, double w, double h, int32_t color,
                   double alpha) {
  // Only the background's size is guarded, since it is the divisor. A negative w or h passes
  // through and gives a negative scale.
  if (back.GetWidth() <= 0 || back.GetHeight() <= 0) return;
  GR_Draw_Transformed(back.GetTexture(), x, y, w / back.GetWidth(), h / back.GetHeight(), 0, 0, 0, color,
                      alpha);
}

void DrawPart(const CBackground& back, double xo, double yo, double w, double h, double x, double y,
              double xscale, double yscale, int32_t color, double alpha) {
  GR_Draw_Part(back.GetTexture(), xo, yo, w, h, x, y, xscale, yscale, 0, color, alpha);
}

void DrawGeneral(const CBackground& back, double xo, double yo, double w, double h, double x, double y,
                 double xscale, double yscale, double angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                 double alpha) {
  GR_Draw_General(back.GetTexture(), xo, yo, w, h, x, y, xscale, yscale, Radians(angle), c1, c2, c3, c4,
                  alpha);
}

void DrawTiled(const CBackground& back, double x, double y, double xscale, double yscale, bool htiled,
               bool vtiled, double xr, double yr, double wr, double hr, int32_t color, double alpha) {
  // Unlike the sprite version, a zero origin goes to the tiler.
  GR_Draw_Tiled(back.GetTexture(), x, y, xscale, yscale, 0, 0, htiled, vtiled, xr, yr, wr, hr, color, alpha);
}

} // namespace vl
