/*
 * Carries the runner from the game file to the end of play: the trace log, the temporary folder,
 * the loading window, reading and preparing the game, setting up graphics, and closing the
 * outputs. Play_Game drives it: Load_GameFile reads the file and hands the stream to
 * Load_GameStream, Load_GameData and ReadGame, which runs Load_Resources; then the working folder
 * is entered, the trace is moved if needed, Prepare_Game runs its steps ending with Init_Graphics,
 * and the game is run. The shared state lives in the single RRunner that Runner() returns, and the
 * loading window's progress is updated at each stage.
 */
#include "runner/Runner_Load.h"

#include "data/Background_Class.h"
#include "data/Font_Class.h"
#include "data/Game_File.h"
#include "data/Sprite_Class.h"
#include "data/Support_Stream.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Window.h"
#include "library/Function_Registry.h"
#include "library/Include_File.h"
#include "library/Support_Random.h"
#include "platform/Platform.h"
#include "platform/Platform_File.h"
#include "platform/Platform_Memory.h"
#include "platform/Platform_Os.h"
#include "platform/Platform_Path.h"
#include "platform/Platform_Time.h"
#include "runner/Debug_Window.h"
#include "runner/IO_Main.h"
#include "runner/IO_Replay.h"
#include "runner/Run_Command.h"
#include "runner/Run_Main.h"
#include "runner/Runner_Folder.h"
#include "runner/Runner_Sections.h"
#include "script/Code_Function.h"
#include "script/Dll_Function.h"
#include "script/Extension_Class.h"
#include "script/Script_Class.h"
#include "script/Trigger_Class.h"
#include "script/Variable_Class.h"
#include "sound/Sound_Class.h"
#include "sound/Sound_Midi.h"
#include "sound/Sound_Play.h"
#include "world/Constant_Define.h"
#include "world/Object_Class.h"
#include "world/TimeLine_Class.h"
#include "world/Variable_World.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace vl {

RRunner& Runner() {
  // Created on first use and shared by every function here for the rest of the process.
  static RRunner runner;
  return runner;
}

// ---- Trace log ----------------------------------------------------------------------------------

bool TraceWanted(bool argumentGiven) {
  // An absent QXLOG_TRACE variable never equals "1", so only the argument or an exact "1" turns
  // tracing on.
  return argumentGiven || GetEnvironment("QXLOG_TRACE") == "1";
}

