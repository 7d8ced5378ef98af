/*
 * Provides the script functions for sprites: reading properties, setting offsets, loading from
 * files, capturing from the screen or a surface, merging, saving frames, computing collision masks
 * and the replace-sprite action. Each function finds its sprite with SpriteArg in the Sprites()
 * list. A missing sprite gives -1 for a property, an error for most changes, and nothing for
 * setting the offset or the alpha. Loading and capturing pass a callback to AddLoaded or
 * ReplaceLoaded, which fills the sprite and returns whether it succeeded, and file names are first
 * resolved by GameFile. Register_Function_Sprite makes the table below known to scripts.
 */
#include "library/Function_Sprite.h"

#include "data/Sprite_Class.h"
#include "library/Resource_Image.h"
#include "script/Builtin.h"
#include "script/Builtin_Resource.h"
#include "script/Support_Report.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

namespace vl {

namespace {

// Null when no sprite has the whole-number index taken from the argument.
CSprite* SpriteArg(const RValue& v) {
  return Sprites().Get(ArgumentWhole(v));
}

// A property of the sprite, or -1 when there is none.
template <typename Get>
void Property(RValue& r, const RValue& ind, Get get) {
  const CSprite* spr = SpriteArg(ind);
  // -1 marks a missing sprite; for example sprite_get_width on a deleted sprite gives -1.
  r = RValue(spr ? double(get(*spr)) : -1.0);
}

void sprite_get_number(RCall& c) {
  Property(c.c_result, c.Arg(0), [](const CSprite& s) { return s.Count(); });
}

void sprite_get_width(RCall& c) {
  Property(c.c_result, c.Arg(0), [](const CSprite& s) { return s.GetWidth(); });
}

void sprite_get_height(RCall& c) {
  Property(c.c_result, c.Arg(0), [](const CSprite& s) { return s.GetHeight(); });
}

void sprite_get_xoffset(RCall& c) {
  Property(c.c_result, c.Arg(0), [](const CSprite& s) { return s.i_xorig; });
}

void sprite_get_yoffset(RCall& c) {
  Property(c.c_result, c.Arg(0), [](const CSprite& s) { return s.i_yorig; });
}

void sprite_get_bbox_left(RCall& c) {
  Property(c.c_result, c.Arg(0), [](const CSprite& s) { return s.i_bbox.left; });
}

void sprite_get_bbox_right(RCall& c) {
  Property(c.c_result, c.Arg(0), [](const CSprite& s) { return s.i_bbox.right; });
}

void sprite_get_bbox_top(RCall& c) {
  Property(c.c_result, c.Arg(0), [](const CSprite& s) { return s.i_bbox.top; });
}

void sprite_get_bbox_bottom(RCall& c) {
  Property(c.c_result, c.Arg(0), [](const CSprite& s) { return s.i_bbox.bottom; });
}

void sprite_set_offset(RCall& c) {
  // A missing sprite is ignored without any error.
  if (CSprite* spr = SpriteArg(c.Arg(0))) {
    spr->i_xorig = c.Whole(1);
    spr->i_yorig = c.Whole(2);
  }
}

void sprite_set_alpha_from_sprite(RCall& c) {
  CSprite* spr = SpriteArg(c.Arg(0));
  const CSprite* from = SpriteArg(c.Arg(1));
  // Nothing happens when either sprite is missing.
  if (spr && from) spr->SetAlphaFromSprite(*from);
}

void sprite_add(RCall& c) {
  // Resolved before AddLoaded, because the callback captures it by reference and runs the load
  // inside the call.
  const std::string file = GameFile(c.Str(0));
  // Returns the index AddLoaded gives; the callback passes on whether the file loaded.
  c.Return(double(Sprites().AddLoaded([&](CSprite& spr) {
    return spr.LoadFromFile(file, c.Whole(1), c.Flag(2), c.Flag(3), c.Whole(4), c.Whole(5));
  })));
}

void sprite_add_sprite(RCall& c) {
  const std::string file = GameFile(c.Str(0));
  c.Return(double(Sprites().AddLoaded([&](CSprite& spr) { return spr.LoadFromSpriteFile(file); })));
}

void sprite_replace(RCall& c) {
  const int32_t ind = c.Whole(0);
  // Unlike sprite_add, a missing target is an error, and the result is 1 or 0 from ReplaceLoaded.
  if (!Sprites().Exists(ind)) return c.Error("Trying to replace non-existing sprite.");
  const std::string file = GameFile(c.Str(1));
  c.Return(Sprites().ReplaceLoaded(ind,
                                   [&](CSprite& spr) {
                                     return spr.LoadFromFile(file, c.Whole(2), c.Flag(3), c.Flag(4),
                                                             c.Whole(5), c.Whole(6));
                                   })
               ? 1.0
               : 0.0);
}

void sprite_replace_sprite(RCall& c) {
  const int32_t ind = c.Whole(0);
  if (!Sprites().Exists(ind)) return c.Error("Trying to replace non-existing sprite.");
  const std::string file = GameFile(c.Str(1));
  c.Return(Sprites().ReplaceLoaded(ind, [&](CSprite& spr) { return spr.LoadFromSpriteFile(file); }) ? 1.0
                                                                                                    : 0.0);
}

void sprite_merge(RCall& c) {
  CSprite* to = SpriteArg(c.Arg(0));
  if (!to) return c.Error("Trying to merge to non-existing sprite.");
  const CSprite* from = SpriteArg(c.Arg(1));
  if (!from) return c.Error("Trying to merge from non-existing sprite.");
  to->AddFromSprite(*from);
}

void sprite_save(RCall& c) {
  const CSprite* spr = SpriteArg(c.Arg(0));
  // Null both for a missing sprite and when GetBitmap has no frame at that index, so both cases
  // give one error.
  const auto frame = spr ? spr->GetBitmap(c.Whole(1)) : nullptr;
  if (!frame) return c.Error("Trying to save non-existing sprite bitmap.");
  // Checked after the frame, so a missing sprite is reported first.
  if (c.Str(2).empty()) return c.Error("Trying to save sprite bitmap to empty image file name.");
  SaveImage(*frame, c.Str(2));
}

void sprite_save_strip(RCall& c) {
  const CSprite* spr = SpriteArg(c.Arg(0));
  if (!spr) return c.Error("Trying to save non-existing sprite bitmap.");
  if (c.Str(1).empty()) return c.Error("Trying to save sprite bitmap to empty image file name.");
  // A sprite with no frames saves nothing and reports nothing.
  if (spr->Count() == 0) return;
  const int32_t w = spr->GetWidth(), h = spr->GetHeight();
  // Frames side by side at the sprite's size; for example 3 frames of 32x16 give a 96x16 strip
  // with frame i at x = 32*i.
  TBitmap32 strip(w * spr->Count(), h);
  for (int32_t i = 0; i < spr->Count(); ++i) strip.Draw(i * w, 0, spr->i_bitmap[size_t(i)]);
  SaveImage(strip, c.Str(1));
}

void sprite_collision_mask(RCall& c) {
  CSprite* spr = SpriteArg(c.Arg(0));
  if (!spr) return c.Error("Trying to set collision mode for non-existing sprite.");
  // Left, top, right and bottom come from arguments 3 to 6, in the signature's order bbleft,
  // bbtop, bbright, bbbottom.
  const RBox box{c.Whole(3), c.Whole(4), c.Whole(5), c.Whole(6)};
  // Separate masks and bounding-box mode come first, then the box, then kind and tolerance.
  spr->ComputeMask(c.Flag(1), c.Whole(2), box, c.Whole(7), c.Whole(8));
}

// A new sprite of one frame captured from the screen (surface -1) or a surface, with the arguments
// from first on: x, y, w, h, removeback (its integer code, truncated), smooth, xorig, yorig.
void CreateCaptured(RCall& c, int32_t surface, int32_t first) {
  const std::unique_ptr<TBitmap32> image =
      Capture(surface, c.Whole(first), c.Whole(first + 1), c.Whole(first + 2), c.Whole(first + 3));
  // A failed capture returns -1 and adds no sprite.
  if (!image) return c.Return(-1.0);
  const double removeback = c.Real(first + 4);
  c.Return(double(Sprites().AddLoaded([&](CSprite& spr) {
    // A non-finite removeback counts as 0; a finite one is clamped to plus or minus 1e9 before
    // truncation, which keeps the int32_t cast in range. For example 2.9 gives 2 and -3.7 gives
    // -3.
    spr.CreateFromBitmap(*image, std::isfinite(removeback) ? int32_t(std::clamp(removeback, -1e9, 1e9)) : 0,
                         c.Real(first + 5) > 0.5, c.Whole(first + 6), c.Whole(first + 7));
    // Creation from a bitmap is counted as success, so AddLoaded always keeps the new sprite.
    return true;
  })));
}

// A frame captured and added, scaled to the sprite's size; both flags true above 0.5.
void AddCaptured(RCall& c, int32_t surface, int32_t first) {
  CSprite* spr = SpriteArg(c.Arg(0));
  if (!spr) return c.Error("Trying to add to non-existing sprite.");
  const std::unique_ptr<TBitmap32> image =
      Capture(surface, c.Whole(first), c.Whole(first + 1), c.Whole(first + 2), c.Whole(first + 3));
  // A failed capture leaves the sprite unchanged and reports nothing.
  if (image) spr->AddFromBitmap(*image, c.Real(first + 4) > 0.5, c.Real(first + 5) > 0.5);
}

void sprite_create_from_screen(RCall& c) {
  // The screen needs no id, so x starts at argument 0; the surface forms shift by one for the id,
  // and the add forms shift once more for the sprite index.
  CreateCaptured(c, -1, 0);
}
void sprite_create_from_surface(RCall& c) {
  CreateCaptured(c, c.Whole(0), 1);
}
void sprite_add_from_screen(RCall& c) {
  AddCaptured(c, -1, 1);
}
void sprite_add_from_surface(RCall& c) {
  AddCaptured(c, c.Whole(1), 2);
}

// A sprite file by its extension, any other file as an image with the sprite's origin kept.
void action_replace_sprite(RCall& c) {
  const std::string file = GameFile(c.Str(1));
  std::error_code ec;
  // The file is checked before the sprite, so a missing file is reported even when the sprite is
  // missing too.
  if (!std::filesystem::is_regular_file(file, ec)) return c.Error("File does not exist.");
  CSprite* spr = SpriteArg(c.Arg(0));
  if (!spr) return c.Error("Trying to replace non-existing resource.");
  if (HasExtension(file, ".vlspr"))
    spr->LoadFromSpriteFile(file);
  else
    spr->LoadFromFile(file, c.Whole(2), false, false, spr->i_xorig, spr->i_yorig);
}

// Names, handlers and signatures that Register_Function_Sprite hands to RegisterBuiltins.
const RBuiltin kSpriteFunctions[] = {
    {"sprite_name", Builtin<ResourceName<Sprites>>, "ind:resource"},
    {"sprite_exists", Builtin<ResourceExists<Sprites>>, "ind:resource"},
    {"sprite_get_name", Builtin<ResourceName<Sprites>>, "ind:resource"},
    {"sprite_get_number", Builtin<sprite_get_number>, "ind:resource"},
    {"sprite_get_width", Builtin<sprite_get_width>, "ind:resource"},
    {"sprite_get_height", Builtin<sprite_get_height>, "ind:resource"},
    {"sprite_get_xoffset", Builtin<sprite_get_xoffset>, "ind:resource"},
    {"sprite_get_yoffset", Builtin<sprite_get_yoffset>, "ind:resource"},
    {"sprite_get_bbox_left", Builtin<sprite_get_bbox_left>, "ind:resource"},
    {"sprite_get_bbox_right", Builtin<sprite_get_bbox_right>, "ind:resource"},
    {"sprite_get_bbox_top", Builtin<sprite_get_bbox_top>, "ind:resource"},
    {"sprite_get_bbox_bottom", Builtin<sprite_get_bbox_bottom>, "ind:resource"},
    {"sprite_set_offset", Builtin<sprite_set_offset>, "ind:resource, xoff, yoff"},
    {"sprite_set_alpha_from_sprite", Builtin<sprite_set_alpha_from_sprite>, "ind:resource, spr:any"},
    {"sprite_create_from_screen", Builtin<sprite_create_from_screen>,
     "x, y, w, h, removeback, smooth, xorig, yorig"},
    {"sprite_add_from_screen", Builtin<sprite_add_from_screen>,
     "ind:resource, x, y, w, h, removeback, smooth"},
    {"sprite_create_from_surface", Builtin<sprite_create_from_surface>,
     "id, x, y, w, h, removeback, smooth, xorig, yorig"},
    {"sprite_add_from_surface", Builtin<sprite_add_from_surface>,
     "ind:resource, id, x, y, w, h, removeback, smooth"},
    {"sprite_add", Builtin<sprite_add>, "fname:string, imgnumb, removeback:flag, smooth:flag, xorig, yorig"},
    {"sprite_add_sprite", Builtin<sprite_add_sprite>, "fname:string"},
    {"sprite_replace", Builtin<sprite_replace>,
     "ind:resource, fname:string, imgnumb, removeback:flag, smooth:flag, xorig, yorig"},
    {"sprite_replace_sprite", Builtin<sprite_replace_sprite>, "ind:resource, fname:string"},
    {"sprite_delete", Builtin<ResourceDelete<Sprites, "sprite">>, "ind:resource"},
    {"sprite_duplicate", Builtin<ResourceDuplicate<Sprites, "sprite">>, "ind:resource"},
    {"sprite_assign", Builtin<ResourceAssign<Sprites, "sprite">>, "ind:resource, spr"},
    {"sprite_merge", Builtin<sprite_merge>, "ind1:resource, ind2:any"},
    {"sprite_save", Builtin<sprite_save>, "ind:resource, subimg, fname:string"},
    {"sprite_save_strip", Builtin<sprite_save_strip>, "ind:resource, fname:string"},
    {"sprite_collision_mask", Builtin<sprite_collision_mask>,
     "ind:resource, sepmasks:flag, bboxmode, bbleft, bbtop, bbright, bbbottom, kind, tolerance"},
    {"action_replace_sprite", Builtin<action_replace_sprite>, "arg0:any, arg1:string, arg2"},
};

} // namespace

void Register_Function_Sprite() {
  RegisterBuiltins(kSpriteFunctions);
}

} // namespace vl
