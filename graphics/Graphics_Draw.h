#pragma once
// What every drawing function shares: the drawing colour and alpha with the vertex colour they
// make, the drawing depth, and the quad drawers that put a rectangle of texture on the screen
// (sprite frames, backgrounds, tiles, glyphs). Angles of the drawers are radians,
// counter-clockwise on screen; colours are game colours 0x00BBGGRR.

#include <cstdint>

namespace vl {

struct RDrawState {
  int32_t dr_color = 0;                  // the drawing colour
  double dr_alpha = 1;                   // 0..1
  uint32_t dr_vertexcolor = 0xFF000000u; // colour and alpha as a vertex colour
  double dr_depth = 0;                   // z of every vertex; 0 outside 3D mode
};
RDrawState& DrawState();
void ResetDrawState();

// The vertex colour 0xAARRGGBB of a game colour with alpha rounded from 0..1 (cut to it first).
uint32_t VertexColor(int32_t color, double alpha);
// draw_set_color and draw_set_alpha (alpha cut to 0..1); both recompute the vertex colour.
void Draw_SetColor(int32_t color);
void Draw_SetAlpha(double alpha);

// The quad drawers. Each does nothing for an invalid texture id; the image size is the one the
// texture was made for, and every corner is shifted by −0.5 so that texels fall on pixels.
void GR_Draw_Simple(int32_t tex, double x, double y);
void GR_Draw_Transformed(int32_t tex, double x, double y, double xscale, double yscale, double angle,
                         double xorig, double yorig, int32_t color, double alpha);
// A part (xo, yo, pw, ph) of the image, not clipped to it.
void GR_Draw_Part(int32_t tex, double xo, double yo, double pw, double ph, double x, double y, double xscale,
                  double yscale, double angle, int32_t color, double alpha);
// As the part drawer with one colour per corner: top-left, top-right, bottom-right, bottom-left.
void GR_Draw_General(int32_t tex, double xo, double yo, double pw, double ph, double x, double y,
                     double xscale, double yscale, double angle, int32_t c1, int32_t c2, int32_t c3,
                     int32_t c4, double alpha);
// The whole image on a free quadrilateral: top-left, top-right, bottom-right, bottom-left.
void GR_Draw_FreeQuad(int32_t tex, double x1, double y1, double x2, double y2, double x3, double y3,
                      double x4, double y4, double alpha);
// The image repeated over the area (xr, yr, wr, hr) in the directions asked for; a direction that
// is not tiled draws once, when its start lies before the area's far edge.
void GR_Draw_Tiled(int32_t tex, double x, double y, double xscale, double yscale, double xorig, double yorig,
                   bool htiled, bool vtiled, double xr, double yr, double wr, double hr, int32_t color,
                   double alpha);

} // namespace vl
