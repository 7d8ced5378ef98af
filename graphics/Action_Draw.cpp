#include "graphics/Action_Draw.h"

#include "data/Background_Class.h"
#include "data/Sprite_Class.h"
#include "graphics/Function_Text.h"
#include "graphics/Graphics_Color.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Primitive.h"
#include "graphics/Graphics_Text.h"
#include "graphics/Image_Draw.h"
#include "script/Builtin.h"
#include "script/Code_Operator.h"
#include "world/Instance_Class.h"
#include "world/Room_Class.h"
#include "world/Variable_World.h"
#include "world/World_Run.h"

#include <algorithm>
#include <array>
#include <string>

namespace vl {

namespace {

// A point, offset from self when the action is relative.
double PointX(const CInstance* self, const RValue& v) {
  return PlayState().ps_argumentrelative && self ? self->i_x + ArgumentReal(v) : ArgumentReal(v);
}
double PointY(const CInstance* self, const RValue& v) {
  return PlayState().ps_argumentrelative && self ? self->i_y + ArgumentReal(v) : ArgumentReal(v);
}

// The two corners of a shape in a[0..3].
struct RBox {
  double x1, y1, x2, y2;
};
RBox Box(const CInstance* self, const RValue* a) {
  return {PointX(self, a[0]), PointY(self, a[1]), PointX(self, a[2]), PointY(self, a[3])};
}

// A colour argument with the drawing alpha, as the given colours of the shape functions take it.
uint32_t Colour(const RValue& v) {
  return VertexColor(ColorFromReal(ArgumentReal(v)), DrawState().dr_alpha);
}

// Both ends of plain lines sit this far right of and below the points given, as draw_line's do.
constexpr double kNudge = 0.01;

const CSprite* SpriteToDraw(const RValue& v) {
  const CSprite* spr = Sprites().Get(ArgumentWhole(v));
  if (!spr) ReportFunctionError("Trying to draw a non-existing sprite.");
  return spr;
}

// A subimage below 0 is self's image.
void action_draw_sprite(RCall& c) {
  const CSprite* spr = SpriteToDraw(c.Arg(0));
  if (!spr) return;
  const int32_t subimage = c.Whole(3);
  const int32_t frame = subimage >= 0 ? subimage : c.c_self ? FrameOf(c.c_self->i_imageindex) : 0;
  DrawSimple(*spr, frame, PointX(c.c_self, c.Arg(1)), PointY(c.c_self, c.Arg(2)));
}

// Tiled, the background covers the room being played from its place.
void action_draw_background(RCall& c) {
  const CBackground* back = Backgrounds().Get(c.Whole(0));
  if (!back) return ReportFunctionError("Trying to draw a non-existing background.");
  const double x = PointX(c.c_self, c.Arg(1)), y = PointY(c.c_self, c.Arg(2));
  if (!c.Flag(3)) return DrawSimple(*back, x, y);
  const CRoom* room = PlayState().ps_room;
  DrawTiled(*back, x, y, 1, 1, true, true, 0, 0, room ? room->r_width : 0, room ? room->r_height : 0,
            0xFFFFFF, 1);
}

// The last argument: 0 filled, 1 outline.
void action_draw_rectangle(RCall& c) {
  const RBox b = Box(c.c_self, c.c_args);
  const uint32_t colour = DrawState().dr_vertexcolor;
  GR_Draw_Rectangle(b.x1, b.y1, b.x2, b.y2, colour, colour, colour, colour, c.Flag(4));
}

// From the first colour on the left to the second on the right.
void action_draw_gradient_hor(RCall& c) {
  const RBox b = Box(c.c_self, c.c_args);
  const uint32_t c1 = Colour(c.Arg(4)), c2 = Colour(c.Arg(5));
  GR_Draw_Rectangle(b.x1, b.y1, b.x2, b.y2, c1, c2, c2, c1, false);
}

// From the first colour at the top to the second at the bottom.
void action_draw_gradient_vert(RCall& c) {
  const RBox b = Box(c.c_self, c.c_args);
  const uint32_t c1 = Colour(c.Arg(4)), c2 = Colour(c.Arg(5));
  GR_Draw_Rectangle(b.x1, b.y1, b.x2, b.y2, c1, c1, c2, c2, false);
}

void action_draw_ellipse(RCall& c) {
  const RBox b = Box(c.c_self, c.c_args);
  const uint32_t colour = DrawState().dr_vertexcolor;
  GR_Draw_Ellipse(b.x1, b.y1, b.x2, b.y2, colour, colour, c.Flag(4));
}

// The first colour at the centre, the second on the rim.
void action_draw_ellipse_gradient(RCall& c) {
  const RBox b = Box(c.c_self, c.c_args);
  GR_Draw_Ellipse(b.x1, b.y1, b.x2, b.y2, Colour(c.Arg(4)), Colour(c.Arg(5)), false);
}

void action_draw_line(RCall& c) {
  const RBox b = Box(c.c_self, c.c_args);
  const uint32_t colour = DrawState().dr_vertexcolor;
  GR_Draw_Line(b.x1 + kNudge, b.y1 + kNudge, b.x2 + kNudge, b.y2 + kNudge, colour, colour);
}

void action_draw_arrow(RCall& c) {
  const RBox b = Box(c.c_self, c.c_args);
  GR_Draw_Arrow(b.x1, b.y1, b.x2, b.y2, c.Real(4), DrawState().dr_vertexcolor);
}

void action_color(RCall& c) {
  Draw_SetColor(ColorFromReal(c.Real(0)));
}

// Text in the drawing font, colour and alignment. A string is drawn as it is; a real as an integer
// when it is whole, else with two decimals.
void action_draw_text(RCall& c) {
  Text_Draw(PointX(c.c_self, c.Arg(1)), PointY(c.c_self, c.Arg(2)), TextOfArgument(c.Arg(0)), -1, -1);
}

void action_draw_text_transformed(RCall& c) {
  Text_DrawTransformed(PointX(c.c_self, c.Arg(1)), PointY(c.c_self, c.Arg(2)), TextOfArgument(c.Arg(0)), -1,
                       -1, c.Real(3), c.Real(4), c.Real(5));
}

void action_draw_variable(RCall& c) {
  Text_Draw(PointX(c.c_self, c.Arg(1)), PointY(c.c_self, c.Arg(2)), TextOfArgument(c.Arg(0)), -1, -1);
}

// The font and the horizontal alignment: 0 left, 1 centre, 2 right.
void action_font(RCall& c) {
  Text_SetFont(c.Whole(0));
  Text_SetHAlign(c.Whole(1));
}

// The caption followed by the number.
void DrawCounter(const CInstance* self, const RValue* a, int32_t count) {
  Text_Draw(PointX(self, a[0]), PointY(self, a[1]), TextOfArgument(a[2]) + std::to_string(count), -1, -1);
}

void action_draw_score(RCall& c) {
  DrawCounter(c.c_self, c.c_args, GameVariables().gv_score);
}

void action_draw_life(RCall& c) {
  DrawCounter(c.c_self, c.c_args, GameVariables().gv_lives);
}

// Lives beyond this draw no more images: a game that counts its lives in millions would otherwise
// spend its frame drawing them.
constexpr int32_t kLifeImageLimit = 1000;

// Image 0 once per life, each a sprite width right of the one before.
void action_draw_life_images(RCall& c) {
  const CSprite* spr = SpriteToDraw(c.Arg(2));
  if (!spr) return;
  const double x = PointX(c.c_self, c.Arg(0)), y = PointY(c.c_self, c.Arg(1));
  const int32_t lives = std::min(GameVariables().gv_lives, kLifeImageLimit);
  for (int32_t i = 0; i < lives; ++i) DrawSimple(*spr, 0, x + double(i) * spr->GetWidth(), y);
}

void action_draw_health(RCall& c) {
  const RBox b = Box(c.c_self, c.c_args);
  const int32_t back = HealthBackColor(c.Whole(4));
  const RHealthBarColors bar = HealthBarColors(c.Whole(5));
  GR_Draw_Healthbar(b.x1, b.y1, b.x2, b.y2, GameVariables().gv_health, std::max(back, 0), bar.hb_empty,
                    bar.hb_full, 0, back >= 0, true);
}

// The fixed colours of the health bar's codes, in their order: black, gray, silver, white, maroon,
// green, olive, navy, purple, teal, red, lime, yellow, blue, fuchsia, aqua (game colours 0x00BBGGRR).
constexpr std::array<int32_t, 16> kFixedColors{0x000000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000080, 0x008000,
                                               0x008080, 0x800000, 0x800080, 0x808000, 0x0000FF, 0x00FF00,
                                               0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00};
constexpr int32_t kBlack = 0, kGray = 1, kWhite = 3, kRed = 10, kLime = 11;

const RBuiltin kDrawActions[] = {
    {"action_draw_sprite", Builtin<action_draw_sprite>, "arg0:any, arg1:any, arg2:any, arg3"},
    {"action_draw_background", Builtin<action_draw_background>, "arg0, arg1:any, arg2:any, arg3:flag"},
    {"action_draw_rectangle", Builtin<action_draw_rectangle>, "arg0, arg1, arg2, arg3, arg4:flag"},
    {"action_draw_gradient_hor", Builtin<action_draw_gradient_hor>,
     "arg0, arg1, arg2, arg3, arg4:any, arg5:any"},
    {"action_draw_gradient_vert", Builtin<action_draw_gradient_vert>,
     "arg0, arg1, arg2, arg3, arg4:any, arg5:any"},
    {"action_draw_ellipse", Builtin<action_draw_ellipse>, "arg0, arg1, arg2, arg3, arg4:flag"},
    {"action_draw_ellipse_gradient", Builtin<action_draw_ellipse_gradient>,
     "arg0, arg1, arg2, arg3, arg4:any, arg5:any"},
    {"action_draw_line", Builtin<action_draw_line>, "arg0, arg1, arg2, arg3"},
    {"action_draw_arrow", Builtin<action_draw_arrow>, "arg0, arg1, arg2, arg3, arg4"},
    {"action_color", Builtin<action_color>, "arg0"},
    {"action_draw_text", Builtin<action_draw_text>, "arg0:any, arg1:any, arg2:any"},
    {"action_draw_text_transformed", Builtin<action_draw_text_transformed>,
     "arg0:any, arg1:any, arg2:any, arg3, arg4, arg5"},
    {"action_draw_variable", Builtin<action_draw_variable>, "arg0:any, arg1:any, arg2:any"},
    {"action_font", Builtin<action_font>, "arg0, arg1"},
    {"action_draw_score", Builtin<action_draw_score>, "arg0, arg1, arg2"},
    {"action_draw_life", Builtin<action_draw_life>, "arg0, arg1, arg2"},
    {"action_draw_life_images", Builtin<action_draw_life_images>, "arg0:any, arg1:any, arg2:any"},
    {"action_draw_health", Builtin<action_draw_health>, "arg0, arg1, arg2, arg3, arg4, arg5"},
};

} // namespace

// 1 to 16 the fixed colours from black; 0 and unknown codes draw no back.
int32_t HealthBackColor(int32_t code) {
  return code >= 1 && code <= int32_t(kFixedColors.size()) ? kFixedColors[size_t(code - 1)] : -1;
}

// 0 red to lime, 1 black to white, 2 black, 3 to 17 one fixed colour from gray; unknown codes are
// taken as 0.
RHealthBarColors HealthBarColors(int32_t code) {
  if (code == 1) return {kFixedColors[kBlack], kFixedColors[kWhite]};
  if (code >= 2 && code <= 17) {
    const int32_t c = kFixedColors[size_t(code == 2 ? kBlack : code - 3 + kGray)];
    return {c, c};
  }
  return {kFixedColors[kRed], kFixedColors[kLime]};
}

void Register_Action_Draw() {
  RegisterBuiltins(kDrawActions);
}

} // namespace vl
