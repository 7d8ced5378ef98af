#include "runner/Run_Main.h"

#include "data/Game_File.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Frame.h"
#include "graphics/Graphics_Transition.h"
#include "graphics/Graphics_Window.h"
#include "graphics/Room_Draw.h"
#include "library/Support_Random.h"
#include "particles/Particle_Effect.h"
#include "particles/Particle_System.h"
#include "platform/Platform.h"
#include "platform/Platform_Memory.h"
#include "runner/Debug_Window.h"
#include "runner/Dialog_Overlay.h"
#include "runner/Event_Action.h"
#include "runner/Event_Main.h"
#include "runner/Help_Main.h"
#include "runner/IO_Main.h"
#include "runner/Run_Clock.h"
#include "runner/Run_Command.h"
#include "runner/Runner_Load.h"
#include "runner/Runner_State.h"
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Main.h"
#include "script/Extension_Class.h"
#include "script/Variable_Class.h"
#include "sound/Sound_Play.h"
#include "world/Object_Class.h"
#include "world/Room_Class.h"
#include "world/Run_Handle_Collision.h"
#include "world/TimeLine_Class.h"
#include "world/Trigger_Step.h"
#include "world/Variable_World.h"
#include "world/World_Run.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>

namespace vl {

namespace {

CRoom* Room() {
  return PlayState().ps_room;
}

bool Pending() {
  return New_Room() != kRoomNone;
}

// Compiles and runs a piece of creation code with RunCodeOrError; the texts say where it failed.
void RunCreationCode(const std::string& text, CInstance* self, const std::string& place) {
  CCode code(text, false);
  if (!code.Compile()) {
    ReportError("COMPILATION ERROR in creation code " + place + "\r" + ErrorText(), false);
    ClearError();
    return;
  }
  RValue result;
  if (!RunCodeOrError(self, self, code, result)) {
    ReportError("EXECUTION ERROR in creation code " + place + "\r" + ErrorText(), false);
    ClearError();
  }
}

void Run_LibraryInit() {
  for (const std::string& piece : GameData().gd_libinit) {
    if (piece.empty()) continue;
    CCode code(piece, false);
    if (!code.Compile()) {
      ReportError("COMPILATION ERROR in library initialization code\r" + ErrorText(), true);
      ClearError();
      continue;
    }
    CInstance temporary;
    RValue result;
    RunCodeReporting(&temporary, &temporary, code, result);
  }
}

// Most instances neither accelerate, follow a path nor move: each call is made only when it can
// change something.
void Move_Instances() {
  const CInstanceSnapshot instances = AllInstances();
  for (size_t k = 0; k < instances.size(); ++k) {
    if (k + kPrefetchAhead < instances.size()) PrefetchInstance(instances[k + kPrefetchAhead]);
    CInstance* inst = instances[k];
    if (inst->i_friction != 0 || inst->i_gravity != 0) inst->Adapt_Speed();
    if (inst->i_pathindex >= 0 && inst->Adapt_Path() && !inst->i_marked)
      Perform_Event(inst, inst, ev_other, ev_end_of_path);
    const double x = inst->i_x + inst->i_hspeed, y = inst->i_y + inst->i_vspeed;
    if (x != inst->i_x || y != inst->i_y) inst->SetPosition(x, y);
  }
}

// The frames presented from now until the next step's frame are counted; those asked for are kept.
void Count_Frames() {
  std::vector<int32_t> frames;
  for (const RScreenshot& shot : Runner().rn_options.ro_screenshots)
    if (shot.sh_frame > 0 && shot.sh_step == RunState().rs_steps + 1) frames.push_back(shot.sh_frame);
  Frame_CountFrom(std::move(frames));
}

// Writes the render area as a PNG for every screenshot asked for after this step, and the frames
// presented before it that were asked for.
void Take_Screenshots(int64_t step) {
  for (const RScreenshot& shot : Runner().rn_options.ro_screenshots) {
    if (shot.sh_step != step) continue;
    const std::string& file = shot.sh_file;
    std::unique_ptr<TBitmap32> screen = shot.sh_frame ? Frame_TakeCapture(shot.sh_frame) : GR_Read_Whole();
    if (!screen && shot.sh_frame) {
      std::fprintf(stderr, "vlrun: no screenshot %s: frame %d before step %lld was never presented\n",
                   file.c_str(), shot.sh_frame, static_cast<long long>(step));
      continue;
    }
    if (!screen) {
      std::fprintf(stderr, "vlrun: cannot write the screenshot %s: the render area cannot be read\n",
                   file.c_str());
      continue;
    }
    const std::vector<uint8_t> png = BitmapToPng(*screen);
    errno = 0;
    std::ofstream out(file, std::ios::binary);
    if (!out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size())) || !out.flush())
      std::fprintf(stderr, "vlrun: cannot write the screenshot %s: %s\n", file.c_str(),
                   errno ? std::strerror(errno) : "write failed");
  }
}

