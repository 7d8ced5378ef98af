/*
 * Implements the functions behind the drag-and-drop actions as builtins, each turning a call's
 * arguments into changes on self or calls to the world's motion, instance, room and script
 * helpers. Whether an action is relative is read from the play state. Value, PointX and PointY
 * then add the argument to the current value or to self's position. Score, lives, health and
 * captions are written through the builtin variables' setters rather than directly.
 * Register_Function_Action registers the table at the end of the file and then the action
 * questions. Most actions do nothing when the call has no self.
 */
#include "world/Function_Action.h"

#include "library/Support_Random.h"
#include "script/Builtin.h"
#include "script/Code_Error.h"
#include "script/Code_Operator.h"
#include "script/Variable_BuiltIn.h"
#include "world/Function_Event.h"
#include "world/Function_Interaction.h"
#include "world/Instance_Class.h"
#include "world/Interaction_Motion.h"
#include "world/Object_Class.h"
#include "world/Room_Class.h"
#include "world/Sprite_Shape.h"
#include "world/Variable_World.h"
#include "world/World_Run.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace vl {

namespace {

// This is the flag of the action being run. Every helper below reads it afresh on each call.
bool Relative() {
  return PlayState().ps_argumentrelative;
}

// Copies the argument's string view into an owned string.
std::string Text(const RValue& v) {
  return std::string(v.Str());
}

// A value, or the current one plus it when the action is relative.
double Value(double current, const RValue& v) {
  // For example, a current value of 10 and an argument of 5 give 15 when relative and 5 otherwise.
  return Relative() ? current + ArgumentReal(v) : ArgumentReal(v);
}

// A point, offset from self when the action is relative.
double PointX(const CInstance* self, const RValue& v) {
  // With no self, a relative point falls back to the argument itself.
  return Relative() && self ? self->i_x + ArgumentReal(v) : ArgumentReal(v);
}
double PointY(const CInstance* self, const RValue& v) {
  return Relative() && self ? self->i_y + ArgumentReal(v) : ArgumentReal(v);
}

// Writes a game variable through its own setter, so that what the setter does besides (the events
// of lives and health running out) happens for the actions too.
void SetGameVariable(const char* name, const RValue& value) {
  // The variable is found by name. A name that is unknown or has no setter writes nothing. The
  // setter gets no instance and index 0, as befits a game-wide variable.
  if (const RBuiltinVariable* v = GetBuiltinVariable(FindBuiltinVariable(name)); v && v->b_setter)
    v->b_setter(nullptr, 0, value);
}

// ---- Motion -------------------------------------------------------------------------------------

// The directions of the nine positions of action_move; the fifth stops.
constexpr std::array<double, 9> kMoveDirections{225, 270, 315, 180, 0, 0, 135, 90, 45};
// This is the centre of the three-by-three grid. Its entry in kMoveDirections is never used as a
// direction, because choosing it stops the instance.
constexpr int32_t kStopPosition = 4;

void action_move(RCall& c) {
  if (!c.c_self) return;
  const std::string_view text = c.Str(0);
  // The first argument must be a string of exactly nine characters, counted as characters, not
  // bytes. Anything else is reported and nothing moves.
  if (!c.Arg(0).IsString() || c.Arg(0).CharCount() != kMoveDirections.size()) {
    ReportFunctionError("Wrong argument to action_move().");
    return;
  }
  // The text may hold other characters than '0' and '1'; positions count characters.
  std::array<int32_t, 9> set{};
  // count is how many positions are chosen. position is the index of the character that the
  // current byte belongs to.
  int32_t count = 0, position = -1;
  for (const char c : text) {
    // Only bytes that do not continue a UTF-8 sequence start a character, so a multibyte character
    // takes one position. For example, "000011000" chooses positions 4 and 5.
    if ((uint8_t(c) & 0xC0) != 0x80) ++position;
    if (c == '1') set[size_t(count++)] = position;
  }
  // With no '1' set, even the speed is left as it was.
  if (count == 0) return;
  // The speed is set before the direction is drawn and is relative to the current speed. A drawn
  // stop then overrides it with 0.
  c.c_self->SetSpeed(Value(c.c_self->i_speed, c.Arg(1)));
  const int32_t chosen = set[Random(uint64_t(count))];
  if (chosen == kStopPosition) {
    c.c_self->SetDirection(0);
    c.c_self->SetSpeed(0);
  } else {
    c.c_self->SetDirection(kMoveDirections[size_t(chosen)]);
  }
}

void action_set_motion(RCall& c) {
  if (!c.c_self) return;
  // A relative motion adds the vector to the current one. Note the argument order: speed is
  // argument 1 and direction is argument 0.
  if (Relative()) return c.c_self->AddTo_Speed(c.Real(1), c.Real(0));
  c.c_self->SetDirection(c.Real(0));
  c.c_self->SetSpeed(c.Real(1));
}

void action_set_hspeed(RCall& c) {
  if (c.c_self) c.c_self->SetHSpeed(Value(c.c_self->i_hspeed, c.Arg(0)));
}

void action_set_vspeed(RCall& c) {
  if (c.c_self) c.c_self->SetVSpeed(Value(c.c_self->i_vspeed, c.Arg(0)));
}

void action_set_gravity(RCall& c) {
  if (!c.c_self) return;
  // Argument 0 is the gravity direction and argument 1 its strength, each relative on its own.
  c.c_self->i_gravitydir = Value(c.c_self->i_gravitydir, c.Arg(0));
  c.c_self->i_gravity = Value(c.c_self->i_gravity, c.Arg(1));
}

void action_set_friction(RCall& c) {
  if (c.c_self) c.c_self->i_friction = Value(c.c_self->i_friction, c.Arg(0));
}

void action_move_point(RCall& c) {
  // Only the target point follows the relative flag. The speed, argument 2, is always absolute.
  Move_Towards_Point(c.c_self, PointX(c.c_self, c.Arg(0)), PointY(c.c_self, c.Arg(1)), c.Real(2));
}

void action_move_to(RCall& c) {
  if (c.c_self) c.c_self->SetPosition(PointX(c.c_self, c.Arg(0)), PointY(c.c_self, c.Arg(1)));
}

void action_move_start(RCall& c) {
  // Returns self to the start position recorded in i_xstart and i_ystart.
  if (c.c_self) c.c_self->SetPosition(c.c_self->i_xstart, c.c_self->i_ystart);
}

void action_move_random(RCall& c) {
  Move_Random(c.c_self, c.Real(0), c.Real(1));
}

void action_snap(RCall& c) {
  Move_Snap(c.c_self, c.Real(0), c.Real(1));
}

// Wraps only in the direction of motion, by the room size plus the scaled sprite size, so that an
// instance that has left one side comes in whole from the other.
void action_wrap(RCall& c) {
  // Argument 0 selects 0 horizontal, 1 vertical or 2 both. An instance is wrapped only when it has
  // left the room on the side it moves towards. For example, in a room 640 wide, a sprite 32 wide
  // at scale 1 moving right at x 650 lands at 650 - 672 = -22. With no sprite shape, the margin is
  // 0.
  const CRoom* room = PlayState().ps_room;
  if (!c.c_self || !room) return;
  const int32_t direction = c.Whole(0);
  RSpriteShape shape;
  const bool sized = SpriteShapes() && SpriteShapes()->Shape(c.c_self->i_spriteindex, shape);
  const double w = sized ? shape.ss_width * c.c_self->i_imagescalex : 0;
  const double h = sized ? shape.ss_height * c.c_self->i_imagescaley : 0;
  double x = c.c_self->i_x, y = c.c_self->i_y;
  if (direction == 0 || direction == 2) {
    // Moving left past 0 wraps to the right side; moving right at or past the width wraps back by
    // the same span.
    if (c.c_self->i_hspeed < 0 && x < 0) x += room->r_width + w;
    if (c.c_self->i_hspeed > 0 && x >= room->r_width) x -= room->r_width + w;
  }
  if (direction == 1 || direction == 2) {
    if (c.c_self->i_vspeed < 0 && y < 0) y += room->r_height + h;
    if (c.c_self->i_vspeed > 0 && y >= room->r_height) y -= room->r_height + h;
  }
  c.c_self->SetPosition(x, y);
}

void action_reverse_xdir(RCall& c) {
  if (c.c_self) c.c_self->SetHSpeed(-c.c_self->i_hspeed);
}

void action_reverse_ydir(RCall& c) {
  if (c.c_self) c.c_self->SetVSpeed(-c.c_self->i_vspeed);
}

void action_move_contact(RCall& c) {
  // Argument 2 set to 0 passes true, the same value that move_contact_solid passes, so 0 means
  // solid instances only.
  Move_Contact(c.c_self, c.Real(0), c.Real(1), c.Whole(2) == 0);
}

void action_bounce(RCall& c) {
  // As with contact, argument 1 set to 0 selects the solid-only bounce that move_bounce_solid
  // uses.
  Move_Bounce(c.c_self, c.Flag(0), c.Whole(1) == 0);
}

// The last argument is 0 for a path relative to where self is, 1 for the path where it lies.
void action_path(RCall& c) {
  if (c.c_self) c.c_self->Assign_Path(c.Whole(0), c.Real(1), c.Whole(2), c.Flag(3), 1, 0);
}

void action_path_end(RCall& c) {
  // A path index of -1 means self follows no path.
  if (c.c_self) c.c_self->i_pathindex = -1;
}

void action_path_position(RCall& c) {
  // The position goes through SetPathPosition rather than being written to the field, unlike the
  // path speed below.
  if (c.c_self) c.c_self->SetPathPosition(Value(c.c_self->i_pathposition, c.Arg(0)));
}

void action_path_speed(RCall& c) {
  if (c.c_self) c.c_self->i_pathspeed = Value(c.c_self->i_pathspeed, c.Arg(0));
}

// ---- Instances and sprites ----------------------------------------------------------------------

void action_create_object(RCall& c) {
  // The object index is never relative; only the point is.
  Create_Instance(c.Whole(0), PointX(c.c_self, c.Arg(1)), PointY(c.c_self, c.Arg(2)));
}

void action_create_object_motion(RCall& c) {
  // Speed (argument 3) and direction (argument 4) are applied as given, whatever the relative
  // flag.
  Create_Instance_Moving(c.Whole(0), PointX(c.c_self, c.Arg(1)), PointY(c.c_self, c.Arg(2)), c.Real(3),
                         c.Real(4));
}

// Each of the four slots is as likely; slots naming no object are drawn again.
void action_create_object_random(RCall& c) {
  // any records whether some slot names an existing object; without one the redraw loop below
  // would never end. For example, slots {3, -1, 7, -1} create object 3 or 7, each half the time.
  std::array<int32_t, 4> objects{};
  bool any = false;
  for (size_t i = 0; i < objects.size(); ++i) {
    objects[i] = c.Whole(i);
    any = any || Objects().Exists(objects[i]);
  }
  if (!any) return;
  int32_t object = -1;
  do object = objects[Random(objects.size())];
  while (!Objects().Exists(object));
  Create_Instance(object, PointX(c.c_self, c.Arg(4)), PointY(c.c_self, c.Arg(5)));
}

void action_change_object(RCall& c) {
  // Argument 1 decides whether the destroy and create events run.
  Change_Instance(c.c_self, c.Whole(0), c.Flag(1));
}

void action_kill_object(RCall& c) {
  Destroy_Instance(c.c_self);
}

void action_kill_position(RCall& c) {
  Destroy_At(PointX(c.c_self, c.Arg(0)), PointY(c.c_self, c.Arg(1)));
}

void action_set_sprite(RCall& c) {
  if (!c.c_self) return;
  // The sprite is assigned even when it does not exist, after Instance_Sprite reports it. A scale
  // of 0 or below leaves both scales as they were.
  Instance_Sprite(c.c_self, c.Whole(0));
  if (const double scale = c.Real(1); scale > 0) {
    c.c_self->SetImageScaleX(scale);
    c.c_self->SetImageScaleY(scale);
  }
}

// A subimage below 0 keeps the image shown.
void action_sprite_set(RCall& c) {
  if (!c.c_self) return;
  Instance_Sprite(c.c_self, c.Whole(0));
  // The image speed is set in every case.
  if (const double subimage = c.Real(1); subimage >= 0) c.c_self->i_imageindex = subimage;
  c.c_self->i_imagespeed = c.Real(2);
}

// Mirror: 1 horizontally, 2 vertically, 3 both.
void action_sprite_transform(RCall& c) {
  if (!c.c_self) return;
  // The scales and angle are set first, and the mirror then negates the new values. For example,
  // xscale 2 with mirror 1 gives -2.
  c.c_self->SetImageScaleX(c.Real(0));
  c.c_self->SetImageScaleY(c.Real(1));
  c.c_self->SetImageAngle(c.Real(2));
  const int32_t mirror = c.Whole(3);
  if (mirror == 1 || mirror == 3) c.c_self->SetImageScaleX(-c.c_self->i_imagescalex);
  if (mirror == 2 || mirror == 3) c.c_self->SetImageScaleY(-c.c_self->i_imagescaley);
}

void action_sprite_color(RCall& c) {
  if (!c.c_self) return;
  // The blend colour is taken as a whole number and stored as unsigned.
  c.c_self->i_imageblend = uint32_t(c.Whole(0));
  c.c_self->i_imagealpha = c.Real(1);
}

// ---- Alarms and time lines ----------------------------------------------------------------------

// Relative adds to a running alarm; one that is off (below 0) is set.
void action_set_alarm(RCall& c) {
  if (!c.c_self) return;
  // Argument 0 is the step count and argument 1 the alarm index.
  const int32_t alarm = c.Whole(1), steps = c.Whole(0), current = c.c_self->GetAlarm(alarm);
  // The sum of two alarm values may leave 32 bits; it stops at their ends.
  const int64_t value = Relative() && current >= 0 ? int64_t(current) + steps : steps;
  c.c_self->SetAlarm(alarm, int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)));
}