namespace {

void AppendTrace(const std::string& file, const std::string& text) {
  if (std::FILE* f = std::fopen(file.c_str(), "ab")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
}

} // namespace

void Trace(const std::string& line) {
  RRunner& runner = Runner();
  if (!runner.rn_trace) return;
  // The first line decides where the trace goes: Trace.log beside the program when that folder is
  // writable, otherwise the lines collect in rn_tracepending until Place_Trace picks a folder;
  // once lines are pending, the folder is not tested again.
  if (runner.rn_tracefile.empty() && runner.rn_tracepending.empty()) {
    const fs::path folder = fs::path(runner.rn_options.ro_exepath).parent_path();
    if (CanWrite(folder.string())) runner.rn_tracefile = (folder / "Trace.log").string();
  }
  if (runner.rn_tracefile.empty())
    runner.rn_tracepending += line + "\n";
  else
    AppendTrace(runner.rn_tracefile, line + "\n");
  // With verbose set, every line is also echoed to stderr, prefixed by the local time as
  // HH:MM:SS.mmm.
  if (runner.rn_options.ro_verbose) {
    const RLocalTime now = LocalTimeNow();
    std::fprintf(stderr, "%02d:%02d:%02d.%03d %s\n", now.lt_hour, now.lt_minute, now.lt_second,
                 now.lt_millisecond, line.c_str());
  }
}

void Place_Trace(int32_t gameId) {
  RRunner& runner = Runner();
  // Acts only when tracing is on and the folder beside the program was not writable, so lines are
  // still pending.
  if (!runner.rn_trace || !runner.rn_tracefile.empty()) return;
  const std::string state = StateFolder();
  // With no state folder the trace is switched off; the pending lines are never written.
  if (state.empty()) {
    std::fprintf(stderr, "vlrun: the trace cannot be written: the game's folder is read-only and neither "
                         "HOME nor XDG_STATE_HOME names a folder of yours\n");
    runner.rn_trace = false;
    return;
  }
  // Each game gets its own subfolder, keyed by the program path and the game id.
  const fs::path folder = fs::path(state) / GameFolderKey(runner.rn_options.ro_exepath, gameId);
  std::error_code ec;
  // Errors are ignored here; if the folder cannot be made, the append below cannot open the file
  // and the lines are dropped.
  fs::create_directories(folder, ec);
  runner.rn_tracefile = (folder / "Trace.log").string();
  // Pending lines go first, so the file keeps the order in which they were traced.
  AppendTrace(runner.rn_tracefile, runner.rn_tracepending);
  runner.rn_tracepending.clear();
  std::fprintf(stderr, "vlrun: the game's folder is read-only; the trace goes to %s\n",
               runner.rn_tracefile.c_str());
}

void TraceBanner() {
  const std::string stars(86, '*');
  Trace(stars);
  Trace("vlrun game runner, version 0.1.0");
  Trace(stars);
}

// ---- Temporary folder ---------------------------------------------------------------------------

namespace {

bool TryCreateTempFolder(const fs::path& base, std::mt19937& rng, std::string& result) {
  if (base.empty()) return false;
  // Names range over vl_ttt_0 to vl_ttt_99999; the loop draws again until it finds a name that
  // does not exist.
  std::uniform_int_distribution<int> pick(0, 99999);
  std::error_code ec;
  fs::path folder;
  do {
    folder = base / ("vl_ttt_" + std::to_string(pick(rng)));
  } while (fs::exists(folder, ec));
  // create_directories returns false when the folder already exists, so a name taken after the
  // test above also falls through to the next base.
  if (!fs::create_directories(folder, ec) || ec) return false;
  result = folder.string();
  return true;
}

// The base named by "tempdir.txt", else the environment ("temp", "tmp", "TMPDIR"), else the system's.
fs::path TempBase(const std::string& exeFolder) {
  std::ifstream named(fs::path(exeFolder) / "tempdir.txt");
  std::string line;
  if (named && std::getline(named, line)) {
    // Only the first line counts; a trailing carriage return from a CRLF file is dropped before
    // MapPath.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return MapPath(line);
  }
  for (const char* name : {"temp", "tmp", "TMPDIR"})
    if (auto value = GetEnvironment(name); value && !value->empty() && value->size() <= 256) return *value;
  return SystemTempFolder();
}

} // namespace

std::string CreateTempFolder(const std::string& exeFolder) {
  std::mt19937 rng(uint32_t(std::random_device{}()));
  std::string result;
  std::error_code ec;
  // Three bases in turn: the chosen one, the system's, then the current folder; if the current
  // path cannot be read it comes back empty and TryCreateTempFolder rejects it.
  if (TryCreateTempFolder(TempBase(exeFolder), rng, result) ||
      TryCreateTempFolder(SystemTempFolder(), rng, result) ||
      TryCreateTempFolder(fs::current_path(ec), rng, result))
    return result;
  // Empty means no folder was made; RunTempFolder then falls back to ".".
  return {};
}

std::string RunTempFolder() {
  return Runner().rn_tempfolder.empty() ? std::string(".") : Runner().rn_tempfolder;
}

void RemoveTempFolder(const std::string& folder) {
  if (folder.empty()) return;
  const fs::path root = fs::path(folder).lexically_normal();
  const std::string prefix = root.string();
  std::error_code ec;
  // Symbolic links are removed as links, never followed, so nothing outside the folder is touched.
  auto visit = [&](auto& self, const fs::path& dir) -> void {
    // A file is removed only when its directory lies lexically under the normalised root, compared
    // as a string prefix.
    const bool inside = dir.lexically_normal().string().rfind(prefix, 0) == 0;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      const fs::path entry = it->path();
      // symlink_status does not follow links, so a link to a folder counts as a plain entry: it is
      // not descended into, and it is removed as the link.
      const auto status = fs::symlink_status(entry, ec);
      if (fs::is_directory(status))
        self(self, entry);
      else if (inside)
        fs::remove(entry, ec);
    }
    // Each directory is removed after its entries; if something is left inside, the removal fails
    // quietly and ec records it.
    fs::remove(dir, ec);
  };
  // The root itself must be a real directory and not a link to one.
  if (fs::is_directory(fs::symlink_status(root, ec))) visit(visit, root);
}

