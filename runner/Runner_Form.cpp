/*
 * Runs the vlrun command from its command line to an exit status. RunnerMain parses the options
 * with CLI11, lets the config file fill in what the command line leaves, and fixes the memory
 * budget and terminate handler. It then opens the replay and recording, picks and creates a
 * backend, wires the runner to its services and plays the game under stop-signal handlers.
 * Afterwards it undoes the setup in turn and restores the start folder. GameStatus and RunGame map
 * how the play ended onto the exit statuses; the other helpers parse --screenshot, explain open
 * failures, print the effective config and load controller mappings.
 */
#include "runner/Runner_Form.h"

#include "data/Game_File.h"
#include "library/Function_Program.h"
#include "platform/Platform.h"
#include "platform/Platform_File.h"
#include "platform/Platform_Memory.h"
#include "platform/Platform_Os.h"
#include "platform/Platform_Signal.h"
#include "platform/render/gl/Platform_Gl.h"
#include "runner/IO_Replay.h"
#include "runner/Run_Error.h"
#include "runner/Run_Main.h"
#include "runner/Runner_Config.h"
#include "runner/Runner_Folder.h"
#include "runner/Runner_Functions.h"
#include "runner/Runner_Game.h"
#include "runner/Runner_Load.h"
#include "runner/Runner_Wiring.h"
#include "script/Code_Exec.h"
#include "sound/Sound_Midi.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fmt/format.h>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace vl {

namespace {

// Printed after the option list by --help through app.footer.
constexpr const char* kHelpFooter = R"(Examples:
  vlrun game.exe                      play a runner with a game appended
  vlrun --headless --steps 100 g.vlg  run 100 steps without a window
  vlrun --headless --steps 5 --screenshot 5:last.png g.vlg
                                      ... and save the fifth step's frame
  vlrun --scale 3 --windowed g.vlg    a small game three times its size in a window
  vlrun g.vlg -- -level 3             give the game the parameters "-level" and "3"
  vlrun --record keys.txt g.vlg       play, writing every input event to keys.txt
  vlrun --headless --replay keys.txt g.vlg
                                      play the recorded input again without a window

Exit status: 0 the game ended (game end, Esc, --steps, Ctrl-C), 1 it could not be loaded, no
display could be opened or the --replay or --record file could not be used, 2 wrong command line,
3 it ended after a fatal or unexpected error, used more memory than --memory-limit allows or
crashed inside a library the game called.)";

// STEP:FILE, or STEP.FRAME:FILE for a frame presented before step STEP's (frame 0: the step's own).
std::optional<RScreenshot> ScreenshotRequest(const std::string& text) {
  // The first colon splits STEP from FILE, so FILE may contain colons; "5:last.png" gives step 5,
  // and "5.2:f.png" gives step 5, frame 2. "0:f.png", ":f.png" and "5:" are refused.
  const size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return std::nullopt;
  RScreenshot shot;
  const char* end = text.data() + colon;
  const auto [stepEnd, stepError] = std::from_chars(text.data(), end, shot.sh_step);
  if (stepError != std::errc() || shot.sh_step < 1) return std::nullopt;
  // When the step number stops short of the colon, only a '.' followed by a frame number may fill
  // the rest.
  if (stepEnd != end) {
    if (*stepEnd != '.') return std::nullopt;
    const auto [frameEnd, frameError] = std::from_chars(stepEnd + 1, end, shot.sh_frame);
    if (frameError != std::errc() || frameEnd != end || shot.sh_frame < 1) return std::nullopt;
  }
  shot.sh_file = text.substr(colon + 1);
  return shot;
}

// ": reason" when the file cannot even be opened, so that the player knows what to mend.
std::string OpenFailure(const std::string& file) {
  // The file is opened only to get errno, which yields, for example, ": No such file or
  // directory"; "" when it opens, so the message simply ends.
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return std::string(": ") + std::strerror(errno);
  std::fclose(f);
  return "";
}

