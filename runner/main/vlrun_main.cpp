#include "platform/Platform_Backend.h"
#include "platform/backend/sdl/Platform_Sdl.h"
#include "runner/Runner_Form.h"
#include "vlrun_build.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's record of dynamic thread-local storage goes stale on this C library when the GL
// driver's modules are loaded at run time: its leak check then reads a block that is not there and
// crashes (valgrind finds nothing wrong with the program). The leak check still scans every
// thread's stack and static storage.
extern "C" const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
#endif

int main(int argc, char** argv) {
  return vl::RunnerMain(argc, argv, vl::ProgramBackends(), {VL_COMMIT, VL_BUILD_TYPE, vl::SdlVersion});
}
