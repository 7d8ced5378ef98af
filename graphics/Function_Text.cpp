/*
 * Script functions that set the text font and alignment, measure strings and draw text, all
 * forwarding to the Text_ calls. The drawing functions accept any value as text and turn it into a
 * string with TextOfArgument. The plain forms pass -1 for separation and width, where the _ext
 * forms read them from arguments 3 and 4. The colour forms read four corner colours and an alpha
 * through Colors, starting after whatever separation, width and transform arguments they take.
 */
#include "graphics/Function_Text.h"

#include "graphics/Graphics_Text.h"
#include "script/Builtin.h"

#include <cmath>
#include <fmt/format.h>

namespace vl {

namespace {

// The four corner colours and the alpha from argument first on.
RTextColors Colors(const RCall& c, int32_t first) {
  // Reads five arguments: with first set to 3, arguments 3 to 6 are the corner colours as whole
  // numbers and argument 7 is the alpha.
  return {c.Whole(first), c.Whole(first + 1), c.Whole(first + 2), c.Whole(first + 3), c.Real(first + 4)};
}

void draw_set_font(RCall& c) {
  Text_SetFont(c.Whole(0));
}
void draw_set_halign(RCall& c) {
  Text_SetHAlign(c.Whole(0));
}
void draw_set_valign(RCall& c) {
  Text_SetVAlign(c.Whole(0));
}
void string_width(RCall& c) {
  c.Return(double(Text_Width(c.Str(0))));
}
void string_height(RCall& c) {
  c.Return(double(Text_Height(c.Str(0))));
}
void string_width_ext(RCall& c) {
  c.Return(double(Text_Width(c.Str(0), c.Whole(2))));
}
void string_height_ext(RCall& c) {
  c.Return(double(Text_Height(c.Str(0), c.Whole(1), c.Whole(2))));
}
void draw_text(RCall& c) {
  // Argument 2 may be a string or a number, as its ':any' annotation in the table allows.
  Text_Draw(c.Real(0), c.Real(1), TextOfArgument(c.Arg(2)), -1, -1);
}
void draw_text_ext(RCall& c) {
  Text_Draw(c.Real(0), c.Real(1), TextOfArgument(c.Arg(2)), c.Whole(3), c.Whole(4));
}
void draw_text_transformed(RCall& c) {
  Text_DrawTransformed(c.Real(0), c.Real(1), TextOfArgument(c.Arg(2)), -1, -1, c.Real(3), c.Real(4),
                       c.Real(5));
}
void draw_text_ext_transformed(RCall& c) {
  Text_DrawTransformed(c.Real(0), c.Real(1), TextOfArgument(c.Arg(2)), c.Whole(3), c.Whole(4), c.Real(5),
                       c.Real(6), c.Real(7));
}
void draw_text_color(RCall& c) {
  Text_DrawColor(c.Real(0), c.Real(1), TextOfArgument(c.Arg(2)), -1, -1, Colors(c, 3));
}
void draw_text_transformed_color(RCall& c) {
  Text_DrawTransformedColor(c.Real(0), c.Real(1), TextOfArgument(c.Arg(2)), -1, -1, c.Real(3), c.Real(4),
                            c.Real(5), Colors(c, 6));
}
void draw_text_ext_color(RCall& c) {
  Text_DrawColor(c.Real(0), c.Real(1), TextOfArgument(c.Arg(2)), c.Whole(3), c.Whole(4), Colors(c, 5));
}
void draw_text_ext_transformed_color(RCall& c) {
  Text_DrawTransformedColor(c.Real(0), c.Real(1), TextOfArgument(c.Arg(2)), c.Whole(3), c.Whole(4), c.Real(5),
                            c.Real(6), c.Real(7), Colors(c, 8));
}

const RBuiltin kTextFunctions[] = {
    {"draw_set_font", Builtin<draw_set_font>, "arg0"},
    {"draw_set_halign", Builtin<draw_set_halign>, "arg0"},
    {"draw_set_valign", Builtin<draw_set_valign>, "arg0"},
    {"string_width", Builtin<string_width>, "arg0:string"},
    {"string_height", Builtin<string_height>, "arg0:string"},
    {"string_width_ext", Builtin<string_width_ext>, "arg0:string, arg1, arg2"},
    {"string_height_ext", Builtin<string_height_ext>, "arg0:string, arg1, arg2"},
    {"draw_text", Builtin<draw_text>, "x, y, string:any"},
    {"draw_text_ext", Builtin<draw_text_ext>, "x, y, string:any, sep, w"},
    {"draw_text_transformed", Builtin<draw_text_transformed>, "x, y, string:any, xscale, yscale, angle"},
    {"draw_text_ext_transformed", Builtin<draw_text_ext_transformed>,
     "x, y, string:any, sep, w, xscale, yscale, angle"},
    {"draw_text_color", Builtin<draw_text_color>, "x, y, string:any, c1, c2, c3, c4, alpha"},
    {"draw_text_transformed_color", Builtin<draw_text_transformed_color>,
     "x, y, string:any, xscale, yscale, angle, c1, c2, c3, c4, alpha"},
    {"draw_text_ext_color", Builtin<draw_text_ext_color>, "x, y, string:any, sep, w, c1, c2, c3, c4, alpha"},
    {"draw_text_ext_transformed_color", Builtin<draw_text_ext_transformed_color>,
     "x, y, string:any, sep, w, xscale, yscale, angle, c1, c2, c3, c4, alpha"},
};

} // namespace

std::string TextOfArgument(const RValue& v) {
  // Strings pass through unchanged; any other value is read as a real.
  if (v.IsString()) return std::string(v.Str());
  const double x = v.Real();
  // A negative zero is the integer 0, not "-0".
  if (std::isfinite(x) && x == std::trunc(x)) return fmt::format("{:.0f}", x + 0.0);
  // Fractions and non-finite values land here and are printed with two decimals, so 2.5 gives
  // "2.50". Whole values took the branch above: 3.0 prints as "3", and 1e20 prints all 21 of its
  // digits.
  return fmt::format("{:.2f}", x);
}

void Register_Function_Text() {
  RegisterBuiltins(kTextFunctions);
}

} // namespace vl
