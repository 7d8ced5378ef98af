/*
 * Exposes font built-ins over the Fonts() collection, looking fonts up by their rounded index. The
 * getters return -1, or an empty name, when no font has that index. font_add and font_add_sprite
 * create a new entry, the replace calls refill an existing one, and existence, name and deletion
 * come from the shared resource templates.
 */
#include "graphics/Function_Font.h"

#include "data/Font_Class.h"
#include "data/Sprite_Class.h"
#include "script/Builtin.h"
#include "script/Builtin_Resource.h"

#include <string>

namespace vl {

namespace {

// Rounds the argument with ArgumentWhole and returns null when no font has that index.
const CFont* FontOf(const RValue& v) {
  return Fonts().Get(ArgumentWhole(v));
}
// A numeric property, or -1 without the font.
template <class Get>
void Property(const RValue& ind, RValue& r, Get get) {
  const CFont* font = FontOf(ind);
  r = RValue(font ? double(get(*font)) : -1.0);
}

void font_get_fontname(RCall& c) {
  const CFont* font = FontOf(c.Arg(0));
  // Without the font the result is an empty string.
  c.Return(std::string_view(font ? font->s_name : std::string()));
}
void font_get_size(RCall& c) {
  Property(c.Arg(0), c.c_result, [](const CFont& f) { return f.s_size; });
}
void font_get_bold(RCall& c) {
  Property(c.Arg(0), c.c_result, [](const CFont& f) { return f.s_bold ? 1 : 0; });
}
void font_get_italic(RCall& c) {
  Property(c.Arg(0), c.c_result, [](const CFont& f) { return f.s_italic ? 1 : 0; });
}
void font_get_first(RCall& c) {
  Property(c.Arg(0), c.c_result, [](const CFont& f) { return f.s_first; });
}
void font_get_last(RCall& c) {
  Property(c.Arg(0), c.c_result, [](const CFont& f) { return f.s_last; });
}
void font_add(RCall& c) {
  const int32_t index = Fonts().Add();
  Fonts().Get(index)->CreateFont(std::string(c.Str(0)), c.Whole(1), c.Flag(2), c.Flag(3), c.Whole(4),
                                 c.Whole(5));
  // The result is the index Add gave the new entry.
  c.Return(double(index));
}
void font_add_sprite(RCall& c) {
  // The sprite is checked first; without it an error is reported and -1 returned.
  if (!Sprites().Exists(c.Whole(0))) {
    ReportFunctionError("Trying to create font from non-existing sprite.");
    c.Return(-1.0);
    return;
  }
  // Returns the index AddLoaded gives back for the font the lambda fills from the sprite.
  c.Return(double(Fonts().AddLoaded(
      [&](CFont& font) { return font.CreateFromSprite(c.Whole(0), c.Whole(1), c.Flag(2), c.Whole(3)); })));
}
void font_replace(RCall& c) {
  CFont* font = Fonts().Get(c.Whole(0));
  if (!font) {
    // Without the font an error is reported and no result is set.
    ReportFunctionError("Trying to replace non-existing font.");
    return;
  }
  font->CreateFont(std::string(c.Str(1)), c.Whole(2), c.Flag(3), c.Flag(4), c.Whole(5), c.Whole(6));
  // Returns 1 whatever CreateFont did.
  c.Return(1.0);
}
void font_replace_sprite(RCall& c) {
  CFont* font = Fonts().Get(c.Whole(0));
  if (!font) {
    // The font is checked before the sprite, so when both are missing only the font error is
    // reported.
    ReportFunctionError("Trying to replace non-existing font.");
    return;
  }
  if (!Sprites().Exists(c.Whole(1))) {
    ReportFunctionError("Trying to replace font from non-existing sprite.");
    return;
  }
  // Unlike font_replace, this returns CreateFromSprite's outcome as 1 or 0.
  c.Return(font->CreateFromSprite(c.Whole(1), c.Whole(2), c.Flag(3), c.Whole(4)) ? 1.0 : 0.0);
}

const RBuiltin kFontFunctions[] = {
    {"font_exists", Builtin<ResourceExists<Fonts>>, "ind:resource"},
    {"font_name", Builtin<ResourceName<Fonts>>, "ind:resource"},
    {"font_get_name", Builtin<ResourceName<Fonts>>, "ind:resource"},
    {"font_get_fontname", Builtin<font_get_fontname>, "ind:resource"},
    {"font_get_size", Builtin<font_get_size>, "ind:resource"},
    {"font_get_bold", Builtin<font_get_bold>, "ind:resource"},
    {"font_get_italic", Builtin<font_get_italic>, "ind:resource"},
    {"font_get_first", Builtin<font_get_first>, "ind:resource"},
    {"font_get_last", Builtin<font_get_last>, "ind:resource"},
    {"font_add", Builtin<font_add>, "name:string, size, bold:flag, italic:flag, first, last"},
    {"font_add_sprite", Builtin<font_add_sprite>, "spr:resource, first, prop:flag, sep"},
    {"font_replace", Builtin<font_replace>,
     "ind:resource, name:string, size, bold:flag, italic:flag, first, last"},
    {"font_replace_sprite", Builtin<font_replace_sprite>, "ind:resource, spr, first, prop:flag, sep"},
    {"font_delete", Builtin<ResourceDelete<Fonts, "font">>, "ind:resource"},
};

} // namespace

void Register_Function_Font() {
  RegisterBuiltins(kFontFunctions);
}

} // namespace vl