void action_set_timeline(RCall& c) {
  if (!c.c_self) return;
  // This starts the time line at once and leaves its loop setting as it was.
  c.c_self->i_timelineindex = c.Whole(0);
  c.c_self->i_timelineposition = c.Whole(1);
  c.c_self->i_timelinerunning = true;
}

// Start: 0 at once, 1 later; loop: 1 loops.
void action_timeline_set(RCall& c) {
  if (!c.c_self) return;
  c.c_self->i_timelineindex = c.Whole(0);
  c.c_self->i_timelineposition = c.Whole(1);
  // Any start value other than 0 leaves the time line paused, and only a loop value of 1 loops.
  c.c_self->i_timelinerunning = c.Whole(2) == 0;
  c.c_self->i_timelineloop = c.Whole(3) == 1;
}

void action_timeline_start(RCall& c) {
  if (c.c_self) c.c_self->i_timelinerunning = true;
}

void action_timeline_pause(RCall& c) {
  if (c.c_self) c.c_self->i_timelinerunning = false;
}

void action_timeline_stop(RCall& c) {
  if (!c.c_self) return;
  // Stopping rewinds to position 0, unlike pausing.
  c.c_self->i_timelineposition = 0;
  c.c_self->i_timelinerunning = false;
}

void action_set_timeline_position(RCall& c) {
  if (!c.c_self) return;
  // The position is taken as a whole number even though the field holds a real.
  const double position = c.Whole(0);
  c.c_self->i_timelineposition = Relative() ? c.c_self->i_timelineposition + position : position;
}

