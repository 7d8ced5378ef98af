/*
 * Compiles small texts into CCode, as statements or as an expression, and checks the error text,
 * the token array and folded constants. ErrorText gives the first error recorded, with its line,
 * the echoed source, a caret and a character position. Compiled code is inspected through Root,
 * Child, i_token and DumpTree, and each node's children lie in one run after it. Deep nesting ends
 * in an error, while a long flat program compiles.
 */
#include "script/Code_Error.h"
#include "script/Code_Main.h"
#include "tests/script/Script_Test_Support.h"

#include <gtest/gtest.h>
#include <string>

namespace vl::test {
namespace {

class Compile : public testing::Test {
protected:
  void SetUp() override { UseTestNames(); }
};

TEST_F(Compile, ErrorTextShowsLineAndCaret) {
  // The source line is split after the \n, so the echoed line keeps that \n and position 6 counts
  // it: \n, b, space, =, space, ;.
  CCode code("a = 1;\r\nb = ;", false);
  ASSERT_FALSE(code.Compile());
  EXPECT_EQ(
      ErrorText(),
      "Error in code at line 2:\r   \nb = ;\r       ^\rat position 6: Unexpected symbol in expression.");
  EXPECT_FALSE(code.i_compiled);
}

TEST_F(Compile, ErrorTextForLinefeedOnlyLines) {
  // With \n alone, the echoed line starts at c, so the ; sits at position 5.
  CCode code("a = 1\nb = 2\nc = ;\nd = 4", false);
  ASSERT_FALSE(code.Compile());
  EXPECT_EQ(ErrorText(),
            "Error in code at line 3:\r   c = ;\r      ^\rat position 5: Unexpected symbol in expression.");
}

TEST_F(Compile, ErrorTextForExpression) {
  CCode code("1 +", true);
  ASSERT_FALSE(code.Compile());
  EXPECT_EQ(ErrorText(), "Error in expression:1 +\r position 3: Unexpected symbol in expression.");
}

TEST_F(Compile, ColumnsCountCharacters) {
  // Each two-byte sequence counts as one character: the 1 sits at position 12, where a byte count
  // would give 14.
  CCode code("s = '\xC3\xA9\xC3\xA9' + 1", false);
  ASSERT_FALSE(code.Compile());
  EXPECT_EQ(ErrorText().substr(ErrorText().rfind('\r') + 1), "at position 12: Wrong type of arguments to +.");
}

TEST_F(Compile, OnlyTheFirstErrorIsKept) {
  CCode code("a = (", false);
  ASSERT_FALSE(code.Compile());
  std::string first = ErrorText();
  // A later RecordError on the same failed code leaves the first message in place.
  RecordError(code, 1, "later");
  EXPECT_EQ(ErrorText(), first);
}

TEST_F(Compile, RecompilingIsAnError) {
  CCode code("a = 1", false);
  ASSERT_TRUE(code.Compile());
  EXPECT_FALSE(code.Compile());
  EXPECT_NE(ErrorText().find("Internal Error: Recompiling compiled code."), std::string::npos);
  EXPECT_TRUE(code.i_compiled);
}

TEST_F(Compile, StringsSpanLines) {
  CCode code("s = \"a\r\nb\"", false);
  ASSERT_TRUE(code.Compile());
  const RToken& assign = code.Child(code.Root(), 0);
  // Child(Root, 0) is the assignment and its child 1 is the string, whose value keeps the CR LF.
  EXPECT_EQ(code.Child(assign, 1).value.Str(), "a\r\nb");
}

TEST_F(Compile, ConstantExpressionKeepsItsValue) {
  CCode constant("c_red + 1", true), varying("c_red + a", true);
  ASSERT_TRUE(constant.Compile());
  ASSERT_TRUE(varying.Compile());
  EXPECT_EQ(constant.i_kind, CCode::kConstant);
  // c_red + 1 folds to 256, so c_red reads 255 under the test names; a variable such as a keeps
  // the code an expression.
  EXPECT_EQ(constant.i_value.Real(), 256);
  EXPECT_EQ(varying.i_kind, CCode::kExpression);
}

TEST_F(Compile, ChildrenAreContiguousAfterTheirParent) {
  CCode code("if (a) { b = 1 c = f3(1, 2, d) } else e = 2", false);
  ASSERT_TRUE(code.Compile());
  for (size_t i = 0; i < code.i_token.size(); ++i) {
    const RToken& n = code.i_token[i];
    // Leaves have no child run; for every other node, the children start after the node's own
    // index and end inside the array.
    if (n.itemnumb == 0) continue;
    EXPECT_GT(n.items, int32_t(i));
    EXPECT_LE(size_t(n.items + n.itemnumb), code.i_token.size());
  }
  EXPECT_EQ(DumpTree(code), "{(if a {(= b 1) (= c (call f3 1 2 d))} (= e 2))}");
}

TEST_F(Compile, DeepNestingIsAnErrorNotACrash) {
  // 100000 levels of parentheses, of + chains and of braces must each end in an error instead of a
  // crash.
  std::string deep = "a = " + std::string(100000, '(') + "1" + std::string(100000, ')');
  CCode code(deep, false);
  EXPECT_FALSE(code.Compile());
  EXPECT_NE(ErrorText().find("Code is nested too deeply."), std::string::npos);

  std::string chain = "a = b";
  for (int i = 0; i < 100000; ++i) chain += "+b";
  CCode longchain(chain, false);
  EXPECT_FALSE(longchain.Compile());
  EXPECT_NE(ErrorText().find("Code is nested too deeply."), std::string::npos);

  std::string blocks = std::string(50000, '{') + std::string(50000, '}');
  CCode nested(blocks, false);
  EXPECT_FALSE(nested.Compile());
}

TEST_F(Compile, LongFlatProgramsCompile) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "a += 1;\n";
  CCode code(text, false);
  EXPECT_TRUE(code.Compile()) << ErrorText();
  // The twenty thousand statements are all direct children of the root, since length alone adds no
  // nesting.
  EXPECT_EQ(code.Root().itemnumb, 20000);
}

TEST_F(Compile, NumbersReadAsDoubles) {
  struct {
    const char* text;
    double value;
  } cases[] = {{"0.3", 0.3}, {"1.2.3", 1.23}, {"$FFFFFFFF", 4294967295.0},
               {"$", 0},     {"007", 7},      {"123456789012345678901234567890", 1.2345678901234568e29}};
  for (const auto& c : cases) {
    CCode code(c.text, true);
    ASSERT_TRUE(code.Compile()) << c.text;
    EXPECT_EQ(code.i_value.Real(), c.value) << c.text;
  }
}

} // namespace
} // namespace vl::test
