#pragma once
// Helpers shared by the tests: scratch folders that clean up after themselves, and reading what a
// program wrote.

#include <filesystem>
#include <string>
#include <vector>

namespace vl::test {

class TScratchDir {
public:
  TScratchDir();
  ~TScratchDir();
  const std::filesystem::path& Path() const { return m_path; }
  std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
  std::filesystem::path m_path;
};

// A file's whole contents ("" when it cannot be read).
std::string ReadFile(const std::filesystem::path& file);
// Makes folder the current folder and the home of the user's settings, data and state (XDG_*), so
// that what a game writes, its registry and its drives stay there.
void ConfineToFolder(const std::filesystem::path& folder);
// Removes what folder holds, leaving the folder (it may be the current one).
void EmptyFolder(const std::filesystem::path& folder);
// The lines of a text, without their line ends.
std::vector<std::string> SplitLines(const std::string& text);

} // namespace vl::test
