// The math and string functions through the function table, and the shared random generator.
#include "library/Function_Math.h"
#include "library/Support_Random.h"
#include "script/Code_Function.h"
#include "script/Support_Report.h"
#include "tests/library/Function_Test_Support.h"

#include <cmath>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>

namespace vl {
namespace {

// Filled by CRecordedErrors. Each test clears it, and each case does too where it checks messages
// one at a time.
std::vector<std::string> Errors;

RValue S(std::string_view s) {
  return RValue(s);
}

class CRecordedErrors final : public CFunctionErrorSink {
public:
  void ReportFunctionError(std::string_view m) override { Errors.emplace_back(m); }
};

class MathTest : public ::testing::Test {
protected:
  void SetUp() override {
    static const bool registered = (Register_Function_Math(), true);
    (void)registered;
    // The static sink lives for the whole process, so the pointer handed over stays valid between
    // tests.
    static CRecordedErrors recorded;
    SetFunctionErrorSink(&recorded);
    Errors.clear();
  }
  // The sink is detached so code run outside these tests does not record into Errors.
  void TearDown() override { SetFunctionErrorSink(nullptr); }
  static RValue Call(std::string_view name, std::initializer_list<RValue> args = {}) {
    return test::CallFunction(name, args, nullptr, true);
  }
  // Real and Str also check the kind of the result, using the function name as the label.
  static double Real(std::string_view name, std::initializer_list<RValue> args) {
    return test::ExpectReal(Call(name, args), name);
  }
  static std::string Str(std::string_view name, std::initializer_list<RValue> args) {
    return test::ExpectString(Call(name, args), name);
  }
};

TEST_F(MathTest, TableHasTheWholeFamily) {
  const char* names[] = {"is_real",
                         "random",
                         "random_range",
                         "irandom",
                         "irandom_range",
                         "random_set_seed",
                         "random_get_seed",
                         "randomize",
                         "choose",
                         "abs",
                         "sign",
                         "round",
                         "floor",
                         "ceil",
                         "frac",
                         "sqrt",
                         "sqr",
                         "power",
                         "exp",
                         "ln",
                         "log2",
                         "log10",
                         "logn",
                         "sin",
                         "cos",
                         "tan",
                         "arcsin",
                         "arccos",
                         "arctan",
                         "arctan2",
                         "degtorad",
                         "radtodeg",
                         "min",
                         "max",
                         "min3",
                         "max3",
                         "mean",
                         "median",
                         "dot_product",
                         "dot_product_3d",
                         "point_distance",
                         "point_distance_3d",
                         "point_direction",
                         "lengthdir_x",
                         "lengthdir_y",
                         "is_string",
                         "real",
                         "string",
                         "string_format",
                         "chr",
                         "ansi_char",
                         "ord",
                         "string_length",
                         "string_byte_length",
                         "string_pos",
                         "string_copy",
                         "string_char_at",
                         "string_byte_at",
                         "string_delete",
                         "string_insert",
                         "string_lower",
                         "string_upper",
                         "string_repeat",
                         "string_letters",
                         "string_digits",
                         "string_lettersdigits",
                         "string_replace",
                         "string_replace_all",
                         "string_count"};
  // Counting the list guards against an entry being dropped from it unnoticed.
  EXPECT_EQ(std::size(names), 69u);
  for (const char* n : names) EXPECT_GE(FindBuiltinFunction(n), 0) << n;
}

TEST_F(MathTest, GeneratorSequence) {
  // From seed 0 the first draw is 1/2^32 and the seed becomes 1; the next is 134775814/2^32. That
  // fits state = state*134775813 + 1, with the new state divided by 2^32.
  SetRandomSeed(0);
  EXPECT_EQ(Random01(), 1 / 4294967296.0);
  EXPECT_EQ(GetRandomSeed(), 1u);
  EXPECT_EQ(Random01(), 134775814 / 4294967296.0);
  SetRandomSeed(0);
  // Random(n) scales the 32-bit state: with state 1, (1*10)>>32 is 0.
  EXPECT_EQ(Random(10), 0u); // (1 * 10) >> 32
  Call("random_set_seed", {-1.0});
  // -1 is stored as 0xFFFFFFFF and read back as a signed 32-bit value. 4294967298 is 2^32+2, which
  // keeps 2.
  EXPECT_EQ(Real("random_get_seed", {}), -1); // signed 32-bit
  EXPECT_EQ(GetRandomSeed(), 0xFFFFFFFFu);
  Call("random_set_seed", {4294967298.0}); // low 32 bits
  EXPECT_EQ(Real("random_get_seed", {}), 2);

  SetStartSeed(77);
  SeedRandomAtGameStart();
  EXPECT_EQ(GetRandomSeed(), 77u);
  // The start seed is cleared again so later tests do not inherit 77.
  SetStartSeed(std::nullopt);
}

TEST_F(MathTest, RandomRanges) {
  SetRandomSeed(5);
  // 300 draws per function: irandom(2.7) gives 0 to 2 and irandom(-2) gives -2 to 0. The range
  // functions accept their bounds in either order: irandom_range(3,1) gives 1 to 3 and
  // random_range(5,2) stays in [2,5).
  for (int i = 0; i < 300; ++i) {
    const double a = Real("irandom", {2.7});
    EXPECT_TRUE(a == 0 || a == 1 || a == 2) << a;
    const double b = Real("irandom_range", {3.0, 1.0});
    EXPECT_TRUE(b == 1 || b == 2 || b == 3) << b;
    const double c = Real("irandom", {-2.0});
    EXPECT_TRUE(c == -2 || c == -1 || c == 0) << c;
    const double d = Real("random_range", {5.0, 2.0});
    EXPECT_TRUE(d >= 2 && d < 5) << d;
    const double e = Real("random", {10.0});
    EXPECT_TRUE(e >= 0 && e < 10) << e;
  }
  SetRandomSeed(9);
  const RValue picked = Call("choose", {S("a"), S("b"), S("c")});
  // Reseeding with 9 repeats the draw, so Random(3) shows which argument choose picked. choose
  // with no arguments gives 0.
  SetRandomSeed(9);
  EXPECT_EQ(picked.Str(), std::string(1, char('a' + Random(3))));
  EXPECT_EQ(Real("choose", {}), 0);
}

TEST_F(MathTest, NumberFunctions) {
  struct Case {
    const char* name;
    std::vector<double> args;
    double expected;
  } cases[] = {
      {"round", {0.5}, 0},
      {"round", {1.5}, 2},
      {"round", {-2.5}, -2},
      {"round", {2.5}, 2},
      {"round", {3.5}, 4},
      {"sign", {1e-14}, 0},
      {"sign", {-1e-13}, -1},
      {"sign", {2}, 1},
      {"frac", {-1.25}, -0.25},
      {"floor", {-1.5}, -2},
      {"ceil", {1.2}, 2},
      {"abs", {-3}, 3},
      {"sqr", {-3}, 9},
      {"sqrt", {16}, 4},
      {"power", {2, 10}, 1024},
      {"logn", {2, 8}, 3},
      {"log2", {8}, 3},
      {"log10", {1000}, 3},
      {"degtorad", {180}, M_PI},
      {"radtodeg", {M_PI}, 180},
      {"arctan2", {1, 0}, M_PI / 2},
      {"lengthdir_x", {10, 90}, 0},
      {"lengthdir_y", {10, 90}, -10},
      {"lengthdir_x", {10, 180}, -10},
      {"point_direction", {0, 0, 0, 10}, 270},
      {"point_direction", {0, 0, -1, 0}, 180},
      {"point_direction", {0, 0, 1, -1}, 45},
      {"point_direction", {0, 0, 0, 0}, 0},
      {"point_distance", {0, 0, 3, 4}, 5},
      {"point_distance_3d", {0, 0, 0, 2, 3, 6}, 7},
      {"dot_product", {1, 0, 0, 1}, 0},
      {"dot_product", {2, 0, 3, 0}, 1},
      {"dot_product", {0, 0, 3, 0}, 0},
      {"dot_product_3d", {0, 0, 2, 0, 0, -5}, -1},
      {"mean", {1, 2, 6}, 3},
      {"median", {1, 2, 3, 4}, 2},
      {"median", {5, 1, 3}, 3},
      {"median", {}, 0},
      {"min", {3, 1, 2}, 1},
      {"max3", {3, 1, 2}, 3},
  };
  for (const Case& c : cases) {
    std::vector<RValue> args(c.args.begin(), c.args.end());
    const RFunction* f = GetBuiltinFunction(FindBuiltinFunction(c.name));
    RValue result;
    // The routine is called with exactly as many arguments as the case lists, since these
    // functions take any count. The 1e-12 tolerance covers results built from pi.
    f->f_routine(nullptr, nullptr, int32_t(args.size()), result, args.data());
    EXPECT_NEAR(result.Real(), c.expected, 1e-12) << c.name;
  }
  // cos of 90 degrees is not exactly zero in floating point, yet the result has to come out as +0,
  // not -0.
  EXPECT_EQ(std::signbit(Real("lengthdir_x", {10.0, 90.0})), false);
  EXPECT_TRUE(Errors.empty());
}

// Each failure reports exactly one message and still returns the real 0. This covers domain
// errors, exp overflowing at 1000, a negative base with a fractional power, 0 to a negative power
// and logarithm base 1.
TEST_F(MathTest, FailuresReportAndGiveZero) {
  struct Case {
    const char* name;
    std::vector<double> args;
    const char* message;
  } cases[] = {
      {"sqrt", {-1}, "Cannot apply sqrt to negative number."},
      {"exp", {1000}, "Error in function exp()."},
      {"ln", {0}, "Error in function ln()."},
      {"log2", {-1}, "Error in function log2()."},
      {"log10", {-1}, "Error in function log10()."},
      {"arcsin", {2}, "Error in function arcsin()."},
      {"arccos", {-2}, "Error in function arccos()."},
      {"power", {-8, 1.0 / 3}, "Error in function power()."},
      {"power", {0, -1}, "Error in function power()."},
      {"logn", {1, 5}, "Error in function logn()."},
  };
  for (const Case& c : cases) {
    Errors.clear();
    std::vector<RValue> args(c.args.begin(), c.args.end());
    const RFunction* f = GetBuiltinFunction(FindBuiltinFunction(c.name));
    RValue result;
    f->f_routine(nullptr, nullptr, int32_t(args.size()), result, args.data());
    EXPECT_EQ(Errors, std::vector<std::string>{c.message}) << c.name;
    EXPECT_TRUE(result.IsReal() && result.Real() == 0) << c.name;
  }
}

// The chosen argument is returned with its own kind. The cases fit a candidate being compared in
// the kind of the value kept so far. In max3(-1,"z","y"), "z" has real part 0, which is above -1,
// so it is kept; "y" is then compared as text with "z" and loses.
TEST_F(MathTest, MinAndMaxKeepKinds) {
  EXPECT_EQ(Str("max", {S("b"), S("a"), S("c")}), "c");
  EXPECT_EQ(Str("min", {S("b"), S("a"), S("c")}), "a");
  EXPECT_EQ(Str("min", {3.0, S("a")}), "a");  // the string's real part, 0, is below 3
  EXPECT_EQ(Real("min", {-3.0, S("a")}), -3); // but not below -3
  EXPECT_EQ(Real("min", {}), 0);
  EXPECT_EQ(Real("max3", {1.0, S("z"), S("y")}), 1); // the strings' real parts, 0, are not above 1
  EXPECT_EQ(Str("max3", {-1.0, S("z"), S("y")}), "z");
  EXPECT_EQ(Str("median", {3.0, S("x"), 5.0, -1.0}), "x"); // the argument itself; a string's real part is 0
  EXPECT_EQ(Str("min", {S(""), S("b"), 4.0}), "");         // the empty text of 4 is not below ""
  EXPECT_EQ(Real("min", {S("b"), 4.0}), 4);                // the empty text of 4 is below "b"
}

TEST_F(MathTest, Conversions) {
  struct Case {
    double x;
    const char* text;
  } strings[] = {{2, "2"},          {2.5, "2.50"},
                 {-12, "-12"},      {-0.5, "-0.50"},
                 {3.14159, "3.14"}, {1e15, "1000000000000000"},
                 {-0.0, "0"},       {12345678901.5, "1.23E+10"},
                 {NAN, "ERROR"}};
  for (const Case& c : strings) EXPECT_EQ(Str("string", {c.x}), c.text) << c.x;
  EXPECT_EQ(Str("string", {S("as is")}), "as is");
  // string_format takes a total width of 8 and 3 decimals and rounds: 3.14159 becomes "   3.142".
  // A string passes through unchanged.
  EXPECT_EQ(Str("string_format", {3.14159, 8.0, 3.0}), "   3.142");
  EXPECT_EQ(Str("string_format", {-2.0, 0.0, 0.0}), "-2");
  EXPECT_EQ(Str("string_format", {S("x"), 8.0, 3.0}), "x");

  struct Parse {
    const char* text;
    double value;
    bool ok;
  } reals[] = {{" 12.5 ", 12.5, true}, {"", 0, true},      {"  ", 0, true},   {"-3e2", -300, true},
               {"+.5", 0.5, true},     {"7.", 7, true},    {"abc", 0, false}, {"1.2.3", 0, false},
               {"inf", 0, false},      {"0x10", 0, false}, {"1e", 0, false},  {"- 1", 0, false}};
  for (const Parse& p : reals) {
    Errors.clear();
    EXPECT_EQ(Real("real", {S(p.text)}), p.value) << p.text;
    EXPECT_EQ(Errors.empty(), p.ok) << p.text;
    if (!p.ok) {
      EXPECT_EQ(Errors[0], "Error in function real().");
    }
  }
  EXPECT_EQ(Real("real", {4.0}), 4);
  EXPECT_EQ(Real("is_real", {4.0}), 1);
  EXPECT_EQ(Real("is_string", {4.0}), 0);
}

TEST_F(MathTest, CharactersAndBytes) {
  // chr keeps the low 8 bits of its code, 233+256 reads as 233, and maps that byte through a code
  // page to UTF-8.
  EXPECT_EQ(Str("chr", {65.0}), "A");
  EXPECT_EQ(Str("chr", {128.0}), "\xE2\x82\xAC");   // the euro sign of code page 1252
  EXPECT_EQ(Str("chr", {233.0 + 256}), "\xC3\xA9"); // low 8 bits
  EXPECT_EQ(Str("chr", {129.0}), "\xC2\x81");       // undefined in 1252: the control of that number
  // The byte is read in the drawing font's code page: Cyrillic for a font of charset 204.
  SetCharCodePage([] { return 1251; });
  // With code page 1251, byte 198 becomes U+0416. Passing nullptr restores 1252, where the same
  // byte is U+00C6.
  EXPECT_EQ(Str("chr", {198.0}), "\xD0\x96");
  SetCharCodePage(nullptr);
  EXPECT_EQ(Str("chr", {198.0}), "\xC3\x86");
  // ansi_char returns the raw byte, and ord returns the first byte of UTF-8 text, not its code
  // point.
  EXPECT_EQ(Str("ansi_char", {233.0}), "\xE9");
  EXPECT_EQ(Real("ord", {S("\xC3\xA9")}), 0xC3);
  EXPECT_EQ(Real("ord", {S("")}), 0);
  EXPECT_EQ(Real("string_length", {S("h\xC3\xA9llo")}), 5);
  // string_length counts code points, so a four-byte emoji followed by "!" gives 2.
  // string_byte_length counts bytes.
  EXPECT_EQ(Real("string_length", {S("\xF0\x9F\x98\x80!")}), 2);
  EXPECT_EQ(Real("string_byte_length", {S("h\xC3\xA9llo")}), 6);
  EXPECT_EQ(Real("string_byte_at", {S("h\xC3\xA9"), 2.0}), 0xC3);
  // string_byte_at is 1-based, and a position past the end or of 0 gives 0.
  EXPECT_EQ(Real("string_byte_at", {S("abc"), 4.0}), 0);
  EXPECT_EQ(Real("string_byte_at", {S("abc"), 0.0}), 0);
}

TEST_F(MathTest, StringPositionsCountUtf16Units) {
  const RValue e = S("h\xC3\xA9llo");           // hello with e-acute
  const RValue smile = S("a\xF0\x9F\x98\x80z"); // a, U+1F600 (two units), z
  EXPECT_EQ(Real("string_pos", {S("llo"), e}), 3);
  // In "a", U+1F600, "z", the emoji takes units 2 and 3, so "z" is at 4. An empty needle gives 0.
  EXPECT_EQ(Real("string_pos", {S("z"), smile}), 4);
  EXPECT_EQ(Real("string_pos", {S(""), e}), 0);
  EXPECT_EQ(Real("string_pos", {S("q"), e}), 0);
  EXPECT_EQ(Str("string_copy", {e, 2.0, 2.0}), "\xC3\xA9l");
  // A start below 1 is moved to 1 and the count is kept, giving "h" and e-acute. A start past the
  // end gives empty text.
  EXPECT_EQ(Str("string_copy", {e, -5.0, 2.0}), "h\xC3\xA9");
  EXPECT_EQ(Str("string_copy", {e, 9.0, 2.0}), "");
  EXPECT_EQ(Str("string_copy", {e, 4.0, 100.0}), "lo");
  EXPECT_EQ(Str("string_copy", {e, 1.0, 0.0}), "");
  EXPECT_EQ(Str("string_copy", {smile, 2.0, 2.0}), "\xF0\x9F\x98\x80");
  // Starting on the second unit of a surrogate pair yields U+FFFD in its place.
  EXPECT_EQ(Str("string_copy", {smile, 3.0, 2.0}), "\xEF\xBF\xBDz"); // half a pair
  EXPECT_EQ(Str("string_char_at", {e, 2.0}), "\xC3\xA9");
  EXPECT_EQ(Str("string_char_at", {e, 0.0}), "");
  EXPECT_EQ(Str("string_char_at", {e, 6.0}), "");
  // A real's text is empty, so any position in it gives empty text.
  EXPECT_EQ(Str("string_char_at", {12.0, 1.0}), "");
  EXPECT_EQ(Str("string_delete", {e, 2.0, 2.0}), "hlo");
  EXPECT_EQ(Str("string_delete", {e, 4.0, 99.0}), "h\xC3\xA9l");
  // Unlike string_copy, string_delete changes nothing when the start is 0 or past the end.
  EXPECT_EQ(Str("string_delete", {e, 7.0, 1.0}), "h\xC3\xA9llo");
  EXPECT_EQ(Str("string_delete", {e, 0.0, 1.0}), "h\xC3\xA9llo");
  // string_insert counts bytes.
  EXPECT_EQ(Str("string_insert", {S("x"), S("ab"), 2.0}), "axb");
  // A position past the end appends and one below 1 prepends. In "hello" with e-acute, byte 4
  // comes after the two bytes of e-acute.
  EXPECT_EQ(Str("string_insert", {S("x"), S("ab"), 9.0}), "abx");
  EXPECT_EQ(Str("string_insert", {S("x"), S("ab"), -1.0}), "xab");
  EXPECT_EQ(Str("string_insert", {S("x"), e, 4.0}), "h\xC3\xA9xllo");
}

TEST_F(MathTest, StringEditing) {
  // Case mapping covers e-acute but leaves sharp s unchanged.
  EXPECT_EQ(Str("string_upper", {S("abc\xC3\xA9\xC3\x9F")}), "ABC\xC3\x89\xC3\x9F");
  EXPECT_EQ(Str("string_lower", {S("ABC\xC3\x89")}), "abc\xC3\xA9");
  EXPECT_EQ(Str("string_upper", {S("mIxEd 1")}), "MIXED 1");
  EXPECT_EQ(Str("string_repeat", {S("ab"), 3.0}), "ababab");
  EXPECT_EQ(Str("string_repeat", {S("ab"), -1.0}), "");
  // An impossible length gives empty text and the single message checked next; a negative count
  // just gives empty text.
  EXPECT_EQ(Str("string_repeat", {S("ab"), 1e12}), "");
  EXPECT_EQ(Errors, std::vector<std::string>{"String too long."});
  // Only ASCII letters and digits are kept; e-acute and "-" are dropped.
  EXPECT_EQ(Str("string_letters", {S("a1\xC3\xA9-B")}), "aB");
  EXPECT_EQ(Str("string_digits", {S("a1\xC3\xA9-2")}), "12");
  EXPECT_EQ(Str("string_lettersdigits", {S("a1\xC3\xA9-B")}), "a1B");
  EXPECT_EQ(Str("string_replace", {S("a-b-c"), S("-"), S("+")}), "a+b-c");
  EXPECT_EQ(Str("string_replace_all", {S("a-b-c"), S("-"), S("--")}), "a--b--c");
  // Replacement text is not scanned again, so three "a"s become exactly six. An empty pattern
  // leaves the text alone.
  EXPECT_EQ(Str("string_replace_all", {S("aaa"), S("a"), S("aa")}), "aaaaaa");
  EXPECT_EQ(Str("string_replace_all", {S("abc"), S(""), S("x")}), "abc");
  // Matches do not overlap: "aa" is counted twice in "aaaa" and once in "aaa". An empty needle
  // counts 0.
  EXPECT_EQ(Real("string_count", {S("aa"), S("aaaa")}), 2);
  EXPECT_EQ(Real("string_count", {S("aa"), S("aaa")}), 1);
  EXPECT_EQ(Real("string_count", {S(""), S("aaa")}), 0);
}

} // namespace
} // namespace vl
