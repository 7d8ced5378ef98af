#include "platform/Platform_Library.h"

#include <dlfcn.h>

namespace vl {

void* OpenSharedLibrary(const char* soname, std::string& error) {
  // Local: the library's names stay out of the way of other libraries loaded later.
  void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* reason = dlerror();
    error = reason ? reason : std::string("cannot open ") + soname;
  }
  return library;
}

void* SharedSymbol(void* library, const char* name) {
  return library ? dlsym(library, name) : nullptr;
}

} // namespace vl
