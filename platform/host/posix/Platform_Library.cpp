#include "platform/Platform_Library.h"

#include <array>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <ffi.h>
#include <unistd.h>
#include <vector>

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

void* OpenLibraryFile(const std::string& path, std::string& error) {
  // A name without a slash would send the loader through the system's library folders.
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* reason = dlerror();
    error = reason ? reason : "cannot open " + file;
  }
  return library;
}

void CloseLibrary(void* library) {
  if (library) dlclose(library);
}

namespace {

// The crash guard. It is installed at the first call into a game's library and stays: installing
// and restoring four handlers around every call would cost more than the calls themselves. Only a
// crash while a library function runs on this thread is ours; any other crash is handed back to
// the handlers there were before (AddressSanitizer's, or the default), which take it when the
// faulting instruction runs again.
constexpr std::array<int, 4> kCrashSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
std::array<struct sigaction, kCrashSignals.size()> PreviousHandlers;
volatile sig_atomic_t Guarding = 0;
std::vector<char> CrashStack;
thread_local const char* volatile GuardedFunction = nullptr;
thread_local const char* volatile GuardedLibrary = nullptr;

void WriteError(const char* text) {
  (void)!write(STDERR_FILENO, text, std::strlen(text));
}

void OnCrash(int signal, siginfo_t* info, void*) {
  if (GuardedFunction) {
    WriteError("vlrun: crashed in ");
    WriteError(GuardedFunction);
    WriteError(" of ");
    WriteError(GuardedLibrary);
    WriteError("\n");
    _exit(3);
  }
  for (size_t i = 0; i < kCrashSignals.size(); ++i)
    sigaction(kCrashSignals[i], &PreviousHandlers[i], nullptr);
  Guarding = 0;
  if (info->si_code <= 0) raise(signal); // sent, not a fault: it does not happen again by itself
}

void Guard() {
  if (Guarding) return;
  // An alternate stack lets the message out after a stack overflow; one already set (the
  // sanitizers set theirs) serves as well.
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
    CrashStack.resize(64 * 1024);
    stack_t ours{};
    ours.ss_sp = CrashStack.data();
    ours.ss_size = CrashStack.size();
    sigaltstack(&ours, nullptr);
  }
  struct sigaction action {};
  action.sa_sigaction = OnCrash;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < kCrashSignals.size(); ++i)
    sigaction(kCrashSignals[i], &action, &PreviousHandlers[i]);
  Guarding = 1;
}

class TFfiFunction final : public TForeignFunction {
public:
  TFfiFunction(void* address, bool stringresult, std::string function, std::string library)
      : ff_address(address), ff_stringresult(stringresult), ff_function(std::move(function)),
        ff_library(std::move(library)) {}

  bool Prepare(std::span<const bool> stringargs) {
    for (size_t i = 0; i < stringargs.size(); ++i)
      ff_types[i] = stringargs[i] ? &ffi_type_pointer : &ffi_type_double;
    return ffi_prep_cif(&ff_cif, FFI_DEFAULT_ABI, unsigned(stringargs.size()),
                        ff_stringresult ? &ffi_type_pointer : &ffi_type_double, ff_types.data()) == FFI_OK;
  }

  RForeignValue Call(const RForeignValue* args) const override {
    // Each argument's union starts with the field its type reads.
    std::array<void*, 16> values{};
    for (unsigned i = 0; i < ff_cif.nargs; ++i) values[i] = const_cast<RForeignValue*>(args + i);
    union {
      ffi_arg fr_word;
      double fr_real;
      void* fr_pointer;
    } result{};
    Guard();
    GuardedFunction = ff_function.c_str();
    GuardedLibrary = ff_library.c_str();
    ffi_call(&ff_cif, FFI_FN(ff_address), &result, values.data());
    GuardedFunction = nullptr;
    RForeignValue out{};
    if (ff_stringresult)
      out.fv_text = static_cast<const char*>(result.fr_pointer);
    else
      out.fv_real = result.fr_real;
    return out;
  }

private:
  mutable ffi_cif ff_cif{};
  std::array<ffi_type*, 16> ff_types{};
  void* ff_address;
  bool ff_stringresult;
  std::string ff_function;
  std::string ff_library;
};

} // namespace

std::unique_ptr<TForeignFunction> TForeignFunction::Make(void* address, std::span<const bool> stringargs,
                                                         bool stringresult, std::string function,
                                                         std::string library, std::string& error) {
  if (!address || stringargs.size() > 16) {
    error = "no such function shape";
    return nullptr;
  }
  auto call = std::make_unique<TFfiFunction>(address, stringresult, std::move(function), std::move(library));
  if (!call->Prepare(stringargs)) {
    error = "the call cannot be prepared";
    return nullptr;
  }
  return call;
}

} // namespace vl