// ---- Loading window -----------------------------------------------------------------------------

namespace {

// The picture the loading window shows when the game has no loading image of its own.
constexpr int32_t kDefaultLoadW = 300, kDefaultLoadH = 80;

RPixels View(const TBitmap32* bmp) {
  // A missing bitmap gives an empty view.
  if (!bmp) return {};
  return {bmp->s_w, bmp->s_h, bmp->s_data.data()};
}

} // namespace

int32_t ProgressWidth(int32_t percent, int32_t emptyWidth) {
  // Rounded to the nearest pixel: 33 percent of 236 is 77.88, which gives 78.
  return int32_t(std::nearbyint(double(percent) * double(emptyWidth) / 100.0));
}

void LoadForm_Show(bool debug) {
  RGameSettings& settings = GameData().gd_settings;
  TLoadWindow* window = Runner().rn_loadwindow;
  RLoadLayout& layout = Runner().rn_loadlayout;

  // The loading image moves out of the settings, so the settings no longer hold it after the
  // window is shown.
  std::unique_ptr<TBitmap32> image = std::move(settings.gs_loadimage);
  std::optional<uint32_t> key;
  // The transparency key is the bottom-left pixel's low 24 bits, with the top byte dropped.
  if (image && settings.gs_loadtransparent) key = image->GetPixel(0, image->s_h - 1) & 0xFFFFFF;
  std::unique_ptr<TBitmap32> back, front;
  // The bar images are taken only when the bar is shown; otherwise they stay in the settings.
  if (settings.gs_showprogress)
    back = std::move(settings.gs_backimage), front = std::move(settings.gs_frontimage);
  const RPixels imageView = View(image.get()), backView = View(back.get()), frontView = View(front.get());
  if (window) {
    window->SetImages(image ? &imageView : nullptr, back ? &backView : nullptr, front ? &frontView : nullptr);
    window->SetTransparency(key, settings.gs_loadalpha);
  }

  layout.bar_visible = settings.gs_showprogress;
  layout.stretch_full = settings.gs_scaleprogress;
  // The label shows only in debug mode, and then only when the bar is shown.
  layout.label_visible = debug && settings.gs_showprogress;
  layout.client_w = image ? image->s_w : kDefaultLoadW;
  layout.client_h = image ? image->s_h : kDefaultLoadH;
  const RDisplayMode screen = Display().CurrentMode();
  // Centred on the screen: a 300×80 window on a 1920×1080 screen gets left 810 and top 500.
  layout.left = (screen.width - layout.client_w) / 2;
  layout.top = (screen.height - layout.client_h) / 2;
  // Bar and label sit 32 pixels above the bottom; the default height of 80 puts them at 48.
  layout.bar_top = layout.label_top = layout.client_h - 32;
  // The bar's empty width is the client width less the bar_left margin on each side, and
  // LoadForm_Progress scales this width.
  layout.empty_w = layout.client_w - 2 * layout.bar_left;
  // The layout is set to 0 percent before the window appears, so the first frame shows an empty
  // bar.
  LoadForm_Progress(0, "Loading");
  if (window) window->Show();
}

void LoadForm_Progress(int32_t percent, const std::string& text) {
  RLoadLayout& layout = Runner().rn_loadlayout;
  layout.full_w = ProgressWidth(percent, layout.empty_w);
  layout.label = text;
  if (Runner().rn_loadwindow) Runner().rn_loadwindow->SetLayout(layout);
  Trace(text);
  // Pumping events after each update lets the window redraw during a long load.
  IO_Pump();
}

void LoadForm_Close() {
  TLoadWindow* window = Runner().rn_loadwindow;
  if (!window) return;
  window->Hide();
  // The images are cleared from the window after it is hidden.
  window->SetImages(nullptr, nullptr, nullptr);
}

