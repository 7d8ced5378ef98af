#pragma once
// The one header a family of built-in functions needs: the call as a function sees it (its
// arguments read by kind, its result, its error) and the family's table of functions with their
// named parameters, registered in one go.
//
// A family writes each function as `void name(RCall& c)` and lists them in one table:
//   const RBuiltin kPathFunctions[] = {
//       {"path_exists", Builtin<path_exists>, "ind:resource"},
//       {"path_add_point", Builtin<path_add_point>, "ind:resource, x, y, speed"},
//   };
//   void Register_Function_Path() { RegisterBuiltins(kPathFunctions); }

#include "script/Code_Function.h"
#include "script/Code_Operator.h"
#include "script/Support_Report.h"
#include "script/Variable_Value.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace vl {

class CInstance;

// One call of a built-in function: who calls it, its arguments and the result it leaves.
struct RCall {
  CInstance* c_self;
  CInstance* c_other;
  int32_t c_argc;
  RValue& c_result;
  const RValue* c_args;

  const RValue& Arg(int32_t i) const { return c_args[i]; }
  // A real argument (a string reads as 0).
  double Real(int32_t i) const { return ArgumentReal(c_args[i]); }
  // Rounded to the nearest integer, ties to even.
  int32_t Whole(int32_t i) const { return ArgumentWhole(c_args[i]); }
  int64_t Whole64(int32_t i) const { return ArgumentWhole64(c_args[i]); }
  // The three truth rules: true from 0.5 on (most functions); rounded to 1 or more (bool built-in
  // variables, the splash setters, the video loop argument); rounded to anything but 0
  // (show_image, show_video, show_text).
  bool Flag(int32_t i) const { return IsTrue(Real(i)); }
  bool Rounded(int32_t i) const { return ArgumentRounded(c_args[i]); }
  bool NonZero(int32_t i) const { return Whole(i) != 0; }
  // A string argument (a real reads as the empty string).
  std::string_view Str(int32_t i) const { return c_args[i].Str(); }

  void Return(double v) { c_result = RValue(v); }
  void Return(std::string_view s) { c_result = RValue(s); }
  // Reports a non-fatal error with the current event; the function then returns its default.
  void Error(std::string_view message) const { ReportFunctionError(message); }
};

using TBuiltin = void (*)(RCall& call);

// The table's routine for F: the call record is made where the interpreter calls, so it costs
// nothing beyond the call.
template <TBuiltin F>
void Builtin(CInstance* self, CInstance* other, int32_t argc, RValue& result, const RValue* args) {
  RCall call{self, other, argc, result, args};
  F(call);
}

// A row of a family's table. Parameters are "name:kind, ..." with the kinds of EArgKind by their
// names (real, string, any, resource, flag, rounded, nonzero; real when none is given); a last
// parameter named "..." takes any number of arguments, 0 to 16, of its kind.
struct RBuiltin {
  std::string_view b_name;
  TFunctionRoutine b_routine;
  std::string_view b_params;
  // Registered until the real function comes: the real one then takes its place and its index.
  bool b_placeholder = false;
};

// Registers the table's functions in order. A name registered twice stops the program (the build
// runs the registration, so it fails there) unless the earlier entry is a placeholder.
void RegisterBuiltins(std::span<const RBuiltin> table);

} // namespace vl
