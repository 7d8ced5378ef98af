// The same programs as whole processes: vlrun --headless on a packed game whose create event runs the
// program, prints its result and ends the game, against lua5.4 on the program written as a Lua
// programmer writes it. Each side is timed in processor time (user + system of the child) as the best
// of several runs, the sides taking turns; the results must agree. Prints the ratio per program and
// the geometric mean.
// Usage: vl_script_vs_lua [--runs N] [--lua PATH] [--runner PATH]... [--only TEXT] [--keep DIR]
// Every --runner adds a column (e.g. an older build beside the current one); without any, the vlrun
// built beside this program is measured.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A program: the create event of the first instance (obj_main), optionally an object obj_unit with
// a create and a step event, a script fib, and the Lua version.
struct RProgram {
  const char* name;
  const char* main_create;
  // Code of obj_main's step event with number 2, or null when the program has none.
  const char* main_end_step;
  // Null leaves obj_unit without that event; obj_unit is declared either way.
  const char* unit_create;
  const char* unit_step;
  // Body of the script fib; null gives an empty script list.
  const char* fib;
  // Source written to stem.lua and run by the Lua interpreter. Its printed output is the reference
  // the runners' output must match.
  const char* lua;
};

// Each entry prints one value and ends the game. In "10000 instances step" the create event only
// sets up the units, and the step event of obj_main counts 1000 steps before printing and calling
// game_end.
const RProgram kPrograms[] = {
    {"mod and div",
     "var s, i; s = 0; for (i = 0; i < 30000000; i += 1) s = (s + i mod 7 + i div 3) mod 1000003; "
     "show_debug_message(s); game_end()",
     nullptr, nullptr, nullptr, nullptr,
     "local s = 0\n"
     "for i = 0, 29999999 do s = (s + i % 7 + i // 3) % 1000003 end\n"
     "print(s)\n"},
    {"collatz",
     "var total, n, m; total = 0; for (n = 1; n < 100000; n += 1) { m = n; while (m != 1) { "
     "if (m mod 2 == 0) m = m div 2 else m = 3 * m + 1; total += 1 } } "
     "show_debug_message(total); game_end()",
     nullptr, nullptr, nullptr, nullptr,
     "local total = 0\n"
     "for n = 1, 99999 do\n"
     "  local x = n\n"
     "  while x ~= 1 do\n"
     "    if x % 2 == 0 then x = x // 2 else x = 3 * x + 1 end\n"
     "    total = total + 1\n"
     "  end\n"
     "end\n"
     "print(total)\n"},
    {"arrays 1000x1000",
     "var i, j, r, s; for (i = 0; i < 1000; i += 1) for (j = 0; j < 1000; j += 1) "
     "a[i, j] = (i + j) mod 10; s = 0; for (r = 0; r < 20; r += 1) "
     "for (i = 0; i < 1000; i += 1) for (j = 0; j < 1000; j += 1) s += a[i, j]; "
     "show_debug_message(s); game_end()",
     nullptr, nullptr, nullptr, nullptr,
     "local a = {}\n"
     "for i = 1, 1000 do\n"
     "  local row = {}\n"
     "  for j = 1, 1000 do row[j] = (i + j) % 10 end\n"
     "  a[i] = row\n"
     "end\n"
     "local s = 0\n"
     "for r = 1, 20 do\n"
     "  for i = 1, 1000 do\n"
     "    local row = a[i]\n"
     "    for j = 1, 1000 do s = s + row[j] end\n"
     "  end\n"
     "end\n"
     "print(s)\n"},
    {"switch",
     "var c, i; c = 0; for (i = 0; i < 20000000; i += 1) switch (i mod 6) { case 0: c += 1; break; "
     "case 1: c += 3; break; case 2: c -= 1; break; case 3: c += 2; break; default: c += 1 } "
     "show_debug_message(c); game_end()",
     nullptr, nullptr, nullptr, nullptr,
     "local c = 0\n"
     "for i = 0, 19999999 do\n"
     "  local m = i % 6\n"
     "  if m == 0 then c = c + 1\n"
     "  elseif m == 1 then c = c + 3\n"
     "  elseif m == 2 then c = c - 1\n"
     "  elseif m == 3 then c = c + 2\n"
     "  else c = c + 1 end\n"
     "end\n"
     "print(c)\n"},
    {"fib(34) script", "show_debug_message(fib(34)); game_end()", nullptr, nullptr, nullptr,
     "if (argument0 < 2) return argument0; return fib(argument0 - 1) + fib(argument0 - 2)",
     "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
     "print(fib(34))\n"},
    {"string building",
     "var n, t, i, k; n = 0; for (i = 0; i < 300000; i += 1) { t = \"\"; "
     "for (k = 0; k < 20; k += 1) t += \"ab\"; n += string_length(t) } "
     "show_debug_message(n); game_end()",
     nullptr, nullptr, nullptr, nullptr,
     "local n = 0\n"
     "for i = 1, 300000 do\n"
     "  local t = \"\"\n"
     "  for k = 1, 20 do t = t .. \"ab\" end\n"
     "  n = n + #t\n"
     "end\n"
     "print(n)\n"},
    {"with 1000 instances",
     "repeat (1000) instance_create(0, 0, obj_unit); repeat (20000) with (obj_unit) hp += 1; "
     "total = 0; with (obj_unit) other.total += hp; show_debug_message(total); game_end()",
     nullptr, "hp = 0", nullptr, nullptr,
     "local units = {}\n"
     "for i = 1, 1000 do units[i] = {hp = 0} end\n"
     "for r = 1, 20000 do\n"
     "  for i = 1, #units do local u = units[i] u.hp = u.hp + 1 end\n"
     "end\n"
     "local total = 0\n"
     "for i = 1, #units do total = total + units[i].hp end\n"
     "print(total)\n"},
    {"10000 instances step",
     "var i, u; for (i = 1; i <= 10000; i += 1) { u = instance_create(0, 0, obj_unit); u.v = i mod 7 } "
     "steps = 0",
     "steps += 1; if (steps == 1000) { total = 0; with (obj_unit) other.total += s + n; "
     "show_debug_message(total); game_end() }",
     "s = 0; n = 0", "s += v; v = (v * 3 + 1) mod 100; n += 1", nullptr,
     "local units = {}\n"
     "for i = 1, 10000 do units[i] = {v = i % 7, s = 0, n = 0} end\n"
     "local function step(u)\n"
     "  u.s = u.s + u.v\n"
     "  u.v = (u.v * 3 + 1) % 100\n"
     "  u.n = u.n + 1\n"
     "end\n"
     "for t = 1, 1000 do\n"
     "  for i = 1, #units do step(units[i]) end\n"
     "end\n"
     "local total = 0\n"
     "for i = 1, #units do local u = units[i] total = total + u.s + u.n end\n"
     "print(total)\n"},
};

