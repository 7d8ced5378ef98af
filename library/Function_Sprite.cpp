#include "library/Function_Sprite.h"

#include "data/Sprite_Class.h"
#include "library/Resource_Image.h"
#include "script/Code_Function.h"
#include "script/Code_Operator.h"
#include "script/Support_Report.h"

#include <filesystem>
#include <string>

namespace vl {

namespace {

#define VL_SPRITE_ARGS CInstance *, CInstance *, int32_t, RValue &r, const RValue *a

bool Flag(const RValue& v) {
  return ArgumentReal(v) >= 0.5;
}

CSprite* SpriteArg(const RValue& v) {
  return Sprites().Get(ArgumentWhole(v));
}

// A property of the sprite, or -1 when there is none.
template <typename Get>
void Property(RValue& r, const RValue& ind, Get get) {
  const CSprite* spr = SpriteArg(ind);
  r = RValue(spr ? double(get(*spr)) : -1.0);
}

void sprite_exists(VL_SPRITE_ARGS) {
  r = RValue(SpriteArg(a[0]) ? 1.0 : 0.0);
}

void sprite_name(VL_SPRITE_ARGS) {
  r = RValue(Sprites().Name(ArgumentWhole(a[0])));
}

void sprite_get_number(VL_SPRITE_ARGS) {
  Property(r, a[0], [](const CSprite& s) { return s.Count(); });
}

void sprite_get_width(VL_SPRITE_ARGS) {
  Property(r, a[0], [](const CSprite& s) { return s.GetWidth(); });
}

void sprite_get_height(VL_SPRITE_ARGS) {
  Property(r, a[0], [](const CSprite& s) { return s.GetHeight(); });
}

void sprite_get_xoffset(VL_SPRITE_ARGS) {
  Property(r, a[0], [](const CSprite& s) { return s.i_xorig; });
}

void sprite_get_yoffset(VL_SPRITE_ARGS) {
  Property(r, a[0], [](const CSprite& s) { return s.i_yorig; });
}

void sprite_get_bbox_left(VL_SPRITE_ARGS) {
  Property(r, a[0], [](const CSprite& s) { return s.i_bbox.left; });
}

void sprite_get_bbox_right(VL_SPRITE_ARGS) {
  Property(r, a[0], [](const CSprite& s) { return s.i_bbox.right; });
}

void sprite_get_bbox_top(VL_SPRITE_ARGS) {
  Property(r, a[0], [](const CSprite& s) { return s.i_bbox.top; });
}

void sprite_get_bbox_bottom(VL_SPRITE_ARGS) {
  Property(r, a[0], [](const CSprite& s) { return s.i_bbox.bottom; });
}

void sprite_set_offset(VL_SPRITE_ARGS) {
  if (CSprite* spr = SpriteArg(a[0])) {
    spr->i_xorig = ArgumentWhole(a[1]);
    spr->i_yorig = ArgumentWhole(a[2]);
  }
}

void sprite_set_alpha_from_sprite(VL_SPRITE_ARGS) {
  CSprite* spr = SpriteArg(a[0]);
  const CSprite* from = SpriteArg(a[1]);
  if (spr && from) spr->SetAlphaFromSprite(*from);
}

void sprite_add(VL_SPRITE_ARGS) {
  const std::string file = GameFile(a[0].Str());
  r = RValue(double(Sprites().AddLoaded([&](CSprite& spr) {
    return spr.LoadFromFile(file, ArgumentWhole(a[1]), Flag(a[2]), Flag(a[3]), ArgumentWhole(a[4]),
                            ArgumentWhole(a[5]));
  })));
}

void sprite_add_sprite(VL_SPRITE_ARGS) {
  const std::string file = GameFile(a[0].Str());
  r = RValue(double(Sprites().AddLoaded([&](CSprite& spr) { return spr.LoadFromSpriteFile(file); })));
}

void sprite_replace(VL_SPRITE_ARGS) {
  const int32_t ind = ArgumentWhole(a[0]);
  if (!Sprites().Exists(ind)) return ReportFunctionError("Trying to replace non-existing sprite.");
  const std::string file = GameFile(a[1].Str());
  r = RValue(Sprites().ReplaceLoaded(ind,
                                     [&](CSprite& spr) {
                                       return spr.LoadFromFile(file, ArgumentWhole(a[2]), Flag(a[3]),
                                                               Flag(a[4]), ArgumentWhole(a[5]),
                                                               ArgumentWhole(a[6]));
                                     })
                 ? 1.0
                 : 0.0);
}

void sprite_replace_sprite(VL_SPRITE_ARGS) {
  const int32_t ind = ArgumentWhole(a[0]);
  if (!Sprites().Exists(ind)) return ReportFunctionError("Trying to replace non-existing sprite.");
  const std::string file = GameFile(a[1].Str());
  r = RValue(Sprites().ReplaceLoaded(ind, [&](CSprite& spr) { return spr.LoadFromSpriteFile(file); }) ? 1.0
                                                                                                      : 0.0);
}

void sprite_delete(VL_SPRITE_ARGS) {
  if (!Sprites().Remove(ArgumentWhole(a[0])))
    return ReportFunctionError("Trying to delete non-existing sprite.");
  r = RValue(1.0);
}

void sprite_duplicate(VL_SPRITE_ARGS) {
  const int32_t ind = ArgumentWhole(a[0]);
  if (!Sprites().Exists(ind)) return ReportFunctionError("Trying to duplicate non-existing sprite.");
  r = RValue(double(Sprites().Duplicate(ind)));
}

void sprite_assign(VL_SPRITE_ARGS) {
  if (!Sprites().Assign(ArgumentWhole(a[0]), ArgumentWhole(a[1])))
    ReportFunctionError("Error assigning a sprite.");
}

void sprite_merge(VL_SPRITE_ARGS) {
  CSprite* to = SpriteArg(a[0]);
  if (!to) return ReportFunctionError("Trying to merge to non-existing sprite.");
  const CSprite* from = SpriteArg(a[1]);
  if (!from) return ReportFunctionError("Trying to merge from non-existing sprite.");
  to->AddFromSprite(*from);
}

void sprite_save(VL_SPRITE_ARGS) {
  const CSprite* spr = SpriteArg(a[0]);
  const auto frame = spr ? spr->GetBitmap(ArgumentWhole(a[1])) : nullptr;
  if (!frame) return ReportFunctionError("Trying to save non-existing sprite bitmap.");
  if (a[2].Str().empty())
    return ReportFunctionError("Trying to save sprite bitmap to empty image file name.");
  SaveImage(*frame, a[2].Str());
}

void sprite_save_strip(VL_SPRITE_ARGS) {
  const CSprite* spr = SpriteArg(a[0]);
  if (!spr) return ReportFunctionError("Trying to save non-existing sprite bitmap.");
  if (a[1].Str().empty())
    return ReportFunctionError("Trying to save sprite bitmap to empty image file name.");
  if (spr->Count() == 0) return;
  const int32_t w = spr->GetWidth(), h = spr->GetHeight();
  TBitmap32 strip(w * spr->Count(), h);
  for (int32_t i = 0; i < spr->Count(); ++i) strip.Draw(i * w, 0, spr->i_bitmap[size_t(i)]);
  SaveImage(strip, a[1].Str());
}

void sprite_collision_mask(VL_SPRITE_ARGS) {
  CSprite* spr = SpriteArg(a[0]);
  if (!spr) return ReportFunctionError("Trying to set collision mode for non-existing sprite.");
  const RBox box{ArgumentWhole(a[3]), ArgumentWhole(a[4]), ArgumentWhole(a[5]), ArgumentWhole(a[6])};
  spr->ComputeMask(Flag(a[1]), ArgumentWhole(a[2]), box, ArgumentWhole(a[7]), ArgumentWhole(a[8]));
}

// The captures wait for surfaces and give the result of a failed load.
void sprite_create_from_screen(VL_SPRITE_ARGS) {
  CaptureNotAvailable("sprite_create_from_screen");
  r = RValue(-1.0);
}

void sprite_create_from_surface(VL_SPRITE_ARGS) {
  CaptureNotAvailable("sprite_create_from_surface");
  r = RValue(-1.0);
}

void sprite_add_from_screen(VL_SPRITE_ARGS) {
  if (!SpriteArg(a[0])) return ReportFunctionError("Trying to add to non-existing sprite.");
  CaptureNotAvailable("sprite_add_from_screen");
}

void sprite_add_from_surface(VL_SPRITE_ARGS) {
  if (!SpriteArg(a[0])) return ReportFunctionError("Trying to add to non-existing sprite.");
  CaptureNotAvailable("sprite_add_from_surface");
}

// A sprite file by its extension, any other file as an image with the sprite's origin kept.
void action_replace_sprite(VL_SPRITE_ARGS) {
  const std::string file = GameFile(a[1].Str());
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return ReportFunctionError("File does not exist.");
  CSprite* spr = SpriteArg(a[0]);
  if (!spr) return ReportFunctionError("Trying to replace non-existing resource.");
  if (HasExtension(file, ".vlspr"))
    spr->LoadFromSpriteFile(file);
  else
    spr->LoadFromFile(file, ArgumentWhole(a[2]), false, false, spr->i_xorig, spr->i_yorig);
}

#undef VL_SPRITE_ARGS

} // namespace

void Register_Function_Sprite() {
  RegisterFunction("sprite_name", sprite_name, 1);
  RegisterFunction("sprite_exists", sprite_exists, 1);
  RegisterFunction("sprite_get_name", sprite_name, 1);
  RegisterFunction("sprite_get_number", sprite_get_number, 1);
  RegisterFunction("sprite_get_width", sprite_get_width, 1);
  RegisterFunction("sprite_get_height", sprite_get_height, 1);
  RegisterFunction("sprite_get_xoffset", sprite_get_xoffset, 1);
  RegisterFunction("sprite_get_yoffset", sprite_get_yoffset, 1);
  RegisterFunction("sprite_get_bbox_left", sprite_get_bbox_left, 1);
  RegisterFunction("sprite_get_bbox_right", sprite_get_bbox_right, 1);
  RegisterFunction("sprite_get_bbox_top", sprite_get_bbox_top, 1);
  RegisterFunction("sprite_get_bbox_bottom", sprite_get_bbox_bottom, 1);
  RegisterFunction("sprite_set_offset", sprite_set_offset, 3);
  RegisterFunction("sprite_set_alpha_from_sprite", sprite_set_alpha_from_sprite, 2);
  RegisterFunction("sprite_create_from_screen", sprite_create_from_screen, 8);
  RegisterFunction("sprite_add_from_screen", sprite_add_from_screen, 7);
  RegisterFunction("sprite_create_from_surface", sprite_create_from_surface, 9);
  RegisterFunction("sprite_add_from_surface", sprite_add_from_surface, 8);
  RegisterFunction("sprite_add", sprite_add, 6);
  RegisterFunction("sprite_add_sprite", sprite_add_sprite, 1);
  RegisterFunction("sprite_replace", sprite_replace, 7);
  RegisterFunction("sprite_replace_sprite", sprite_replace_sprite, 2);
  RegisterFunction("sprite_delete", sprite_delete, 1);
  RegisterFunction("sprite_duplicate", sprite_duplicate, 1);
  RegisterFunction("sprite_assign", sprite_assign, 2);
  RegisterFunction("sprite_merge", sprite_merge, 2);
  RegisterFunction("sprite_save", sprite_save, 3);
  RegisterFunction("sprite_save_strip", sprite_save_strip, 2);
  RegisterFunction("sprite_collision_mask", sprite_collision_mask, 9);
  RegisterFunction("action_replace_sprite", action_replace_sprite, 3);
}

} // namespace vl