// Each key's value and where it comes from: the command line, the config file's line, or the
// default.
template <typename Given>
void PrintConfig(const std::vector<RConfigSection>& config,
                 const std::map<std::string, RConfigSetting>& configured, const Given& given,
                 const CLI::App& app, const RRunOptions& options) {
  // Text for --print-config only; none of these values is applied here.
  const auto defaults = [&](const std::string& key) -> std::string {
    if (key == "stretch") return "the game's scale in a window, fit in full screen";
    if (key == "filter") return "nearest at whole multiples, else linear";
    if (key == "scale" || key == "fullscreen") return "the game's";
    if (key == "volume") return "100";
    if (key == "dead-zone") return "0";
    if (key == "controller-db") return "gamecontrollerdb.txt in the settings folder, when there";
    if (key == "soundfont")
      return CMidiRenderer::SoundFontPath().empty() ? "none found" : CMidiRenderer::SoundFontPath();
    if (key == "memory-limit") return std::to_string(DefaultMemoryBudget() >> 20);
    return "off";
  };
  for (const char* key : kConfigKeys) {
    std::string value, from;
    // fullscreen is given through either --fullscreen or --windowed, so its value is read from the
    // options rather than from a single option.
    if (given(key)) {
      from = "command line";
      if (std::string(key) == "fullscreen")
        value = options.ro_fullscreen.value_or(false) ? "yes" : "no";
      else
        value = app.get_option(std::string("--") + key)->as<std::string>();
    } else if (const auto it = configured.find(key); it != configured.end()) {
      value = it->second.cs_value, from = it->second.cs_origin;
    } else {
      value = "(" + defaults(key) + ")", from = "default";
    }
    std::printf("%s = %s  # %s\n", key, value.c_str(), from.c_str());
  }
  // An [id N] section cannot be resolved before the game is read, so it is listed only as a note.
  for (const RConfigSection& section : config)
    if (section.sc_name.starts_with("id "))
      std::printf("# [%s] applies to a game of that id once it is read, below its [file] section\n",
                  section.sc_name.c_str());
}

// Controller mappings from the file named, else from the settings folder's gamecontrollerdb.txt when
// there is one; a file named but unreadable is said, and the game plays on.
void AddControllerMappings(const std::string& named) {
  const std::string folder = ConfigFolder();
  const std::string file = !named.empty() ? named : folder.empty() ? "" : folder + "/gamecontrollerdb.txt";
  if (file.empty()) return;
  const std::optional<std::string> text = ReadWholeFile(file);
  // A default file that is missing stays silent; only a file the player named is reported.
  if (!text) {
    if (!named.empty())
      std::fprintf(stderr, "vlrun: cannot read the controller mappings %s%s\n", file.c_str(),
                   OpenFailure(file).c_str());
    return;
  }
  Trace("Controller mappings: " + std::to_string(Events().AddControllerMappings(*text)) + " taken from " +
        file);
}

// The libraries' versions are asked for without opening a window: SDL is only loaded, OpenGL comes
// through EGL without a display.
std::string VersionText(const RBuildInfo& build) {
  // Backend and OpenGL lines are added only when their text is non-empty.
  std::string text = std::string("vlrun 0.1.0\ncommit ") + build.bi_commit + "\nbuild " + build.bi_buildtype;
  if (const std::string sdl = build.bi_backendversion ? build.bi_backendversion() : ""; !sdl.empty())
    text += "\n" + sdl;
  if (const std::string gl = EglOpenGlVersion(); !gl.empty()) text += "\n" + gl;
  return text;
}

std::string OutOfMemoryText() {
  return "Out of memory: the game used more than " + std::to_string(MemoryBudget() >> 20) + " MB.";
}

// A game that used up its memory budget where no exception can pass (a destructor, a noexcept
// function) ends as one that used it up anywhere else.
[[noreturn]] void Terminated() {
  // Installed with set_terminate; _Exit skips destructors and atexit handlers, which could
  // themselves need memory.
  if (MemoryExhausted()) {
    std::fprintf(stderr, "%s\n", OutOfMemoryText().c_str());
    std::_Exit(kExitGameError);
  }
  std::abort();
}

