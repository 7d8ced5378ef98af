#include "graphics/Function_Font.h"

#include "data/Font_Class.h"
#include "data/Sprite_Class.h"
#include "script/Code_Function.h"
#include "script/Code_Operator.h"
#include "world/World_Report.h"

#include <string>

namespace vl {

namespace {

#define VL_FONT_ARGS CInstance *, CInstance *, int32_t, RValue &r, const RValue *a

int32_t Whole(const RValue& v) {
  return ArgumentWhole(v);
}
bool Flag(const RValue& v) {
  return ArgumentReal(v) >= 0.5;
}
const CFont* FontOf(const RValue& v) {
  return Fonts().Get(Whole(v));
}
// A numeric property, or -1 without the font.
template <class Get>
void Property(const RValue& ind, RValue& r, Get get) {
  const CFont* font = FontOf(ind);
  r = RValue(font ? double(get(*font)) : -1.0);
}

void font_exists(VL_FONT_ARGS) {
  r = RValue(Fonts().Exists(Whole(a[0])) ? 1.0 : 0.0);
}
void font_get_name(VL_FONT_ARGS) {
  r = RValue(std::string_view(Fonts().Name(Whole(a[0]))));
}
void font_get_fontname(VL_FONT_ARGS) {
  const CFont* font = FontOf(a[0]);
  r = RValue(std::string_view(font ? font->s_name : std::string()));
}
void font_get_size(VL_FONT_ARGS) {
  Property(a[0], r, [](const CFont& f) { return f.s_size; });
}
void font_get_bold(VL_FONT_ARGS) {
  Property(a[0], r, [](const CFont& f) { return f.s_bold ? 1 : 0; });
}
void font_get_italic(VL_FONT_ARGS) {
  Property(a[0], r, [](const CFont& f) { return f.s_italic ? 1 : 0; });
}
void font_get_first(VL_FONT_ARGS) {
  Property(a[0], r, [](const CFont& f) { return f.s_first; });
}
void font_get_last(VL_FONT_ARGS) {
  Property(a[0], r, [](const CFont& f) { return f.s_last; });
}
void font_add(VL_FONT_ARGS) {
  const int32_t index = Fonts().Add();
  Fonts().Get(index)->CreateFont(std::string(a[0].Str()), Whole(a[1]), Flag(a[2]), Flag(a[3]), Whole(a[4]),
                                 Whole(a[5]));
  r = RValue(double(index));
}
void font_add_sprite(VL_FONT_ARGS) {
  if (!Sprites().Exists(Whole(a[0]))) {
    ReportEventError("Trying to create font from non-existing sprite.", false);
    r = RValue(-1.0);
    return;
  }
  r = RValue(double(Fonts().AddLoaded([&](CFont& font) {
    return font.CreateFromSprite(Whole(a[0]), Whole(a[1]), Flag(a[2]), Whole(a[3]));
  })));
}
void font_replace(VL_FONT_ARGS) {
  CFont* font = Fonts().Get(Whole(a[0]));
  if (!font) {
    ReportEventError("Trying to replace non-existing font.", false);
    return;
  }
  font->CreateFont(std::string(a[1].Str()), Whole(a[2]), Flag(a[3]), Flag(a[4]), Whole(a[5]), Whole(a[6]));
  r = RValue(1.0);
}
void font_replace_sprite(VL_FONT_ARGS) {
  CFont* font = Fonts().Get(Whole(a[0]));
  if (!font) {
    ReportEventError("Trying to replace non-existing font.", false);
    return;
  }
  if (!Sprites().Exists(Whole(a[1]))) {
    ReportEventError("Trying to replace font from non-existing sprite.", false);
    return;
  }
  r = RValue(font->CreateFromSprite(Whole(a[1]), Whole(a[2]), Flag(a[3]), Whole(a[4])) ? 1.0 : 0.0);
}
void font_delete(VL_FONT_ARGS) {
  if (!Fonts().Remove(Whole(a[0]))) {
    ReportEventError("Trying to delete non-existing font.", false);
    return;
  }
  r = RValue(1.0);
}

#undef VL_FONT_ARGS

} // namespace

void Register_Function_Font() {
  RegisterFunction("font_exists", font_exists, 1);
  RegisterFunction("font_name", font_get_name, 1);
  RegisterFunction("font_get_name", font_get_name, 1);
  RegisterFunction("font_get_fontname", font_get_fontname, 1);
  RegisterFunction("font_get_size", font_get_size, 1);
  RegisterFunction("font_get_bold", font_get_bold, 1);
  RegisterFunction("font_get_italic", font_get_italic, 1);
  RegisterFunction("font_get_first", font_get_first, 1);
  RegisterFunction("font_get_last", font_get_last, 1);
  RegisterFunction("font_add", font_add, 6);
  RegisterFunction("font_add_sprite", font_add_sprite, 4);
  RegisterFunction("font_replace", font_replace, 7);
  RegisterFunction("font_replace_sprite", font_replace_sprite, 5);
  RegisterFunction("font_delete", font_delete, 1);
}

} // namespace vl
