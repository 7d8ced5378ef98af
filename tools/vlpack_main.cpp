// vlpack: builds a game file from a project folder.
#include "platform/Platform_Os.h"
#include "platform/Platform_Process.h"
#include "tools/writer/Project_Check.h"
#include "tools/writer/Project_New.h"
#include "tools/writer/Project_Reader.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// The runner's built-in functions, compiled in as initializers; CheckProject checks function
// actions against them.
constexpr vl::RBuiltinName kBuiltins[] = {
#include "Builtin_Table.inc"
};

// The runner's texts break lines with CR (and CR LF); a terminal wants LF.
std::string TerminalText(const std::string& text) {
  // A CR becomes LF and an LF right after it is skipped; a lone LF stays as it is: "a\r\nb\rc"
  // gives "a\nb\nc".
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// "wrote FILE: 3 sprites, 1 sound, 2 rooms, 1.2 MB": what the game holds, by kind, and its size.
std::string Summary(const vl::RGameProject& game, const std::string& output) {
  // Counts only the slots that hold a resource, so empty slots in a list are not reported.
  const auto present = [](const auto& list) {
    return size_t(
        std::count_if(list.begin(), list.end(), [](const auto& entry) { return entry.has_value(); }));
  };
  const std::pair<size_t, const char*> kinds[] = {{present(game.gp_sprites), "sprite"},
                                                  {present(game.gp_sounds), "sound"},
                                                  {present(game.gp_backgrounds), "background"},
                                                  {present(game.gp_paths), "path"},
                                                  {present(game.gp_scripts), "script"},
                                                  {present(game.gp_fonts), "font"},
                                                  {present(game.gp_timelines), "time line"},
                                                  {present(game.gp_objects), "object"},
                                                  {present(game.gp_rooms), "room"}};
  std::string text = "wrote " + output + ":";
  // Kinds with none are left out; each listed kind ends with a comma, singular for 1, and the size
  // follows the last one.
  for (const auto& [count, kind] : kinds)
    if (count) text += " " + std::to_string(count) + " " + kind + (count == 1 ? "," : "s,");
  std::error_code ec;
  const double bytes = double(std::filesystem::file_size(output, ec));
  char size[32];
  // Below a million bytes the size is in whole kilobytes rounded up, so 1500 bytes prints 2 KB;
  // from a million on it is megabytes with one decimal, so 1234567 prints 1.2 MB.
  if (bytes < 1e6)
    std::snprintf(size, sizeof size, " %.0f KB", std::ceil(bytes / 1e3));
  else
    std::snprintf(size, sizeof size, " %.1f MB", bytes / 1e6);
  return text + size;
}

// Plays the game with the vlrun beside vlpack, else the one on PATH, giving it `options` before the
// game, and waits for it to end.
int Play(const std::string& game, std::vector<std::string> options) {
  const std::filesystem::path beside = std::filesystem::path(vl::ExecutablePath()).parent_path() / "vlrun";
  std::error_code ec;
  // The check goes through an error_code, so a failing exists call falls back to vlrun on PATH
  // instead of throwing.
  const std::string vlrun = std::filesystem::exists(beside, ec) ? beside.string() : "vlrun";
  std::string why;
  // The argument list becomes vlrun, then the caller's options, then the game as an absolute path.
  options.insert(options.begin(), vlrun);
  options.push_back(std::filesystem::absolute(game).string());
  const int pid = vl::SpawnProgram(options, why);
  if (pid < 0) {
    std::fprintf(stderr, "vlpack: cannot start %s: %s\n", vlrun.c_str(), why.c_str());
    return 1;
  }
  while (vl::ProgramRunning(pid)) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  std::string project, output, runner;
  bool nocheck = false;
  CLI::App app{"vlpack builds a game file from a project folder (game.json and the files it names).",
               "vlpack"};
  app.footer("Examples:\n  vlpack examples/hello -o hello.vlg            a game file for vlrun\n"
             "  vlpack examples/hello -o hello --runner vlrun  one executable that is the whole game\n\n"
             "Before writing, vlpack compiles all code as vlrun would and checks that function actions\n"
             "and resource indices name what exists; each problem is shown with its file, line and key.\n\n"
             "Exit status: 0 written, 1 the project or the output failed, 2 wrong command line.");
  std::string fresh;
  app.add_option("--new", fresh,
                 "Write a small project to start from into the new folder DIR (a room, a player moved by "
                 "the arrow keys, its sprite, a sound and a font, with comments) and exit");
  bool run = false;
  app.add_flag("--run", run,
               "Play the game with vlrun once it is written; the words after -- are vlrun's options");
  app.add_option("PROJECT", project, "The project folder");
  app.add_option("-o,--output", output, "The game file to write");
  app.add_option("--runner", runner, "Append the game to a copy of this runner executable");
  app.add_flag("--no-check", nocheck,
               "Write the game even when its code does not compile (to try the runner's own messages)");
  bool strict = false;
  app.add_flag("--warnings-as-errors", strict, "Write nothing when there are warnings");
  app.set_version_flag("--version", "vlpack 0.1.0");
  // The words after "--" are for vlrun.
  int ownArgc = argc;
  // Only the words before the first "--" go to CLI11: for vlpack p -o g --run -- -x, ownArgc is 5
  // and argv[0] to argv[4] are parsed.
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--") {
      ownArgc = i;
      break;
    }
  try {
    app.parse(ownArgc, argv);
  } catch (const CLI::ParseError& e) {
    // app.exit prints the help, version or error; help and version give status 0, any other parse
    // error status 2.
    return app.exit(e) == 0 ? 0 : 2;
  }
  // --new is handled before PROJECT and -o are checked, so a --new run needs neither.
  if (!fresh.empty()) {
    std::string error;
    if (!vl::WriteNewProject(fresh, error)) {
      std::fprintf(stderr, "vlpack: %s\n", error.c_str());
      return 1;
    }
    std::printf("wrote a new project in %s: pack it with vlpack %s -o game.vlg\n", fresh.c_str(),
                fresh.c_str());
    return 0;
  }
  // A missing PROJECT or output is a command line error, exit status 2.
  if (project.empty() || output.empty()) {
    std::fprintf(stderr, "vlpack: PROJECT and -o GAME are required\nRun with --help for more information.\n");
    return 2;
  }
  vl::RGameProject game;
  vl::RProjectSource source;
  std::string error;
  // source keeps where each key was read from; PlacedMessage uses it to place problems that have
  // no code file.
  if (!vl::ReadProject(project, game, error, &source)) {
    std::fprintf(stderr, "vlpack: %s\n", error.c_str());
    return 1;
  }
  // --no-check skips every check, warnings and errors alike.
  if (!nocheck) {
    const std::vector<vl::RProjectProblem> problems = vl::CheckProject(game, kBuiltins);
    size_t stopping = 0;
    for (const vl::RProjectProblem& p : problems) {
      // An error in a code file is named where editors jump to: FILE:LINE:COLUMN, the key path after.
      const std::string text = p.pp_file.empty() ? vl::PlacedMessage(source, p.pp_place, p.pp_message)
                                                 : p.pp_file + ":" + std::to_string(p.pp_line) + ":" +
                                                       std::to_string(p.pp_column) + ": " + p.pp_what + " (" +
                                                       p.pp_place + ")";
      std::fprintf(stderr, "vlpack: %s\n", TerminalText(text).c_str());
      // Errors always stop the write, warnings only with --warnings-as-errors: two warnings and
      // one error count 1 without the flag and 3 with it.
      stopping += !p.pp_warning || strict;
    }
    if (stopping) {
      std::fprintf(stderr, "vlpack: %zu problem%s; nothing written\n", stopping, stopping == 1 ? "" : "s");
      return 1;
    }
  }
  // With runner empty a plain game file is written; otherwise the game is appended to a copy of
  // the runner.
  if (!vl::WriteGameFile(game, output, runner, error)) {
    std::fprintf(stderr, "vlpack: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s\n", Summary(game, output).c_str());
  if (run) {
    // Flushed so the summary appears before vlrun writes to the same terminal.
    std::fflush(stdout);
    // The words after "--" go to vlrun; with no "--", ownArgc equals argc and the list is empty.
    return Play(output, std::vector<std::string>(argv + std::min(ownArgc + 1, argc), argv + argc));
  }
  return 0;
}
