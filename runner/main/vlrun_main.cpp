#include "platform/Platform_Backend.h"
#include "platform/backend/sdl/Platform_Sdl.h"
#include "runner/Runner_Form.h"
#include "vlrun_build.h"

int main(int argc, char** argv) {
  return vl::RunnerMain(argc, argv, vl::ProgramBackends(), {VL_COMMIT, VL_BUILD_TYPE, vl::SdlVersion});
}