// Order of checks: an exception first, then corrupt data, then a failed load, then a fatal script
// error; otherwise kExitOk.
int GameStatus(RRunner& runner) {
  bool played = false;
  try {
    played = Play_Game();
    if (played) Finish_Game();
  } catch (const std::exception& e) {
    // Whether memory was exhausted is read from the budget's state, not from the exception's type.
    if (MemoryExhausted()) {
      Trace(OutOfMemoryText());
      Dialogs().ShowMessage(OutOfMemoryText());
      return kExitGameError;
    }
    Trace(std::string("Unhandled Exception - ") + e.what());
    Trace("Stack Trace");
    Dialogs().ShowMessage("Unexpected error occured when running the game.");
    std::fprintf(stderr, "vlrun: the game ended on an unexpected error: %s\n", e.what());
    return kExitGameError;
  }
  // Checked before the generic failed-load case, so a checksum mismatch gets its own message.
  if (runner.rn_corrupt) {
    std::fprintf(stderr, "vlrun: the game data is corrupt (checksum mismatch)\n");
    return kExitLoadFailed;
  }
  if (!played) {
    std::fprintf(stderr, "vlrun: %s could not be loaded or prepared%s\n",
                 runner.rn_options.ro_exepath.c_str(), OpenFailure(runner.rn_options.ro_exepath).c_str());
    return kExitLoadFailed;
  }
  if (ErrorState().es_aborting) {
    std::fprintf(stderr, "vlrun: the game ended after a fatal error\n");
    return kExitGameError;
  }
  return kExitOk;
}

// A run whose capture or recording was lost on the way (a full disk) did not do what was asked.
int RunGame(RRunner& runner) {
  const int status = GameStatus(runner);
  // Close_Outputs runs on every path; its failure changes only a kExitOk status, to
  // kExitLoadFailed.
  return !Close_Outputs() && status == kExitOk ? kExitLoadFailed : status;
}

// File names given on the command line mean the folder vlrun was started in, whatever folder the
// game then plays in.
std::string FromStartFolder(const std::string& name) {
  // Must run before the current directory changes; an empty name stays empty, so "not given" is
  // kept.
  return name.empty() ? name : std::filesystem::absolute(name).string();
}

} // namespace