// The end of a drawn step: present, reset the device when asked to, begin the next frame. A device
// that cannot be reset ends the game.
void Frame_Cycle() {
  RGraphicsDevice& gd = GraphicsDevice();
  GR_D3D_End_Frame();
  if (gd.gd_resetwanted) {
    gd.gd_resetwanted = false;
    GR_D3D_Reset();
  }
  if (gd.gd_lost) New_Room() = kRoomEnd;
  GR_D3D_Start_Frame();
}

// A sprite without images has nothing to wrap: the index only advances.
void Animate_Instances() {
  const CInstanceSnapshot instances = AllInstances();
  for (size_t k = 0; k < instances.size(); ++k) {
    if (k + kPrefetchAhead < instances.size()) PrefetchInstance(instances[k + kPrefetchAhead]);
    CInstance* inst = instances[k];
    inst->i_imageindex += inst->i_imagespeed;
    const int32_t images = inst->ImageNumber();
    if (images <= 0 || std::floor(inst->i_imageindex) < images) continue;
    inst->i_imageindex -= images;
    Perform_Event(inst, inst, ev_other, ev_animation_end);
  }
}

} // namespace

void Set_PlayedRoom(CRoom* room, int32_t index) {
  PlayState().ps_room = room;
  PlayState().ps_roomindex = index;
}

RRunState& RunState() {
  return RunnerState().ru_run.Get();
}

// ---- Game and rooms ----------------------------------------------------------------------------

void Game_Start() {
  RRunState& state = RunState();
  Build_EventLists();
  ResetGlobals();
  RGameVariables& game = GameVariables();
  game.gv_score = 0;
  game.gv_lives = -1;
  game.gv_cursorsprite = -1;
  game.gv_cursorimage = 0;
  PlayState().ps_transition = 0;
  SeedRandomAtGameStart();
  Run_LibraryInit();
  // A failing initialization is reported as fatal, which ends the game.
  CInstance temporary;
  if (!Extensions().Init(&temporary)) return;
  state.rs_rooms.clear();
  state.rs_carried.clear();
  Room_Start(RoomOrderFirst(), true);
}

void Game_End() {
  Room_End(true);
  RunState().rs_rooms.clear();
  Set_PlayedRoom(nullptr, -1);
  CInstance temporary;
  Extensions().Final(&temporary);
}

void Room_Change(int32_t index) {
  Room_End(false);
  Room_Start(index, false);
}

void Room_End(bool gameEnd) {
  RRunState& state = RunState();
  CRoom* room = Room();
  if (!room) return;
  Transition_Prepare(PlayState().ps_transition);
  room->RemoveMarked();
  // Room end and game end run even though a room change is pending; a fatal error in them stays.
  const int32_t saved = New_Room();
  New_Room() = kRoomNone;
  Perform_Event_All(ev_other, ev_room_end);
  if (gameEnd) Perform_Event_All(ev_other, ev_game_end);
  if (New_Room() != kRoomFatal) New_Room() = saved;

  state.rs_carried.clear();
  for (const auto& inst : room->r_instance) {
    if (inst->i_marked || !inst->i_persistent) continue;
    auto copy = std::make_unique<CInstance>();
    copy->Assign(*inst);
    state.rs_carried.push_back(std::move(copy));
    inst->i_marked = true;
  }
  const int32_t index = PlayState().ps_roomindex;
  if (!room->r_persistent) {
    state.rs_rooms.erase(index);
    Set_PlayedRoom(nullptr, index);
  }
}

