/*
 * Runs shell commands for tests and returns their exit status and captured output. It also builds
 * paths under the build and source directories fixed at compile time. A project is run by first
 * packing it with vlpack into work/game.vlg and then running that file headless with vlrun inside
 * the work folder.
 */
#include "tests/support/Test_Process.h"

#include "tests/support/Test_Support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace vl::test {

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

} // namespace

std::string Quote(const std::string& path) {
  std::string q = "'";
  // Wraps the path in single quotes for the shell and writes each quote as '\''; for example, it's
  // becomes 'it'\''s'.
  for (char c : path) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

RProcessResult RunCommand(const std::string& command) {
  TScratchDir dir;
  const std::string out = dir / "out", err = dir / "err";
  // Output and errors go to files in a scratch directory, which are read back before the directory
  // goes away.
  const int raw = std::system((command + " >" + Quote(out) + " 2>" + Quote(err)).c_str());
  RProcessResult r;
  // A command ended by a signal reports -1.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = ReadAll(out);
  r.err = ReadAll(err);
  return r;
}

std::string BuiltProgram(const std::string& name) {
  return std::string(VL_BINARY_DIR) + "/" + name;
}
std::string SourceFile(const std::string& relative) {
  return std::string(VL_SOURCE_DIR) + "/" + relative;
}

RProcessResult PackAndPlayHeadless(const std::string& project, const std::string& work,
                                   const std::string& options) {
  const std::string game = work + "/game.vlg";
  const RProcessResult packed =
      RunCommand(Quote(BuiltProgram("vlpack")) + " " + Quote(project) + " -o " + Quote(game));
  // A failed pack is returned as it is, and nothing is run.
  if (packed.status != 0) return packed;
  // TMPDIR and XDG_CONFIG_HOME point into work, so the run's temporary and config files stay
  // there.
  return RunCommand("cd " + Quote(work) + " && env TMPDIR=" + Quote(work) + " XDG_CONFIG_HOME=" +
                    Quote(work + "/config") + " LP_NATIVE_VECTOR_WIDTH=128 LIBGL_ALWAYS_SOFTWARE=1 " +
                    Quote(BuiltProgram("vlrun")) + " --headless " + options + " " + Quote(game));
}

RProcessResult PlayProjectHeadless(const std::string& json, const std::string& work,
                                   const std::string& options) {
  const std::filesystem::path folder = std::filesystem::path(work) / "game";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "game.json") << json;
  return PackAndPlayHeadless(folder.string(), work, options);
}

} // namespace vl::test