int RunnerMain(int argc, char** argv, std::span<const RBackend> backends, const RBuildInfo& build) {
  // Scripts may recurse until a quarter of the stack is left, for the engine and the libraries.
  if (const size_t limit = MainStackLimit()) SetRunStackBudget(limit / 4 * 3);
  // Clears any runner state before the options are filled in; it is reset again after the game.
  Reset_Runner();
  RRunner& runner = Runner();
  RRunOptions& options = runner.rn_options;
  std::string game;
  // -1 means not given for --steps and --seed; only a value of 0 or more is copied into the
  // options.
  int64_t steps = -1;
  int64_t seed = -1;

  CLI::App app{"vlrun plays a game: a runner with a game appended, or a game file written by vlpack.",
               "vlrun"};
  app.footer(kHelpFooter);
  app.set_version_flag(
      "--version", [&build] { return VersionText(build); },
      "Print the version, the commit, the build type and the SDL and OpenGL versions found, and exit");
  auto* headlessOption = app.add_flag("--headless", options.ro_headless,
                                      "No window or sound device; steps run back to back on a virtual clock "
                                      "(as --backend headless)");
  std::string backendName;
  std::vector<std::string> backendNames;
  for (const RBackend& backend : backends) backendNames.emplace_back(backend.bk_name);
  // The accepted names are exactly the backends passed in; --headless and --backend exclude each
  // other.
  app.add_option("--backend", backendName,
                 "Run on the backend NAME: " + fmt::format("{}", fmt::join(backendNames, ", ")) +
                     " (the first is the default)")
      ->check(CLI::IsMember(backendNames))
      ->excludes(headlessOption);
  app.add_option("--steps", steps, "End the game after N steps, as the Esc key would")
      ->check(CLI::Validator(
          [](const std::string& text) {
            int64_t n = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
            // The number must fill the text, so "5s" and "+5" are refused; 0 is allowed.
            return ec == std::errc() && end == text.data() + text.size() && n >= 0
                       ? std::string()
                       : "expected a whole number of steps, 0 or more, not " + text;
          },
          "N"));
  app.add_option("--seed", seed, "Seed the random generator with N instead of the clock")
      ->check(CLI::Range(0LL, 4294967295LL));
  app.add_flag("--QXTrace", options.ro_trace,
               "Write the trace log \"Trace.log\" beside the game, or in the user's state folder when the "
               "game's folder cannot be written");
  app.add_flag("--verbose", options.ro_verbose,
               "Write the trace log, and copy each line to standard error with the time");
  std::string logLevel;
  app.add_option("--log-level", logLevel, "off (the default), trace (as --QXTrace) or verbose (as --verbose)")
      ->check(CLI::IsMember({"off", "trace", "verbose"}));
  app.add_option("--workdir", options.ro_workdir,
                 "Play in folder DIR (made when missing) in place of the game's own folder");
  std::vector<std::string> screenshots;
  app.add_option("--screenshot", screenshots,
                 "STEP:FILE: after step STEP (from 1) is drawn, write the render area to FILE as a PNG. "
                 "STEP.FRAME:FILE: write the FRAME-th frame (from 1) presented after step STEP-1's frame and "
                 "before step STEP's (dialogs, screen_refresh) as the window shows it. May be given several "
                 "times")
      ->allow_extra_args(false)
      ->check([](const std::string& text) {
        return ScreenshotRequest(text)
                   ? std::string()
                   : "expected STEP:FILE or STEP.FRAME:FILE with STEP and FRAME at least 1";
      });
  app.add_option("--dialogs", options.ro_dialogs,
                 "print: dialogs and splash screens print to standard error and take their default answer "
                 "(the default with --headless); draw: the runner draws them over the game (the default "
                 "in a window), also headless, where replayed events answer them")
      ->check(CLI::IsMember({"print", "draw"}));
  app.add_option("--audio-capture", options.ro_audiocapture,
                 "Write the mixed sound to FILE as a WAV file (44100 Hz, stereo, 16 bits)");
  app.add_option("--record", options.ro_record,
                 "Write every input event the game receives to FILE, one line per event");
  app.add_option("--replay", options.ro_replay,
                 "Feed the input events of FILE (as --record writes them) to the game, step by step; "
                 "headless in place of the devices, in a window beside them");
  // 0 means not given, since the check allows only 1 to 16.
  int32_t scale = 0;
  app.add_option("--scale", scale,
                 "Show the room N times its size in the window, in place of the game's scale")
      ->check(CLI::Range(1, 16));
  std::string stretch, filter;
  app.add_option(
         "--stretch", stretch,
         "How the room fills the window and the screen: fit (the largest size with its shape), "
         "integer (the largest whole multiple), stretch (all of it, shape ignored) or center (the "
         "game's scale, or --scale's); by default the game's scale in a window and fit in full screen")
      ->check(CLI::IsMember({"fit", "integer", "stretch", "center"}));
  app.add_option("--filter", filter,
                 "Scale the room into the window with nearest or linear filtering (by default nearest at "
                 "whole multiples, linear otherwise)")
      ->check(CLI::IsMember({"nearest", "linear"}));
  app.add_flag("--resizable", options.ro_resizable,
               "Let the window be resized even when the game makes it fixed");
  // Both false means the game's own setting stands; the two flags exclude each other.
  bool fullscreen = false, inWindow = false;
  auto* fullOption = app.add_flag("--fullscreen", fullscreen, "Start in full screen, whatever the game says");
  app.add_flag("--windowed", inWindow, "Start in a window, whatever the game says")->excludes(fullOption);
  int32_t screenWidth = 0, screenHeight = 0;
  app.add_option_function<std::string>(
         "--screen-size",
         [&](const std::string& text) {
           int32_t w = 0, h = 0;
           const size_t x = text.find('x');
           const char* end = text.data() + text.size();
           // "800x600" gives 800 by 600; each from_chars must stop exactly at the 'x' or the end.
           // "x600" parses a width of 0, which the w < 1 test refuses.
           if (x == std::string::npos ||
               std::from_chars(text.data(), text.data() + x, w).ptr != text.data() + x ||
               std::from_chars(text.data() + x + 1, end, h).ptr != end || w < 1 || h < 1 || w > 16384 ||
               h > 16384)
             throw CLI::ValidationError("--screen-size",
                                        "expected WIDTHxHEIGHT from 1x1 to 16384x16384, not " + text);
           screenWidth = w, screenHeight = h;
         },
         "Headless runs report a screen of WIDTHxHEIGHT pixels (1024x768 without it) and fit the "
         "window to it; a real screen keeps its own size")
      ->type_name("WIDTHxHEIGHT");
  // 0 means not given; the upper bound of 2^30 MB keeps the shift by 20 within int64_t.
  int64_t memoryLimit = 0;
  app.add_option("--memory-limit", memoryLimit,
                 "End the game with \"Out of memory\" (status 3) when it uses more than MB megabytes; "
                 "the default is the smaller of 4096 and three quarters of the physical memory")
      ->check(CLI::Range(int64_t(1), int64_t(1) << 30));
  int32_t volume = -1;
  app.add_option("--volume", volume, "Play the game's sound at N percent (0 to 100) of its own volume")
      ->check(CLI::Range(0, 100));
  int32_t deadzone = -1;
  app.add_option("--dead-zone", deadzone,
                 "Read joystick axes within N percent (0 to 99) of their centre as centred; 0, the default, "
                 "keeps every movement")
      ->check(CLI::Range(0, 99));
  std::string controllerdb;
  app.add_option("--controller-db", controllerdb,
                 "Read game controller mappings (gamecontrollerdb.txt lines) from FILE; without it, from "
                 "gamecontrollerdb.txt in the user's settings folder when it is there");
  std::string soundfont;
  app.add_option("--soundfont", soundfont,
                 "Play MIDI music with the SoundFont FILE in place of the system's General MIDI one");
  std::string configFile;
  app.add_option("--config", configFile,
                 "Read the defaults from FILE in place of vlrun.conf in the user's settings folder "
                 "($XDG_CONFIG_HOME/vlrun)");
  bool printConfig = false;
  app.add_flag("--print-config", printConfig,
               "Print the settings that apply to GAME, each with where it comes from (the command line, "
               "a config file's line, or the default), and exit");
  std::string listFunctions;
  // The flag alone yields "short", "=long" yields "long", and an empty string means it was not
  // given.
  app.add_flag("--list-functions{short}", listFunctions,
               "Print the built-in function names in table order and exit; =long adds each one's number "
               "of arguments (0-16 for any number) and its named parameters with their kinds")
      ->check(CLI::IsMember({"short", "long"}));
  app.add_option("GAME", game, "The game to play; without it, the game appended to vlrun itself");
  app.failure_message([](const CLI::App*, const CLI::Error& e) {
    return "vlrun: " + std::string(e.what()) + "\nRun with --help for more information.\n";
  });
  // The words after "--" are the game's own parameters, whatever they look like.
  int ownArgc = argc;
  // Only the words before the first "--" reach the parser. In "vlrun g.vlg -- -level 3", ownArgc
  // is 2, and the game gets "-level" and "3".
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--") {
      ownArgc = i;
      break;
    }
  try {
    app.parse(ownArgc, argv);
  } catch (const CLI::ParseError& e) {
    // app.exit prints help, the version or the error; a zero result (help or version) maps to
    // kExitOk, anything else to kExitUsage.
    return app.exit(e) == 0 ? kExitOk : kExitUsage;
  }
  // Registered before the listing, which prints them in table order.
  RegisterBuiltinFunctions();
  if (!listFunctions.empty()) {
    ListBuiltinFunctions(listFunctions == "long");
    return kExitOk;
  }
  // Without GAME, play needs a game appended to the executable; --print-config may still run
  // without one.
  if (game.empty() && !printConfig && !Game_FileCarriesGame(ExecutablePath())) {
    std::fputs(app.help().c_str(), stderr);
    return kExitUsage;
  }
  // The config file's defaults, where the command line gives none.
  const std::string gameName =
      std::filesystem::path(game.empty() ? ExecutablePath() : game).filename().string();
  std::vector<RConfigSection> config;
  const std::string configPath = configFile.empty() ? DefaultConfigPath() : FromStartFolder(configFile);
  // A problem in the file is printed but does not stop the run; only a --config file that cannot
  // be read ends it with kExitUsage.
  if (const std::optional<std::string> text = configPath.empty() ? std::nullopt : ReadWholeFile(configPath)) {
    std::vector<std::string> problems;
    config = ReadConfig(*text, configPath, problems);
    for (const std::string& p : problems) std::fprintf(stderr, "vlrun: %s\n", p.c_str());
  } else if (!configFile.empty()) {
    std::fprintf(stderr, "vlrun: cannot read the config file %s%s\n", configPath.c_str(),
                 OpenFailure(configPath).c_str());
    return kExitUsage;
  }
  const auto given = [&](const std::string& key) {
    return key == "fullscreen" ? fullscreen || inWindow : app.count("--" + key) > 0;
  };
  // The game's id is not known yet, so only the main and [file] sections apply here.
  const std::map<std::string, RConfigSetting> configured = ConfigFor(config, gameName, std::nullopt);
  for (const auto& [key, setting] : configured) {
    if (given(key)) continue;
    std::string error;
    // These two are applied now, before the memory budget and the trace setting are fixed;
    // ApplyConfigSetting leaves them alone. A bad value is reported and the variable keeps its
    // value.
    if (key == "memory-limit")
      error = ConfigNumber(setting.cs_value, 1, int64_t(1) << 30, memoryLimit);
    else if (key == "log-level")
      error = ConfigChoice(setting.cs_value, {"off", "trace", "verbose"}, logLevel);
    if (!error.empty()) std::fprintf(stderr, "vlrun: %s: %s\n", setting.cs_origin.c_str(), error.c_str());
  }
  // Everything the game changes from here on lives in it, and goes with it.
  const auto played = std::make_unique<CGame>();
  if (logLevel == "trace") options.ro_trace = true;
  if (logLevel == "verbose") options.ro_verbose = true;
  // Verbose implies the trace log as well.
  if (options.ro_verbose) options.ro_trace = true;
  if (steps >= 0) options.ro_steps = steps;
  // Example: --memory-limit 512 gives 512 << 20 = 536870912 bytes.
  const int64_t budget = memoryLimit > 0 ? memoryLimit << 20 : DefaultMemoryBudget();
  SetMemoryBudget(budget);
  EnforceMemoryBudgetHere();
  LimitAddressSpace(budget);
  // Installed once the budget is set, so Terminated can tell exhaustion from any other terminate.
  std::set_terminate(Terminated);
  if (seed >= 0) options.ro_seed = uint32_t(seed);
  for (const std::string& text : screenshots) {
    // The check on --screenshot already accepted each text, so the request is present here.
    RScreenshot shot = *ScreenshotRequest(text);
    shot.sh_file = FromStartFolder(shot.sh_file);
    options.ro_screenshots.push_back(std::move(shot));
  }
  options.ro_audiocapture = FromStartFolder(options.ro_audiocapture);
  options.ro_record = FromStartFolder(options.ro_record);
  options.ro_replay = FromStartFolder(options.ro_replay);
  // A replay that cannot be read stops the run before anything is shown; so does a recording that
  // cannot be written.
  std::string inputError;
  if (!options.ro_replay.empty() && !Replay().Load(options.ro_replay, inputError)) {
    std::fprintf(stderr, "vlrun: cannot replay %s\n", inputError.c_str());
    return kExitLoadFailed;
  }
  if (!options.ro_record.empty() && !Recorder().Open(options.ro_record, inputError)) {
    std::fprintf(stderr, "vlrun: cannot record into %s\n", inputError.c_str());
    // The replay loaded above is dropped, so it does not stay in the runner after this early
    // return.
    Replay().Clear();
    return kExitLoadFailed;
  }
  options.ro_workdir = FromStartFolder(options.ro_workdir);
  if (scale > 0) options.ro_scale = scale;
  // ro_fullscreen is set only when a flag was given; otherwise the game decides.
  if (fullscreen || inWindow) options.ro_fullscreen = fullscreen;
  if (!stretch.empty())
    options.ro_stretch = stretch == "fit"       ? EStretch::Fit
                         : stretch == "integer" ? EStretch::Integer
                         : stretch == "stretch" ? EStretch::Stretch
                                                : EStretch::Center;
  if (!filter.empty())
    options.ro_filter = filter == "nearest" ? EPresentFilter::Nearest : EPresentFilter::Linear;
  if (volume >= 0) options.ro_volume = volume;
  if (deadzone >= 0) options.ro_deadzone = deadzone;
  options.ro_soundfont = FromStartFolder(soundfont);
  options.ro_controllerdb = FromStartFolder(controllerdb);
  // The config's settings for what the command line leaves; an [id N] section's once the game is read.
  const auto configure = [&options, given](const std::map<std::string, RConfigSetting>& settings) {
    for (const auto& [key, setting] : settings) {
      if (given(key)) continue;
      if (const std::string error = ApplyConfigSetting(key, setting, options); !error.empty())
        std::fprintf(stderr, "vlrun: %s: %s\n", setting.cs_origin.c_str(), error.c_str());
    }
  };
  configure(configured);
  // Printed after the config has been applied and before any game is loaded; the run then ends.
  if (printConfig) {
    PrintConfig(config, configured, given, app, options);
    return kExitOk;
  }
  // Called with the game's id once it is read. It drops every key whose origin equals the one
  // already applied, plus memory-limit and log-level, which are already fixed, so only what [id N]
  // changes is applied. Example: main scale = 2 and [id 7] scale = 3 give 3, but a [file] scale
  // still wins, because its origin matches the one already applied.
  runner.rn_gameconfig = [=, &config](int32_t id) {
    std::map<std::string, RConfigSetting> byId = ConfigFor(config, gameName, id);
    std::erase_if(byId, [&](const auto& entry) {
      const auto before = configured.find(entry.first);
      return (before != configured.end() && before->second.cs_origin == entry.second.cs_origin) ||
             entry.first == "memory-limit" || entry.first == "log-level";
    });
    configure(byId);
  };
  options.ro_exepath = game.empty() ? ExecutablePath() : std::filesystem::absolute(game).string();
  // The game path comes first, in the place argv[0] holds.
  std::vector<std::string> parameters = {options.ro_exepath};
  for (int i = ownArgc + 1; i < argc; ++i) parameters.emplace_back(argv[i]);
  SetGameParameters(std::move(parameters));

  const bool traced = TraceWanted(options.ro_trace);
  if (options.ro_headless) backendName = "headless";
  // Dialogs print by default on the headless backend and are drawn everywhere else.
  if (options.ro_dialogs.empty()) options.ro_dialogs = backendName == "headless" ? "print" : "draw";
  // An empty name takes the first backend; availability is checked only for a backend named.
  const RBackend* backend = backendName.empty() ? &backends.front() : FindBackend(backends, backendName);
  if (!backendName.empty() && !backend->bk_available()) {
    std::fprintf(stderr, "vlrun: the %s backend is not available here\n", backend->bk_name);
    return kExitLoadFailed;
  }
  std::unique_ptr<TServices> services = backend->bk_create(traced);
  // A null service set means no display could be opened.
  if (!services) {
    std::fprintf(stderr, "vlrun: cannot open a display; use --headless to run without one\n");
    return kExitLoadFailed;
  }
  // The size is reported only by a display that accepts it; a real screen refuses it with a
  // warning and the run goes on.
  if (screenWidth && !services->sv_display->SetScreenSize(screenWidth, screenHeight))
    std::fprintf(stderr, "vlrun: --screen-size applies to headless runs; the screen keeps its own size\n");
  // Wired before Windows() and Dialogs() are used below.
  Wire_Runner(*services);
  std::unique_ptr<TLoadWindow> loadWindow = Windows().CreateLoadWindow();
  runner.rn_loadwindow = loadWindow.get();

  const std::string exeFolder = std::filesystem::path(options.ro_exepath).parent_path().string();
  // The temp folder is made beside the game; when it is empty, only a message is shown and the run
  // continues.
  runner.rn_tempfolder = CreateTempFolder(exeFolder);
  runner.rn_trace = traced;
  runner.rn_tracefile.clear();
  runner.rn_tracepending.clear();
  TraceBanner();
  AddControllerMappings(options.ro_controllerdb);
  if (runner.rn_tempfolder.empty())
    Dialogs().ShowMessage("Failed to create temp dir. This can cause serious problems with sounds, etc.");

  std::error_code ec;
  // Saved so the current directory can be restored at the end, once the working folder has been
  // left.
  const std::filesystem::path startFolder = std::filesystem::current_path(ec);
  int status;
  {
    // Ctrl-C or a termination request ends the game as game_end does; a second one ends at once.
    TStopSignals stop(Run_RequestStop, [&runner](int signal) {
      RemoveTempFolder(runner.rn_tempfolder);
      std::fprintf(stderr, "vlrun: stopped by signal %d\n", signal);
      // _Exit skips destructors, so the temp folder is removed first; SIGINT, 2, gives status 130.
      std::_Exit(128 + signal);
    });
    status = RunGame(runner);
  }
  Place_Trace(GameData().gd_gameid); // a game that could not be read still leaves its trace
  // Teardown runs after the signal handlers go out of scope, so a Ctrl-C here no longer calls
  // Run_RequestStop.
  Display().RestoreMode();
  RemoveTempFolder(runner.rn_tempfolder);
  Leave_WorkingFolder();
  // The load window, made by the wired services, goes before the runner is reset and the services
  // are unwired.
  loadWindow.reset();
  Reset_Runner();
  Unwire_Runner();
  // A failure to return to the start folder is ignored through ec.
  if (!startFolder.empty()) std::filesystem::current_path(startFolder, ec);
  return status;
}

} // namespace vl
