#include "platform/Platform_Library.h"

#include <dlfcn.h>

namespace vl {

void* OpenSharedLibrary(const char* name, int version, std::string& error) {
  const std::string file = "lib" + std::string(name) + ".so." + std::to_string(version);
  // Local: the library's names stay out of the way of other libraries loaded later.
  void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* reason = dlerror();
    error = reason ? reason : "cannot open " + file;
  }
  return library;
}

void* SharedSymbol(void* library, const char* name) {
  return library ? dlsym(library, name) : nullptr;
}

} // namespace vl
