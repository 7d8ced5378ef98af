// The built-in table: rows with named parameters and kinds, the call record's readers and the
// refusal of a name registered twice, unless a placeholder stood in for it.
#include "script/Builtin.h"

#include <gtest/gtest.h>

namespace vl::test {
namespace {

// Adds every argument read through Real, for any count of arguments; the expected 3.5 below shows
// a string argument adding nothing to 1 + 2.5.
void Sum(RCall& c) {
  double sum = 0;
  for (int32_t i = 0; i < c.c_argc; ++i) sum += c.Real(i);
  c.Return(sum);
}

// Returns three digits, one per reading of argument 0 in the order Flag, Rounded, NonZero, so each
// truth rule is checked against one expected string.
void Truths(RCall& c) {
  c.Return(std::to_string(c.Flag(0)) + std::to_string(c.Rounded(0)) + std::to_string(c.NonZero(0)));
}

void Stand(RCall& c) {
  c.Return("stand-in");
}

// Calls a builtin's routine directly with null for its first two arguments, then the argument
// count and array, and returns what the routine set in result; the name must already be
// registered.
RValue Call(std::string_view name, std::vector<RValue> args) {
  const RFunction* f = GetBuiltinFunction(FindBuiltinFunction(name));
  RValue result;
  f->f_routine(nullptr, nullptr, int32_t(args.size()), result, args.data());
  return result;
}

TEST(Builtin, RowsGiveArityParametersAndKinds) {
  const RBuiltin rows[] = {
      {"test_builtin_sum", Builtin<Sum>, "x, y:any, ...:real"},
      {"test_builtin_truths", Builtin<Truths>, " val : flag "},
      {"test_builtin_none", Builtin<Stand>, ""},
  };
  // A name registered twice stops the program, as the next test shows, so each name here differs
  // from the other test's.
  RegisterBuiltins(rows);
  const RFunction* sum = GetBuiltinFunction(FindBuiltinFunction("test_builtin_sum"));
  ASSERT_NE(sum, nullptr);
  // The trailing ... makes the arity -1 while still counting as a third parameter.
  EXPECT_EQ(sum->f_argnumb, -1);
  ASSERT_EQ(sum->f_params.size(), 3u);
  EXPECT_EQ(sum->f_params[1].p_name, "y");
  EXPECT_EQ(sum->f_params[1].p_kind, EArgKind::Any);
  const RFunction* truths = GetBuiltinFunction(FindBuiltinFunction("test_builtin_truths"));
  EXPECT_EQ(truths->f_argnumb, 1);
  EXPECT_EQ(truths->f_params[0].p_name, "val");
  EXPECT_EQ(truths->f_params[0].p_kind, EArgKind::Flag);
  EXPECT_EQ(GetBuiltinFunction(FindBuiltinFunction("test_builtin_none"))->f_argnumb, 0);

  EXPECT_EQ(Call("test_builtin_sum", {RValue(1.0), RValue(2.5), RValue(std::string_view("s"))}).Real(), 3.5);
  // Each truth rule at its edges: flag from 0.5, rounded (ties to even) at 1 or more, or not 0.
  const std::pair<double, std::string_view> truthCases[] = {{0.49, "000"}, {0.5, "100"}, {1.5, "111"},
                                                            {-0.6, "001"}, {2.5, "111"}, {-3, "001"}};
  // Traced: -0.6 rounds to -1, which is below 1, so Rounded gives 0, but it is not 0, so NonZero
  // gives 1; 0.5 ties to even 0, leaving only Flag at 1.
  for (const auto& [v, expected] : truthCases)
    EXPECT_EQ(Call("test_builtin_truths", {RValue(v)}).Str(), expected) << v;
}

TEST(Builtin, PlaceholderIsReplacedInPlaceAndOtherDuplicatesStop) {
  // The fourth field marks this row a placeholder, which a later row of the same name replaces
  // while keeping its id.
  const RBuiltin stand[] = {{"test_builtin_later", Builtin<Stand>, "a", true}};
  RegisterBuiltins(stand);
  const int32_t id = FindBuiltinFunction("test_builtin_later");
  const RBuiltin real[] = {{"test_builtin_later", Builtin<Sum>, "a, b"}};
  RegisterBuiltins(real);
  EXPECT_EQ(FindBuiltinFunction("test_builtin_later"), id);
  EXPECT_EQ(GetBuiltinFunction(id)->f_argnumb, 2);
  EXPECT_FALSE(GetBuiltinFunction(id)->f_placeholder);
  EXPECT_DEATH(RegisterBuiltins(real), "test_builtin_later is registered twice");
  // Each spec is malformed in its own way: an unknown kind, a ... before another parameter, an
  // empty name between commas.
  const RBuiltin bad[][1] = {{{"test_builtin_bad1", Builtin<Sum>, "a:number"}},
                             {{"test_builtin_bad2", Builtin<Sum>, "...:real, b"}},
                             {{"test_builtin_bad3", Builtin<Sum>, "a, , b"}}};
  for (const auto& row : bad) EXPECT_DEATH(RegisterBuiltins(row), "test_builtin_bad");
}

} // namespace
} // namespace vl::test
