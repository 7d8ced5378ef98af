#pragma once
// Untextured shapes in vertex colours (0xAARRGGBB), the circle precision they are cut with, the
// primitive a game builds vertex by vertex, clearing, and drawing a path. Shapes are drawn as the
// device's strips, fans and lists; the device batches consecutive shapes of one kind.

#include "graphics/Graphics_State.h"
#include "platform/Platform_Render.h"

#include <cstdint>

namespace vl {

class CPath;

// Each colour: 0xAARRGGBB. Coordinates are used as given; the callers add their own offsets.
void GR_Draw_Point(double x, double y, uint32_t colour);
void GR_Draw_Line(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2);
// Nothing when both ends are the same point.
void GR_Draw_LineWidth(double x1, double y1, double x2, double y2, double w, uint32_t c1, uint32_t c2);
// Corners sorted, right and bottom made 0.01 larger when whole; colours top-left, top-right,
// bottom-right, bottom-left of the sorted corners.
void GR_Draw_Rectangle(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2, uint32_t c3,
                       uint32_t c4, bool outline);
void GR_Draw_Triangle(double x1, double y1, double x2, double y2, double x3, double y3, uint32_t c1,
                      uint32_t c2, uint32_t c3, bool outline);
// The ellipse in the box; centre colour c1 and rim colour c2 (outlines use the rim colour).
void GR_Draw_Ellipse(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2, bool outline);
void GR_Draw_RoundRect(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2, bool outline);
void GR_Draw_Arrow(double x1, double y1, double x2, double y2, double size, uint32_t colour);
// Game colours from here on: these take the drawing colour and alpha themselves.
void GR_Draw_Button(double x1, double y1, double x2, double y2, bool up);
void GR_Draw_Healthbar(double x1, double y1, double x2, double y2, double amount, int32_t backcol,
                       int32_t mincol, int32_t maxcol, int32_t direction, bool showback, bool showborder);
// The viewport in colour 0xAARRGGBB, and the depth buffer at 1.
void GR_Draw_Clear(uint32_t colour);
// The path as line strips in the vertex colour: at its own place when absolute, else with its
// start at (x, y).
void GR_Draw_Path(const CPath& path, double x, double y, bool absolute);

// The segments of circles, ellipses and round corners: cut to 4..64 and down to a multiple of 4.
void Draw_SetCirclePrecision(int32_t precision);
int32_t CirclePrecision();

// The primitive builder. Kinds are the pr_ constants 1..6; any other kind draws nothing.
constexpr int32_t kPrimitiveVertexLimit = 1001;
void Draw_PrimitiveBegin(int32_t kind, int32_t texture);
// Calls beyond the limit are ignored.
void Draw_Vertex(double x, double y, uint32_t colour, double u, double v);
void Draw_PrimitiveEnd();
// The device primitive of a pr_ kind and how many of n vertices make whole primitives of it (0 when
// too few); false for any other kind. The 3D builder shares it.
bool PrimitiveOfKind(int32_t kind, int32_t n, TPrimitive& primitive, int32_t& used);

// Forgets the precision and the primitive being built.
void ResetPrimitiveState();

} // namespace vl
