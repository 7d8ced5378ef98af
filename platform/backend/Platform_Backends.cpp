#include "platform/Platform_Backend.h"
#include "platform/backend/sdl/Platform_Sdl.h"
#include "platform/render/gl/Platform_Gl.h"

namespace vl {

namespace {

bool Always() {
  return true;
}

bool SdlFound() {
  return !SdlVersion().empty();
}

// The headless services draw through the same device as a window does, off-screen.
std::unique_ptr<TServices> CreateHeadlessBackend(bool) {
  std::unique_ptr<TServices> services = CreateHeadlessServices();
  services->sv_render = CreateEglRenderFactory();
  return services;
}

constexpr RBackend kBackends[] = {
    {"sdl", SdlFound, CreateSdlServices},
    {"headless", Always, CreateHeadlessBackend},
};

} // namespace

std::span<const RBackend> ProgramBackends() {
  return kBackends;
}

} // namespace vl