// ---- Loading the game file ----------------------------------------------------------------------

namespace {

void Fail(const std::string& message) {
  Dialogs().ShowMessage(message);
}

// Only the file name of the carried library is used, so a crafted name cannot write outside the
// temporary folder.
std::string LibraryFileName(const std::string& stored) {
  std::string name = stored;
  // Backslashes become slashes so both kinds of separator split the name; "..\\..\\x.dll" keeps
  // only "x.dll", and an empty name, "." or ".." is refused.
  for (char& c : name)
    if (c == '\\') c = '/';
  name = fs::path(name).filename().string();
  if (name.empty() || name == "." || name == "..") return {};
  return name;
}

bool WriteLibrary(const std::string& storedName, const CStream& body) {
  const std::string name = LibraryFileName(storedName);
  if (Runner().rn_tempfolder.empty() || name.empty()) return false;
  // The library name is recorded in the game data before the file is saved, so it is set even if
  // saving fails.
  GameData().gd_libraryname = name;
  return body.SaveToFile((fs::path(Runner().rn_tempfolder) / name).string());
}

enum class ELoad { Ok, Failed, Corrupt };

ELoad ReadGame(CStream& stream, size_t marker) {
  // A failed unscramble shows no message here; the caller sets rn_corrupt from this result.
  if (!Game_Unscramble(stream, marker)) return ELoad::Corrupt;

  RGameData& game = GameData();
  // The comma form shows the message first, then returns Failed.
  if (!Game_ReadHeader(stream, marker, game)) return Fail("Error: Wrong version number."), ELoad::Failed;
  if (!Settings_Load(stream, game.gd_settings)) return Fail("Error: Error in resource data."), ELoad::Failed;

  // Set before the window exists, so this only traces the text; LoadForm_Show needs the settings
  // just read and then resets the bar to 0.
  LoadForm_Progress(1, "Reading data");
  LoadForm_Show(game.gd_debug);

  auto [libraryName, library] = Game_ReadLibrary(stream);
  if (!WriteLibrary(libraryName, *library)) return Fail("Error: Failed to initialize D3DX."), ELoad::Failed;

  auto block = Game_ReadResourceHead(stream, game);
  if (!Load_Resources(*block)) return Fail("Error: Error in resource data."), ELoad::Failed;
  return ELoad::Ok;
}

} // namespace

bool Load_Resources(CStream& block) {
  // Each section's percent and text are shown before it is read; only a failure in the first
  // section shows a message here, and any failure stops the load.
  for (size_t i = 0; i < kSections.size(); ++i) {
    const RSection& section = kSections[i];
    LoadForm_Progress(section.percent, section.text);
    if (!section.read(block, GameData())) {
      if (i == 0) Fail("Error in loading extension packages.");
      return false;
    }
  }
  return true;
}

bool Load_GameStream(CStream& stream) {
  // The marker locates the game data within the stream and is passed on to unscramble and to read
  // the header.
  const std::optional<size_t> marker = FindMarker(stream);
  if (!marker) return Fail("Error: Not a valid game file."), false;
  return Load_GameData(stream, *marker);
}

bool Load_GameData(CStream& stream, size_t marker) {
  ELoad result;
  try {
    result = ReadGame(stream, marker);
  } catch (const std::exception&) {
    // A memory budget failure is passed up to the caller; any other exception is reported as a
    // corrupt file.
    if (MemoryExhausted()) throw; // a game too large for its budget is no corrupt one
    Fail("Failed to load the game data. File seems corrupted.");
    return false;
  }
  // rn_corrupt is set only by a failed unscramble; the exception path above leaves it unchanged.
  Runner().rn_corrupt = result == ELoad::Corrupt;
  return result == ELoad::Ok;
}

