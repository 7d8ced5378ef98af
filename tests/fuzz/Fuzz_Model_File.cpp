// Fuzzes the 3D model file reader: any bytes read without a crash, and a file that fails leaves
// the model empty.
#include "graphics/Graphics_Model.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vl::C3D_Model model;
  const bool read = model.LoadFromText(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!read && !model.Entries().empty()) std::abort();
  return 0;
}
