/*
 * Turns each row of a built-in function table into a registered function by parsing its parameter
 * text into named parameters of a given kind. Any malformed row prints a message naming the
 * function to standard error and aborts the program.
 */
#include "script/Builtin.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace vl {

namespace {

[[noreturn]] void BadTable(std::string_view name, std::string_view why) {
  std::fprintf(stderr, "vlrun: the built-in function %.*s %.*s\n", int(name.size()), name.data(),
               int(why.size()), why.data());
  std::abort();
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

EArgKind KindNamed(std::string_view function, std::string_view name) {
  // Tries each kind from 0 through NonZero by its name; no match aborts.
  for (int32_t k = 0; k <= int32_t(EArgKind::NonZero); ++k)
    if (ArgKindName(EArgKind(k)) == name) return EArgKind(k);
  BadTable(function, "names an unknown argument kind");
}

// "name:kind, ..." as parameters; false for a variable count ("...:kind" last).
bool ReadParams(std::string_view function, std::string_view text, std::vector<RParam>& params) {
  bool variable = false;
  // Each pass trims the remaining text and takes one item up to the next comma; with no comma
  // left, the rest is the last item.
  while (!(text = Trim(text)).empty()) {
    if (variable) BadTable(function, "has parameters after \"...\"");
    const size_t comma = text.find(',');
    const std::string_view item = Trim(text.substr(0, comma));
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    const size_t colon = item.find(':');
    RParam param{std::string(Trim(item.substr(0, colon))), EArgKind::Real};
    // With no colon the kind stays real: "x" is a real parameter named x, and "ind:resource" is a
    // resource one named ind.
    if (colon != std::string_view::npos) param.p_kind = KindNamed(function, Trim(item.substr(colon + 1)));
    if (param.p_name.empty()) BadTable(function, "has a parameter without a name");
    variable = param.p_name == "...";
    params.push_back(std::move(param));
  }
  if (params.size() > size_t(kMaxArguments)) BadTable(function, "has more than 16 parameters");
  return !variable;
}

} // namespace

void RegisterBuiltins(std::span<const RBuiltin> table) {
  for (const RBuiltin& row : table) {
    RFunction function{std::string(row.b_name), row.b_routine, 0, {}, row.b_placeholder};
    const bool fixed = ReadParams(row.b_name, row.b_params, function.f_params);
    // A variable count is stored as -1: "x, ...:any" gives two parameters and an argument number
    // of -1, while "x, y" gives 2.
    function.f_argnumb = fixed ? int32_t(function.f_params.size()) : -1;
    RegisterFunction(std::move(function));
  }
}

} // namespace vl
