#pragma once
// Runs the project's programs from end-to-end tests.

#include <string>

namespace vl::test {

struct RProcessResult {
  int status = -1; // exit status
  std::string out; // standard output
  std::string err; // standard error
};

// Runs a shell command line; its output is captured.
RProcessResult RunCommand(const std::string& command);
// Path of a program built by the project (vlrun, vlpack).
std::string BuiltProgram(const std::string& name);
// Path of a file in the source tree.
std::string SourceFile(const std::string& relative);
// Quotes a path for the shell.
std::string Quote(const std::string& path);
// Packs the project folder with vlpack into work/game.vlg and plays it headless in the folder work,
// with its temporary files and its registry there and the software renderer's vector width pinned,
// so that pixels do not depend on the CPU. A packing failure is returned as the result (its status and
// messages).
RProcessResult PackAndPlayHeadless(const std::string& project, const std::string& work,
                                   const std::string& options);
// The same for a project given as the text of its game.json, written to work/game.
RProcessResult PlayProjectHeadless(const std::string& json, const std::string& work,
                                   const std::string& options);

} // namespace vl::test
