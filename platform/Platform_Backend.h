#pragma once
// The backends a program is built with: each gives the whole bundle of services, and the command
// line picks one by name.

#include "platform/Platform.h"

#include <memory>
#include <span>
#include <string_view>

namespace vl {

struct RBackend {
  const char* bk_name;
  // Whether the backend's libraries are found here; a display may still be missing.
  bool (*bk_available)();
  // The services, told whether the run is traced; null when they cannot be had (no display).
  std::unique_ptr<TServices> (*bk_create)(bool traced);
};

// The backend of that name in the table, or null.
const RBackend* FindBackend(std::span<const RBackend> backends, std::string_view name);

// The vlrun program's table, the default first: "sdl", then "headless" (drawing off-screen through
// EGL on the virtual clock).
std::span<const RBackend> ProgramBackends();

} // namespace vl
