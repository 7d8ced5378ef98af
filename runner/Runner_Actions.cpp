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
#include "runner/Runner_State.h"
#include "script/Builtin.h"
#include "script/Code_Operator.h"
#include "sound/Sound_Class.h"
#include "sound/Sound_Play.h"
#include "world/Variable_World.h"

#include <algorithm>
#include <string>

namespace vl {

namespace {

// Set while the sleep's redraw runs: a sleep in a draw event would otherwise draw the room again
// from inside its own drawing, without end.
bool& SleepRedrawing() {
  return RunnerState().ru_sleepredrawing;
}

void action_sleep(RCall& c) {
  if (c.Flag(1) && !SleepRedrawing()) {
    SleepRedrawing() = true;
    GR_Screen_Redraw();
    SleepRedrawing() = false;
  }
  const double ms = c.Real(0);
  if (ms > 0) Timer_Wait(int64_t(std::min(ms, 1e12) * 1000));
}

// The dialogs take the keys and buttons the player used on them; the game must not see them.
// Button 0 asks that none is held; 1 left, 2 right, 3 middle: held, or released in this step.
void action_if_mouse(RCall& c) {
  const RStepInput& input = StepInput();
  const int32_t button = c.Whole(0);
  bool answer = false;
  if (button == 0)
    answer = input.si_buttonheld.none();
  else if (button >= 1 && button <= 3)
    answer = input.si_buttonheld[size_t(button)] || input.si_buttonreleased[size_t(button)];
  c.Return(answer ? 1.0 : 0.0);
}

CSound* SoundOf(const RValue& v) {
  return Sounds().Get(ArgumentWhole(v));
}

void action_sound(RCall& c) {
  CSound* sound = SoundOf(c.Arg(0));
  if (!sound) return c.Error("Trying to play non-existing sound.");
  SoundLayer().Play(sound->GetSoundId(), c.Flag(1));
}

void action_end_sound(RCall& c) {
  CSound* sound = SoundOf(c.Arg(0));
  if (!sound) return c.Error("Trying to stop non-existing sound.");
  SoundLayer().Stop(sound->GetSoundId());
}

void action_if_sound(RCall& c) {
  CSound* sound = SoundOf(c.Arg(0));
  c.Return(sound && SoundLayer().IsPlaying(sound->GetSoundId()) ? 1.0 : 0.0);
}

// The sprite drawn at the mouse; the window's own cursor is the arrow or none.
void action_set_cursor(RCall& c) {
  GameVariables().gv_cursorsprite = c.Whole(0);
  const bool show = c.Flag(1);
  GameData().gd_settings.gs_showcursor = show;
  if (TGameWindow* window = GameWindow()) window->SetCursor(show ? 0 : -1);
}

// 1 windowed, 2 full screen, anything else switches.
void action_fullscreen(RCall& c) {
  const int32_t action = c.Whole(0);
  Window_SetFullscreen(action == 1 ? false : action == 2 ? true : !WindowState().ws_fullscreen);
}

void action_snapshot(RCall& c) {
  Save_Screen(std::string(c.Str(0)));
}

void screen_save_part(RCall& c) {
  Save_ScreenPart(std::string(c.Str(0)), c.Whole(1), c.Whole(2), c.Whole(3), c.Whole(4));
}

void action_webpage(RCall& c) {
  if (SecureMode()) return c.Error("In secure mode you cannot open webpages.");
  std::string why;
  if (!OpenDocument(std::string(c.Str(0)), "", why)) c.Error("Failed to open the webpage.");
}

const RBuiltin kRunnerActions[] = {
    {"action_sleep", Builtin<action_sleep>, "arg0, arg1:flag"},
    {"action_if_mouse", Builtin<action_if_mouse>, "arg0"},
    {"action_sound", Builtin<action_sound>, "arg0:any, arg1:flag"},
    {"action_end_sound", Builtin<action_end_sound>, "arg0:any"},
    {"action_if_sound", Builtin<action_if_sound>, "arg0:any"},
    {"action_set_cursor", Builtin<action_set_cursor>, "arg0, arg1:flag"},
    {"action_fullscreen", Builtin<action_fullscreen>, "arg0"},
    {"action_snapshot", Builtin<action_snapshot>, "arg0:string"},
    {"screen_save", Builtin<action_snapshot>, "fname:string"},
    {"screen_save_part", Builtin<screen_save_part>, "fname:string, x, y, w, h"},
    {"action_webpage", Builtin<action_webpage>, "arg0:string"},
};

} // namespace

void Register_Runner_Actions() {
  RegisterBuiltins(kRunnerActions);
}

} // namespace vl
