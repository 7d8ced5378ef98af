/*
 * Reads a file whole in binary mode, giving nothing when it cannot be opened or the stream reports
 * a failed read.
 */
#include "platform/Platform_File.h"

#include <fstream>
#include <iterator>

namespace vl {

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return bytes;
}

} // namespace vl
