#pragma once
// Drawing sprites and backgrounds: the methods the drawing functions, the room drawing and the
// tiles go through, each a quad drawer of Graphics_Draw with the image's texture. A sprite frame
// index is taken modulo the frame count, a negative remainder wrapping to the end; a sprite
// without frames draws nothing. Angles are degrees; colours are game colours 0x00BBGGRR.

#include <cstdint>

namespace vl {

class CBackground;
class CSprite;

// Degrees as the quad drawers' radians.
double Radians(double degrees);
// The room's size, what the tiled drawers cover; 0 without a room.
void RoomArea(double& w, double& h);

// The frame floor(imageindex), cut to what an index can hold (NaN gives 0).
int32_t FrameOf(double imageindex);

// The image at (x, y) less the origin, unscaled, white.
void DrawSimple(const CSprite& spr, int32_t ind, double x, double y);
void Draw(const CSprite& spr, int32_t ind, double x, double y, double xscale, double yscale, double angle,
          int32_t color, double alpha);
// Scaled to w × h from (x, y), the origin ignored; nothing when either is not positive.
void DrawStretched(const CSprite& spr, int32_t ind, double x, double y, double w, double h, int32_t color,
                   double alpha);
// The part (xo, yo, w, h) of the frame with its top-left at (x, y); the origin is not used.
void DrawPart(const CSprite& spr, int32_t ind, double xo, double yo, double w, double h, double x, double y,
              double xscale, double yscale, int32_t color, double alpha);
void DrawGeneral(const CSprite& spr, int32_t ind, double xo, double yo, double w, double h, double x,
                 double y, double xscale, double yscale, double angle, int32_t c1, int32_t c2, int32_t c3,
                 int32_t c4, double alpha);
// Repeated over the area (xr, yr, wr, hr) in the directions asked for, with the sprite's origin.
void DrawTiled(const CSprite& spr, int32_t ind, double x, double y, double xscale, double yscale, bool htiled,
               bool vtiled, double xr, double yr, double wr, double hr, int32_t color, double alpha);
// The frame on a free quadrilateral: top-left, top-right, bottom-right, bottom-left.
void DrawSpritePos(const CSprite& spr, int32_t ind, double x1, double y1, double x2, double y2, double x3,
                   double y3, double x4, double y4, double alpha);

// The same for a background, whose origin is its top-left corner.
void DrawSimple(const CBackground& back, double x, double y);
void Draw(const CBackground& back, double x, double y, double xscale, double yscale, double angle,
          int32_t color, double alpha);
// Nothing when the background has no size; a negative w or h mirrors.
void DrawStretched(const CBackground& back, double x, double y, double w, double h, int32_t color,
                   double alpha);
void DrawPart(const CBackground& back, double xo, double yo, double w, double h, double x, double y,
              double xscale, double yscale, int32_t color, double alpha);
void DrawGeneral(const CBackground& back, double xo, double yo, double w, double h, double x, double y,
                 double xscale, double yscale, double angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                 double alpha);
void DrawTiled(const CBackground& back, double x, double y, double xscale, double yscale, bool htiled,
               bool vtiled, double xr, double yr, double wr, double hr, int32_t color, double alpha);

} // namespace vl