void Room_Start(int32_t index, bool gameStart) {
  RRunState& state = RunState();
  New_Room() = kRoomNone;
  StepInput().Clear();
  Effect_Clear();
  if (index < 0) index = 0;
  std::unique_ptr<CRoom>& slot = state.rs_rooms[index];
  const bool fresh = !slot;
  if (fresh) {
    slot = std::make_unique<CRoom>();
    slot->Assign(Rooms().Get(index));
  }
  CRoom* room = slot.get();
  if (!fresh) room->RebuildLists(); // objects may have changed parents while it waited
  Set_PlayedRoom(room, index);
  Room_SetRegion(*room);
  if (gameStart && GameWindow()) GameWindow()->SetVisible(true);

  std::vector<CInstance*> own;
  for (const auto& inst : room->r_instance) own.push_back(inst.get());
  for (const auto& carried : state.rs_carried) {
    for (CInstance* inst : own)
      if (inst->i_id == carried->i_id) inst->i_marked = true;
    room->AddInstanceCopy(*carried);
  }

  if (fresh) {
    const std::string roomName = Rooms().Name(index);
    for (CInstance* inst : own) {
      if (inst->i_marked) continue;
      if (!inst->i_initcode.empty())
        RunCreationCode(inst->i_initcode, inst,
                        "for instance " + std::to_string(inst->i_id) + " in room " + roomName);
      Perform_Event(inst, inst, ev_create, 0);
    }
  }
  state.rs_carried.clear();
  if (gameStart) Perform_Event_All(ev_other, ev_game_start);
  if (fresh && !room->r_code.empty()) {
    CInstance temporary;
    RunCreationCode(room->r_code, &temporary, "of room " + Rooms().Name(index));
  }
  Perform_Event_All(ev_other, ev_room_start);
  if (Pending() || !state.rs_autodraw) {
    Transition_Drop();
    return;
  }
  Room_Draw();
  Transition_Play();
  GR_D3D_Start_Frame();
  PlayState().ps_transition = 0;
}

// ---- The loop ----------------------------------------------------------------------------------

void Run_Stop() {
  RRunState& state = RunState();
  if (state.rs_paused) Game_End();
  state.rs_running = false;
  state.rs_paused = false;
}

void Run_SingleStep() {
  RRunState& state = RunState();
  if (!state.rs_running || !state.rs_paused) return;
  IO_PumpBeforeStep();
  Run_Step();
  ++state.rs_steps;
  Take_Screenshots(state.rs_steps);
  if (!Pending() && state.rs_autodraw) Frame_Cycle();
  Count_Frames();
  Act_On_Code();
  // A step that ends the game leaves it to the window's Stop: nothing of it runs any more.
  if (!state.rs_running) {
    state.rs_running = true;
    Run_Stop();
  }
}

void Run_Game() {
  RRunState& state = RunState();
  if (!state.rs_running) {
    state.rs_running = true;
    Count_Frames();
    Game_Start();
  }
  state.rs_running = true;
  state.rs_paused = false;
  Run_Loop();
  if (!state.rs_running) Game_End();
}

void Act_On_Code() {
  const int32_t code = New_Room();
  if (code == kRoomEnd || code == kRoomFatal) {
    RunState().rs_running = false;
  } else if (code == kRoomLoad) {
    Game_LoadPending();
  } else if (code == kRoomRestart) {
    Game_End();
    Game_Start();
  } else if (code >= 0) {
    Room_Change(code);
  }
}

namespace {
std::atomic<bool> StopWanted = false;
} // namespace

void Run_RequestStop() {
  StopWanted = true;
}

bool Run_StopPending() {
  return StopWanted;
}

void Run_Loop() {
  RRunState& state = RunState();
  Act_On_Code();
  Timer_Reset();
  RFrameCount frames;
  frames.Reset(Timer_Now());
  GameVariables().gv_fps = 0;
  IO_PumpBeforeStep();
  while (state.rs_running && !state.rs_paused) {
    try {
      if (StopWanted.exchange(false) || (state.rs_steplimit && state.rs_steps >= *state.rs_steplimit)) {
        New_Room() = kRoomEnd;
        Act_On_Code();
        break;
      }
      Run_Step();
      ++state.rs_steps;
      Take_Screenshots(state.rs_steps);
      const int64_t now = Timer_Now();
      if (now < frames.fc_last) frames.fc_last = now;
      CRoom* room = Room();
      if (room && room->r_speed < 1) room->r_speed = 1;
      const int64_t delay = Frame_Delay(room ? room->r_speed : 1, now, frames.fc_last);
      Timer_Wait(delay);
      SoundLayer().AdvanceTo(Clock().Microseconds());
      frames.Advance(now, delay);
      GameVariables().gv_fps = frames.fc_fps;
      if (!Pending() && state.rs_autodraw) Frame_Cycle();
      Count_Frames();
      Act_On_Code();
      IO_PumpBeforeStep();
    } catch (const std::exception&) {
      // A failing pass leaves the game as it is; the next pass goes on, unless the game used up its
      // memory.
      if (MemoryExhausted()) throw;
    }
  }
}

