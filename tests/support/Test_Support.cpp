/*
 * Implements the shared test helpers: a scratch folder under the system temporary folder that
 * exists for the life of its TScratchDir, plus reading a whole file, pointing a process's settings
 * and current folder at one place, emptying a folder and splitting text into lines.
 */
#include "tests/support/Test_Support.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace vl::test {

TScratchDir::TScratchDir() {
  std::random_device rd;
  // Draws random suffixes until one names nothing yet, so the folder is new when it is chosen.
  do {
    m_path = std::filesystem::temp_directory_path() / ("vltest_" + std::to_string(rd()));
  } while (std::filesystem::exists(m_path));
  std::filesystem::create_directories(m_path);
}

TScratchDir::~TScratchDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(m_path, ec);
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void ConfineToFolder(const std::filesystem::path& folder) {
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
    setenv(name, folder.c_str(), 1);
  std::filesystem::current_path(folder);
}

void EmptyFolder(const std::filesystem::path& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    std::filesystem::remove_all(entry.path());
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

} // namespace vl::test
