#include "library/Function_Game.h"
#include "script/Code_Error.h"
#include "script/Dll_Function.h"
#include "tests/library/File_Test_Support.h"
#include "tests/library/Function_Test_Support.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>

namespace vl {
namespace {

namespace fs = std::filesystem;

const std::string kLibrary1 = VL_TEST_DLL_1;
const std::string kLibrary2 = VL_TEST_DLL_2;

RValue S(std::string_view s) {
  return RValue(s);
}
RValue R(double v) {
  return RValue(v);
}

class ExternalFunctions : public test::CFileFunctionTest {
protected:
  void SetUp() override {
    static const bool registered = (Register_Function_Game(), true);
    (void)registered;
    CFileFunctionTest::SetUp();
    Dlls().Clear();
    ClearError();
  }
  void TearDown() override {
    Dlls().Clear();
    Dlls().dt_programfolder.clear();
    Dlls().dt_tempfolder.clear();
    ClearError();
    CFileFunctionTest::TearDown();
  }
  // A function taking any count, called with exactly these arguments.
  static RValue Call(const char* function, std::vector<RValue> args) {
    const size_t n = args.size();
    return CallBuiltin(function, std::move(args), n);
  }
  // The error text a library call left, taken.
  static std::string TakeError() {
    std::string text = ErrorText();
    ClearError();
    return text;
  }
};

// Every shape of up to four real or string arguments, with either result, bound and called as code
// does; the library describes what it received.
TEST_F(ExternalFunctions, EveryShapeOfUpToFourArgumentsWithEitherResult) {
  const char* shapes[] = {"",     "r",    "s",    "rr",   "rs",   "sr",   "ss",   "rrr",
                          "rrs",  "rsr",  "rss",  "srr",  "srs",  "ssr",  "sss",  "rrrr",
                          "rrrs", "rrsr", "rrss", "rsrr", "rsrs", "rssr", "rsss", "srrr",
                          "srrs", "srsr", "srss", "ssrr", "ssrs", "sssr", "ssss"};
  for (const std::string shape : shapes) {
    std::vector<RValue> types, args{R(0)};
    std::string text = shape.empty() ? "none" : "";
    double folded = shape.empty() ? -1 : 0;
    for (size_t i = 0; i < shape.size(); ++i) {
      const int place = int(i) + 1;
      types.push_back(R(shape[i] == 's' ? 1 : 0));
      if (shape[i] == 's') {
        const std::string value(i + 1, char('a' + i));
        args.push_back(S(value));
        text += "s" + value + ";";
        folded += double(value.size()) * 100 * place;
      } else {
        const double value = 1.5 * place;
        args.push_back(R(value));
        char put[32];
        std::snprintf(put, sizeof put, "r%g;", value);
        text += put;
        folded += value * place;
      }
    }
    for (const bool stringresult : {true, false}) {
      std::vector<RValue> define{S(kLibrary1), S((stringresult ? "text_" : "real_") + shape),
                                 R(stringresult ? 1 : 0), R(stringresult ? 1 : 0), R(double(shape.size()))};
      define.insert(define.end(), types.begin(), types.end());
      const RValue id = Call("external_define", define);
      ASSERT_GE(id.Real(), 0) << shape;
      args[0] = id;
      const RValue result = Call("external_call", args);
      if (stringresult)
        EXPECT_EQ(test::ExpectString(result, shape), text) << shape;
      else
        EXPECT_EQ(test::ExpectReal(result, shape), folded) << shape;
      // The numbered forms bind the same shapes, always cdecl.
      std::vector<RValue> numbered{S(kLibrary1), S((stringresult ? "text_" : "real_") + shape)};
      numbered.insert(numbered.end(), types.begin(), types.end());
      numbered.push_back(R(stringresult ? 1 : 0));
      args[0] = Call(("external_define" + std::to_string(shape.size())).c_str(), numbered);
      EXPECT_EQ(Call(("external_call" + std::to_string(shape.size())).c_str(), args).Str(), result.Str())
          << shape;
    }
  }
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(ErrorText(), "");
}

TEST_F(ExternalFunctions, ManyRealArguments) {
  std::array<int32_t, 17> reals{};
  const int32_t id16 = DefineDllFunction(kLibrary1, "weighted16", kDllCdecl, kDllReal, 16, reals.data());
  ASSERT_GE(id16, 0);
  std::vector<RValue> args;
  double expected = 0;
  for (int i = 1; i <= 16; ++i) {
    args.push_back(R(i * 0.5));
    expected += i * 0.5 * i;
  }
  RValue result;
  CallDllFunction(id16, 16, args.data(), result);
  EXPECT_EQ(result.Real(), expected);

  const RValue id5 = Call("external_define5", {S(kLibrary1), S("weighted5"), R(0)});
  EXPECT_EQ(Call("external_call5", {id5, R(1), R(1), R(1), R(1), R(2)}).Real(), 20);
  const RValue id8 = Call("external_define8", {S(kLibrary1), S("weighted8"), R(0)});
  EXPECT_EQ(Call("external_call8", {id8, R(1), R(0), R(0), R(0), R(0), R(0), R(0), R(1)}).Real(), 9);
  // A declared real takes a string value as 0, a declared string takes a real as empty text.
  EXPECT_EQ(Call("external_call5", {id5, S("7"), R(1), R(0), R(0), R(0)}).Real(), 2);
  const RValue text = Call("external_define1", {S(kLibrary1), S("text_s"), R(1), R(1)});
  EXPECT_EQ(Call("external_call1", {text, R(5)}).Str(), "s;");
}

// The library's buffer is copied at once: a later call reusing it leaves earlier results alone.
TEST_F(ExternalFunctions, StringResultsAreCopiedAndNullIsEmpty) {
  const RValue repeat = Call("external_define2", {S(kLibrary1), S("repeat"), R(1), R(0), R(1)});
  for (const double length : {0.0, 1.0, 255.0, 100000.0}) {
    const RValue r = Call("external_call2", {repeat, S("x"), R(length)});
    EXPECT_EQ(r.Str(), std::string(size_t(length), 'x'));
  }
  const RValue first = Call("external_call2", {repeat, S("a"), R(3)});
  const RValue second = Call("external_call2", {repeat, S("b"), R(2)});
  EXPECT_EQ(first.Str(), "aaa");
  EXPECT_EQ(second.Str(), "bb");
  const RValue nothing = Call("external_define0", {S(kLibrary1), S("nothing"), R(1)});
  EXPECT_EQ(test::ExpectString(Call("external_call0", {nothing}), "nothing"), "");
  // Text passes as its UTF-8 bytes, both ways.
  const RValue echo = Call("external_define1", {S(kLibrary1), S("text_s"), R(1), R(1)});
  EXPECT_EQ(Call("external_call1", {echo, S("h\xC3\xA9llo \xE2\x98\x83")}).Str(),
            "sh\xC3\xA9llo \xE2\x98\x83;");
  const RValue bytes = Call("external_define1", {S(kLibrary1), S("bytes"), R(1), R(0)});
  EXPECT_EQ(Call("external_call1", {bytes, S("\xC3\xA9")}).Real(), 2);
}

TEST_F(ExternalFunctions, DefineErrors) {
  struct RCase {
    std::vector<RValue> args;
    const char* message;
    double result;
  };
  const RCase cases[] = {
      {{S("no_such.dll"), S("f"), R(0), R(0), R(0)}, "Error defining an external function.", -1},
      {{S(kLibrary1), S("no_such_export"), R(0), R(0), R(0)}, "Error defining an external function.", -1},
      {{S(kLibrary1), S("add"), R(0), R(0)}, "Wrong number of arguments to external_define()", 0},
      {{S(kLibrary1), S("add"), R(0), R(0), R(2), R(0)}, "Wrong number of arguments to external_define()", 0},
      {{S(kLibrary1), S("weighted5"), R(0), R(0), R(5), R(0), R(0), R(0), R(0), R(1)},
       "DLL functions with more than 4 arguments cannot have string arguments",
       0},
  };
  testing::internal::CaptureStderr();
  for (const RCase& c : cases) {
    EXPECT_EQ(Call("external_define", c.args).Real(), c.result) << c.message;
    EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
  }
  // The missing library is named once on standard error.
  EXPECT_EQ(Call("external_define0", {S("no_such.dll"), S("f"), R(0)}).Real(), -1);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Error defining an external function."});
  EXPECT_EQ(
      testing::internal::GetCapturedStderr(),
      "vlrun: cannot load library no_such.dll: there is no such file, and no no_such.so or libno_such.so "
      "was found in the working folder, beside the game or in the temporary folder\n");
}

// The three call errors only set the error text and leave the real 0.
TEST_F(ExternalFunctions, CallErrorsAndFreeing) {
  const RValue add = Call("external_define2", {S(kLibrary1), S("add"), R(0), R(0), R(0)});
  EXPECT_EQ(Call("external_call2", {add, R(2), R(3)}).Real(), 5);
  EXPECT_EQ(Call("external_call", {R(99), R(1)}).Real(), 0);
  EXPECT_EQ(TakeError(), "Unable to find DLL function with id=99");
  EXPECT_EQ(Call("external_call3", {add, R(1), R(2), R(3)}).Real(), 0);
  EXPECT_EQ(TakeError(), "Calling DLL function with wrong number of arguments.");
  // Freed by its name in another letter case.
  std::string upper = kLibrary1;
  for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  Call("external_free", {S(upper)});
  EXPECT_EQ(Call("external_call2", {add, R(2), R(3)}).Real(), 0);
  EXPECT_EQ(TakeError(), "Calling DLL function - unable to load DLL");
  // Defined again, it loads again under a new id.
  const RValue again = Call("external_define2", {S(kLibrary1), S("add"), R(0), R(0), R(0)});
  EXPECT_GT(again.Real(), add.Real());
  EXPECT_EQ(Call("external_call2", {again, R(2), R(3)}).Real(), 5);
  EXPECT_TRUE(Messages().empty());
  // A function bound with any count (an extension package may declare one) is never called.
  std::array<int32_t, 17> reals{};
  const int32_t any = DefineDllFunction(kLibrary1, "add", kDllCdecl, kDllReal, -1, reals.data());
  ASSERT_GE(any, 0);
  RValue result;
  CallDllFunction(any, 2, std::vector<RValue>{R(1), R(2)}.data(), result);
  EXPECT_EQ(result.Real(), 0);
  EXPECT_EQ(TakeError(), "Calling DLL function with wrong number of arguments.");
}

// A library loaded under one name serves every later name that differs only in case, even where
// the file system would not find that name.
TEST_F(ExternalFunctions, ALoadedLibraryIsReusedByNameInAnotherCase) {
  fs::copy_file(kLibrary1, "Tools.so");
  const RValue add = Call("external_define2", {S("Tools.so"), S("add"), R(0), R(0), R(0)});
  fs::remove("Tools.so");
  const RValue which = Call("external_define0", {S("TOOLS.SO"), S("which"), R(0)});
  EXPECT_GE(add.Real(), 0);
  EXPECT_EQ(Call("external_call0", {which}).Real(), 1);
  EXPECT_TRUE(Messages().empty());
}

// Windows libraries are looked for as native replacements by their stem: "x.so", then "libx.so",
// in the working folder, beside the game, in the temporary folder.
TEST_F(ExternalFunctions, NativeReplacementsOfWindowsLibraries) {
  const fs::path game = scratch.Path() / "game", temp = scratch.Path() / "temp";
  fs::create_directories(game);
  fs::create_directories(temp);
  Dlls().dt_programfolder = game.string();
  Dlls().dt_tempfolder = temp.string();
  auto which = [&](const std::string& dll) {
    const RValue id = Call("external_define0", {S(dll), S("which"), R(0)});
    return id.Real() < 0 ? -1.0 : Call("external_call0", {id}).Real();
  };
  { std::ofstream("pe.dll", std::ios::binary) << "MZ\x90"; }
  testing::internal::CaptureStderr();
  EXPECT_EQ(which("pe.dll"), -1);
  EXPECT_EQ(which("PE.DLL"), -1);
  EXPECT_EQ(
      testing::internal::GetCapturedStderr(),
      "vlrun: cannot load library pe.dll: it is a Windows library, which this build cannot load, and no "
      "pe.so or libpe.so was found in the working folder, beside the game or in the temporary folder\n");
  EXPECT_EQ(Messages().size(), 2u);

  fs::copy_file(kLibrary2, game / "libpe.so");
  EXPECT_EQ(which("pe.dll"), 2);
  // The working folder before the game's; "x.so" before "libx.so"; the temporary folder last.
  fs::copy_file(kLibrary2, game / "a.so");
  fs::copy_file(kLibrary1, "a.so");
  EXPECT_EQ(which("C:\\Games\\A.DLL"), 1);
  fs::copy_file(kLibrary1, game / "b.so");
  fs::copy_file(kLibrary2, game / "libb.so");
  EXPECT_EQ(which("b.dll"), 1);
  fs::copy_file(kLibrary2, temp / "libc.so");
  EXPECT_EQ(which("c"), 2);
  // A library that is not a Windows one loads under its own name, whatever its extension.
  fs::copy_file(kLibrary2, "native.dll");
  EXPECT_EQ(which("native.dll"), 2);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(ExternalFunctions, SecureModeRefusesEveryFunctionFirst) {
  GameData().gd_securemode = true;
  const char* functions[] = {"external_define",  "external_call",    "external_free",    "external_define0",
                             "external_define4", "external_define5", "external_define8", "external_call0",
                             "external_call4",   "external_call8"};
  for (const char* f : functions) {
    const int32_t argnumb = GetBuiltinFunction(FindBuiltinFunction(f))->f_argnumb;
    CallBuiltin(f, {S(kLibrary1), S("add"), R(0), R(0), R(2), R(0), R(0)}, argnumb < 0 ? 7 : size_t(argnumb));
    EXPECT_EQ(Messages(), std::vector<std::string>{"In secure mode you cannot use DLLs"}) << f;
  }
}

TEST_F(ExternalFunctions, ACrashInsideALibraryIsNamed) {
  const RValue crash = Call("external_define0", {S(kLibrary1), S("crash"), R(0)});
  ASSERT_GE(crash.Real(), 0);
  EXPECT_EXIT(Call("external_call0", {crash}), testing::ExitedWithCode(3),
              "vlrun: crashed in crash of .*vl_test_dll_1\\.so");
}

} // namespace
} // namespace vl
