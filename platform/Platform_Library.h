#pragma once
// Shared libraries: the runner's own optional dependencies, opened when first needed so that a
// facility a run may never use (a window, MIDI) adds nothing to the start of every run, and the
// libraries a game calls into, opened by path and closed when the game frees them.

#include <memory>
#include <span>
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

// A library a game calls into, opened from that file (a name without a folder is looked for in
// the working folder, never in the system's); null with the loader's reason in error. Every open
// is matched by one CloseLibrary.
void* OpenLibraryFile(const std::string& path, std::string& error);
void CloseLibrary(void* library);

// One argument or result of a call into a game's library: a 64-bit real or a pointer to
// zero-terminated bytes.
union RForeignValue {
  double fv_real;
  const char* fv_text;
};

// A function of a game's library with its shape fixed once: up to 16 arguments, each a real or a
// string, and a real or string result, called with the platform's C convention. A crash inside the
// function ends the process with "vlrun: crashed in FUNCTION of LIBRARY" and status 3; crashes
// anywhere else go to the handlers there were before.
class TForeignFunction {
public:
  virtual ~TForeignFunction() = default;
  // Null, with the reason in error, when the shape cannot be called here.
  static std::unique_ptr<TForeignFunction> Make(void* address, std::span<const bool> stringargs,
                                                bool stringresult, std::string function, std::string library,
                                                std::string& error);
  // args holds one value per argument, of the kind the shape gives it.
  virtual RForeignValue Call(const RForeignValue* args) const = 0;
};

} // namespace vl