bool Load_GameFile() {
  const std::string& exe = Runner().rn_options.ro_exepath;
  // The dialog title is the program's file name without extension, so "/games/demo.exe" gives
  // "demo".
  Dialogs().SetTitle(fs::path(exe).stem().string());
  CStream stream;
  switch (Game_LoadFile(stream, exe)) {
  case EGameRead::Loaded: return Load_GameStream(stream);
  case EGameRead::Unreadable: return Fail("Error: Cannot read the game file."), false;
  case EGameRead::NoGame: return Fail("Error: Not a valid game file."), false;
  // A corrupt file shows no message; only the flag is set.
  case EGameRead::Corrupt: Runner().rn_corrupt = true; return false;
  }
  // Reached only for a value outside the listed cases.
  return false;
}

// ---- Preparing the game -------------------------------------------------------------------------

namespace {

bool CompileObjects() {
  return Objects().CompileAll();
}

bool PrepareIncludedFiles() {
  // The temporary folder is set before PrepareAll so the files are extracted into it.
  IncludedFiles().t_tempfolder = RunTempFolder();
  return IncludedFiles().PrepareAll();
}

bool PrepareExtensions() {
  // DefineConstant is passed to Prepare as the way to define the constants the extensions declare.
  return Extensions().Prepare(DefineConstant);
}

bool CompileTimeLines() {
  return TimeLines().CompileAll();
}

struct RPrepareStep {
  int32_t percent;
  const char* text;
  bool (*work)();
  const char* failure; // null: the run ends without a message
};

// Run in this order, each showing its percent before it runs; the first failure stops preparation.
// Only Init_Graphics has no message, because it shows its own question and reports nothing else.
constexpr RPrepareStep kPrepareSteps[] = {
    {50, "Extracting included files", PrepareIncludedFiles, "Failed to extract the included files."},
    {55, "Preparing extension pacakges", PrepareExtensions, "Failed to prepare extension packages."},
    {60, "Preparing constants", DefineConstants, "Failed to define the constants."},
    {61, "Preparing triggers", PrepareTriggers, "Failed to prepare triggers."},
    {62, "Compiling scripts", CompileScripts, "Failed to compile the scripts."},
    {70, "Compiling time line actions", CompileTimeLines, "Failed to compile the actions in the time lines."},
    {72, "Compiling object actions", CompileObjects, "Failed to compile the actions in the objects."},
    {80, "Preparing sounds", PrepareSounds, "Failed to prepare the sounds."},
    {90, "Preparing graphics", Init_Graphics, nullptr},
};

int32_t Pick(int32_t code, std::initializer_list<int32_t> values) {
  // Codes are 1-based and any code out of range gives 0, which here means leave that part
  // unchanged: Pick(2, {16, 32}) is 32 and Pick(0, …) is 0.
  if (code < 1 || code > int32_t(values.size())) return 0;
  return values.begin()[code - 1];
}

// The game window from the settings, in their fixed order; the command line may override the scale
// and full screen.
void Init_GameWindow() {
  const RGameSettings& settings = GameData().gd_settings;
  const RRunOptions& options = Runner().rn_options;
  Window_Create();
  // The screenshot key saves the screen to the file Key_ScreenshotFile names.
  RunState().rs_screenshotkey = [] { Save_Screen(Key_ScreenshotFile()); };
  Window_SetRegionSize(8, 8, true);
  // A scale from the command line wins over the settings percent (for example 200 gives 2.0), and
  // either one is capped at kMaxWindowScale.
  WindowState().ws_scale =
      std::min(options.ro_scale ? double(*options.ro_scale) : settings.gs_scaling / 100.0, kMaxWindowScale);
  WindowState().ws_stretch = options.ro_stretch;
  WindowState().ws_filter = options.ro_filter;
  WindowState().ws_resizable = options.ro_resizable;
  Window_SetSizeable(settings.gs_sizeable);
  GameWindow()->SetStayOnTop(settings.gs_stayontop);
  WindowState().ws_colour = uint32_t(settings.gs_windowcolor);
  Window_SetShowBorder(!settings.gs_noborder);
  Window_SetShowIcons(!settings.gs_nobuttons);
  // A full-screen choice from the command line wins over the setting.
  Window_SetFullscreen(options.ro_fullscreen.value_or(settings.gs_fullscreen));
  // 0 shows the cursor and -1 hides it.
  GameWindow()->SetCursor(settings.gs_showcursor ? 0 : -1);
}

} // namespace

