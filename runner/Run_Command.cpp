/*
 * Saves and loads the game state and writes screen images. Save_Game writes a versioned stream:
 * the header, the play variables, the globals, a present flag with a room for each slot, and the
 * id counters; it then replaces the file atomically. Read_Game reads all of it into RSavedGame
 * first and moves it into the running state only after every check passed. Game_LoadPending runs a
 * load queued in PlayState. Save_ScreenPart and Player_Screenshot read the render area and write
 * it as PNG or BMP.
 */
#include "runner/Run_Command.h"

#include "data/Game_File.h"
#include "data/Support_Stream.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Window.h"
#include "image/BM32_Bitmap.h"
#include "library/File_System.h"
#include "platform/Platform_File.h"
#include "platform/Platform_Os.h"
#include "platform/Platform_Path.h"
#include "runner/IO_Main.h"
#include "runner/Run_Main.h"
#include "runner/Runner_Load.h"
#include "runner/Runner_State.h"
#include "script/Code_Error.h"
#include "script/Support_Report.h"
#include "script/Variable_Class.h"
#include "world/Room_Class.h"
#include "world/Variable_World.h"
#include "world/World_Run.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

namespace vl {

namespace {

constexpr int32_t kGlobalsVersion = 700;
// The slots are positional: a live room far past the room table (an empty room entered through a
// damaged room order) would need that many empty slots before it, so such a game is not saved.
constexpr int64_t kMaxSlotsPastTable = 65536;

// Everything a saved game holds, read in full before any of it replaces the running state.
struct RSavedGame {
  int32_t sg_roomindex = 0, sg_transition = 0, sg_score = 0, sg_lives = 0;
  double sg_health = 0;
  int32_t sg_cursorsprite = 0, sg_cursorimage = 0;
  bool sg_autodraw = true;
  CVariableList sg_globals;
  std::vector<uint8_t> sg_globalflags;
  // Keyed by slot index; a slot whose flag was false has no entry.
  std::map<int32_t, std::unique_ptr<CRoom>> sg_rooms; // the present slots
  int32_t sg_lastinstanceid = 0, sg_lasttileid = 0;
};

// The globals through their own reader, which fills the running ones: those are kept aside and put
// back, also when the stream ends early.
bool ReadGlobals(CStream& s, RSavedGame& game) {
  const size_t start = s.Position();
  // The version is only peeked at: the stream goes back so that LoadGlobals reads it itself.
  if (s.ReadInteger() != kGlobalsVersion) return false;
  s.Seek(start);
  // Its destructor runs on return and on a stream exception alike. It puts the freshly read
  // globals into game and the running ones back in place.
  struct RKeepRunning {
    RSavedGame& game;
    CVariableList vars = std::move(GlobalVariables());
    std::vector<uint8_t> flags = std::move(GlobalVarFlags());
    ~RKeepRunning() {
      game.sg_globals = std::exchange(GlobalVariables(), std::move(vars));
      game.sg_globalflags = std::exchange(GlobalVarFlags(), std::move(flags));
    }
  } keep{game};
  LoadGlobals(s);
  return true;
}

// False when the body after the version and game id is damaged or cut short.
bool ReadBody(CStream& s, RSavedGame& game) {
  game.sg_roomindex = s.ReadInteger();
  game.sg_transition = s.ReadInteger();
  game.sg_score = s.ReadInteger();
  game.sg_lives = s.ReadInteger();
  game.sg_health = s.ReadReal();
  game.sg_cursorsprite = s.ReadInteger();
  game.sg_cursorimage = s.ReadInteger();
  game.sg_autodraw = s.ReadBoolean();
  if (!ReadGlobals(s, game)) return false;
  const int32_t slots = s.ReadInteger();
  // A negative slot count marks the file as damaged.
  if (slots < 0) return false;
  for (int32_t i = 0; i < slots; ++i) {
    if (!s.ReadBoolean()) continue;
    auto room = std::make_unique<CRoom>();
    if (!room->LoadGameFromStream(s)) return false;
    game.sg_rooms[i] = std::move(room);
  }
  game.sg_lastinstanceid = s.ReadInteger();
  game.sg_lasttileid = s.ReadInteger();
  // The game goes on in the current room: a saved game without it has nothing to play.
  const int32_t r = game.sg_roomindex;
  // Also requires the whole stream to be read, so trailing bytes count as damage.
  return game.sg_rooms.count(r) && s.Position() == s.Size();
}

void Failed(const std::string& message) {
  ReportFunctionError(message);
}

} // namespace

void Save_Game(const std::string& file) {
  // In secure mode any name holding a slash or backslash is refused.
  if (GameData().gd_securemode && file.find_first_of("\\/") != std::string::npos)
    return Failed("In secure mode you cannot save game to file " + file);
  const RRunState& state = RunState();
  const RGameVariables& vars = GameVariables();
  CStream s;
  s.WriteInteger(kSavedGameVersion);
  s.WriteInteger(GameData().gd_gameid);
  s.WriteInteger(PlayState().ps_roomindex);
  s.WriteInteger(PlayState().ps_transition);
  s.WriteInteger(vars.gv_score);
  s.WriteInteger(vars.gv_lives);
  s.WriteReal(vars.gv_health);
  s.WriteInteger(vars.gv_cursorsprite);
  s.WriteInteger(vars.gv_cursorimage);
  s.WriteBoolean(state.rs_autodraw);
  SaveGlobals(s);
  // A slot for every room of the table and up to the highest live room past it.
  const int64_t past =
      state.rs_rooms.empty() ? 0 : int64_t(state.rs_rooms.rbegin()->first) + 1 - Rooms().Count();
  if (past > kMaxSlotsPastTable) return Failed("Failed to save game to file " + file);
  const int32_t slots = Rooms().Count() + int32_t(std::max<int64_t>(past, 0));
  s.WriteInteger(slots);
  for (int32_t i = 0; i < slots; ++i) {
    auto room = state.rs_rooms.find(i);
    s.WriteBoolean(room != state.rs_rooms.end());
    if (room != state.rs_rooms.end()) room->second->SaveGameToStream(s);
  }
  s.WriteInteger(Rooms().t_lastinstanceid);
  s.WriteInteger(Rooms().t_lasttileid);
  // A kill in the middle of a save leaves the player's previous save, never a part of the new one.
  const std::string_view bytes(reinterpret_cast<const char*>(s.Data()), s.Size());
  const std::string path = MapPath(file, EPathUse::Create);
  if (path.empty()) return Failed("In secure mode you cannot save game to file " + file);
  if (!WriteFileAtomically(path, bytes)) Failed("Failed to save game to file " + file);
}

void Read_Game(const std::string& file) {
  std::error_code missing;
  const std::string path = MapPath(file);
  // A file that does not exist leaves the game as it is, with no error.
  if (!std::filesystem::exists(path, missing)) return;
  CStream s;
  if (!s.LoadFromFile(path)) return Failed("Failed to load game from file " + file);
  RSavedGame game;
  // Reads from a cut-short stream can throw EStreamError; it is reported like any other damage.
  try {
    if (s.ReadInteger() != kSavedGameVersion) return Failed("Cannot load game saved with other version.");
    if (s.ReadInteger() != GameData().gd_gameid) return Failed("This is a save file for a different game!");
    if (!ReadBody(s, game)) return Failed("Failed to load game from file " + file);
  } catch (const EStreamError&) {
    return Failed("Failed to load game from file " + file);
  }

  RRunState& state = RunState();
  RGameVariables& vars = GameVariables();
  // ReadBody ensured the current room's slot is present, so the at() calls below find it.
  PlayState().ps_transition = game.sg_transition;
  vars.gv_score = game.sg_score;
  vars.gv_lives = game.sg_lives;
  vars.gv_health = game.sg_health;
  vars.gv_cursorsprite = game.sg_cursorsprite;
  vars.gv_cursorimage = game.sg_cursorimage;
  state.rs_autodraw = game.sg_autodraw;
  GlobalVariables() = std::move(game.sg_globals);
  GlobalVarFlags() = std::move(game.sg_globalflags);
  state.rs_rooms = std::move(game.sg_rooms);
  Set_PlayedRoom(state.rs_rooms.at(game.sg_roomindex).get(), game.sg_roomindex);
  Rooms().t_lastinstanceid = game.sg_lastinstanceid;
  Rooms().t_lasttileid = game.sg_lasttileid;
  Room_SetRegion(*state.rs_rooms.at(game.sg_roomindex));
}

void Game_LoadPending() {
  // Any queued room change is dropped and the input is cleared before the saved state takes over.
  New_Room() = kRoomNone;
  StepInput().Clear();
  Read_Game(PlayState().ps_loadfile);
}

std::string Key_SaveFile() {
  // For game id 42, this gives "_save42.sav".
  return "_save" + std::to_string(GameData().gd_gameid) + ".sav";
}

std::string Key_ScreenshotFile() {
  std::error_code ec;
  // Starts at screenshot100.png and returns the first name not yet in the current directory.
  for (int32_t n = 100;; ++n) {
    const std::string name = "screenshot" + std::to_string(n) + ".png";
    if (!std::filesystem::exists(name, ec)) return name;
  }
}

namespace {

// A screen as a PNG: what the screen shows has no transparency, whatever the alpha drawn.
std::vector<uint8_t> OpaquePng(TBitmap32& screen) {
  // Sets the alpha byte of every pixel to full, which changes the bitmap passed in.
  for (uint32_t& pixel : screen.s_data) pixel |= 0xFF000000u;
  return BitmapToPng(screen);
}

} // namespace

void Save_Screen(const std::string& file) {
  Save_ScreenPart(file, 0, 0, GraphicsDevice().gd_width, GraphicsDevice().gd_height);
}

void Save_ScreenPart(const std::string& file, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (file.empty()) return ReportFunctionError("Trying to save screen to empty image file name.");
  std::unique_ptr<TBitmap32> screen = GR_Read_RenderArea(x, y, w, h);
  if (!screen) return;
  const std::string mapped = WritePath(file, EPathUse::Create, kOutsideRefusal);
  if (mapped.empty()) return;
  std::string extension = std::filesystem::path(mapped).extension().string();
  // Lowercased so that ".PNG" also gives a PNG; any other extension gives a BMP.
  for (char& c : extension) c = char(std::tolower(uint8_t(c)));
  std::vector<uint8_t> bytes;
  if (extension == ".png") {
    bytes = OpaquePng(*screen);
  } else {
    bytes = BitmapToBmp(*screen);
  }
  WriteFileAtomically(mapped, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void Player_Screenshot() {
  namespace fs = std::filesystem;
  const std::string pictures = PicturesFolder();
  // Without a pictures folder, no screenshot is taken.
  if (pictures.empty()) return;
  std::unique_ptr<TBitmap32> screen =
      GR_Read_RenderArea(0, 0, GraphicsDevice().gd_width, GraphicsDevice().gd_height);
  if (!screen) return;
  const fs::path folder = fs::path(pictures) / "vlrun";
  std::error_code ec;
  fs::create_directories(folder, ec);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H.%M.%S", &local);
  const std::string base = fs::path(Runner().rn_options.ro_exepath).stem().string() + " " + stamp;
  fs::path file = folder / (base + ".png");
  // The name is the executable's stem plus a local time stamp; " 2", " 3" and so on are added
  // while the name is taken.
  for (int n = 2; fs::exists(file, ec); ++n) file = folder / (base + " " + std::to_string(n) + ".png");
  const std::vector<uint8_t> bytes = OpaquePng(*screen);
  if (!WriteFileAtomically(file.string(), {reinterpret_cast<const char*>(bytes.data()), bytes.size()})) {
    std::fprintf(stderr, "vlrun: cannot write the screenshot %s\n", file.string().c_str());
    return;
  }
  // ru_shotfolder makes the folder get printed only the first time.
  if (!std::exchange(RunnerState().ru_shotfolder, true))
    std::fprintf(stderr, "vlrun: screenshots go to %s\n", folder.string().c_str());
}

} // namespace vl
