/*
 * Script functions for shapes, clearing, reading a pixel, the primitive builder and texture
 * lookup. Most handlers take their colour either from the current vertex colour (Current) or from
 * a colour argument combined with the drawing alpha (Colour), then forward the coordinates to a
 * GR_Draw_ call. The primitive builder is split across draw_primitive_begin, the draw_vertex
 * family and draw_primitive_end, and this file keeps no state between those calls. Paths, grids,
 * sprites and backgrounds are looked up by number and checked before use.
 */
#include "graphics/Function_Primitive.h"

#include "data/Background_Class.h"
#include "data/Sprite_Class.h"
#include "graphics/Graphics_Color.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Primitive.h"
#include "library/Path_Class.h"
#include "script/Builtin.h"
#include "script/Code_Operator.h"
#include "script/Support_Report.h"
#include "world/Function_Motion.h"
#include "world/Instance_Class.h"
#include "world/Motion_Grid.h"

#include <algorithm>
#include <cmath>

namespace vl {

namespace {

// Points, both ends of plain lines and of the arrow's shaft sit this far right of and below the
// coordinates given.
constexpr double kNudge = 0.01;

// A colour argument with the drawing alpha.
uint32_t Colour(const RCall& c, int32_t i) {
  // The colour argument is converted with ColorFromReal and paired with DrawState's dr_alpha, so
  // the global alpha applies to every per-call colour.
  return VertexColor(ColorFromReal(c.Real(i)), DrawState().dr_alpha);
}
uint32_t Current() {
  // The vertex colour already held in the draw state, used unchanged by the uncoloured variants.
  return DrawState().dr_vertexcolor;
}

void draw_clear(RCall& c) {
  // Alpha is fixed at 1 here; draw_clear_alpha takes it from argument 1 instead.
  GR_Draw_Clear(VertexColor(ColorFromReal(c.Real(0)), 1));
}
void draw_clear_alpha(RCall& c) {
  GR_Draw_Clear(VertexColor(ColorFromReal(c.Real(0)), c.Real(1)));
}
void draw_point(RCall& c) {
  GR_Draw_Point(c.Real(0), c.Real(1), Current());
}
void draw_point_color(RCall& c) {
  GR_Draw_Point(c.Real(0) + kNudge, c.Real(1) + kNudge, Colour(c, 2));
}
void draw_line(RCall& c) {
  GR_Draw_Line(c.Real(0) + kNudge, c.Real(1) + kNudge, c.Real(2) + kNudge, c.Real(3) + kNudge, Current(),
               Current());
}
void draw_line_color(RCall& c) {
  GR_Draw_Line(c.Real(0) + kNudge, c.Real(1) + kNudge, c.Real(2) + kNudge, c.Real(3) + kNudge, Colour(c, 4),
               Colour(c, 5));
}
void draw_line_width(RCall& c) {
  // The width is argument 4, and the ends are passed without kNudge.
  GR_Draw_LineWidth(c.Real(0), c.Real(1), c.Real(2), c.Real(3), c.Real(4), Current(), Current());
}
void draw_line_width_color(RCall& c) {
  GR_Draw_LineWidth(c.Real(0), c.Real(1), c.Real(2), c.Real(3), c.Real(4), Colour(c, 5), Colour(c, 6));
}
void draw_rectangle(RCall& c) {
  // One colour is read once and used for all four corners; Flag(4) is the outline switch named in
  // the table.
  const uint32_t colour = Current();
  GR_Draw_Rectangle(c.Real(0), c.Real(1), c.Real(2), c.Real(3), colour, colour, colour, colour, c.Flag(4));
}
void draw_rectangle_color(RCall& c) {
  GR_Draw_Rectangle(c.Real(0), c.Real(1), c.Real(2), c.Real(3), Colour(c, 4), Colour(c, 5), Colour(c, 6),
                    Colour(c, 7), c.Flag(8));
}
// Every cell of a motion-planning grid, column by column: red when forbidden, else green.
void mp_grid_draw(RCall& c) {
  // A missing grid, or one for which HasPlace is false, draws nothing and reports nothing.
  const CGrid* grid = MotionGrid(c.Whole(0));
  if (!grid || !grid->HasPlace()) return;
  const uint32_t forbidden = VertexColor(ColorFromReal(255), DrawState().dr_alpha);
  const uint32_t free = VertexColor(ColorFromReal(32768), DrawState().dr_alpha);
  for (int32_t i = 0; i < grid->g_hcells; ++i)
    for (int32_t j = 0; j < grid->g_vcells; ++j) {
      // Each cell starts at its column and row times the cell size, offset by the grid's top-left
      // corner. With g_left 32 and g_cellw 16, column 2 starts at x = 64.
      const double x = double(i) * grid->g_cellw + grid->g_left, y = double(j) * grid->g_cellh + grid->g_top;
      const uint32_t colour = grid->Cell(i, j) == CGrid::kForbidden ? forbidden : free;
      // Outline is false, so each cell is drawn as a filled rectangle one cell in size.
      GR_Draw_Rectangle(x, y, x + grid->g_cellw, y + grid->g_cellh, colour, colour, colour, colour, false);
    }
}
void draw_roundrect(RCall& c) {
  GR_Draw_RoundRect(c.Real(0), c.Real(1), c.Real(2), c.Real(3), Current(), Current(), c.Flag(4));
}
void draw_roundrect_color(RCall& c) {
  GR_Draw_RoundRect(c.Real(0), c.Real(1), c.Real(2), c.Real(3), Colour(c, 4), Colour(c, 5), c.Flag(6));
}
void draw_triangle(RCall& c) {
  const uint32_t colour = Current();
  GR_Draw_Triangle(c.Real(0), c.Real(1), c.Real(2), c.Real(3), c.Real(4), c.Real(5), colour, colour, colour,
                   c.Flag(6));
}
void draw_triangle_color(RCall& c) {
  GR_Draw_Triangle(c.Real(0), c.Real(1), c.Real(2), c.Real(3), c.Real(4), c.Real(5), Colour(c, 6),
                   Colour(c, 7), Colour(c, 8), c.Flag(9));
}
void draw_circle(RCall& c) {
  // Centre and radius become the bounding box that the ellipse call takes: x 100, y 50 and r 10
  // give 90,40 to 110,60.
  const double x = c.Real(0), y = c.Real(1), r = c.Real(2);
  GR_Draw_Ellipse(x - r, y - r, x + r, y + r, Current(), Current(), c.Flag(3));
}
void draw_circle_color(RCall& c) {
  const double x = c.Real(0), y = c.Real(1), r = c.Real(2);
  GR_Draw_Ellipse(x - r, y - r, x + r, y + r, Colour(c, 3), Colour(c, 4), c.Flag(5));
}
void draw_ellipse(RCall& c) {
  GR_Draw_Ellipse(c.Real(0), c.Real(1), c.Real(2), c.Real(3), Current(), Current(), c.Flag(4));
}
void draw_ellipse_color(RCall& c) {
  GR_Draw_Ellipse(c.Real(0), c.Real(1), c.Real(2), c.Real(3), Colour(c, 4), Colour(c, 5), c.Flag(6));
}
void draw_arrow(RCall& c) {
  GR_Draw_Arrow(c.Real(0), c.Real(1), c.Real(2), c.Real(3), c.Real(4), Current());
}
void draw_button(RCall& c) {
  GR_Draw_Button(c.Real(0), c.Real(1), c.Real(2), c.Real(3), c.Flag(4));
}
void draw_healthbar(RCall& c) {
  GR_Draw_Healthbar(c.Real(0), c.Real(1), c.Real(2), c.Real(3), c.Real(4), ColorFromReal(c.Real(5)),
                    ColorFromReal(c.Real(6)), ColorFromReal(c.Real(7)), c.Whole(8), c.Flag(9), c.Flag(10));
}
void draw_path(RCall& c) {
  const CPath* path = Paths().Get(c.Whole(0));
  // A missing path is reported through the call's own Error, and nothing is drawn.
  if (!path) return c.Error("Trying to drawn non-existing path.");
  GR_Draw_Path(*path, c.Real(1), c.Real(2), c.Flag(3));
}
// For example, 5000 becomes 1000 and -3 becomes -1 before rounding.
void draw_set_circle_precision(RCall& c) {
  // Cut before rounding, so that a huge precision is the largest rather than out of range.
  Draw_SetCirclePrecision(RoundToInt32(std::clamp(c.Real(0), -1.0, 1000.0)));
}
void draw_getpixel(RCall& c) {
  // The pixel from GR_Read_Pixel is returned as a number.
  c.Return(double(GR_Read_Pixel(c.Whole(0), c.Whole(1))));
}

void draw_primitive_begin(RCall& c) {
  // Passing -1 means no texture; that is the only difference from draw_primitive_begin_texture.
  Draw_PrimitiveBegin(c.Whole(0), -1);
}
void draw_primitive_begin_texture(RCall& c) {
  Draw_PrimitiveBegin(c.Whole(0), c.Whole(1));
}
void draw_vertex(RCall& c) {
  // Plain vertices take the current vertex colour and texture coordinates 0, 0.
  Draw_Vertex(c.Real(0), c.Real(1), Current(), 0, 0);
}
void draw_vertex_color(RCall& c) {
  // Unlike Colour, this takes the alpha from argument 3, not from the drawing alpha.
  Draw_Vertex(c.Real(0), c.Real(1), VertexColor(ColorFromReal(c.Real(2)), c.Real(3)), 0, 0);
}
void draw_vertex_texture(RCall& c) {
  Draw_Vertex(c.Real(0), c.Real(1), Current(), c.Real(2), c.Real(3));
}
void draw_vertex_texture_color(RCall& c) {
  // Texture coordinates are arguments 2-3 and colour and alpha are 4-5, so the colour follows the
  // coordinates.
  Draw_Vertex(c.Real(0), c.Real(1), VertexColor(ColorFromReal(c.Real(4)), c.Real(5)), c.Real(2), c.Real(3));
}
void draw_primitive_end(RCall& c) {
  Draw_PrimitiveEnd();
}

// A missing resource has no texture: -1, which names none.
void sprite_get_texture(RCall& c) {
  // -1 is set first so that the error return below leaves it as the result.
  c.Return(-1.0);
  const CSprite* sprite = Sprites().Get(c.Whole(0));
  if (!sprite) return c.Error("Trying to get texture from non-existing sprite.");
  int32_t subimg = c.Whole(1);
  // A negative subimage means the caller's own frame: its image index rounded down, so 3.8 gives
  // 3; with no caller it is 0.
  if (subimg < 0) {
    const double index = c.c_self ? std::floor(c.c_self->i_imageindex) : 0;
    subimg = RoundToInt32(index);
  }
  c.Return(double(sprite->GetTexture(subimg)));
}
void background_get_texture(RCall& c) {
  // Same early -1 as sprite_get_texture. A background has a single texture, so there is no
  // subimage argument.
  c.Return(-1.0);
  const CBackground* back = Backgrounds().Get(c.Whole(0));
  if (!back) return c.Error("Trying to get texture from non-existing background.");
  c.Return(double(back->GetTexture()));
}
void texture_exists(RCall& c) {
  // Returns 1 or 0 from GR_Texture_Exists.
  c.Return(GR_Texture_Exists(c.Whole(0)) ? 1.0 : 0.0);
}

// Names, handlers and parameter lists. Entries with 'arg0'-style names still fix the order in
// which the handler reads its arguments.
const RBuiltin kPrimitiveFunctions[] = {
    {"draw_clear", Builtin<draw_clear>, "arg0"},
    {"draw_clear_alpha", Builtin<draw_clear_alpha>, "arg0, arg1"},
    {"draw_point", Builtin<draw_point>, "x, y"},
    {"draw_point_color", Builtin<draw_point_color>, "x, y, col"},
    {"draw_line", Builtin<draw_line>, "x1, y1, x2, y2"},
    {"draw_line_color", Builtin<draw_line_color>, "x1, y1, x2, y2, col1, col2"},
    {"draw_line_width", Builtin<draw_line_width>, "x1, y1, x2, y2, w"},
    {"draw_line_width_color", Builtin<draw_line_width_color>, "x1, y1, x2, y2, w, col1, col2"},
    {"draw_rectangle", Builtin<draw_rectangle>, "x1, y1, x2, y2, outline:flag"},
    {"mp_grid_draw", Builtin<mp_grid_draw>, "id"},
    {"draw_rectangle_color", Builtin<draw_rectangle_color>,
     "x1, y1, x2, y2, col1, col2, col3, col4, outline:flag"},
    {"draw_roundrect", Builtin<draw_roundrect>, "x1, y1, x2, y2, outline:flag"},
    {"draw_roundrect_color", Builtin<draw_roundrect_color>, "x1, y1, x2, y2, col1, col2, outline:flag"},
    {"draw_triangle", Builtin<draw_triangle>, "x1, y1, x2, y2, x3, y3, outline:flag"},
    {"draw_triangle_color", Builtin<draw_triangle_color>,
     "x1, y1, x2, y2, x3, y3, col1, col2, col3, outline:flag"},
    {"draw_circle", Builtin<draw_circle>, "x, y, r, outline:flag"},
    {"draw_circle_color", Builtin<draw_circle_color>, "x, y, r, col1, col2, outline:flag"},
    {"draw_ellipse", Builtin<draw_ellipse>, "x1, y1, x2, y2, outline:flag"},
    {"draw_ellipse_color", Builtin<draw_ellipse_color>, "x1, y1, x2, y2, col1, col2, outline:flag"},
    {"draw_arrow", Builtin<draw_arrow>, "x1, y1, x2, y2, size"},
    {"draw_button", Builtin<draw_button>, "x1, y1, x2, y2, up:flag"},
    {"draw_healthbar", Builtin<draw_healthbar>,
     "x1, y1, x2, y2, amount, backcol, mincol, maxcol, direction, showback:flag, showborder:flag"},
    {"draw_path", Builtin<draw_path>, "arg0, arg1, arg2, arg3:flag"},
    {"draw_set_circle_precision", Builtin<draw_set_circle_precision>, "precision"},
    {"draw_getpixel", Builtin<draw_getpixel>, "arg0, arg1"},
    {"draw_primitive_begin", Builtin<draw_primitive_begin>, "arg0"},
    {"draw_primitive_begin_texture", Builtin<draw_primitive_begin_texture>, "arg0, arg1"},
    {"draw_vertex", Builtin<draw_vertex>, "arg0, arg1"},
    {"draw_vertex_color", Builtin<draw_vertex_color>, "arg0, arg1, arg2, arg3"},
    {"draw_vertex_texture", Builtin<draw_vertex_texture>, "arg0, arg1, arg2, arg3"},
    {"draw_vertex_texture_color", Builtin<draw_vertex_texture_color>, "arg0, arg1, arg2, arg3, arg4, arg5"},
    {"draw_primitive_end", Builtin<draw_primitive_end>, ""},
    {"sprite_get_texture", Builtin<sprite_get_texture>, "arg0, arg1"},
    {"background_get_texture", Builtin<background_get_texture>, "arg0"},
    {"texture_exists", Builtin<texture_exists>, "arg0"},
};

} // namespace

void Register_Function_Primitive() {
  RegisterBuiltins(kPrimitiveFunctions);
}

} // namespace vl
