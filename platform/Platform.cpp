/*
 * Hands out the program's services: the bundle given to InstallServices while one is set,
 * otherwise a headless bundle built on first use and kept for the rest of the program.
 */
#include "platform/Platform.h"

#include "platform/Platform_Backend.h"

namespace vl {

namespace {

TServices& Fallback() {
  static const std::unique_ptr<TServices> services = CreateHeadlessServices();
  return *services;
}

TServices* Installed = nullptr;

} // namespace

void InstallServices(TServices* services) {
  Installed = services;
}

TServices& Services() {
  return Installed ? *Installed : Fallback();
}

const RBackend* FindBackend(std::span<const RBackend> backends, std::string_view name) {
  for (const RBackend& backend : backends)
    if (name == backend.bk_name) return &backend;
  return nullptr;
}

int32_t DesktopDepth(int32_t bits) {
  // Example: 24 or 32 bits give 32; 16 stays 16.
  return bits >= 24 ? 32 : bits;
}

} // namespace vl