// Escapes only quote and backslash and wraps the text in quotes. For example, t = "" becomes "t =
// \"\"".
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// One event object whose single action carries the code.
std::string Event(const char* type, const char* code) {
  return std::string("{\"type\": \"") + type + "\", \"actions\": [{\"code\": " + Quoted(code) + "}]}";
}

// The project of a program: obj_main placed in the only room, obj_unit made by the code.
std::string Project(const RProgram& p) {
  std::string main = Event("create", p.main_create);
  // Appended after the create event with a comma separator, as a step event with "number": 2.
  if (p.main_end_step)
    main += ",\n" + std::string("{\"type\": \"step\", \"number\": 2, \"actions\": [{\"code\": ") +
            Quoted(p.main_end_step) + "}]}";
  std::string unit;
  if (p.unit_create) unit += Event("create", p.unit_create);
  // Unit events are joined by ",\n" in create-then-step order.
  if (p.unit_step) unit += ",\n" + Event("step", p.unit_step);
  std::string scripts = p.fib ? "[{\"name\": \"fib\", \"code\": " + Quoted(p.fib) + "}]" : "[]";
  // One room, rm_bench, holding a single obj_main at 0, 0. obj_unit is declared even with an empty
  // event list, so every project has the same two objects.
  return "{\"room_order\": [0], \"scripts\": " + scripts +
         ",\n\"objects\": [\n{\"name\": \"obj_main\", \"events\": [" + main +
         "]},\n{\"name\": \"obj_unit\", \"events\": [" + unit +
         "]}],\n\"rooms\": [{\"name\": \"rm_bench\", \"instances\": [{\"x\": 0, \"y\": 0, \"object\": "
         "\"obj_main\"}]}]}\n";
}

