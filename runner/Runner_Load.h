#pragma once
// Start-up and shutdown: the temporary folder, the trace log, reading the game file, preparing
// everything before the first step and tearing it down at the end.

#include "graphics/Graphics_Window.h"
#include "platform/Platform.h"
#include "sound/Sound_Capture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vl {

class CStream;
struct RGameSettings;

// A screenshot asked for: after step sh_step is drawn, or (sh_frame from 1) the sh_frame-th frame
// presented after step sh_step - 1's frame and before step sh_step's.
struct RScreenshot {
  int64_t sh_step = 1;
  int32_t sh_frame = 0;
  std::string sh_file;
};

// What the command line asks of a run.
struct RRunOptions {
  std::string ro_exepath; // the executable that carries the game (GAME, or vlrun itself)
  bool ro_headless = false;
  std::optional<int64_t> ro_steps;                 // end the game after this many steps
  std::optional<uint32_t> ro_seed;                 // random seed in place of the clock
  bool ro_trace = false;                           // "--QXTrace" given
  bool ro_verbose = false;                         // the trace also goes to standard error, time-stamped
  std::string ro_workdir;                          // the working folder named outright
  std::optional<int32_t> ro_scale;                 // window scale in place of the settings'
  std::optional<bool> ro_fullscreen;               // full screen or windowed in place of the settings'
  EStretch ro_stretch = EStretch::Game;            // how the room region fills the window
  EPresentFilter ro_filter = EPresentFilter::Auto; // the filter of the final scaling
  bool ro_resizable = false;                       // the player may resize the window whatever the game says
  std::string ro_audiocapture;                     // write the mixed sound to this WAV file
  std::string ro_record;                           // write every input event to this file
  std::string ro_replay;                           // feed the input events of this file to the game
  std::vector<RScreenshot> ro_screenshots;         // PNG files of the render area or of presented frames
  std::string ro_dialogs;                          // "print" or "draw": how the runner's dialogs are shown
  std::optional<int32_t> ro_volume;                // the player's volume in percent
  std::string ro_soundfont;                        // the SoundFont MIDI plays with
  int32_t ro_deadzone = 0;                         // joystick axes this many percent off centre read centred
  std::string ro_controllerdb;                     // game controller mappings, "" for the default file
};

// Process-wide start-up state.
struct RRunner {
  TLoadWindow* rn_loadwindow = nullptr; // created with the other windows at start
  RLoadLayout rn_loadlayout;
  RRunOptions rn_options;
  bool rn_trace = false;
  std::string rn_tracefile;                 // where trace lines go; empty until decided
  std::string rn_tracepending;              // lines traced before that
  std::string rn_tempfolder;                // empty when it could not be created
  bool rn_corrupt = false;                  // the game data failed its checksum: the program ends silently
  std::unique_ptr<CWaveCapture> rn_capture; // --audio-capture
  // Applies what the config file says for a game of this id, once the game is read.
  std::function<void(int32_t gameid)> rn_gameconfig;
};
RRunner& Runner();

// The trace switch: "QXLOG_TRACE" equal to "1", or "--QXTrace" among the arguments.
bool TraceWanted(bool argumentGiven);
// Appends one line to "Trace.log" when tracing is on: beside the game when its folder can be
// written, else (decided once the game is read, by Place_Trace) in the user's state folder.
void Trace(const std::string& line);
void TraceBanner();
// Decides where the trace of a game in a folder it cannot write goes, "<state folder>/<key>/Trace.log",
// writes what was traced so far there and says where on standard error.
void Place_Trace(int32_t gameId);

// Closes the audio capture and the input recording, saying on standard error when either could not
// be written (false) and naming the screenshots asked for steps the game never reached.
bool Close_Outputs();

// Creates the per-run temporary folder (empty string when every attempt failed).
std::string CreateTempFolder(const std::string& exeFolder);
// The run's temporary folder, or the current folder (the last place tried) when none was made.
std::string RunTempFolder();
// Empties and removes the temporary folder; only files below it are ever deleted.
void RemoveTempFolder(const std::string& folder);

// The loading window's layout rules.
int32_t ProgressWidth(int32_t percent, int32_t emptyWidth);
void LoadForm_Show(bool debug);
void LoadForm_Progress(int32_t percent, const std::string& text);
void LoadForm_Close();

bool Load_GameFile();
// Everything of Load_GameFile after reading the file: the executable's bytes are in `stream`.
bool Load_GameStream(CStream& stream);
// Load_GameStream with the marker already found: the game data starts at `marker`.
bool Load_GameData(CStream& stream, size_t marker);
bool Load_Resources(CStream& block);
bool Prepare_Game();
bool Init_Graphics();
void Finish_Game();
void Set_Priority();
bool Play_Game();

} // namespace vl