void Set_Priority() {
  // High and highest; normal leaves the priority the program was started with.
  const int32_t level = GameData().gd_settings.gs_priority;
  // Level 1 sets nice to -5 and level 2 to -10; any other level leaves the priority as it is.
  if (level == 1 || level == 2) SetProcessNice(level == 1 ? -5 : -10);
}

bool Prepare_Game() {
  Set_Priority();
  const RGameSettings& settings = GameData().gd_settings;
  // Both error switches are set from the settings before any step compiles code.
  StrictArgumentCount() = settings.gs_argumenterrors;
  TreatUninitializedAsZero() = settings.gs_variableerrors;
  for (const RPrepareStep& step : kPrepareSteps) {
    LoadForm_Progress(step.percent, step.text);
    if (!step.work()) {
      if (step.failure) Fail(step.failure);
      return false;
    }
  }
  // The bar reaches 100 before the window closes and IO_Ready runs.
  LoadForm_Progress(100, "Ready");
  LoadForm_Close();
  IO_Ready();
  return true;
}

bool Init_Graphics() {
  const RGameSettings& settings = GameData().gd_settings;
  RDisplayMode wanted;
  bool change = false;
  if (settings.gs_changeresolution) {
    // A change is requested only if at least one of depth, size or frequency is picked; for
    // example resolution 3 gives 800×600.
    wanted.bits = Pick(settings.gs_colordepth, {16, 32});
    const int32_t widths[] = {320, 640, 800, 1024, 1280, 1600}, heights[] = {240, 480, 600, 768, 1024, 1200};
    if (settings.gs_resolution >= 1 && settings.gs_resolution <= 6)
      wanted.width = widths[settings.gs_resolution - 1], wanted.height = heights[settings.gs_resolution - 1];
    wanted.frequency = Pick(settings.gs_frequency, {60, 70, 85, 100, 120});
    change = wanted.bits || wanted.width || wanted.frequency;
  }
  const int32_t depth = Display().CurrentMode().bits;
  // With no depth requested and the current depth neither 16 nor 32, the player is asked;
  // declining ends preparation, and accepting requests 16-bit.
  if (wanted.bits == 0 && depth != 16 && depth != 32) {
    if (!Dialogs().AskYesNo(
            "This application requires 16-bit or 32-bit color mode. Should I switch to a valid color mode?",
            true))
      return false;
    wanted.bits = 16;
    change = true;
  }
  // Fields left at 0 in wanted are the parts not requested.
  if (change) Display().SetMode(wanted);
  Init_GameWindow();
  Trace("Init_Graphics :: GR_D3D_Init");
  // The device is set up on the game window at a fixed 640×480, after the window exists.
  if (!GR_D3D_Init(GameWindow(), 640, 480, settings.gs_vsync)) return false;
  GR_Set_Interpolation(settings.gs_interpolate);
  Trace("Init_Graphics :: Background_InitTextures");
  // Textures are made only after the device is set up: backgrounds, then sprites, then fonts.
  Backgrounds().InitTextures();
  Trace("Init_Graphics :: Sprite_InitTextures");
  Sprites().InitTextures();
  Trace("Init_Graphics :: Background_FontTextures");
  Fonts().InitTextures();
  Trace("Init_Graphics :: GR_D3D_Start_Frame");
  GR_D3D_Start_Frame();
  Trace("Init_Graphics :: Finished");
  return true;
}

void Finish_Game() {
  GR_D3D_Finish();
  // The sound layer is brought up to the current clock before the capture is detached and the
  // sounds are finished.
  SoundLayer().AdvanceTo(Clock().Microseconds());
  SoundLayer().SetCapture(nullptr);
  FinishSounds();
  IncludedFiles().RemoveAll();
}