void action_set_timeline_speed(RCall& c) {
  if (c.c_self) c.c_self->i_timelinespeed = Value(c.c_self->i_timelinespeed, c.Arg(0));
}

// ---- Rooms and the game -------------------------------------------------------------------------

void action_previous_room(RCall& c) {
  // Each room action's last argument is the transition handed on with the room change.
  Goto_Previous(c.Whole(0));
}

void action_next_room(RCall& c) {
  Goto_Next(c.Whole(0));
}

void action_current_room(RCall& c) {
  Restart_Room(c.Whole(0));
}

void action_another_room(RCall& c) {
  Goto_Room(c.Whole(0), c.Whole(1));
}

void action_end_game(RCall& c) {
  End_Game();
}

void action_restart_game(RCall& c) {
  Restart_Game();
}

void action_save_game(RCall& c) {
  // The name is passed to the host, which does the saving.
  PlayHost().SaveGame(Text(c.Arg(0)));
}

void action_load_game(RCall& c) {
  Load_Game(Text(c.Arg(0)));
}

// ---- Code ---------------------------------------------------------------------------------------

// The script's failure is reported where the action runs, and the event goes on.
void action_execute_script(RCall& c) {
  // Arguments 1 to 5 become the script's five arguments and argument 0 is the script index.
  std::array<RValue, 5> args{c.Arg(1), c.Arg(2), c.Arg(3), c.Arg(4), c.Arg(5)};
  if (!CallScript(c.Whole(0), c.c_self, c.c_other, c.c_result, false, args.data(), int32_t(args.size())) &&
      ErrorPending()) {
    ReportFunctionError(ErrorText());
    ClearError();
  }
}

