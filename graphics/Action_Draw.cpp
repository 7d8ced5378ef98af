#include "graphics/Action_Draw.h"

#include "data/Background_Class.h"
#include "data/Sprite_Class.h"
#include "graphics/Function_Text.h"
#include "graphics/Graphics_Color.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Primitive.h"
#include "graphics/Graphics_Text.h"
#include "graphics/Image_Draw.h"
#include "script/Code_Function.h"
#include "script/Code_Operator.h"
#include "world/Instance_Class.h"
#include "world/Room_Class.h"
#include "world/Variable_World.h"
#include "world/World_Report.h"
#include "world/World_Run.h"

#include <algorithm>
#include <array>
#include <string>

namespace vl {

namespace {

#define VL_ACTION_ARGS CInstance *self, CInstance *, int32_t, RValue &, const RValue *a

double Num(const RValue& v) {
  return ArgumentReal(v);
}

int32_t Int(const RValue& v) {
  return ArgumentWhole(v);
}

bool Bool(const RValue& v) {
  return IsTrue(ArgumentReal(v));
}

// A point, offset from self when the action is relative.
double PointX(const CInstance* self, const RValue& v) {
  return PlayState().ps_argumentrelative && self ? self->i_x + Num(v) : Num(v);
}
double PointY(const CInstance* self, const RValue& v) {
  return PlayState().ps_argumentrelative && self ? self->i_y + Num(v) : Num(v);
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
  return VertexColor(ColorFromReal(Num(v)), DrawState().dr_alpha);
}

// Both ends of plain lines sit this far right of and below the points given, as draw_line's do.
constexpr double kNudge = 0.01;

const CSprite* SpriteToDraw(const RValue& v) {
  const CSprite* spr = Sprites().Get(Int(v));
  if (!spr) ReportEventError("Trying to draw a non-existing sprite.", false);
  return spr;
}

// A subimage below 0 is self's image.
void action_draw_sprite(VL_ACTION_ARGS) {
  const CSprite* spr = SpriteToDraw(a[0]);
  if (!spr) return;
  const int32_t subimage = Int(a[3]);
  const int32_t frame = subimage >= 0 ? subimage : self ? FrameOf(self->i_imageindex) : 0;
  DrawSimple(*spr, frame, PointX(self, a[1]), PointY(self, a[2]));
}

// Tiled, the background covers the room being played from its place.
void action_draw_background(VL_ACTION_ARGS) {
  const CBackground* back = Backgrounds().Get(Int(a[0]));
  if (!back) return ReportEventError("Trying to draw a non-existing background.", false);
  const double x = PointX(self, a[1]), y = PointY(self, a[2]);
  if (!Bool(a[3])) return DrawSimple(*back, x, y);
  const CRoom* room = PlayState().ps_room;
  DrawTiled(*back, x, y, 1, 1, true, true, 0, 0, room ? room->r_width : 0, room ? room->r_height : 0,
            0xFFFFFF, 1);
}

// The last argument: 0 filled, 1 outline.
void action_draw_rectangle(VL_ACTION_ARGS) {
  const RBox b = Box(self, a);
  const uint32_t c = DrawState().dr_vertexcolor;
  GR_Draw_Rectangle(b.x1, b.y1, b.x2, b.y2, c, c, c, c, Bool(a[4]));
}

// From the first colour on the left to the second on the right.
void action_draw_gradient_hor(VL_ACTION_ARGS) {
  const RBox b = Box(self, a);
  const uint32_t c1 = Colour(a[4]), c2 = Colour(a[5]);
  GR_Draw_Rectangle(b.x1, b.y1, b.x2, b.y2, c1, c2, c2, c1, false);
}

// From the first colour at the top to the second at the bottom.
void action_draw_gradient_vert(VL_ACTION_ARGS) {
  const RBox b = Box(self, a);
  const uint32_t c1 = Colour(a[4]), c2 = Colour(a[5]);
  GR_Draw_Rectangle(b.x1, b.y1, b.x2, b.y2, c1, c1, c2, c2, false);
}

void action_draw_ellipse(VL_ACTION_ARGS) {
  const RBox b = Box(self, a);
  const uint32_t c = DrawState().dr_vertexcolor;
  GR_Draw_Ellipse(b.x1, b.y1, b.x2, b.y2, c, c, Bool(a[4]));
}

// The first colour at the centre, the second on the rim.
void action_draw_ellipse_gradient(VL_ACTION_ARGS) {
  const RBox b = Box(self, a);
  GR_Draw_Ellipse(b.x1, b.y1, b.x2, b.y2, Colour(a[4]), Colour(a[5]), false);
}

void action_draw_line(VL_ACTION_ARGS) {
  const RBox b = Box(self, a);
  const uint32_t c = DrawState().dr_vertexcolor;
  GR_Draw_Line(b.x1 + kNudge, b.y1 + kNudge, b.x2 + kNudge, b.y2 + kNudge, c, c);
}

void action_draw_arrow(VL_ACTION_ARGS) {
  const RBox b = Box(self, a);
  GR_Draw_Arrow(b.x1, b.y1, b.x2, b.y2, Num(a[4]), DrawState().dr_vertexcolor);
}

void action_color(VL_ACTION_ARGS) {
  Draw_SetColor(ColorFromReal(Num(a[0])));
}

// Text in the drawing font, colour and alignment. A string is drawn as it is; a real as an integer
// when it is whole, else with two decimals.
void action_draw_text(VL_ACTION_ARGS) {
  Text_Draw(PointX(self, a[1]), PointY(self, a[2]), TextOfArgument(a[0]), -1, -1);
}

void action_draw_text_transformed(VL_ACTION_ARGS) {
  Text_DrawTransformed(PointX(self, a[1]), PointY(self, a[2]), TextOfArgument(a[0]), -1, -1, Num(a[3]),
                       Num(a[4]), Num(a[5]));
}

void action_draw_variable(VL_ACTION_ARGS) {
  Text_Draw(PointX(self, a[1]), PointY(self, a[2]), TextOfArgument(a[0]), -1, -1);
}

// The font and the horizontal alignment: 0 left, 1 centre, 2 right.
void action_font(VL_ACTION_ARGS) {
  Text_SetFont(Int(a[0]));
  Text_SetHAlign(Int(a[1]));
}

// The caption followed by the number.
void DrawCounter(const CInstance* self, const RValue* a, int32_t count) {
  Text_Draw(PointX(self, a[0]), PointY(self, a[1]), TextOfArgument(a[2]) + std::to_string(count), -1, -1);
}

void action_draw_score(VL_ACTION_ARGS) {
  DrawCounter(self, a, GameVariables().gv_score);
}

void action_draw_life(VL_ACTION_ARGS) {
  DrawCounter(self, a, GameVariables().gv_lives);
}

// Lives beyond this draw no more images: a game that counts its lives in millions would otherwise
// spend its frame drawing them.
constexpr int32_t kLifeImageLimit = 1000;

// Image 0 once per life, each a sprite width right of the one before.
void action_draw_life_images(VL_ACTION_ARGS) {
  const CSprite* spr = SpriteToDraw(a[2]);
  if (!spr) return;
  const double x = PointX(self, a[0]), y = PointY(self, a[1]);
  const int32_t lives = std::min(GameVariables().gv_lives, kLifeImageLimit);
  for (int32_t i = 0; i < lives; ++i) DrawSimple(*spr, 0, x + double(i) * spr->GetWidth(), y);
}

void action_draw_health(VL_ACTION_ARGS) {
  const RBox b = Box(self, a);
  const int32_t back = HealthBackColor(Int(a[4]));
  const RHealthBarColors bar = HealthBarColors(Int(a[5]));
  GR_Draw_Healthbar(b.x1, b.y1, b.x2, b.y2, GameVariables().gv_health, std::max(back, 0), bar.hb_empty,
                    bar.hb_full, 0, back >= 0, true);
}

// The fixed colours of the health bar's codes, in their order: black, gray, silver, white, maroon,
// green, olive, navy, purple, teal, red, lime, yellow, blue, fuchsia, aqua (game colours 0x00BBGGRR).
constexpr std::array<int32_t, 16> kFixedColors{0x000000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000080, 0x008000,
                                               0x008080, 0x800000, 0x800080, 0x808000, 0x0000FF, 0x00FF00,
                                               0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00};
constexpr int32_t kBlack = 0, kGray = 1, kWhite = 3, kRed = 10, kLime = 11;

#undef VL_ACTION_ARGS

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
  RegisterFunction("action_draw_sprite", action_draw_sprite, 4);
  RegisterFunction("action_draw_background", action_draw_background, 4);
  RegisterFunction("action_draw_rectangle", action_draw_rectangle, 5);
  RegisterFunction("action_draw_gradient_hor", action_draw_gradient_hor, 6);
  RegisterFunction("action_draw_gradient_vert", action_draw_gradient_vert, 6);
  RegisterFunction("action_draw_ellipse", action_draw_ellipse, 5);
  RegisterFunction("action_draw_ellipse_gradient", action_draw_ellipse_gradient, 6);
  RegisterFunction("action_draw_line", action_draw_line, 4);
  RegisterFunction("action_draw_arrow", action_draw_arrow, 5);
  RegisterFunction("action_color", action_color, 1);
  RegisterFunction("action_draw_text", action_draw_text, 3);
  RegisterFunction("action_draw_text_transformed", action_draw_text_transformed, 6);
  RegisterFunction("action_draw_variable", action_draw_variable, 3);
  RegisterFunction("action_font", action_font, 2);
  RegisterFunction("action_draw_score", action_draw_score, 3);
  RegisterFunction("action_draw_life", action_draw_life, 3);
  RegisterFunction("action_draw_life_images", action_draw_life_images, 3);
  RegisterFunction("action_draw_health", action_draw_health, 6);
}

} // namespace vl