// False when the file could not be opened or the write failed, as reported by the stream state.
bool WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return bool(out);
}

// Runs a program to its end with its standard output captured; its processor time in seconds, or -1
// when it could not run or ended with a failure status.
double RunChild(const std::vector<std::string>& args, const fs::path& dir, std::string& output) {
  int pipefd[2];
  if (pipe(pipefd) != 0) return -1;
  const pid_t pid = fork();
  if (pid < 0) return -1;
  // Child: fd 1 becomes the pipe's write end, both original ends are closed, and the working
  // directory becomes dir. execvp searches PATH for argv[0], so a bare name such as lua5.4 works.
  // Exit code 127 on failure makes the parent return -1. _exit skips the stdio flushing and exit
  // handlers copied from the parent.
  if (pid == 0) {
    dup2(pipefd[1], 1);
    close(pipefd[0]);
    close(pipefd[1]);
    if (chdir(dir.c_str()) != 0) _exit(127);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  // The parent must drop its write end, or read would never see end of file while the pipe stays
  // open.
  close(pipefd[1]);
  output.clear();
  char buffer[4096];
  // Reads to end of file before waiting, so a child with more output than the pipe holds is not
  // blocked. EINTR is retried, and any other error stops reading.
  for (ssize_t n; (n = read(pipefd[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    output.append(buffer, size_t(n));
  }
  close(pipefd[0]);
  int status = 0;
  rusage usage{};
  // wait4 returns the exit status together with the child's resource usage; it is retried on
  // EINTR.
  while (wait4(pid, &status, 0, &usage) < 0)
    if (errno != EINTR) return -1;
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
  // A signal or non-zero exit, including 127 from a failed chdir or exec, counts as failure.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
  // User plus system time. For example, 1 s 250000 us plus 0 s 50000 us gives 1.3.
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace

// Parses options, then for each selected program packs a game with vlpack, times Lua and each
// runner in turns, compares outputs and prints one row. The log ratios are accumulated for the
// geometric mean.
int main(int argc, char** argv) {
  int runs = 5;
  std::string lua = "lua5.4", only, keep;
  std::vector<std::string> runners;
  // The directory of this executable; vlpack and the default vlrun are looked for in its parent.
  const fs::path here = fs::absolute(fs::path(argv[0])).parent_path();
  std::string vlpack = (here.parent_path() / "vlpack").string();
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
    // Every option takes a value. An option given last without one prints the usage and returns 2.
    // Unknown options also consume the next argument and are otherwise ignored.
    if (!next) {
      std::fprintf(stderr,
                   "usage: %s [--runs N] [--lua PATH] [--runner PATH]... [--only TEXT] [--keep DIR]\n",
                   argv[0]);
      return 2;
    }
    ++i;
    if (a == "--runs")
      runs = std::max(1, std::atoi(next));
    else if (a == "--lua")
      lua = next;
    else if (a == "--runner")
      runners.push_back(fs::absolute(next).string());
    else if (a == "--only")
      only = next;
    else if (a == "--keep")
      keep = next;
  }
  if (runners.empty()) runners.push_back((here.parent_path() / "vlrun").string());

  // A per-process directory under the temporary directory, removed at the end; a --keep directory
  // is left in place.
  const fs::path work = keep.empty()
                            ? fs::temp_directory_path() / ("vl_script_vs_lua." + std::to_string(getpid()))
                            : fs::absolute(keep);
  fs::create_directories(work);

  std::printf("processor time, best of %d runs; ratio = vlrun / Lua\n", runs);
  std::printf("%-22s %10s", "program", "Lua (ms)");
  for (size_t r = 0; r < runners.size(); ++r)
    std::printf("  %10s %6s", ("run" + std::to_string(r + 1) + " (ms)").c_str(), "ratio");
  std::printf("  result\n");
  // Sum of log(runner / Lua) per runner over the programs that agreed.
  std::vector<double> logsum(runners.size(), 0);
  int measured = 0, failures = 0;
  for (const RProgram& p : kPrograms) {
    // --only selects programs whose name contains the text.
    if (!only.empty() && !std::strstr(p.name, only.c_str())) continue;
    std::string stem;
    // Non-alphanumerics become '_', so "fib(34) script" gives fib_34__script.
    for (const char* c = p.name; *c; ++c) stem += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    const fs::path project = work / stem;
    fs::create_directories(project);
    const fs::path game = work / (stem + ".vlg"), script = work / (stem + ".lua");
    std::string packed;
    // vlpack's output is discarded; a failed write or pack counts as a failure and skips the
    // program.
    if (!WriteFile(project / "game.json", Project(p)) || !WriteFile(script, p.lua) ||
        RunChild({vlpack, project.string(), "-o", game.string()}, work, packed) < 0) {
      std::printf("%-22s the game could not be packed\n", p.name);
      ++failures;
      continue;
    }
    // Lua and each runner take turns, so that a slow spell of the machine falls on all of them
    // alike; each keeps its best time, and the output of its last run.
    std::vector<std::vector<std::string>> commands = {{lua, script.string()}};
    for (const std::string& runner : runners) commands.push_back({runner, "--headless", game.string()});
    // Best times start at 1e30. A failed run sets -1, after which that command is not run again
    // and stays -1.
    std::vector<double> best(commands.size(), 1e30);
    std::vector<std::string> outputs(commands.size());
    for (int i = 0; i < runs; ++i)
      for (size_t c = 0; c < commands.size(); ++c) {
        const double t = best[c] < 0 ? -1 : RunChild(commands[c], work, outputs[c]);
        // For example, times of 0.42, 0.40 and 0.41 keep 0.40.
        best[c] = t < 0 ? -1 : std::min(best[c], t);
      }
    // Lua's output from its last run is the expected result.
    const std::string& expected = outputs[0];
    const double theirs = best[0];
    std::printf("%-22s %10.1f", p.name, theirs * 1e3);
    // A failed Lua side (-1) marks the whole row as disagreeing.
    bool ok = theirs > 0;
    std::vector<double> ours(best.begin() + 1, best.end());
    for (size_t r = 0; r < runners.size(); ++r) {
      const std::string& result = outputs[r + 1];
      // A runner agrees only when it succeeded and printed exactly Lua's text.
      const bool agree = ours[r] > 0 && result == expected;
      std::printf("  %10.1f %6.2f", ours[r] * 1e3, ours[r] / theirs);
      if (!agree) std::printf(" (gave \"%s\")", result.c_str());
      ok = ok && agree;
    }
    std::printf("  %s%s\n", expected.c_str(), ok ? "" : "  DISAGREE");
    std::fflush(stdout);
    // Rows that failed are left out of the geometric mean.
    if (!ok) {
      ++failures;
      continue;
    }
    ++measured;
    // The exponential of the mean log is the geometric mean. For example, ratios 2 and 0.5 give ln
    // 2 - ln 2 = 0, printed as 1.00.
    for (size_t r = 0; r < runners.size(); ++r) logsum[r] += std::log(ours[r] / theirs);
  }
  if (measured) {
    std::printf("%-22s %10s", "geometric mean", "");
    for (double s : logsum) std::printf("  %10s %6.2f", "", std::exp(s / measured));
    std::printf("\n");
  }
  if (keep.empty()) fs::remove_all(work);
  // Exit status 1 when any program failed to pack, failed to run or disagreed.
  return failures == 0 ? 0 : 1;
}
