/*
 * Provides the script functions that run outside programs, open files or addresses with the user's
 * preferred program, and read the game's command-line parameters and environment variables. The
 * parameter list lives in shared library state: SetGameParameters fills it, ResetProgramState
 * empties it, and Parameters refills an empty list with the executable path, so element 0 is
 * always taken as the program. execute_program joins the program and argument text, splits them
 * with SplitCommandLine, maps the program name to a path, spawns it, and can wait for it while
 * calling the host's pump. Secure mode refuses both execution functions before anything is
 * started.
 */
#include "library/Function_Program.h"

#include "library/File_System.h"
#include "library/Function_Math.h"
#include "library/Library_State.h"
#include "platform/Platform_Os.h"
#include "platform/Platform_Path.h"
#include "platform/Platform_Process.h"
#include "script/Builtin.h"
#include "script/Support_Report.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace vl {

// The parameters the game was started with; element 0 is treated as the program itself.
struct RProgramState {
  std::vector<std::string> ps_parameters;
};

namespace {

RProgramState& State() {
  return LibraryState().ls_program.Get();
}

// Refills an empty list on demand, so the list is never empty afterwards and parameter_count never
// underflows; after a reset with no parameters, the count is 0 and parameter 0 is the executable.
const std::vector<std::string>& Parameters() {
  std::vector<std::string>& p = State().ps_parameters;
  if (p.empty()) p.push_back(ExecutablePath());
  return p;
}

bool Blank(char c) {
  return c == ' ' || c == '\t';
}

// Windows programs cannot run here; the game only sees that the program did not start.
bool IsWindowsProgram(std::string_view name) {
  return ChangeCase(RValue(name), false).ends_with(".exe");
}

// True after reporting the error in secure mode, so each caller can simply return.
bool Refused(const std::string& prog) {
  if (!SecureMode()) return false;
  ReportFunctionError("In Secure mode you cannot execute program " + prog);
  return true;
}

// Writes one line to stderr naming the program as split and the reason, and raises a function
// error that names the whole prog text as the game gave it.
void CannotExecute(const std::string& prog, const std::string& name, const std::string& why) {
  std::fprintf(stderr, "vlrun: cannot run %s: %s\n", name.c_str(), why.c_str());
  ReportFunctionError("Cannot execute " + prog);
}

// A name with a folder goes through the path mapping; a bare name is the file in the current folder
// when there is one, as on Windows, else a program on PATH.
std::string ProgramPath(const std::string& name) {
  // Mapped first even for a bare name, because the regular-file test below checks the mapped form.
  const std::string mapped = MapPath(name);
  std::error_code ec;
  if (IsPathName(name)) return mapped;
  // The "./" prefix gives a file found in the current folder a folder part; otherwise the bare
  // name is passed on unchanged.
  return fs::is_regular_file(mapped, ec) ? "./" + mapped : name;
}

void execute_program(RCall& c) {
  const std::string prog(c.Str(0));
  if (Refused(prog)) return;
  // Program and arguments are joined so that quoting in either follows SplitCommandLine; for
  // example prog tool with arg a "b c" gives [tool, a, b c].
  std::vector<std::string> argv = SplitCommandLine(prog + " " + std::string(c.Str(1)));
  if (argv.empty()) return CannotExecute(prog, prog, "no program named");
  if (IsWindowsProgram(argv[0]))
    return CannotExecute(prog, argv[0], "Windows programs do not run on this system");
  argv[0] = ProgramPath(argv[0]);
  std::string why;
  const int pid = SpawnProgram(argv, why);
  if (pid < 0) return CannotExecute(prog, argv[0], why);
  // A wait argument that is not a real, or is below 0.5, returns at once and leaves the program
  // running.
  if (!c.Arg(2).IsReal() || c.Arg(2).Real() < 0.5) return;
  // Polls every 50 ms; the pump, when SetProgramWaitPump has set one, lets the host handle its
  // work while the script is blocked.
  while (ProgramRunning(pid)) {
    if (const auto pump = LibraryState().ls_host.lh_pump) pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// Opens prog (a file, folder or address) with the user's preferred program.
void execute_shell(RCall& c) {
  const std::string prog(c.Str(0)), arg(c.Str(1));
  if (Refused(prog)) return;
  if (IsWindowsProgram(prog)) return CannotExecute(prog, prog, "Windows programs do not run on this system");
  // The mapped path is used only when it exists; otherwise prog goes through unchanged, which lets
  // an address reach OpenDocument.
  const std::string mapped = MapPath(prog);
  std::error_code ec;
  std::string why;
  if (!OpenDocument(fs::exists(mapped, ec) ? mapped : prog, arg, why)) CannotExecute(prog, prog, why);
}

void parameter_count(RCall& c) {
  // Minus one because element 0 is the executable, not a parameter.
  c.Return(double(Parameters().size() - 1));
}

void parameter_string(RCall& c) {
  // A non-real n counts as 0, which returns the executable path; n is rounded, so 1.6 gives
  // parameter 2, and any n out of range gives the empty string.
  const double n = std::nearbyint(c.Arg(0).IsReal() ? c.Arg(0).Real() : 0.0);
  const std::vector<std::string>& p = Parameters();
  c.Return(n >= 0 && n < double(p.size()) ? std::string_view(p[size_t(n)]) : std::string_view());
}

void environment_get_variable(RCall& c) {
  // An unset variable gives the empty string, so unset and empty look the same to the game.
  c.c_result = RValue(GetEnvironment(std::string(c.Str(0))).value_or(""));
}

// Names, handlers and argument signatures that Register_Function_Program hands to
// RegisterBuiltins.
const RBuiltin kProgramFunctions[] = {
    {"execute_program", Builtin<execute_program>, "prog:string, arg:string, wait:any"},
    {"execute_shell", Builtin<execute_shell>, "prog:string, arg:string"},
    {"parameter_count", Builtin<parameter_count>, ""},
    {"parameter_string", Builtin<parameter_string>, "n:any"},
    {"environment_get_variable", Builtin<environment_get_variable>, "name:string"},
};

} // namespace

// Returns an empty vector for an empty or blank-only line. Otherwise the first word is the program
// name and each later word is an argument, where blanks inside quotes do not split.
std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> argv;
  size_t i = 0;
  while (i < line.size() && Blank(line[i])) ++i;
  if (i == line.size()) return argv;
  // The program name: no escapes, quotes only group.
  std::string name;
  bool quoted = false;
  // In the name a backslash is kept literally, so a quoted "C:\Dir Name\x" stays one word with its
  // backslashes.
  for (; i < line.size() && (quoted || !Blank(line[i])); ++i) {
    if (line[i] == '"')
      quoted = !quoted;
    else
      name += line[i];
  }
  argv.push_back(std::move(name));
  for (;;) {
    while (i < line.size() && Blank(line[i])) ++i;
    if (i == line.size()) break;
    std::string arg;
    quoted = false;
    while (i < line.size() && (quoted || !Blank(line[i]))) {
      if (line[i] == '\\') {
        size_t run = 0;
        while (i < line.size() && line[i] == '\\') ++run, ++i;
        const bool beforeQuote = i < line.size() && line[i] == '"';
        // Backslashes escape only before a quote: a run of n becomes n/2 there, and it is kept
        // whole elsewhere. For example, three backslashes then a quote give one backslash and a
        // literal quote, and two then a quote give one backslash and open a quoted part.
        arg.append(beforeQuote ? run / 2 : run, '\\');
        if (beforeQuote && run % 2) arg += line[i++]; // an escaped quote
      } else if (line[i] == '"') {
        // Inside quotes a doubled quote gives one literal quote and the text stays quoted.
        if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          arg += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += line[i++];
      }
    }
    argv.push_back(std::move(arg));
  }
  return argv;
}

// Replaces the whole list; element 0 is then read as the program by parameter_count and
// parameter_string.
void SetGameParameters(std::vector<std::string> parameters) {
  State().ps_parameters = std::move(parameters);
}

// A null pump makes execute_program wait without calling anything.
void SetProgramWaitPump(void (*pump)()) {
  LibraryState().ls_host.lh_pump = pump;
}

void Register_Function_Program() {
  RegisterBuiltins(kProgramFunctions);
}

// The next Parameters call puts the executable path back as element 0.
void ResetProgramState() {
  State().ps_parameters.clear();
}

} // namespace vl