void action_inherited(RCall& c) {
  Event_Inherited(c.c_self, c.c_other);
}

// ---- Score, lives and health --------------------------------------------------------------------

void action_set_score(RCall& c) {
  // Score and lives are rounded to a whole number after the relative sum; health, below, is kept
  // as a real.
  SetGameVariable("score", RValue(double(RoundToInt32(Value(GameVariables().gv_score, c.Arg(0))))));
}

void action_set_life(RCall& c) {
  SetGameVariable("lives", RValue(double(RoundToInt32(Value(GameVariables().gv_lives, c.Arg(0))))));
}

void action_set_health(RCall& c) {
  SetGameVariable("health", RValue(Value(GameVariables().gv_health, c.Arg(0))));
}

void action_set_caption(RCall& c) {
  // Each flag and caption goes through its own setter, in pairs of flag then text.
  SetGameVariable("show_score", RValue(double(c.Flag(0))));
  SetGameVariable("caption_score", RValue(c.Str(1)));
  SetGameVariable("show_lives", RValue(double(c.Flag(2))));
  SetGameVariable("caption_lives", RValue(c.Str(3)));
  SetGameVariable("show_health", RValue(double(c.Flag(4))));
  SetGameVariable("caption_health", RValue(c.Str(5)));
}

// Kept for old games; they do nothing.
void action_nothing(RCall& c) {}

