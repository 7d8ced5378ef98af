#pragma once
// Starting other programs without a shell, and watching them end.

#include <optional>
#include <string>
#include <vector>

namespace vl {

// Starts argv[0] (searched on PATH when it names no folder) with the given arguments in the
// current folder. The process id, or -1 with the reason in `why`.
int SpawnProgram(const std::vector<std::string>& argv, std::string& why);
// Runs argv[0] as SpawnProgram does, waits for it and gives what it wrote to standard output when
// it exits with status 0; nothing when it cannot start, ends otherwise, or writes more than 1 MiB.
std::optional<std::string> RunForOutput(const std::vector<std::string>& argv);
// Whether a program of that name is on PATH.
bool ProgramOnPath(const std::string& name);
// Whether a process started here still runs; an ended one is reaped.
bool ProgramRunning(int pid);
// Opens a file, folder or address with the user's preferred program, giving it parameters when
// there are any. False, with the reason in `why`, when no opener could be started.
bool OpenDocument(const std::string& target, const std::string& parameters, std::string& why);

} // namespace vl
