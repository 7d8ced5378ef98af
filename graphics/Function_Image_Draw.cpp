#include "graphics/Function_Image_Draw.h"

#include "data/Background_Class.h"
#include "data/Sprite_Class.h"
#include "graphics/Image_Draw.h"
#include "script/Code_Function.h"
#include "script/Code_Operator.h"
#include "world/Instance_Class.h"
#include "world/Room_Class.h"
#include "world/World_Report.h"
#include "world/World_Run.h"

namespace vl {
namespace {

#define VL_ARGS CInstance *self, CInstance *, int32_t, RValue &, const RValue *args

double Real(const RValue* args, int i) {
  return ArgumentReal(args[i]);
}
int32_t Whole(const RValue* args, int i) {
  return ArgumentWhole(args[i]);
}

// The sprite of argument 0, or null after reporting it missing.
const CSprite* SpriteArg(const RValue* args) {
  const CSprite* spr = Sprites().Get(Whole(args, 0));
  if (!spr) ReportEventError("Trying to draw non-existing sprite.", false);
  return spr;
}

const CBackground* BackgroundArg(const RValue* args) {
  const CBackground* back = Backgrounds().Get(Whole(args, 0));
  if (!back) ReportEventError("Trying to draw non-existing background.", false);
  return back;
}

// Argument 1 as a frame: below 0 the caller's own frame.
int32_t FrameArg(const CInstance* self, const RValue* args) {
  const int32_t ind = Whole(args, 1);
  if (ind >= 0) return ind;
  return self ? FrameOf(self->i_imageindex) : 0;
}

// Tiled drawing covers the room being played; without one there is nothing to cover.
void RoomArea(double& w, double& h) {
  const CRoom* room = PlayState().ps_room;
  w = room ? room->r_width : 0;
  h = room ? room->r_height : 0;
}

constexpr int32_t kWhite = 0xFFFFFF;

void draw_self(CInstance* self, CInstance*, int32_t, RValue&, const RValue*) {
  if (!self) return;
  const CSprite* spr = Sprites().Get(self->i_spriteindex);
  if (!spr) return ReportEventError("Trying to draw non-existing sprite.", false);
  Draw(*spr, FrameOf(self->i_imageindex), self->i_x, self->i_y, self->i_imagescalex, self->i_imagescaley,
       self->i_imageangle, int32_t(self->i_imageblend), self->i_imagealpha);
}

void draw_sprite(VL_ARGS) {
  if (const CSprite* spr = SpriteArg(args))
    DrawSimple(*spr, FrameArg(self, args), Real(args, 2), Real(args, 3));
}

void draw_sprite_ext(VL_ARGS) {
  if (const CSprite* spr = SpriteArg(args))
    Draw(*spr, FrameArg(self, args), Real(args, 2), Real(args, 3), Real(args, 4), Real(args, 5),
         Real(args, 6), Whole(args, 7), Real(args, 8));
}

void draw_sprite_pos(VL_ARGS) {
  if (const CSprite* spr = SpriteArg(args))
    DrawSpritePos(*spr, FrameArg(self, args), Real(args, 2), Real(args, 3), Real(args, 4), Real(args, 5),
                  Real(args, 6), Real(args, 7), Real(args, 8), Real(args, 9), Real(args, 10));
}

void draw_sprite_part(VL_ARGS) {
  if (const CSprite* spr = SpriteArg(args))
    DrawPart(*spr, FrameArg(self, args), Real(args, 2), Real(args, 3), Real(args, 4), Real(args, 5),
             Real(args, 6), Real(args, 7), 1, 1, kWhite, 1);
}

void draw_sprite_part_ext(VL_ARGS) {
  if (const CSprite* spr = SpriteArg(args))
    DrawPart(*spr, FrameArg(self, args), Real(args, 2), Real(args, 3), Real(args, 4), Real(args, 5),
             Real(args, 6), Real(args, 7), Real(args, 8), Real(args, 9), Whole(args, 10), Real(args, 11));
}

void draw_sprite_general(VL_ARGS) {
  if (const CSprite* spr = SpriteArg(args))
    DrawGeneral(*spr, FrameArg(self, args), Real(args, 2), Real(args, 3), Real(args, 4), Real(args, 5),
                Real(args, 6), Real(args, 7), Real(args, 8), Real(args, 9), Real(args, 10), Whole(args, 11),
                Whole(args, 12), Whole(args, 13), Whole(args, 14), Real(args, 15));
}

void draw_sprite_stretched(VL_ARGS) {
  if (const CSprite* spr = SpriteArg(args))
    DrawStretched(*spr, FrameArg(self, args), Real(args, 2), Real(args, 3), Real(args, 4), Real(args, 5),
                  kWhite, 1);
}

void draw_sprite_stretched_ext(VL_ARGS) {
  if (const CSprite* spr = SpriteArg(args))
    DrawStretched(*spr, FrameArg(self, args), Real(args, 2), Real(args, 3), Real(args, 4), Real(args, 5),
                  Whole(args, 6), Real(args, 7));
}

void draw_sprite_tiled(VL_ARGS) {
  double w, h;
  RoomArea(w, h);
  if (const CSprite* spr = SpriteArg(args))
    DrawTiled(*spr, FrameArg(self, args), Real(args, 2), Real(args, 3), 1, 1, true, true, 0, 0, w, h, kWhite,
              1);
}

void draw_sprite_tiled_ext(VL_ARGS) {
  double w, h;
  RoomArea(w, h);
  if (const CSprite* spr = SpriteArg(args))
    DrawTiled(*spr, FrameArg(self, args), Real(args, 2), Real(args, 3), Real(args, 4), Real(args, 5), true,
              true, 0, 0, w, h, Whole(args, 6), Real(args, 7));
}

void draw_background(VL_ARGS) {
  if (const CBackground* back = BackgroundArg(args)) DrawSimple(*back, Real(args, 1), Real(args, 2));
}

void draw_background_ext(VL_ARGS) {
  if (const CBackground* back = BackgroundArg(args))
    Draw(*back, Real(args, 1), Real(args, 2), Real(args, 3), Real(args, 4), Real(args, 5), Whole(args, 6),
         Real(args, 7));
}

void draw_background_part(VL_ARGS) {
  if (const CBackground* back = BackgroundArg(args))
    DrawPart(*back, Real(args, 1), Real(args, 2), Real(args, 3), Real(args, 4), Real(args, 5), Real(args, 6),
             1, 1, kWhite, 1);
}

void draw_background_part_ext(VL_ARGS) {
  if (const CBackground* back = BackgroundArg(args))
    DrawPart(*back, Real(args, 1), Real(args, 2), Real(args, 3), Real(args, 4), Real(args, 5), Real(args, 6),
             Real(args, 7), Real(args, 8), Whole(args, 9), Real(args, 10));
}

void draw_background_general(VL_ARGS) {
  if (const CBackground* back = BackgroundArg(args))
    DrawGeneral(*back, Real(args, 1), Real(args, 2), Real(args, 3), Real(args, 4), Real(args, 5),
                Real(args, 6), Real(args, 7), Real(args, 8), Real(args, 9), Whole(args, 10), Whole(args, 11),
                Whole(args, 12), Whole(args, 13), Real(args, 14));
}

void draw_background_stretched(VL_ARGS) {
  if (const CBackground* back = BackgroundArg(args))
    DrawStretched(*back, Real(args, 1), Real(args, 2), Real(args, 3), Real(args, 4), kWhite, 1);
}

void draw_background_stretched_ext(VL_ARGS) {
  if (const CBackground* back = BackgroundArg(args))
    DrawStretched(*back, Real(args, 1), Real(args, 2), Real(args, 3), Real(args, 4), Whole(args, 5),
                  Real(args, 6));
}

void draw_background_tiled(VL_ARGS) {
  double w, h;
  RoomArea(w, h);
  if (const CBackground* back = BackgroundArg(args))
    DrawTiled(*back, Real(args, 1), Real(args, 2), 1, 1, true, true, 0, 0, w, h, kWhite, 1);
}

void draw_background_tiled_ext(VL_ARGS) {
  double w, h;
  RoomArea(w, h);
  if (const CBackground* back = BackgroundArg(args))
    DrawTiled(*back, Real(args, 1), Real(args, 2), Real(args, 3), Real(args, 4), true, true, 0, 0, w, h,
              Whole(args, 5), Real(args, 6));
}

#undef VL_ARGS

} // namespace

void Register_Function_Image_Draw() {
  RegisterFunction("draw_self", draw_self, 0);
  RegisterFunction("draw_sprite", draw_sprite, 4);
  RegisterFunction("draw_sprite_ext", draw_sprite_ext, 9);
  RegisterFunction("draw_sprite_pos", draw_sprite_pos, 11);
  RegisterFunction("draw_sprite_part", draw_sprite_part, 8);
  RegisterFunction("draw_sprite_part_ext", draw_sprite_part_ext, 12);
  RegisterFunction("draw_sprite_general", draw_sprite_general, 16);
  RegisterFunction("draw_sprite_stretched", draw_sprite_stretched, 6);
  RegisterFunction("draw_sprite_stretched_ext", draw_sprite_stretched_ext, 8);
  RegisterFunction("draw_sprite_tiled", draw_sprite_tiled, 4);
  RegisterFunction("draw_sprite_tiled_ext", draw_sprite_tiled_ext, 8);
  RegisterFunction("draw_background", draw_background, 3);
  RegisterFunction("draw_background_ext", draw_background_ext, 8);
  RegisterFunction("draw_background_part", draw_background_part, 7);
  RegisterFunction("draw_background_part_ext", draw_background_part_ext, 11);
  RegisterFunction("draw_background_general", draw_background_general, 15);
  RegisterFunction("draw_background_stretched", draw_background_stretched, 5);
  RegisterFunction("draw_background_stretched_ext", draw_background_stretched_ext, 7);
  RegisterFunction("draw_background_tiled", draw_background_tiled, 3);
  RegisterFunction("draw_background_tiled_ext", draw_background_tiled_ext, 7);
}

} // namespace vl
