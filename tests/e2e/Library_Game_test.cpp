#include "tests/support/Test_Process.h"
#include "tests/support/Test_Support.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace vl {
namespace {

namespace fs = std::filesystem;
using namespace test;

// A package whose library file is a native library: its init function runs before the first room,
// its functions are called as code calls them, its final function runs at the end; code binds
// functions of the same library itself; and a crash inside a library names the function and ends
// the run with status 3.
TEST(LibraryGame, PackageAndCodeCallIntoANativeLibrary) {
  TScratchDir dir;
  const fs::path project = dir.Path() / "project";
  fs::create_directories(project);
  fs::copy_file(VL_TEST_DLL_1, project / "tools.dll");
  {
    std::ofstream(project / "game.json") << R"j({
    "extensions": [{"name": "tools", "files": [
      {"file": "tools.dll", "kind": "library", "init": "lib_init", "final": "lib_final", "functions": [
        {"name": "lib_init"}, {"name": "lib_final"}, {"name": "lib_started", "convention": "cdecl"},
        {"name": "plus", "external": "add", "args": 2, "convention": "cdecl"},
        {"name": "echo", "external": " text_s ", "args": 1, "arg_types": ["string"], "returns": "string"},
        {"name": "broken", "external": "no_such_export"}]}]}],
    "objects": [{"name": "obj", "events": [{"type": "create", "actions": [{"code":
      "show_debug_message(lib_started()); show_debug_message(plus(2, 3)); show_debug_message(echo('hi')); show_debug_message(broken()); var f; f = external_define(temp_directory + '\\tools\\TOOLS.DLL', 'text_rs', dll_stdcall, ty_string, 2, ty_real, ty_string); show_debug_message(external_call(f, 4, 'x'))"}]},
      {"type": "step", "actions": [{"code": "if (file_exists('crash')) external_call(external_define0(temp_directory + '\\tools\\tools.dll', 'crash', ty_real))"}]}]}],
    "rooms": [{"name": "rm", "instances": [{"x": 0, "y": 0, "object": "obj"}]}]
  })j";
  }
  const std::vector<std::string> said{"100", "5", "shi;", "0", "r4;sx;"};
  RProcessResult r = PackAndPlayHeadless(project.string(), dir.Path().string(), "--steps 2");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(SplitLines(r.out), said);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(fs::exists(dir.Path() / "final.txt"));

  fs::remove(dir.Path() / "final.txt");
  { std::ofstream(dir.Path() / "crash") << ""; }
  r = PackAndPlayHeadless(project.string(), dir.Path().string(), "--steps 2");
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_EQ(SplitLines(r.out), said);
  EXPECT_NE(r.err.find("vlrun: crashed in crash of "), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir.Path() / "final.txt"));
}

} // namespace
} // namespace vl
