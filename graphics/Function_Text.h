#pragma once
// The built-in functions of text: the current font and alignment, the string measures and the
// draw_text family.

#include <string>

namespace vl {

class RValue;

// What a draw_text argument shows: a string as it is; a real as an integer when it is whole,
// else with two decimals.
std::string TextOfArgument(const RValue& v);

void Register_Function_Text();

} // namespace vl
