#include "graphics/Function_Primitive.h"

#include "data/Background_Class.h"
#include "data/Sprite_Class.h"
#include "graphics/Graphics_Color.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Primitive.h"
#include "library/Path_Class.h"
#include "script/Code_Function.h"
#include "script/Code_Operator.h"
#include "script/Support_Report.h"
#include "world/Instance_Class.h"

#include <algorithm>
#include <cmath>

namespace vl {

namespace {

#define VL_PRIM_ARGS CInstance *self, CInstance *, int32_t, RValue &result, const RValue *args

// Points, both ends of plain lines and of the arrow's shaft sit this far right of and below the
// coordinates given.
constexpr double kNudge = 0.01;

double Arg(const RValue* args, int32_t i) {
  return ArgumentReal(args[i]);
}
bool Flag(const RValue* args, int32_t i) {
  return IsTrue(ArgumentReal(args[i]));
}
// A colour argument with the drawing alpha.
uint32_t Colour(const RValue* args, int32_t i) {
  return VertexColor(ColorFromReal(Arg(args, i)), DrawState().dr_alpha);
}
uint32_t Current() {
  return DrawState().dr_vertexcolor;
}

void draw_clear(VL_PRIM_ARGS) {
  GR_Draw_Clear(VertexColor(ColorFromReal(Arg(args, 0)), 1));
}
void draw_clear_alpha(VL_PRIM_ARGS) {
  GR_Draw_Clear(VertexColor(ColorFromReal(Arg(args, 0)), Arg(args, 1)));
}
void draw_point(VL_PRIM_ARGS) {
  GR_Draw_Point(Arg(args, 0), Arg(args, 1), Current());
}
void draw_point_color(VL_PRIM_ARGS) {
  GR_Draw_Point(Arg(args, 0) + kNudge, Arg(args, 1) + kNudge, Colour(args, 2));
}
void draw_line(VL_PRIM_ARGS) {
  GR_Draw_Line(Arg(args, 0) + kNudge, Arg(args, 1) + kNudge, Arg(args, 2) + kNudge, Arg(args, 3) + kNudge,
               Current(), Current());
}
void draw_line_color(VL_PRIM_ARGS) {
  GR_Draw_Line(Arg(args, 0) + kNudge, Arg(args, 1) + kNudge, Arg(args, 2) + kNudge, Arg(args, 3) + kNudge,
               Colour(args, 4), Colour(args, 5));
}
void draw_line_width(VL_PRIM_ARGS) {
  GR_Draw_LineWidth(Arg(args, 0), Arg(args, 1), Arg(args, 2), Arg(args, 3), Arg(args, 4), Current(),
                    Current());
}
void draw_line_width_color(VL_PRIM_ARGS) {
  GR_Draw_LineWidth(Arg(args, 0), Arg(args, 1), Arg(args, 2), Arg(args, 3), Arg(args, 4), Colour(args, 5),
                    Colour(args, 6));
}
void draw_rectangle(VL_PRIM_ARGS) {
  const uint32_t c = Current();
  GR_Draw_Rectangle(Arg(args, 0), Arg(args, 1), Arg(args, 2), Arg(args, 3), c, c, c, c, Flag(args, 4));
}
void draw_rectangle_color(VL_PRIM_ARGS) {
  GR_Draw_Rectangle(Arg(args, 0), Arg(args, 1), Arg(args, 2), Arg(args, 3), Colour(args, 4), Colour(args, 5),
                    Colour(args, 6), Colour(args, 7), Flag(args, 8));
}
void draw_roundrect(VL_PRIM_ARGS) {
  GR_Draw_RoundRect(Arg(args, 0), Arg(args, 1), Arg(args, 2), Arg(args, 3), Current(), Current(),
                    Flag(args, 4));
}
void draw_roundrect_color(VL_PRIM_ARGS) {
  GR_Draw_RoundRect(Arg(args, 0), Arg(args, 1), Arg(args, 2), Arg(args, 3), Colour(args, 4), Colour(args, 5),
                    Flag(args, 6));
}
void draw_triangle(VL_PRIM_ARGS) {
  const uint32_t c = Current();
  GR_Draw_Triangle(Arg(args, 0), Arg(args, 1), Arg(args, 2), Arg(args, 3), Arg(args, 4), Arg(args, 5), c, c,
                   c, Flag(args, 6));
}
void draw_triangle_color(VL_PRIM_ARGS) {
  GR_Draw_Triangle(Arg(args, 0), Arg(args, 1), Arg(args, 2), Arg(args, 3), Arg(args, 4), Arg(args, 5),
                   Colour(args, 6), Colour(args, 7), Colour(args, 8), Flag(args, 9));
}
void draw_circle(VL_PRIM_ARGS) {
  const double x = Arg(args, 0), y = Arg(args, 1), r = Arg(args, 2);
  GR_Draw_Ellipse(x - r, y - r, x + r, y + r, Current(), Current(), Flag(args, 3));
}
void draw_circle_color(VL_PRIM_ARGS) {
  const double x = Arg(args, 0), y = Arg(args, 1), r = Arg(args, 2);
  GR_Draw_Ellipse(x - r, y - r, x + r, y + r, Colour(args, 3), Colour(args, 4), Flag(args, 5));
}
void draw_ellipse(VL_PRIM_ARGS) {
  GR_Draw_Ellipse(Arg(args, 0), Arg(args, 1), Arg(args, 2), Arg(args, 3), Current(), Current(),
                  Flag(args, 4));
}
void draw_ellipse_color(VL_PRIM_ARGS) {
  GR_Draw_Ellipse(Arg(args, 0), Arg(args, 1), Arg(args, 2), Arg(args, 3), Colour(args, 4), Colour(args, 5),
                  Flag(args, 6));
}
void draw_arrow(VL_PRIM_ARGS) {
  GR_Draw_Arrow(Arg(args, 0), Arg(args, 1), Arg(args, 2), Arg(args, 3), Arg(args, 4), Current());
}
void draw_button(VL_PRIM_ARGS) {
  GR_Draw_Button(Arg(args, 0), Arg(args, 1), Arg(args, 2), Arg(args, 3), Flag(args, 4));
}
void draw_healthbar(VL_PRIM_ARGS) {
  GR_Draw_Healthbar(Arg(args, 0), Arg(args, 1), Arg(args, 2), Arg(args, 3), Arg(args, 4),
                    ColorFromReal(Arg(args, 5)), ColorFromReal(Arg(args, 6)), ColorFromReal(Arg(args, 7)),
                    ArgumentWhole(args[8]), Flag(args, 9), Flag(args, 10));
}
void draw_path(VL_PRIM_ARGS) {
  const CPath* path = Paths().Get(ArgumentWhole(args[0]));
  if (!path) return ReportFunctionError("Trying to drawn non-existing path.");
  GR_Draw_Path(*path, Arg(args, 1), Arg(args, 2), Flag(args, 3));
}
void draw_set_circle_precision(VL_PRIM_ARGS) {
  // Cut before rounding, so that a huge precision is the largest rather than out of range.
  Draw_SetCirclePrecision(RoundToInt32(std::clamp(Arg(args, 0), -1.0, 1000.0)));
}
void draw_getpixel(VL_PRIM_ARGS) {
  result = RValue(double(GR_Read_Pixel(ArgumentWhole(args[0]), ArgumentWhole(args[1]))));
}

void draw_primitive_begin(VL_PRIM_ARGS) {
  Draw_PrimitiveBegin(ArgumentWhole(args[0]), -1);
}
void draw_primitive_begin_texture(VL_PRIM_ARGS) {
  Draw_PrimitiveBegin(ArgumentWhole(args[0]), ArgumentWhole(args[1]));
}
void draw_vertex(VL_PRIM_ARGS) {
  Draw_Vertex(Arg(args, 0), Arg(args, 1), Current(), 0, 0);
}
void draw_vertex_color(VL_PRIM_ARGS) {
  Draw_Vertex(Arg(args, 0), Arg(args, 1), VertexColor(ColorFromReal(Arg(args, 2)), Arg(args, 3)), 0, 0);
}
void draw_vertex_texture(VL_PRIM_ARGS) {
  Draw_Vertex(Arg(args, 0), Arg(args, 1), Current(), Arg(args, 2), Arg(args, 3));
}
void draw_vertex_texture_color(VL_PRIM_ARGS) {
  Draw_Vertex(Arg(args, 0), Arg(args, 1), VertexColor(ColorFromReal(Arg(args, 4)), Arg(args, 5)),
              Arg(args, 2), Arg(args, 3));
}
void draw_primitive_end(VL_PRIM_ARGS) {
  Draw_PrimitiveEnd();
}

// A missing resource has no texture: -1, which names none.
void sprite_get_texture(VL_PRIM_ARGS) {
  result = RValue(-1.0);
  const CSprite* sprite = Sprites().Get(ArgumentWhole(args[0]));
  if (!sprite) return ReportFunctionError("Trying to get texture from non-existing sprite.");
  int32_t subimg = ArgumentWhole(args[1]);
  if (subimg < 0) {
    const double index = self ? std::floor(self->i_imageindex) : 0;
    subimg = RoundToInt32(index);
  }
  result = RValue(double(sprite->GetTexture(subimg)));
}
void background_get_texture(VL_PRIM_ARGS) {
  result = RValue(-1.0);
  const CBackground* back = Backgrounds().Get(ArgumentWhole(args[0]));
  if (!back) return ReportFunctionError("Trying to get texture from non-existing background.");
  result = RValue(double(back->GetTexture()));
}
void texture_exists(VL_PRIM_ARGS) {
  result = RValue(GR_Texture_Exists(ArgumentWhole(args[0])) ? 1.0 : 0.0);
}

#undef VL_PRIM_ARGS

} // namespace

void Register_Function_Primitive() {
  RegisterFunction("draw_clear", draw_clear, 1);
  RegisterFunction("draw_clear_alpha", draw_clear_alpha, 2);
  RegisterFunction("draw_point", draw_point, 2);
  RegisterFunction("draw_point_color", draw_point_color, 3);
  RegisterFunction("draw_line", draw_line, 4);
  RegisterFunction("draw_line_color", draw_line_color, 6);
  RegisterFunction("draw_line_width", draw_line_width, 5);
  RegisterFunction("draw_line_width_color", draw_line_width_color, 7);
  RegisterFunction("draw_rectangle", draw_rectangle, 5);
  RegisterFunction("draw_rectangle_color", draw_rectangle_color, 9);
  RegisterFunction("draw_roundrect", draw_roundrect, 5);
  RegisterFunction("draw_roundrect_color", draw_roundrect_color, 7);
  RegisterFunction("draw_triangle", draw_triangle, 7);
  RegisterFunction("draw_triangle_color", draw_triangle_color, 10);
  RegisterFunction("draw_circle", draw_circle, 4);
  RegisterFunction("draw_circle_color", draw_circle_color, 6);
  RegisterFunction("draw_ellipse", draw_ellipse, 5);
  RegisterFunction("draw_ellipse_color", draw_ellipse_color, 7);
  RegisterFunction("draw_arrow", draw_arrow, 5);
  RegisterFunction("draw_button", draw_button, 5);
  RegisterFunction("draw_healthbar", draw_healthbar, 11);
  RegisterFunction("draw_path", draw_path, 4);
  RegisterFunction("draw_set_circle_precision", draw_set_circle_precision, 1);
  RegisterFunction("draw_getpixel", draw_getpixel, 2);
  RegisterFunction("draw_primitive_begin", draw_primitive_begin, 1);
  RegisterFunction("draw_primitive_begin_texture", draw_primitive_begin_texture, 2);
  RegisterFunction("draw_vertex", draw_vertex, 2);
  RegisterFunction("draw_vertex_color", draw_vertex_color, 4);
  RegisterFunction("draw_vertex_texture", draw_vertex_texture, 4);
  RegisterFunction("draw_vertex_texture_color", draw_vertex_texture_color, 6);
  RegisterFunction("draw_primitive_end", draw_primitive_end, 0);
  RegisterFunction("sprite_get_texture", sprite_get_texture, 2);
  RegisterFunction("background_get_texture", background_get_texture, 1);
  RegisterFunction("texture_exists", texture_exists, 1);
}

} // namespace vl