// Each entry holds the script name, the wrapper and the argument list that the wrapper reads. The
// entries mapped to action_nothing accept their arguments and change nothing.
const RBuiltin kActionFunctions[] = {
    {"action_move", Builtin<action_move>, "arg0:string, arg1:any"},
    {"action_set_motion", Builtin<action_set_motion>, "arg0, arg1"},
    {"action_set_hspeed", Builtin<action_set_hspeed>, "arg0:any"},
    {"action_set_vspeed", Builtin<action_set_vspeed>, "arg0:any"},
    {"action_set_gravity", Builtin<action_set_gravity>, "arg0:any, arg1:any"},
    {"action_set_friction", Builtin<action_set_friction>, "arg0:any"},
    {"action_move_point", Builtin<action_move_point>, "arg0:any, arg1:any, arg2"},
    {"action_move_to", Builtin<action_move_to>, "arg0:any, arg1:any"},
    {"action_move_start", Builtin<action_move_start>, ""},
    {"action_move_random", Builtin<action_move_random>, "arg0, arg1"},
    {"action_snap", Builtin<action_snap>, "arg0, arg1"},
    {"action_wrap", Builtin<action_wrap>, "arg0"},
    {"action_reverse_xdir", Builtin<action_reverse_xdir>, ""},
    {"action_reverse_ydir", Builtin<action_reverse_ydir>, ""},
    {"action_move_contact", Builtin<action_move_contact>, "arg0, arg1, arg2"},
    {"action_bounce", Builtin<action_bounce>, "arg0:flag, arg1"},
    {"action_path", Builtin<action_path>, "arg0, arg1, arg2, arg3:flag"},
    {"action_path_end", Builtin<action_path_end>, ""},
    {"action_path_position", Builtin<action_path_position>, "arg0:any"},
    {"action_path_speed", Builtin<action_path_speed>, "arg0:any"},
    {"action_create_object", Builtin<action_create_object>, "arg0, arg1:any, arg2:any"},
    {"action_create_object_motion", Builtin<action_create_object_motion>,
     "arg0, arg1:any, arg2:any, arg3, arg4"},
    {"action_create_object_random", Builtin<action_create_object_random>,
     "arg0, arg1, arg2, arg3, arg4:any, arg5:any"},
    {"action_change_object", Builtin<action_change_object>, "arg0, arg1:flag"},
    {"action_kill_object", Builtin<action_kill_object>, ""},
    {"action_kill_position", Builtin<action_kill_position>, "arg0:any, arg1:any"},
    {"action_set_sprite", Builtin<action_set_sprite>, "arg0, arg1"},
    {"action_sprite_set", Builtin<action_sprite_set>, "arg0, arg1, arg2"},
    {"action_sprite_transform", Builtin<action_sprite_transform>, "arg0, arg1, arg2, arg3"},
    {"action_sprite_color", Builtin<action_sprite_color>, "arg0, arg1"},
    {"action_set_alarm", Builtin<action_set_alarm>, "arg0, arg1"},
    {"action_set_timeline", Builtin<action_set_timeline>, "arg0, arg1"},
    {"action_timeline_set", Builtin<action_timeline_set>, "arg0, arg1, arg2, arg3"},
    {"action_timeline_start", Builtin<action_timeline_start>, ""},
    {"action_timeline_pause", Builtin<action_timeline_pause>, ""},
    {"action_timeline_stop", Builtin<action_timeline_stop>, ""},
    {"action_set_timeline_position", Builtin<action_set_timeline_position>, "arg0"},
    {"action_set_timeline_speed", Builtin<action_set_timeline_speed>, "arg0:any"},
    {"action_previous_room", Builtin<action_previous_room>, "arg0"},
    {"action_next_room", Builtin<action_next_room>, "arg0"},
    {"action_current_room", Builtin<action_current_room>, "arg0"},
    {"action_another_room", Builtin<action_another_room>, "arg0, arg1"},
    {"action_end_game", Builtin<action_end_game>, ""},
    {"action_restart_game", Builtin<action_restart_game>, ""},
    {"action_save_game", Builtin<action_save_game>, "arg0:any"},
    {"action_load_game", Builtin<action_load_game>, "arg0:any"},
    {"action_execute_script", Builtin<action_execute_script>,
     "arg0, arg1:any, arg2:any, arg3:any, arg4:any, arg5:any"},
    {"action_inherited", Builtin<action_inherited>, ""},
    {"action_set_score", Builtin<action_set_score>, "arg0:any"},
    {"action_set_life", Builtin<action_set_life>, "arg0:any"},
    {"action_set_health", Builtin<action_set_health>, "arg0:any"},
    {"action_set_caption", Builtin<action_set_caption>,
     "arg0:flag, arg1:string, arg2:flag, arg3:string, arg4:flag, arg5:string"},
    {"action_path_old", Builtin<action_nothing>, "arg0, arg1, arg2"},
    {"action_fill_color", Builtin<action_nothing>, "arg0"},
    {"action_line_color", Builtin<action_nothing>, "arg0"},
    {"action_draw_font", Builtin<action_nothing>, "arg0"},
    {"action_draw_font_old", Builtin<action_nothing>, "arg0, arg1, arg2, arg3, arg4, arg5"},
    {"action_highscore", Builtin<action_nothing>, ""},
};

} // namespace

// The action table is registered before the question functions.
void Register_Function_Action() {
  RegisterBuiltins(kActionFunctions);
  Register_Action_Questions();
}

} // namespace vl
