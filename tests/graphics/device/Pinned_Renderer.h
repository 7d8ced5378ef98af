#pragma once
// Tests that compare images draw on llvmpipe with the same code generation on every CPU.

#include <cstdlib>

namespace vl::test {

inline void PinSoftwareRenderer() {
  setenv("LP_NATIVE_VECTOR_WIDTH", "128", 1);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  setenv("GALLIUM_DRIVER", "llvmpipe", 1);
}

} // namespace vl::test