void Run_Step() {
  RRunState& state = RunState();
  if (!Room()) return;
  Objects().FreeRetired(); // no event runs between steps
  if (GameData().gd_settings.gs_freeze && !IO_WindowActive()) return;
  state.rs_instep = true;
  struct RStepEnd {
    ~RStepEnd() { RunState().rs_instep = false; }
  } stepEnd;
  Handle_FunctionKeys();
  // Keys held when the window lost the keyboard would otherwise stay held.
  if (!IO_WindowActive()) StepInput().Clear();
  CRoom* room = Room(); // F6 may have loaded another
  for (size_t k = 0; k < room->r_instance.size(); ++k) {
    if (k + kPrefetchAhead < room->r_instance.size())
      PrefetchInstance(room->r_instance[k + kPrefetchAhead].get());
    CInstance* inst = room->r_instance[k].get();
    inst->i_xprevious = inst->i_x;
    inst->i_yprevious = inst->i_y;
    inst->SetPathPositionPrevious(inst->i_pathposition);
  }
  Handle_Step(ev_step_begin);
  if (Pending()) return;
  Handle_TimeLines();
  if (Pending()) return;
  Handle_Alarms();
  if (Pending()) return;
  Handle_Keyboard();
  if (Pending()) return;
  Handle_Joystick();
  if (Pending()) return;
  Handle_Mouse();
  if (Pending()) return;
  Handle_Step(ev_step_normal);
  if (Pending()) return;
  Move_Instances();
  Handle_Boundaries();
  if (Pending()) return;
  Handle_Collisions();
  if (Pending()) return;
  Handle_Step(ev_step_end);
  if (Pending()) return;
  Particles_UpdateAll();
  room = Room();
  room->RemoveMarked();
  if (state.rs_autodraw) Room_Draw();
  room->ScrollBackground();
  Animate_Instances();
  ++GameVariables().gv_cursorimage;
  if (CDebugWindow* debug = DebugWindow()) debug->Refresh();
  Overlay_Tick();
  StepInput().ClearStep();
}

// ---- Step handlers -----------------------------------------------------------------------------

namespace {
// The function keys with hooks of their own.
constexpr int32_t vk_f1 = 112, vk_f9 = 120;
} // namespace

void Handle_FunctionKeys() {
  RStepInput& input = StepInput();
  const RGameSettings& settings = GameData().gd_settings;
  const RRunState& state = RunState();
  if (input.si_lastkey == vk_f1 && settings.gs_helpkey) {
    input.si_lastkey = 0;
    Show_GameInfo();
  } else if (input.si_lastkey == vk_escape && settings.gs_quitkey) {
    input.si_lastkey = 0;
    New_Room() = kRoomEnd;
  } else if (input.si_lastkey == vk_f4 && settings.gs_fullscreenkey) {
    input.si_lastkey = 0;
    Window_SetFullscreen(!WindowState().ws_fullscreen);
  } else if (input.si_lastkey == vk_f5 && settings.gs_savekey) {
    input.si_lastkey = 0;
    Save_Game(Key_SaveFile());
  } else if (input.si_lastkey == vk_f6 && settings.gs_savekey) {
    input.si_lastkey = 0;
    Read_Game(Key_SaveFile());
  } else if (input.si_lastkey == vk_f9 && settings.gs_screenshotkey) {
    input.si_lastkey = 0;
    if (state.rs_screenshotkey) state.rs_screenshotkey();
  }
}

void Handle_Step(int32_t moment) {
  Trigger_Step(moment); // trigger moments are numbered like the step events
  Dispatch(ev_step, moment);
}

