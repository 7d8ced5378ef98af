// The game variables: one value for the whole game, whatever instance the access names.

#include "data/Background_Class.h"
#include "data/Game_File.h"
#include "platform/Platform.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Code_Operator.h"
#include "script/Support_Report.h"
#include "script/Variable_BuiltIn.h"
#include "world/Event_Class.h"
#include "world/Function_Interaction.h"
#include "world/Room_Class.h"
#include "world/Variable_World.h"
#include "world/World_Report.h"
#include "world/World_Run.h"
#include "world/World_State.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fmt/format.h>
#include <vector>

namespace vl {

namespace {

// The other-event numbers performed on every instance when lives or health fall to zero or below.
enum : int32_t { kNoMoreLives = 6, kNoMoreHealth = 9 };

// Background and view arrays have 8 elements; another index means element 0.
size_t Slot8(int32_t k) {
  // Also serves the view arrays, since kRoomViews is 8 as well; for example, k = 8 or k = -1 gives
  // slot 0.
  return k >= 0 && k < kRoomBackgrounds ? size_t(k) : 0;
}
// Any argument index outside [0, kMaxArguments) maps to argument 0.
size_t ArgumentSlot(int32_t k) {
  return k >= 0 && k < kMaxArguments ? size_t(k) : 0;
}

// Room variables of a game without a room read as 0 and refuse writes.
CRoom* Room() {
  // Every room getter and setter calls this at each access, so they act on whichever room is in
  // play at that moment.
  return PlayState().ps_room;
}

// Performs an other event for every live instance, unless a room change is pending.
void PerformForAll(int32_t number) {
  // With no room, or with a room change pending, nothing is performed.
  CRoom* room = Room();
  if (!room || New_Room() != kRoomNone) return;
  std::vector<CInstance*> list;
  // Iterates over a copy of the pointers, taken before any event runs, so instances the events
  // create get no event and the events may change r_instance freely.
  for (const auto& inst : room->r_instance) list.push_back(inst.get());
  for (CInstance* inst : list)
    if (!inst->i_marked) PerformEvent(inst, inst, ev_other, number);
}

// Local calendar time, read anew on each current_* access, so two reads can fall on different
// seconds; the getters add 1900 to tm_year, 1 to the zero-based tm_mon and 1 to tm_wday, which
// makes Sunday 1.
std::tm Now() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

// One entry of the table: a name, a getter and a setter, where a null setter makes
// RegisterGameVariables pass false as the last registration argument.
struct RGameVariable {
  const char* name;
  TBuiltinGetter get;
  TBuiltinSetter set;
};

// Getter lambda that ignores the instance and the index and stores expr as a real, so a 1-or-0
// expression reads 1.0 or 0.0.
#define VL_GET(expr)                                                                                         \
  [](CInstance*, int32_t, RValue& v) {                                                                       \
    v = RValue(double(expr));                                                                                \
    return true;                                                                                             \
  }
// As VL_GET, but it stores expr as a string value.
#define VL_GETS(expr)                                                                                        \
  [](CInstance*, int32_t, RValue& v) {                                                                       \
    v = RValue(std::string_view(expr));                                                                      \
    return true;                                                                                             \
  }
// Setter lambda that runs stmt with the new value in v and always reports success, so any clamping
// or conversion has to happen inside stmt.
#define VL_SET(stmt)                                                                                         \
  [](CInstance*, int32_t, const RValue& v) {                                                                 \
    stmt;                                                                                                    \
    return true;                                                                                             \
  }
// Reads field expr of the room in play as a real; with no room it reads 0.
#define VL_ROOM_GET(expr)                                                                                    \
  [](CInstance*, int32_t, RValue& v) {                                                                       \
    v = RValue(Room() ? double(Room()->expr) : 0.0);                                                         \
    return true;                                                                                             \
  }
// Runs stmt on the room in play; with no room the write fails and nothing changes.
#define VL_ROOM_SET(stmt)                                                                                    \
  [](CInstance*, int32_t, const RValue& v) {                                                                 \
    if (!Room()) return false;                                                                               \
    Room()->stmt;                                                                                            \
    return true;                                                                                             \
  }
// Reads a field of element k of the room's background or view array; through Slot8 an index such
// as 9 reads element 0, and with no room it reads 0.
#define VL_ARRAY_GET(array, field)                                                                           \
  [](CInstance*, int32_t k, RValue& v) {                                                                     \
    v = RValue(Room() ? double(Room()->array[Slot8(k)].field) : 0.0);                                        \
    return true;                                                                                             \
  }
// Writes conv(v) into element k's field, with the same fallback to element 0, and fails when there
// is no room.
#define VL_ARRAY_SET(array, field, conv)                                                                     \
  [](CInstance*, int32_t k, const RValue& v) {                                                               \
    if (!Room()) return false;                                                                               \
    Room()->array[Slot8(k)].field = conv(v);                                                                 \
    return true;                                                                                             \
  }
// A table entry for a background field, built from the two array macros.
#define VL_BACK(name, field, conv)                                                                           \
  { name, VL_ARRAY_GET(r_background, field), VL_ARRAY_SET(r_background, field, conv) }
// A table entry for a view field, built from the two array macros.
#define VL_VIEW(name, field, conv)                                                                           \
  { name, VL_ARRAY_GET(r_view, field), VL_ARRAY_SET(r_view, field, conv) }

// With a strict argument count, reading an index at or beyond the supplied count is reported and
// fails; for example, argument[3] with 2 arguments supplied fails.
bool GetArgument(CInstance*, int32_t k, RValue& v) {
  if (StrictArgumentCount() && k >= ArgumentCount()) {
    ReportFunctionError(
        fmt::format("Illegal array index in script \"{}\".\rtrying to access argument[{}], but only "
                    "{} arguments have been supplied.",
                    CurrentScriptName(), k, ArgumentCount()));
    return false;
  }
  // A negative k passes the strict check, since it is below any count, and reads argument 0
  // through ArgumentSlot.
  v = Arguments()[ArgumentSlot(k)];
  return true;
}

// The new value is turned into a whole room number and handed to Goto_Room with the current
// transition kind; the setter reports success whatever the number is.
bool SetRoom(CInstance*, int32_t, const RValue& v) {
  Goto_Room(ArgumentWhole(v), PlayState().ps_transition);
  return true;
}

// A speed of zero or below is reported and refused before the room is looked at, so it is reported
// even when no room is in play; a valid speed with no room fails without a report.
bool SetRoomSpeed(CInstance*, int32_t, const RValue& v) {
  const int32_t speed = ArgumentWhole(v);
  if (speed <= 0) {
    ReportFunctionError("Trying to set the room speed to a value <= 0.");
    return false;
  }
  if (!Room()) return false;
  Room()->r_speed = speed;
  return true;
}

// The event fires only when lives cross from above zero to zero or below: going from 1 to 0 fires
// it, going from 0 to -3 does not.
bool SetLives(CInstance*, int32_t, const RValue& v) {
  const int32_t old = GameVariables().gv_lives;
  GameVariables().gv_lives = ArgumentWhole(v);
  if (old > 0 && GameVariables().gv_lives <= 0) PerformForAll(kNoMoreLives);
  return true;
}

// The same crossing rule as for lives, applied to the real value: going from 0.5 to 0 fires the
// event, going from 0 to -1 does not.
bool SetHealth(CInstance*, int32_t, const RValue& v) {
  const double old = GameVariables().gv_health;
  GameVariables().gv_health = ArgumentReal(v);
  if (old > 0 && GameVariables().gv_health <= 0) PerformForAll(kNoMoreHealth);
  return true;
}

// The size of the background resource that the room's entry k names; 0 when it names none.
bool BackgroundSize(int32_t k, bool width, RValue& v) {
  const CBackground* back = Room() ? Backgrounds().Get(Room()->r_background[Slot8(k)].index) : nullptr;
  // The width or height of the background resource itself; the room entry's xscale and yscale play
  // no part.
  v = RValue(!back ? 0.0 : width ? double(back->GetWidth()) : double(back->GetHeight()));
  return true;
}

// instance_id[k] is the id of the k-th active instance in room order; an out-of-range k, or no
// room in play, reads -4.
bool GetInstanceId(CInstance*, int32_t k, RValue& v) {
  const CInstance* inst = Room() ? Room()->Instance(k) : nullptr;
  v = RValue(inst ? double(inst->i_id) : -4.0);
  return true;
}

// RegisterGameVariables registers these in the order listed. Some setters adjust the value:
// transition_steps stores at least 1, so 0 or -5 both store 1; show_score also sets
// gv_showscoreset; error_occurred stores whether the value is at least 0.5.
const RGameVariable kGameVariables[] = {
    {"argument_relative", VL_GET(PlayState().ps_argumentrelative ? 1 : 0), nullptr},
    {"argument0", GetArgumentN<0>, SetArgumentN<0>},
    {"argument1", GetArgumentN<1>, SetArgumentN<1>},
    {"argument2", GetArgumentN<2>, SetArgumentN<2>},
    {"argument3", GetArgumentN<3>, SetArgumentN<3>},
    {"argument4", GetArgumentN<4>, SetArgumentN<4>},
    {"argument5", GetArgumentN<5>, SetArgumentN<5>},
    {"argument6", GetArgumentN<6>, SetArgumentN<6>},
    {"argument7", GetArgumentN<7>, SetArgumentN<7>},
    {"argument8", GetArgumentN<8>, SetArgumentN<8>},
    {"argument9", GetArgumentN<9>, SetArgumentN<9>},
    {"argument10", GetArgumentN<10>, SetArgumentN<10>},
    {"argument11", GetArgumentN<11>, SetArgumentN<11>},
    {"argument12", GetArgumentN<12>, SetArgumentN<12>},
    {"argument13", GetArgumentN<13>, SetArgumentN<13>},
    {"argument14", GetArgumentN<14>, SetArgumentN<14>},
    {"argument15", GetArgumentN<15>, SetArgumentN<15>},
    {"argument", GetArgument,
     [](CInstance*, int32_t k, const RValue& v) {
       // Writes use the same slot mapping, so an index outside [0, kMaxArguments) writes argument
       // 0; writes make no strict count check.
       ArgumentForWrite(int32_t(ArgumentSlot(k))) = v;
       return true;
     }},
    {"argument_count", VL_GET(ArgumentCount()), nullptr},
    {"room", VL_GET(PlayState().ps_roomindex), SetRoom},
    {"room_first", VL_GET(RoomOrderFirst()), nullptr},
    {"room_last", VL_GET(RoomOrderLast()), nullptr},
    {"transition_kind", VL_GET(PlayState().ps_transition),
     VL_SET(PlayState().ps_transition = ArgumentWhole(v))},
    {"transition_steps", VL_GET(GameVariables().gv_transitionsteps),
     VL_SET(GameVariables().gv_transitionsteps = std::max(ArgumentWhole(v), 1))},
    {"score", VL_GET(GameVariables().gv_score), VL_SET(GameVariables().gv_score = ArgumentWhole(v))},
    {"lives", VL_GET(GameVariables().gv_lives), SetLives},
    {"health", VL_GET(GameVariables().gv_health), SetHealth},
    {"game_id", VL_GET(GameData().gd_gameid), nullptr},
    {"working_directory",
     [](CInstance*, int32_t, RValue& v) {
       // The error_code overload of current_path does not throw; on failure it returns an empty
       // path, so working_directory reads an empty string.
       std::error_code ec;
       v = RValue(std::string_view(std::filesystem::current_path(ec).string()));
       return true;
     },
     nullptr},
    {"temp_directory", VL_GETS(GameVariables().gv_tempdirectory), nullptr},
    {"program_directory", VL_GETS(GameVariables().gv_programdirectory), nullptr},
    {"instance_count", VL_GET(Room() ? Room()->Number() : 0), nullptr},
    {"instance_id", GetInstanceId, nullptr},
    {"room_width", VL_ROOM_GET(r_width), nullptr},
    {"room_height", VL_ROOM_GET(r_height), nullptr},
    {"room_caption", VL_GETS(Room() ? Room()->r_caption : std::string()),
     VL_ROOM_SET(r_caption = std::string(v.Str()))},
    {"room_speed", VL_ROOM_GET(r_speed), SetRoomSpeed},
    {"room_persistent", VL_ROOM_GET(r_persistent ? 1 : 0), VL_ROOM_SET(r_persistent = ArgumentRounded(v))},
    {"background_color", VL_ROOM_GET(r_color), VL_ROOM_SET(r_color = ArgumentWhole(v))},
    {"background_showcolor", VL_ROOM_GET(r_showcolor ? 1 : 0), VL_ROOM_SET(r_showcolor = ArgumentRounded(v))},
    VL_BACK("background_visible", visible, ArgumentRounded),
    VL_BACK("background_foreground", foreground, ArgumentRounded),
    VL_BACK("background_index", index, ArgumentWhole),
    VL_BACK("background_x", x, ArgumentReal),
    VL_BACK("background_y", y, ArgumentReal),
    {"background_width", [](CInstance*, int32_t k, RValue& v) { return BackgroundSize(k, true, v); },
     nullptr},
    {"background_height", [](CInstance*, int32_t k, RValue& v) { return BackgroundSize(k, false, v); },
     nullptr},
    VL_BACK("background_htiled", htiled, ArgumentRounded),
    VL_BACK("background_vtiled", vtiled, ArgumentRounded),
    VL_BACK("background_xscale", xscale, ArgumentReal),
    VL_BACK("background_yscale", yscale, ArgumentReal),
    VL_BACK("background_hspeed", hspeed, ArgumentReal),
    VL_BACK("background_vspeed", vspeed, ArgumentReal),
    VL_BACK("background_blend", blend, ArgumentWhole),
    VL_BACK("background_alpha", alpha, ArgumentReal),
    {"view_enabled", VL_ROOM_GET(r_enableviews ? 1 : 0), VL_ROOM_SET(r_enableviews = ArgumentRounded(v))},
    {"view_current", VL_GET(GameVariables().gv_viewcurrent), nullptr},
    VL_VIEW("view_visible", visible, ArgumentRounded),
    VL_VIEW("view_xview", xview, ArgumentWhole),
    VL_VIEW("view_yview", yview, ArgumentWhole),
    VL_VIEW("view_wview", wview, ArgumentWhole),
    VL_VIEW("view_hview", hview, ArgumentWhole),
    VL_VIEW("view_xport", xport, ArgumentWhole),
    VL_VIEW("view_yport", yport, ArgumentWhole),
    VL_VIEW("view_wport", wport, ArgumentWhole),
    VL_VIEW("view_hport", hport, ArgumentWhole),
    VL_VIEW("view_angle", angle, ArgumentReal),
    VL_VIEW("view_hborder", hborder, ArgumentWhole),
    VL_VIEW("view_vborder", vborder, ArgumentWhole),
    VL_VIEW("view_hspeed", hspeed, ArgumentWhole),
    VL_VIEW("view_vspeed", vspeed, ArgumentWhole),
    VL_VIEW("view_object", index, ArgumentWhole),
    {"cursor_sprite", VL_GET(GameVariables().gv_cursorsprite),
     VL_SET(GameVariables().gv_cursorsprite = ArgumentWhole(v))},
    {"show_score", VL_GET(GameVariables().gv_showscore ? 1 : 0),
     VL_SET(GameVariables().gv_showscore = ArgumentRounded(v); GameVariables().gv_showscoreset = true)},
    {"show_lives", VL_GET(GameVariables().gv_showlives ? 1 : 0),
     VL_SET(GameVariables().gv_showlives = ArgumentRounded(v))},
    {"show_health", VL_GET(GameVariables().gv_showhealth ? 1 : 0),
     VL_SET(GameVariables().gv_showhealth = ArgumentRounded(v))},
    {"caption_score", VL_GETS(GameVariables().gv_captionscore),
     VL_SET(GameVariables().gv_captionscore = std::string(v.Str()))},
    {"caption_lives", VL_GETS(GameVariables().gv_captionlives),
     VL_SET(GameVariables().gv_captionlives = std::string(v.Str()))},
    {"caption_health", VL_GETS(GameVariables().gv_captionhealth),
     VL_SET(GameVariables().gv_captionhealth = std::string(v.Str()))},
    {"fps", VL_GET(GameVariables().gv_fps), nullptr},
    // Milliseconds of the platform's clock, so that headless runs read their virtual time.
    {"current_time", VL_GET(Clock().Microseconds() / 1000), nullptr},
    {"current_year", VL_GET(Now().tm_year + 1900), nullptr},
    {"current_month", VL_GET(Now().tm_mon + 1), nullptr},
    {"current_day", VL_GET(Now().tm_mday), nullptr},
    {"current_weekday", VL_GET(Now().tm_wday + 1), nullptr},
    {"current_hour", VL_GET(Now().tm_hour), nullptr},
    {"current_minute", VL_GET(Now().tm_min), nullptr},
    {"current_second", VL_GET(Now().tm_sec), nullptr},
    {"event_type", VL_GET(CurrentEvent().event_type), nullptr},
    {"event_number", VL_GET(CurrentEvent().event_number), nullptr},
    {"event_object", VL_GET(CurrentEvent().event_object), nullptr},
    {"event_action", VL_GET(CurrentEvent().event_action), nullptr},
    {"secure_mode", VL_GET(GameData().gd_securemode ? 1 : 0), nullptr},
    {"debug_mode", VL_GET(GameVariables().gv_debugmode ? 1 : 0), nullptr},
    {"error_occurred", VL_GET(ErrorOccurred() ? 1 : 0), VL_SET(ErrorOccurred() = ArgumentReal(v) >= 0.5)},
    {"error_last", VL_GETS(LastError()), VL_SET(LastError() = std::string(v.Str()))},
    {"velmora_version", VL_GET(810), nullptr},
    {"os_type", VL_GET(GameVariables().gv_ostype), nullptr},
    {"os_device", VL_GET(GameVariables().gv_osdevice), nullptr},
    {"display_aa", VL_GET(DisplayAa()), nullptr},
};

} // namespace

// The game variables live in the world state and are shared by every getter and setter in this
// table.
RGameVariables& GameVariables() {
  return WorldState().ws_variables.Get();
}

// The anti-aliasing value is asked of the query function on the first read while one is installed;
// the query is then cleared, so later reads return the stored gv_displayaa.
int32_t DisplayAa() {
  RGameVariables& game = GameVariables();
  if (game.gv_displayaaquery) {
    game.gv_displayaa = game.gv_displayaaquery();
    game.gv_displayaaquery = nullptr;
  }
  return game.gv_displayaa;
}

// A negative result is shown as a load message, and the remaining variables are still registered.
void RegisterGameVariables() {
  for (const RGameVariable& var : kGameVariables)
    if (RegisterBuiltinVariable(var.name, var.get, var.set, var.set != nullptr) < 0)
      ShowLoadMessage("INTERNAL ERROR: Adding too many variables");
}

// Finding x already registered is taken to mean that registration has run, so a second call adds
// nothing; instance variables are registered before the game variables.
void RegisterBuiltinVariables() {
  if (FindBuiltinVariable("x") >= 0) return;
  RegisterInstanceVariables();
  RegisterGameVariables();
}

} // namespace vl