bool Close_Outputs() {
  RRunner& runner = Runner();
  const RRunOptions& options = runner.rn_options;
  bool written = true;
  std::string error;
  SoundLayer().SetCapture(nullptr);
  // Capture and recording failures are each printed and turn the result false, but every output is
  // still closed.
  if (runner.rn_capture && !runner.rn_capture->Close(error)) {
    std::fprintf(stderr, "vlrun: cannot write the audio capture %s: %s\n", options.ro_audiocapture.c_str(),
                 error.c_str());
    written = false;
  }
  runner.rn_capture.reset();
  if (!Recorder().Close(error)) {
    std::fprintf(stderr, "vlrun: cannot write the recording %s: %s\n", options.ro_record.c_str(),
                 error.c_str());
    written = false;
  }
  const int64_t reached = RunState().rs_steps;
  // Screenshots set for a step the game never reached are only reported; they do not change the
  // result.
  for (const RScreenshot& shot : options.ro_screenshots)
    if (shot.sh_step > reached)
      std::fprintf(stderr, "vlrun: no screenshot %s: the game ended after step %lld, before step %lld\n",
                   shot.sh_file.c_str(), static_cast<long long>(reached),
                   static_cast<long long>(shot.sh_step));
  return written;
}

bool Play_Game() {
  // Once, before anything that consults it: the extension packages read with the game data, then
  // preparation and the run.
  GameData().gd_securemode = ReadSecureMode();
  if (!Load_GameFile()) return false;
  // The per-game configuration hook runs as soon as the game id is known.
  if (Runner().rn_gameconfig) Runner().rn_gameconfig(GameData().gd_gameid);
  const RRunOptions& options = Runner().rn_options;
  // The volume is a percent: 50 becomes 0.5.
  if (options.ro_volume) SoundLayer().SetPlayerVolume(*options.ro_volume / 100.0);
  if (!options.ro_soundfont.empty()) CMidiRenderer::ChooseSoundFont(options.ro_soundfont);
  std::string folderError, folderNote;
  const bool entered = Enter_WorkingFolder(options.ro_exepath, GameData().gd_gameid, options.ro_workdir,
                                           folderError, folderNote);
  // Error and note are printed even when entering the folder succeeds.
  if (!folderError.empty()) std::fprintf(stderr, "vlrun: %s\n", folderError.c_str());
  if (!folderNote.empty()) std::fprintf(stderr, "vlrun: %s\n", folderNote.c_str());
  if (!entered) return false;
  // Moved only now, when the game id is known and the working folder has been entered.
  Place_Trace(GameData().gd_gameid);
  // Secure mode's boundary: what the game writes stays in its working and temporary folders.
  if (GameData().gd_securemode) SetWriteRoots({fs::current_path().string(), Runner().rn_tempfolder});
  RGameVariables& variables = GameVariables();
  variables.gv_tempdirectory = Runner().rn_tempfolder;
  // The program directory is the normalised parent of the program path; the DLL table uses the
  // same two folders as the game variables.
  variables.gv_programdirectory = fs::path(options.ro_exepath).lexically_normal().parent_path().string();
  Dlls().dt_programfolder = variables.gv_programdirectory;
  Dlls().dt_tempfolder = variables.gv_tempdirectory;
  variables.gv_debugmode = GameData().gd_debug;
  if (!options.ro_audiocapture.empty()) {
    auto capture = std::make_unique<CWaveCapture>();
    // errno is cleared so a stale value is not printed; if Open fails without setting errno,
    // "write failed" is printed instead, and the game still runs.
    errno = 0;
    if (capture->Open(options.ro_audiocapture)) {
      SoundLayer().SetCapture(capture.get());
      Runner().rn_capture = std::move(capture);
    } else {
      std::fprintf(stderr, "vlrun: cannot write the audio capture %s: %s\n", options.ro_audiocapture.c_str(),
                   errno ? std::strerror(errno) : "write failed");
    }
  }
  if (!Prepare_Game()) return false;
  // Seed and step limit are set after preparation, just before the first run.
  SetStartSeed(options.ro_seed);
  RunState().rs_steplimit = options.ro_steps;
  if (GameData().gd_debug) Debug_Start();
  Run_Game();
  // In debug mode a paused game stays: the debug window runs, steps or stops it.
  while (DebugWindow() && RunState().rs_running && RunState().rs_paused) {
    DebugWindow()->Idle();
    if (RunState().rs_running && !RunState().rs_paused) Run_Game();
  }
  return true;
}

} // namespace vl
