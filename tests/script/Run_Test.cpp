/*
 * Runs script code against the test world set up by UseTestWorld and checks what RunCode,
 * RunCodeOrError and RunTestCode report. A failure leaves its text in ErrorText and sets
 * ErrorPending, and a later successful run clears both. The stack budget and the loop budget carry
 * over from one run to the next, so the tests that lower them set them again before ending.
 * Variables are also read and written by object index, instance id and scope.
 */
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Main.h"
#include "script/Variable_Class.h"
#include "tests/script/Script_Test_Support.h"

#include <gtest/gtest.h>

namespace vl::test {
namespace {

class Run : public testing::Test {
protected:
  void SetUp() override { UseTestWorld(); }
  // Instance 100001 of the test world, passed as both the first and the second instance of the
  // runs below.
  CInstance* Self() { return AsInstance(TestInstance(100001)); }
};

TEST_F(Run, UncompiledCodeIsAnError) {
  CCode code("a = 1", false);
  RValue result;
  // Compile was never called, so the run is refused.
  EXPECT_FALSE(RunCode(Self(), Self(), code, result));
  EXPECT_NE(ErrorText().find("Internal Error: Executing non-compiled code."), std::string::npos);
}

TEST_F(Run, InstancesAreNeededExceptForConstants) {
  CCode code("a = 1", false), constant("2 * 3", true);
  ASSERT_TRUE(code.Compile());
  ASSERT_TRUE(constant.Compile());
  RValue result;
  // Statements need a first instance, but a constant expression runs with both instances null.
  EXPECT_FALSE(RunCode(nullptr, Self(), code, result));
  EXPECT_NE(ErrorText().find("Internal Error: Executing code for nil instance."), std::string::npos);
  EXPECT_TRUE(RunCode(nullptr, nullptr, constant, result));
  EXPECT_EQ(result.Real(), 6);
}

TEST_F(Run, RunCodeOrErrorLeavesErrorAsResult) {
  CCode code("a = nothing", false);
  ASSERT_TRUE(code.Compile());
  // The result starts as 1.0 so the test can see the failure replace it with the error result,
  // whose text is ERROR.
  RValue result(1.0);
  EXPECT_FALSE(RunCodeOrError(Self(), Self(), code, result));
  EXPECT_EQ(result.Str(), "ERROR");
  EXPECT_TRUE(ErrorPending());
}

TEST_F(Run, EachRunClearsTheLastError) {
  RValue result;
  EXPECT_FALSE(RunTestCode("a = nothing", false, result));
  EXPECT_TRUE(RunTestCode("a = 1", false, result));
  EXPECT_FALSE(ErrorPending());
}

TEST_F(Run, NestedScriptFailureReadsOutermostFirst) {
  RValue result;
  ASSERT_FALSE(RunTestCode("a = outer()", false, result));
  EXPECT_EQ(ErrorText(),
            "In script outer:\rIn script inner:\rError in code at line 2:\r   \nreturn argument0 + \"a\"\r"
            "                      ^\rat position 21: Wrong type of arguments to +.");
}

// Recursion ends with the nesting error once the stack budget is spent, by every kind of call, long
// before the count of nested runs would end it.
TEST_F(Run, RecursionStopsAtTheStackBudget) {
  // 64 << 10 is 64 KiB, too little for 300 nested calls whether the call is returned, assigned to
  // a var, a bare statement or recurse_with().
  SetRunStackBudget(size_t(64) << 10);
  for (const char* text :
       {"return deep(300)", "var n; n = deep(300)", "deep(300)", "return recurse_with()"}) {
    RValue result;
    EXPECT_FALSE(RunTestCode(text, false, result)) << text;
    EXPECT_NE(ErrorText().find("Script calls are nested too deeply."), std::string::npos) << text;
  }
  // 6 << 20 is 6 MiB, enough for deep(300) to finish and return 300.
  SetRunStackBudget(size_t(6) << 20);
  RValue result;
  ASSERT_TRUE(RunTestCode("return deep(300)", false, result));
  EXPECT_EQ(result.Real(), 300);
}

// A loop budget ends endless code in the instruction form and in the tree walker alike, and every run
// after it; without one nothing is counted.
TEST_F(Run, LoopBudgetEndsEndlessCode) {
  for (const char* text :
       {"while (true) {}", "do {} until (false)", "for (i = 0; i < 1; i *= 1) {}",
        "repeat (1000000000000) a = 1", "for (i = 0; i < 1000000000000; i += 1) {}", "return deep(300)"}) {
    for (bool tree : {false, true}) {
      CCode code(text, false);
      ASSERT_TRUE(code.Compile()) << text;
      // Dropping the instruction form makes RunCode walk the tree instead.
      if (tree) code.i_machine.reset();
      SetLoopBudget(200);
      RValue result;
      EXPECT_FALSE(RunCode(Self(), Self(), code, result)) << text << (tree ? " (tree)" : "");
      EXPECT_NE(ErrorText().find("Code ran too long."), std::string::npos) << text << ": " << ErrorText();
      EXPECT_TRUE(LoopBudgetSpent());
      // A spent budget makes every later run fail until SetLoopBudget(-1) removes it.
      EXPECT_FALSE(RunTestCode("a = 1", false, result));
      SetLoopBudget(-1);
    }
  }
  RValue result;
  ASSERT_TRUE(RunTestCode("return deep(300)", false, result));
  EXPECT_FALSE(LoopBudgetSpent());
}

TEST_F(Run, CodeRunsManyTimes) {
  CCode code("n += 1 return n", false);
  ASSERT_TRUE(code.Compile());
  RValue result;
  // n is set once by RunTestCode; each run of the compiled code adds 1 to it, giving 1, 2, then 3.
  ASSERT_TRUE(RunTestCode("n = 0", false, result));
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(RunCode(Self(), Self(), code, result)) << ErrorText();
    EXPECT_EQ(result.Real(), i);
  }
}

TEST_F(Run, StringsBuildAndCompare) {
  RValue result;
  // 2 * 'c' repeats the string, so three copies of 'ab' followed by 'cc' give abababcc.
  ASSERT_TRUE(RunTestCode("s = '' repeat (3) s += 'ab' return s + 2 * 'c'", false, result)) << ErrorText();
  EXPECT_EQ(result.Str(), "abababcc");
  ASSERT_TRUE(RunTestCode("return '\xC3\xA9' > 'z'", false, result)) << ErrorText();
  EXPECT_EQ(result.Real(), 1);
  ASSERT_TRUE(RunTestCode("return '\xF0\x9F\x98\x80' < '\xEF\xBC\xA1'", false, result)) << ErrorText();
  EXPECT_EQ(result.Real(), 1); // a surrogate pair sorts before U+FF21 in code units
}

TEST_F(Run, VariablesOfObjectsAndInstances) {
  const int32_t hp = FindVariableId("hp");
  RValue v;
  EXPECT_TRUE(WriteVariableOf(1, hp, 0, RValue(4.0))); // obj_b: 100002 and 100003
  ASSERT_TRUE(ReadVariableOf(100003, hp, 0, v));
  EXPECT_EQ(v.Real(), 4);
  EXPECT_FALSE(ReadVariableOf(0, hp, 0, v)); // obj_a's first instance, 100001, has none
  // Writing to an id that has no instance still returns true, but nothing can be read back from
  // it.
  EXPECT_TRUE(WriteVariableOf(100999, hp, 0, RValue(1.0)));
  EXPECT_FALSE(ReadVariableOf(100999, hp, 0, v));
  EXPECT_TRUE(WriteVariableOf(7, hp, 0, RValue(1.0))); // an object without instances
  EXPECT_FALSE(WriteVariableOf(SCOPE_NOONE, hp, 0, RValue(1.0)));
  EXPECT_TRUE(WriteVariableOf(SCOPE_ALL, hp, 32001, RValue(2.0)));
  ASSERT_TRUE(ReadVariableOf(SCOPE_ALL, hp, 32001, v));
  EXPECT_EQ(v.Real(), 2);
  EXPECT_FALSE(WriteVariableOf(SCOPE_ALL, FindVariableId("id"), 0, RValue(1.0))); // read-only built-in
}

TEST_F(Run, LongestAcceptedChainsRun) {
  std::string chain = "a = 0";
  // Chains of 3990 terms and 240 parentheses still run, below the nesting limit that stops the far
  // longer ones in the compile tests.
  for (int i = 0; i < 3990; ++i) chain += "+1";
  chain += " return a";
  RValue result;
  ASSERT_TRUE(RunTestCode(chain, false, result)) << ErrorText().substr(0, 200);
  EXPECT_EQ(result.Real(), 3990);
  std::string nested = "a = " + std::string(240, '(') + "1" + std::string(240, ')') + " return a";
  ASSERT_TRUE(RunTestCode(nested, false, result)) << ErrorText().substr(0, 200);
}

} // namespace
} // namespace vl::test
