#pragma once
// Shared libraries opened when first needed: a facility that a run may never use (a window, MIDI)
// then adds nothing to the start of every run.

#include <string>

namespace vl {

// The library `name` of that major version (here the file "lib<name>.so.<version>"), opened for the
// rest of the process; null when it cannot be, with the reason in error.
void* OpenSharedLibrary(const char* name, int version, std::string& error);
// The address of a function the library exports, or null.
void* SharedSymbol(void* library, const char* name);

// Sets one function pointer of a table from the library; false, with the name in error, when the
// library lacks it.
template <class F>
bool BindSymbol(void* library, const char* name, F& to, std::string& error) {
  to = reinterpret_cast<F>(SharedSymbol(library, name));
  if (!to) error = std::string("missing function ") + name;
  return to != nullptr;
}

} // namespace vl