namespace {

// Inside or touching the rectangle, borders included: a shaped instance by its box, any other by
// its position.
bool Meets(const CInstance& i, double left, double top, double right, double bottom) {
  if (!i.HasShape()) return left <= i.i_x && i.i_x <= right && top <= i.i_y && i.i_y <= bottom;
  return i.i_bbox.right >= left && i.i_bbox.left <= right && i.i_bbox.bottom >= top && i.i_bbox.top <= bottom;
}

// Wholly inside the rectangle, borders included; an instance without a shape as for Meets.
bool Within(const CInstance& i, double left, double top, double right, double bottom) {
  if (!i.HasShape()) return Meets(i, left, top, right, bottom);
  return i.i_bbox.left >= left && i.i_bbox.right <= right && i.i_bbox.top >= top && i.i_bbox.bottom <= bottom;
}

} // namespace

// The tests read the room and its views as they are when each instance is reached: events may
// resize the room or move the views.
void Handle_Boundaries() {
  auto room = [] { return PlayState().ps_room; };
  DispatchWhere(ev_other, ev_outside,
                [&](const CInstance& i) { return !Meets(i, 0, 0, room()->r_width, room()->r_height); });
  DispatchWhere(ev_other, ev_boundary,
                [&](const CInstance& i) { return !Within(i, 0, 0, room()->r_width, room()->r_height); });
  for (bool wholly : {false, true})
    for (int32_t n = 0; n < kRoomViews; ++n) {
      if (!room()->r_enableviews || !room()->r_view[size_t(n)].visible) continue;
      DispatchWhere(ev_other, (wholly ? ev_boundary_view0 : ev_outside_view0) + n, [&](const CInstance& i) {
        const CView& v = room()->r_view[size_t(n)];
        const double l = v.xview, t = v.yview, r = double(v.xview) + v.wview, b = double(v.yview) + v.hview;
        return wholly ? !Within(i, l, t, r, b) : !Meets(i, l, t, r, b);
      });
    }
}

namespace {

// The time line an instance still runs after one of its moments, or null when that moment
// destroyed the instance, gave it another time line or deleted this one.
const CTimeLine* StillRunning(const CInstance* inst, int32_t index) {
  return inst->i_marked || inst->i_timelineindex != index ? nullptr : TimeLines().Get(index);
}

// Moments may add, clear and delete moments and time lines: after each one the time line is looked
// up again and the next moment is found by its step.
void Advance_TimeLine(CInstance* inst) {
  const int32_t index = inst->i_timelineindex;
  const CTimeLine* line = TimeLines().Get(index);
  const double speed = inst->i_timelinespeed;
  if (inst->i_marked || !line || line->Count() == 0 || !inst->i_timelinerunning || speed == 0) return;
  const double old = inst->i_timelineposition, now = old + speed;
  inst->i_timelineposition = now;
  if (speed > 0) {
    // The moments with old <= step < now, ascending.
    for (int32_t at = line->FindLarger(old);
         at >= 0 && at < line->Count() && line->s_moments[size_t(at)].m_step < now;) {
      const int32_t step = line->s_moments[size_t(at)].m_step;
      Perform_Moment(inst, inst, index, at);
      if (!(line = StillRunning(inst, index))) return;
      at = line->FindLarger(double(step) + 1);
    }
    if (inst->i_timelineloop && line->Count() > 0 && line->s_moments.back().m_step < inst->i_timelineposition)
      inst->i_timelineposition = 0;
  } else {
    // The moments with now < step <= old, descending.
    for (int32_t at = line->FindSmaller(old); at >= 0 && line->s_moments[size_t(at)].m_step > now;) {
      const int32_t step = line->s_moments[size_t(at)].m_step;
      Perform_Moment(inst, inst, index, at);
      if (!(line = StillRunning(inst, index))) return;
      at = line->FindSmaller(double(step) - 1);
    }
    if (inst->i_timelineloop && line->Count() > 0 && inst->i_timelineposition < 0)
      inst->i_timelineposition = line->s_moments.back().m_step;
  }
}

} // namespace

void Handle_TimeLines() {
  if (TimeLines().Count() == 0) return; // a game without time lines need not visit its instances
  for (CInstance* inst : AllInstances())
    if (inst->i_timelineindex >= 0) Advance_TimeLine(inst);
}

void Handle_Alarms() {
  for (int32_t alarm = 0; alarm < kAlarms; ++alarm)
    ForEachListed(ev_alarm, alarm, [&](int32_t object) {
      for (CInstance* inst : InstancesOf(object)) {
        if (inst->i_marked) continue;
        int32_t& timer = inst->i_timer[size_t(alarm)];
        if (timer < 0) continue;
        if (--timer == 0) Perform_Event(inst, inst, ev_alarm, alarm);
      }
    });
}

} // namespace vl
