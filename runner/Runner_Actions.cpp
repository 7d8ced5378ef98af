#include "runner/Runner_Actions.h"

#include "data/Game_File.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Window.h"
#include "library/File_System.h"
#include "library/Function_Math.h"
#include "platform/Platform.h"
#include "platform/Platform_Process.h"
#include "runner/IO_Main.h"
#include "runner/Run_Clock.h"
#include "runner/Run_Command.h"
#include "script/Code_Function.h"
#include "script/Code_Operator.h"
#include "sound/Sound_Class.h"
#include "sound/Sound_Play.h"
#include "world/Variable_World.h"
#include "world/World_Report.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>

namespace vl {

namespace {

#define VL_ACTION_ARGS CInstance *, CInstance *, int32_t, RValue &r, const RValue *a

// Text for the dialogs: a real as string() writes it.
std::string DialogText(const RValue& v) {
  return v.IsString() ? std::string(v.Str()) : RealToString(v.Real());
}

// Set while the sleep's redraw runs: a sleep in a draw event would otherwise draw the room again
// from inside its own drawing, without end.
bool SleepRedrawing = false;

void action_sleep(VL_ACTION_ARGS) {
  if (IsTrue(ArgumentReal(a[1])) && !SleepRedrawing) {
    SleepRedrawing = true;
    GR_Screen_Redraw();
    SleepRedrawing = false;
  }
  const double ms = ArgumentReal(a[0]);
  if (ms > 0) Timer_Wait(int64_t(std::min(ms, 1e12) * 1000));
}

// The dialogs take the keys and buttons the player used on them; the game must not see them.
void action_message(VL_ACTION_ARGS) {
  Dialogs().ShowMessage(DialogText(a[0]));
  StepInput().Clear();
}

// Yes is the dialog's first button, the one Enter chooses, and so the answer without a player.
void action_if_question(VL_ACTION_ARGS) {
  r = RValue(Dialogs().AskYesNo(DialogText(a[0]), true) ? 1.0 : 0.0);
  StepInput().Clear();
}

// Button 0 asks that none is held; 1 left, 2 right, 3 middle: held, or released in this step.
void action_if_mouse(VL_ACTION_ARGS) {
  const RStepInput& input = StepInput();
  const int32_t button = ArgumentWhole(a[0]);
  bool answer = false;
  if (button == 0)
    answer = input.si_buttonheld.none();
  else if (button >= 1 && button <= 3)
    answer = input.si_buttonheld[size_t(button)] || input.si_buttonreleased[size_t(button)];
  r = RValue(answer ? 1.0 : 0.0);
}

CSound* SoundOf(const RValue& v) {
  return Sounds().Get(ArgumentWhole(v));
}

void action_sound(VL_ACTION_ARGS) {
  CSound* sound = SoundOf(a[0]);
  if (!sound) return ReportEventError("Trying to play non-existing sound.", false);
  SoundLayer().Play(sound->GetSoundId(), IsTrue(ArgumentReal(a[1])));
}

void action_end_sound(VL_ACTION_ARGS) {
  CSound* sound = SoundOf(a[0]);
  if (!sound) return ReportEventError("Trying to stop non-existing sound.", false);
  SoundLayer().Stop(sound->GetSoundId());
}

void action_if_sound(VL_ACTION_ARGS) {
  CSound* sound = SoundOf(a[0]);
  r = RValue(sound && SoundLayer().IsPlaying(sound->GetSoundId()) ? 1.0 : 0.0);
}

// The sprite drawn at the mouse; the window's own cursor is the arrow or none.
void action_set_cursor(VL_ACTION_ARGS) {
  GameVariables().gv_cursorsprite = ArgumentWhole(a[0]);
  const bool show = IsTrue(ArgumentReal(a[1]));
  GameData().gd_settings.gs_showcursor = show;
  if (TGameWindow* window = GameWindow()) window->SetCursor(show ? 0 : -1);
}

// 1 windowed, 2 full screen, anything else switches.
void action_fullscreen(VL_ACTION_ARGS) {
  const int32_t action = ArgumentWhole(a[0]);
  Window_SetFullscreen(action == 1 ? false : action == 2 ? true : !WindowState().ws_fullscreen);
}

void action_snapshot(VL_ACTION_ARGS) {
  Save_Screen(std::string(a[0].Str()));
}

// The address goes to the desktop's opener as one argument, never through a shell.
void action_webpage(VL_ACTION_ARGS) {
  if (SecureMode()) return ReportEventError("In secure mode you cannot open webpages.", false);
  std::string why;
  if (SpawnProgram({"xdg-open", std::string(a[0].Str())}, why) < 0)
    ReportEventError("Failed to open the webpage.", false);
}

// ---- Actions of subsystems still to come --------------------------------------------------------

struct RLaterAction {
  const char* la_name;
  int32_t la_args;
};

constexpr RLaterAction kLaterActions[] = {
    // CD audio.
    {"action_cd_play", 2},
    {"action_cd_stop", 0},
    {"action_cd_pause", 0},
    {"action_cd_resume", 0},
    {"action_cd_present", 0},
    {"action_cd_playing", 0},
    // Splash screens and video, the game information, the high-score window.
    {"action_show_video", 3},
    {"action_splash_video", 2},
    {"action_splash_text", 1},
    {"action_splash_image", 1},
    {"action_splash_web", 2},
    {"action_splash_settings", 5},
    {"action_show_info", 0},
    {"action_highscore_show", 5},
    {"action_highscore_clear", 0},
    // Particles.
    {"action_partsyst_create", 1},
    {"action_partsyst_destroy", 0},
    {"action_partsyst_clear", 0},
    {"action_parttype_create", 6},
    {"action_parttype_create_old", 6},
    {"action_parttype_color", 6},
    {"action_parttype_life", 3},
    {"action_parttype_speed", 6},
    {"action_parttype_gravity", 3},
    {"action_parttype_secondary", 5},
    {"action_partemit_create", 6},
    {"action_partemit_destroy", 1},
    {"action_partemit_burst", 3},
    {"action_partemit_stream", 3},
    {"action_effect", 6},
    // Motion planning.
    {"action_linear_step", 4},
    {"action_potential_step", 4},
};

// Does nothing and gives 0; the first call in the run says so on standard error.
template <size_t I>
void NotYet(CInstance*, CInstance*, int32_t, RValue&, const RValue*) {
  static bool told = false;
  if (!std::exchange(told, true))
    std::fprintf(stderr, "vlrun: %s: not available yet\n", kLaterActions[I].la_name);
}

template <size_t... I>
void RegisterLater(std::index_sequence<I...>) {
  (RegisterFunction(RFunction{kLaterActions[I].la_name, NotYet<I>, kLaterActions[I].la_args, {}, true}), ...);
}

#undef VL_ACTION_ARGS

} // namespace

void Register_Runner_Actions() {
  RegisterFunction("action_sleep", action_sleep, 2);
  RegisterFunction("action_message", action_message, 1);
  RegisterFunction("action_if_question", action_if_question, 1);
  RegisterFunction("action_if_mouse", action_if_mouse, 1);
  RegisterFunction("action_sound", action_sound, 2);
  RegisterFunction("action_end_sound", action_end_sound, 1);
  RegisterFunction("action_if_sound", action_if_sound, 1);
  RegisterFunction("action_set_cursor", action_set_cursor, 2);
  RegisterFunction("action_fullscreen", action_fullscreen, 1);
  RegisterFunction("action_snapshot", action_snapshot, 1);
  RegisterFunction("action_webpage", action_webpage, 1);
}

void Register_Actions_Later() {
  RegisterLater(std::make_index_sequence<std::size(kLaterActions)>());
}

} // namespace vl
