/*
 * Connects the runner to the lower layers through their setter hooks, and undoes it. Wire_Runner
 * installs the services and registers built-in functions and variables. It then lends one runner
 * host to the code, name, error and play hooks, and plugs in pumps, waits, traces and lookups.
 * Unwire_Runner clears the same hooks, removing the services last. Reset_Runner returns each
 * subsystem's state and the runner's own records to their defaults.
 */
#include "runner/Runner_Wiring.h"

#include "data/Data_State.h"
#include "datastructures/DS_State.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Surface.h"
#include "graphics/Graphics_Text.h"
#include "graphics/Graphics_Transition.h"
#include "graphics/Graphics_Window.h"
#include "library/Function_Math.h"
#include "library/Function_Program.h"
#include "library/Library_State.h"
#include "library/Resource_Image.h"
#include "multiplayer/Multiplayer_State.h"
#include "particles/Particle_System.h"
#include "platform/Platform.h"
#include "platform/Platform_Video.h"
#include "runner/Event_Main.h"
#include "runner/Function_Input.h"
#include "runner/Help_Main.h"
#include "runner/IO_Main.h"
#include "runner/Run_Clock.h"
#include "runner/Run_Error.h"
#include "runner/Run_Main.h"
#include "runner/Runner_Functions.h"
#include "runner/Runner_Host.h"
#include "runner/Runner_Images.h"
#include "runner/Runner_Load.h"
#include "script/Script_State.h"
#include "sound/Sound_Class.h"
#include "sound/Sound_Play.h"
#include "sound/Sound_State.h"
#include "world/Function_Interaction.h"
#include "world/Function_Object.h"
#include "world/Game_Names.h"
#include "world/Room_Class.h"
#include "world/Sprite_Shape.h"
#include "world/Variable_World.h"
#include "world/World_State.h"

namespace vl {

namespace {

// A media command's wait: input is taken, and the mixer follows the clock where the clock drives it.
bool Sound_Wait(int64_t microseconds) {
  // Waits first, then brings the mixer up to the clock's current time so sound keeps pace during
  // the wait; false once a stop is pending ends the media command's wait.
  Timer_Wait(microseconds);
  SoundLayer().AdvanceTo(Clock().Microseconds());
  return !Run_StopPending();
}

bool Video_Sound(const std::string& file, std::vector<float>& samples) {
  std::string why;
  // The reason a video fails to open is discarded: false when it cannot be opened or gives no
  // sound.
  const std::unique_ptr<TVideo> video = OpenVideo(file, why);
  return video && video->Sound(samples);
}

} // namespace

void Wire_Runner(TServices& services) {
  InstallServices(&services);
  RegisterBuiltinFunctions();
  RegisterBuiltinVariables();
  RegisterInputVariables();
  CRunnerHost& host = RunnerHost();
  SetCodeHost(&host);
  SetCodeNames(&host);
  SetErrorSink(&host);
  SetFunctionErrorSink(&host);
  SetProgramWaitPump(IO_Pump);
  SetSleepWait(Timer_Wait);
  SetTransitionPump(IO_Pump);
  SetParticleDraw(&ParticleState().pa_depths);
  SetPlayHost(&host);
  SetEventTablesBuilder(Build_EventLists);
  SetSpriteShapes(&ImageShapes());
  SetBackgroundSizes(&ImageShapes());
  // The lookup runs at call time, so the hook sees whichever sounds are loaded then.
  SetSoundFinder([](std::string_view name) { return Sounds().Find(name); });
  SetSoundTrace(Trace);
  SetSoundWaits(Sound_Wait, Video_Sound);
  SetMultiplayerTrace(Trace);
  SetGraphicsTrace(Trace);
  SetCharCodePage(DrawingCodePage);
  SetCaptureReader([](int32_t surface, int32_t x, int32_t y, int32_t w, int32_t h) {
    // A negative surface index stands for the render area; any other is read as that surface.
    return surface < 0 ? GR_Read_RenderArea(x, y, w, h) : Surface_Read(surface, x, y, w, h);
  });
}

void Unwire_Runner() {
  SetCaptureReader(nullptr);
  SetCharCodePage(nullptr);
  SetGraphicsTrace(nullptr);
  SetSoundTrace(nullptr);
  SetSoundWaits(nullptr, nullptr);
  SetMultiplayerTrace(nullptr);
  SetSoundFinder(nullptr);
  SetBackgroundSizes(nullptr);
  SetSpriteShapes(nullptr);
  SetEventTablesBuilder(nullptr);
  SetPlayHost(nullptr);
  SetTransitionPump(nullptr);
  SetParticleDraw(nullptr);
  SetSleepWait(nullptr);
  SetProgramWaitPump(nullptr);
  SetFunctionErrorSink(nullptr);
  SetErrorSink(nullptr);
  SetCodeNames(nullptr);
  SetCodeHost(nullptr);
  // Services go last, after every hook that could reach them is cleared, mirroring Wire_Runner
  // where they come first.
  InstallServices(nullptr);
}

void Reset_Runner() {
  ResetDataState();
  ResetScriptState();
  ResetLibraryState();
  ResetDataStructureState();
  ResetWorldState();
  ResetSoundState();
  ResetParticleState(); // its shapes' textures go before the device
  ResetGraphicsState(); // the device goes before its window
  ResetWindowState();
  // Rebuilt after the world state is reset, so the event lists hold no stale objects.
  Build_EventLists(); // of no objects: empty
  RunState() = RRunState();
  IO_Reset();
  ErrorState() = RErrorState();
  // Assigning a fresh record also destroys any audio capture it held.
  Runner() = RRunner();
  GameInfo() = RGameInfo();
}

} // namespace vl
