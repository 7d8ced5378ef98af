/*
 * Script functions that draw sprites and backgrounds. Each is a thin handler that reads its
 * arguments from an RCall, looks the resource up by number and forwards to an overloaded Draw,
 * DrawSimple, DrawPart, DrawGeneral, DrawStretched or DrawTiled. A missing resource is reported
 * through SpriteArg or BackgroundArg, and the handler then draws nothing. Sprite handlers read the
 * frame at argument 1, so their geometry starts at argument 2; background handlers have no frame
 * and start one argument earlier. The plain variants fill in scale 1, colour kWhite and alpha 1,
 * where the _ext variants take them from arguments.
 */
#include "graphics/Function_Image_Draw.h"

#include "data/Background_Class.h"
#include "data/Sprite_Class.h"
#include "graphics/Image_Draw.h"
#include "script/Builtin.h"
#include "script/Code_Operator.h"
#include "world/Instance_Class.h"
#include "world/Room_Class.h"
#include "world/World_Run.h"

namespace vl {
namespace {

// The sprite of argument 0, or null after reporting it missing.
const CSprite* SpriteArg(const RCall& c) {
  // Whole(0) is the script's sprite number and Get gives null for one that does not exist. The
  // error is reported here, so callers need only test for null.
  const CSprite* spr = Sprites().Get(c.Whole(0));
  if (!spr) ReportFunctionError("Trying to draw non-existing sprite.");
  return spr;
}

// Same contract as SpriteArg, but for the background table and with its own message.
const CBackground* BackgroundArg(const RCall& c) {
  const CBackground* back = Backgrounds().Get(c.Whole(0));
  if (!back) ReportFunctionError("Trying to draw non-existing background.");
  return back;
}

// Argument 1 as a frame: below 0 the caller's own frame.
int32_t FrameArg(const RCall& c) {
  // A non-negative index goes through unchanged and is not checked against the sprite's frame
  // count here. A negative one, such as -1 from an instance whose image index is 2.5, becomes
  // FrameOf(2.5); with no calling instance it becomes 0.
  const int32_t ind = c.Whole(1);
  if (ind >= 0) return ind;
  return c.c_self ? FrameOf(c.c_self->i_imageindex) : 0;
}

// Tiled drawing covers the room being played; without one there is nothing to cover.

constexpr int32_t kWhite = 0xFFFFFF;

void draw_self(RCall& c) {
  // Without a calling instance there is nothing to draw from, so it returns silently with no
  // report, unlike a missing sprite below.
  if (!c.c_self) return;
  const CSprite* spr = Sprites().Get(c.c_self->i_spriteindex);
  if (!spr) return ReportFunctionError("Trying to draw non-existing sprite.");
  // Every drawing parameter comes from the instance: its sprite, current frame, position, scale,
  // angle, blend colour (cast to a whole number) and alpha.
  Draw(*spr, FrameOf(c.c_self->i_imageindex), c.c_self->i_x, c.c_self->i_y, c.c_self->i_imagescalex,
       c.c_self->i_imagescaley, c.c_self->i_imageangle, int32_t(c.c_self->i_imageblend),
       c.c_self->i_imagealpha);
}

void draw_sprite(RCall& c) {
  // Frame and position only; DrawSimple takes none of the scale, angle, colour or alpha arguments.
  if (const CSprite* spr = SpriteArg(c)) DrawSimple(*spr, FrameArg(c), c.Real(2), c.Real(3));
}

void draw_sprite_ext(RCall& c) {
  // Arguments map in order to frame, x, y, xscale, yscale, rot, colour (read as a whole number)
  // and alpha, as the table lists them.
  if (const CSprite* spr = SpriteArg(c))
    Draw(*spr, FrameArg(c), c.Real(2), c.Real(3), c.Real(4), c.Real(5), c.Real(6), c.Whole(7), c.Real(8));
}

void draw_sprite_pos(RCall& c) {
  // The four corners (x1,y1) to (x4,y4) come from arguments 2 to 9 and alpha from 10; there is no
  // scale or colour.
  if (const CSprite* spr = SpriteArg(c))
    DrawSpritePos(*spr, FrameArg(c), c.Real(2), c.Real(3), c.Real(4), c.Real(5), c.Real(6), c.Real(7),
                  c.Real(8), c.Real(9), c.Real(10));
}

void draw_sprite_part(RCall& c) {
  // The part rectangle is left, top, width and height at arguments 2-5, and the destination x, y
  // is at 6-7. Scale 1, white and alpha 1 make this the plain form of draw_sprite_part_ext.
  if (const CSprite* spr = SpriteArg(c))
    DrawPart(*spr, FrameArg(c), c.Real(2), c.Real(3), c.Real(4), c.Real(5), c.Real(6), c.Real(7), 1, 1,
             kWhite, 1);
}

void draw_sprite_part_ext(RCall& c) {
  if (const CSprite* spr = SpriteArg(c))
    DrawPart(*spr, FrameArg(c), c.Real(2), c.Real(3), c.Real(4), c.Real(5), c.Real(6), c.Real(7), c.Real(8),
             c.Real(9), c.Whole(10), c.Real(11));
}

void draw_sprite_general(RCall& c) {
  // Sixteen arguments: the part rectangle, position, scale and rotation, then four corner colours
  // as whole numbers, and alpha last.
  if (const CSprite* spr = SpriteArg(c))
    DrawGeneral(*spr, FrameArg(c), c.Real(2), c.Real(3), c.Real(4), c.Real(5), c.Real(6), c.Real(7),
                c.Real(8), c.Real(9), c.Real(10), c.Whole(11), c.Whole(12), c.Whole(13), c.Whole(14),
                c.Real(15));
}

void draw_sprite_stretched(RCall& c) {
  // w and h at arguments 4 and 5 give the target size in place of a scale.
  if (const CSprite* spr = SpriteArg(c))
    DrawStretched(*spr, FrameArg(c), c.Real(2), c.Real(3), c.Real(4), c.Real(5), kWhite, 1);
}

void draw_sprite_stretched_ext(RCall& c) {
  if (const CSprite* spr = SpriteArg(c))
    DrawStretched(*spr, FrameArg(c), c.Real(2), c.Real(3), c.Real(4), c.Real(5), c.Whole(6), c.Real(7));
}

void draw_sprite_tiled(RCall& c) {
  // RoomArea fills w and h before the sprite is looked up, so the room is queried even when the
  // sprite is missing. The tiled area here starts at 0,0 and is w by h.
  double w, h;
  RoomArea(w, h);
  if (const CSprite* spr = SpriteArg(c))
    DrawTiled(*spr, FrameArg(c), c.Real(2), c.Real(3), 1, 1, true, true, 0, 0, w, h, kWhite, 1);
}

void draw_sprite_tiled_ext(RCall& c) {
  // Same area as draw_sprite_tiled, with the scale at arguments 4-5, colour at 6 and alpha at 7.
  double w, h;
  RoomArea(w, h);
  if (const CSprite* spr = SpriteArg(c))
    DrawTiled(*spr, FrameArg(c), c.Real(2), c.Real(3), c.Real(4), c.Real(5), true, true, 0, 0, w, h,
              c.Whole(6), c.Real(7));
}

void draw_background(RCall& c) {
  // Backgrounds have no frame, so the position is arguments 1 and 2.
  if (const CBackground* back = BackgroundArg(c)) DrawSimple(*back, c.Real(1), c.Real(2));
}

void draw_background_ext(RCall& c) {
  if (const CBackground* back = BackgroundArg(c))
    Draw(*back, c.Real(1), c.Real(2), c.Real(3), c.Real(4), c.Real(5), c.Whole(6), c.Real(7));
}

void draw_background_part(RCall& c) {
  if (const CBackground* back = BackgroundArg(c))
    DrawPart(*back, c.Real(1), c.Real(2), c.Real(3), c.Real(4), c.Real(5), c.Real(6), 1, 1, kWhite, 1);
}

void draw_background_part_ext(RCall& c) {
  if (const CBackground* back = BackgroundArg(c))
    DrawPart(*back, c.Real(1), c.Real(2), c.Real(3), c.Real(4), c.Real(5), c.Real(6), c.Real(7), c.Real(8),
             c.Whole(9), c.Real(10));
}

void draw_background_general(RCall& c) {
  // The corner colours c1 to c4 are arguments 10-13, read as whole numbers, and alpha is argument
  // 14.
  if (const CBackground* back = BackgroundArg(c))
    DrawGeneral(*back, c.Real(1), c.Real(2), c.Real(3), c.Real(4), c.Real(5), c.Real(6), c.Real(7), c.Real(8),
                c.Real(9), c.Whole(10), c.Whole(11), c.Whole(12), c.Whole(13), c.Real(14));
}

void draw_background_stretched(RCall& c) {
  if (const CBackground* back = BackgroundArg(c))
    DrawStretched(*back, c.Real(1), c.Real(2), c.Real(3), c.Real(4), kWhite, 1);
}

void draw_background_stretched_ext(RCall& c) {
  if (const CBackground* back = BackgroundArg(c))
    DrawStretched(*back, c.Real(1), c.Real(2), c.Real(3), c.Real(4), c.Whole(5), c.Real(6));
}

void draw_background_tiled(RCall& c) {
  // As in draw_sprite_tiled, the room's area from RoomArea is computed before the background is
  // checked.
  double w, h;
  RoomArea(w, h);
  if (const CBackground* back = BackgroundArg(c))
    DrawTiled(*back, c.Real(1), c.Real(2), 1, 1, true, true, 0, 0, w, h, kWhite, 1);
}

void draw_background_tiled_ext(RCall& c) {
  double w, h;
  RoomArea(w, h);
  if (const CBackground* back = BackgroundArg(c))
    DrawTiled(*back, c.Real(1), c.Real(2), c.Real(3), c.Real(4), true, true, 0, 0, w, h, c.Whole(5),
              c.Real(6));
}

// Each entry pairs a script name with its handler wrapped in Builtin and a parameter list. The
// list's order matches the argument indices the handler reads, and the resource number is the
// parameter annotated ':resource'.
const RBuiltin kImageDrawFunctions[] = {
    {"draw_self", Builtin<draw_self>, ""},
    {"draw_sprite", Builtin<draw_sprite>, "sprite:resource, subimg, x, y"},
    {"draw_sprite_ext", Builtin<draw_sprite_ext>,
     "sprite:resource, subimg, x, y, xscale, yscale, rot, color, alpha"},
    {"draw_sprite_pos", Builtin<draw_sprite_pos>,
     "sprite:resource, subimg, x1, y1, x2, y2, x3, y3, x4, y4, alpha"},
    {"draw_sprite_part", Builtin<draw_sprite_part>,
     "sprite:resource, subimg, left, top, width, height, x, y"},
    {"draw_sprite_part_ext", Builtin<draw_sprite_part_ext>,
     "sprite:resource, subimg, left, top, width, height, x, y, xscale, yscale, color, alpha"},
    {"draw_sprite_general", Builtin<draw_sprite_general>,
     "sprite:resource, subimg, left, top, width, height, x, y, xscale, yscale, rot, c1, c2, c3, c4, alpha"},
    {"draw_sprite_stretched", Builtin<draw_sprite_stretched>, "sprite:resource, subimg, x, y, w, h"},
    {"draw_sprite_stretched_ext", Builtin<draw_sprite_stretched_ext>,
     "sprite:resource, subimg, x, y, w, h, color, alpha"},
    {"draw_sprite_tiled", Builtin<draw_sprite_tiled>, "sprite:resource, subimg, x, y"},
    {"draw_sprite_tiled_ext", Builtin<draw_sprite_tiled_ext>,
     "sprite:resource, subimg, x, y, xscale, yscale, color, alpha"},
    {"draw_background", Builtin<draw_background>, "back:resource, x, y"},
    {"draw_background_ext", Builtin<draw_background_ext>,
     "back:resource, x, y, xscale, yscale, rot, color, alpha"},
    {"draw_background_part", Builtin<draw_background_part>, "back:resource, left, top, width, height, x, y"},
    {"draw_background_part_ext", Builtin<draw_background_part_ext>,
     "back:resource, left, top, width, height, x, y, xscale, yscale, color, alpha"},
    {"draw_background_general", Builtin<draw_background_general>,
     "back:resource, left, top, width, height, x, y, xscale, yscale, rot, c1, c2, c3, c4, alpha"},
    {"draw_background_stretched", Builtin<draw_background_stretched>, "back:resource, x, y, w, h"},
    {"draw_background_stretched_ext", Builtin<draw_background_stretched_ext>,
     "back:resource, x, y, w, h, color, alpha"},
    {"draw_background_tiled", Builtin<draw_background_tiled>, "back:resource, x, y"},
    {"draw_background_tiled_ext", Builtin<draw_background_tiled_ext>,
     "back:resource, x, y, xscale, yscale, color, alpha"},
};

} // namespace

// Registers every entry of kImageDrawFunctions in one call.
void Register_Function_Image_Draw() {
  RegisterBuiltins(kImageDrawFunctions);
}

} // namespace vl
