/*
 * Opens a shared library by name and major version, binds functions from it, and checks the error
 * text when the library or a function is missing.
 */
#include "platform/Platform_Library.h"

#include <gtest/gtest.h>

namespace vl {
namespace {

// zlib is always present: the runner itself links it.
TEST(SharedLibrary, OpensByNameAndVersionAndFindsFunctions) {
  std::string error;
  void* zlib = OpenSharedLibrary("z", 1, error);
  ASSERT_NE(zlib, nullptr) << error;
  using TVersion = const char* (*)();
  TVersion version = nullptr;
  EXPECT_TRUE(BindSymbol(zlib, "zlibVersion", version, error));
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version()[0], '1');
  // A failed bind leaves the pointer null and puts the reason in error.
  EXPECT_FALSE(BindSymbol(zlib, "no_such_function", version, error));
  EXPECT_EQ(version, nullptr);
  EXPECT_EQ(error, "missing function no_such_function");
}

TEST(SharedLibrary, AMissingLibraryGivesTheReason) {
  std::string error;
  EXPECT_EQ(OpenSharedLibrary("vl_no_such_library", 7, error), nullptr);
  // The reason names the file tried, lib plus name, .so, then the version.
  EXPECT_NE(error.find("libvl_no_such_library.so.7"), std::string::npos) << error;
  EXPECT_EQ(SharedSymbol(nullptr, "anything"), nullptr);
}

} // namespace
} // namespace vl
