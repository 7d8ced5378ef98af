#include "world/Function_Action.h"

#include "library/Support_Random.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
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
#include "world/World_Report.h"
#include "world/World_Run.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace vl {

namespace {

#define VL_ACTION_ARGS CInstance *self, CInstance *other, int32_t, RValue &r, const RValue *a

bool Relative() {
  return PlayState().ps_argumentrelative;
}

double Num(const RValue& v) {
  return ArgumentReal(v);
}

int32_t Int(const RValue& v) {
  return ArgumentWhole(v);
}

bool Bool(const RValue& v) {
  return IsTrue(ArgumentReal(v));
}

std::string Text(const RValue& v) {
  return std::string(v.Str());
}

// A value, or the current one plus it when the action is relative.
double Value(double current, const RValue& v) {
  return Relative() ? current + Num(v) : Num(v);
}

// A point, offset from self when the action is relative.
double PointX(const CInstance* self, const RValue& v) {
  return Relative() && self ? self->i_x + Num(v) : Num(v);
}
double PointY(const CInstance* self, const RValue& v) {
  return Relative() && self ? self->i_y + Num(v) : Num(v);
}

// Writes a game variable through its own setter, so that what the setter does besides (the events
// of lives and health running out) happens for the actions too.
void SetGameVariable(const char* name, const RValue& value) {
  if (const RBuiltinVariable* v = GetBuiltinVariable(FindBuiltinVariable(name)); v && v->b_setter)
    v->b_setter(nullptr, 0, value);
}

// ---- Motion -------------------------------------------------------------------------------------

// The directions of the nine positions of action_move; the fifth stops.
constexpr std::array<double, 9> kMoveDirections{225, 270, 315, 180, 0, 0, 135, 90, 45};
constexpr int32_t kStopPosition = 4;

void action_move(VL_ACTION_ARGS) {
  if (!self) return;
  const std::string_view text = a[0].Str();
  if (!a[0].IsString() || a[0].CharCount() != kMoveDirections.size()) {
    ReportEventError("Wrong argument to action_move().", false);
    return;
  }
  // The text may hold other characters than '0' and '1'; positions count characters.
  std::array<int32_t, 9> set{};
  int32_t count = 0, position = -1;
  for (const char c : text) {
    if ((uint8_t(c) & 0xC0) != 0x80) ++position;
    if (c == '1') set[size_t(count++)] = position;
  }
  if (count == 0) return;
  self->SetSpeed(Value(self->i_speed, a[1]));
  const int32_t chosen = set[Random(uint64_t(count))];
  if (chosen == kStopPosition) {
    self->SetDirection(0);
    self->SetSpeed(0);
  } else {
    self->SetDirection(kMoveDirections[size_t(chosen)]);
  }
}

void action_set_motion(VL_ACTION_ARGS) {
  if (!self) return;
  if (Relative()) return self->AddTo_Speed(Num(a[1]), Num(a[0]));
  self->SetDirection(Num(a[0]));
  self->SetSpeed(Num(a[1]));
}

void action_set_hspeed(VL_ACTION_ARGS) {
  if (self) self->SetHSpeed(Value(self->i_hspeed, a[0]));
}

void action_set_vspeed(VL_ACTION_ARGS) {
  if (self) self->SetVSpeed(Value(self->i_vspeed, a[0]));
}

void action_set_gravity(VL_ACTION_ARGS) {
  if (!self) return;
  self->i_gravitydir = Value(self->i_gravitydir, a[0]);
  self->i_gravity = Value(self->i_gravity, a[1]);
}

void action_set_friction(VL_ACTION_ARGS) {
  if (self) self->i_friction = Value(self->i_friction, a[0]);
}

void action_move_point(VL_ACTION_ARGS) {
  Move_Towards_Point(self, PointX(self, a[0]), PointY(self, a[1]), Num(a[2]));
}

void action_move_to(VL_ACTION_ARGS) {
  if (self) self->SetPosition(PointX(self, a[0]), PointY(self, a[1]));
}

void action_move_start(VL_ACTION_ARGS) {
  if (self) self->SetPosition(self->i_xstart, self->i_ystart);
}

void action_move_random(VL_ACTION_ARGS) {
  Move_Random(self, Num(a[0]), Num(a[1]));
}

void action_snap(VL_ACTION_ARGS) {
  Move_Snap(self, Num(a[0]), Num(a[1]));
}

// Wraps only in the direction of motion, by the room size plus the scaled sprite size, so that an
// instance that has left one side comes in whole from the other.
void action_wrap(VL_ACTION_ARGS) {
  const CRoom* room = PlayState().ps_room;
  if (!self || !room) return;
  const int32_t direction = Int(a[0]);
  RSpriteShape shape;
  const bool sized = SpriteShapes() && SpriteShapes()->Shape(self->i_spriteindex, shape);
  const double w = sized ? shape.ss_width * self->i_imagescalex : 0;
  const double h = sized ? shape.ss_height * self->i_imagescaley : 0;
  double x = self->i_x, y = self->i_y;
  if (direction == 0 || direction == 2) {
    if (self->i_hspeed < 0 && x < 0) x += room->r_width + w;
    if (self->i_hspeed > 0 && x >= room->r_width) x -= room->r_width + w;
  }
  if (direction == 1 || direction == 2) {
    if (self->i_vspeed < 0 && y < 0) y += room->r_height + h;
    if (self->i_vspeed > 0 && y >= room->r_height) y -= room->r_height + h;
  }
  self->SetPosition(x, y);
}

void action_reverse_xdir(VL_ACTION_ARGS) {
  if (self) self->SetHSpeed(-self->i_hspeed);
}

void action_reverse_ydir(VL_ACTION_ARGS) {
  if (self) self->SetVSpeed(-self->i_vspeed);
}

void action_move_contact(VL_ACTION_ARGS) {
  Move_Contact(self, Num(a[0]), Num(a[1]), Int(a[2]) == 0);
}

void action_bounce(VL_ACTION_ARGS) {
  Move_Bounce(self, Bool(a[0]), Int(a[1]) == 0);
}

// The last argument is 0 for a path relative to where self is, 1 for the path where it lies.
void action_path(VL_ACTION_ARGS) {
  if (self) self->Assign_Path(Int(a[0]), Num(a[1]), Int(a[2]), Bool(a[3]), 1, 0);
}

void action_path_end(VL_ACTION_ARGS) {
  if (self) self->i_pathindex = -1;
}

void action_path_position(VL_ACTION_ARGS) {
  if (self) self->SetPathPosition(Value(self->i_pathposition, a[0]));
}

void action_path_speed(VL_ACTION_ARGS) {
  if (self) self->i_pathspeed = Value(self->i_pathspeed, a[0]);
}

// ---- Instances and sprites ----------------------------------------------------------------------

void action_create_object(VL_ACTION_ARGS) {
  Create_Instance(Int(a[0]), PointX(self, a[1]), PointY(self, a[2]));
}

void action_create_object_motion(VL_ACTION_ARGS) {
  Create_Instance_Moving(Int(a[0]), PointX(self, a[1]), PointY(self, a[2]), Num(a[3]), Num(a[4]));
}

// Each of the four slots is as likely; slots naming no object are drawn again.
void action_create_object_random(VL_ACTION_ARGS) {
  std::array<int32_t, 4> objects{};
  bool any = false;
  for (size_t i = 0; i < objects.size(); ++i) {
    objects[i] = Int(a[i]);
    any = any || Objects().Exists(objects[i]);
  }
  if (!any) return;
  int32_t object = -1;
  do object = objects[Random(objects.size())];
  while (!Objects().Exists(object));
  Create_Instance(object, PointX(self, a[4]), PointY(self, a[5]));
}

void action_change_object(VL_ACTION_ARGS) {
  Change_Instance(self, Int(a[0]), Bool(a[1]));
}

void action_kill_object(VL_ACTION_ARGS) {
  Destroy_Instance(self);
}

void action_kill_position(VL_ACTION_ARGS) {
  Destroy_At(PointX(self, a[0]), PointY(self, a[1]));
}

void action_set_sprite(VL_ACTION_ARGS) {
  if (!self) return;
  Instance_Sprite(self, Int(a[0]));
  if (const double scale = Num(a[1]); scale > 0) {
    self->SetImageScaleX(scale);
    self->SetImageScaleY(scale);
  }
}

// A subimage below 0 keeps the image shown.
void action_sprite_set(VL_ACTION_ARGS) {
  if (!self) return;
  Instance_Sprite(self, Int(a[0]));
  if (const double subimage = Num(a[1]); subimage >= 0) self->i_imageindex = subimage;
  self->i_imagespeed = Num(a[2]);
}

// Mirror: 1 horizontally, 2 vertically, 3 both.
void action_sprite_transform(VL_ACTION_ARGS) {
  if (!self) return;
  self->SetImageScaleX(Num(a[0]));
  self->SetImageScaleY(Num(a[1]));
  self->SetImageAngle(Num(a[2]));
  const int32_t mirror = Int(a[3]);
  if (mirror == 1 || mirror == 3) self->SetImageScaleX(-self->i_imagescalex);
  if (mirror == 2 || mirror == 3) self->SetImageScaleY(-self->i_imagescaley);
}

void action_sprite_color(VL_ACTION_ARGS) {
  if (!self) return;
  self->i_imageblend = uint32_t(Int(a[0]));
  self->i_imagealpha = Num(a[1]);
}

// ---- Alarms and time lines ----------------------------------------------------------------------

// Relative adds to a running alarm; one that is off (below 0) is set.
void action_set_alarm(VL_ACTION_ARGS) {
  if (!self) return;
  const int32_t alarm = Int(a[1]), steps = Int(a[0]), current = self->GetAlarm(alarm);
  // The sum of two alarm values may leave 32 bits; it stops at their ends.
  const int64_t value = Relative() && current >= 0 ? int64_t(current) + steps : steps;
  self->SetAlarm(alarm, int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)));
}

void action_set_timeline(VL_ACTION_ARGS) {
  if (!self) return;
  self->i_timelineindex = Int(a[0]);
  self->i_timelineposition = Int(a[1]);
  self->i_timelinerunning = true;
}

// Start: 0 at once, 1 later; loop: 1 loops.
void action_timeline_set(VL_ACTION_ARGS) {
  if (!self) return;
  self->i_timelineindex = Int(a[0]);
  self->i_timelineposition = Int(a[1]);
  self->i_timelinerunning = Int(a[2]) == 0;
  self->i_timelineloop = Int(a[3]) == 1;
}

void action_timeline_start(VL_ACTION_ARGS) {
  if (self) self->i_timelinerunning = true;
}

void action_timeline_pause(VL_ACTION_ARGS) {
  if (self) self->i_timelinerunning = false;
}

void action_timeline_stop(VL_ACTION_ARGS) {
  if (!self) return;
  self->i_timelineposition = 0;
  self->i_timelinerunning = false;
}

void action_set_timeline_position(VL_ACTION_ARGS) {
  if (!self) return;
  const double position = Int(a[0]);
  self->i_timelineposition = Relative() ? self->i_timelineposition + position : position;
}

void action_set_timeline_speed(VL_ACTION_ARGS) {
  if (self) self->i_timelinespeed = Value(self->i_timelinespeed, a[0]);
}

// ---- Rooms and the game -------------------------------------------------------------------------

void action_previous_room(VL_ACTION_ARGS) {
  Goto_Previous(Int(a[0]));
}

void action_next_room(VL_ACTION_ARGS) {
  Goto_Next(Int(a[0]));
}

void action_current_room(VL_ACTION_ARGS) {
  Restart_Room(Int(a[0]));
}

void action_another_room(VL_ACTION_ARGS) {
  Goto_Room(Int(a[0]), Int(a[1]));
}

void action_end_game(VL_ACTION_ARGS) {
  End_Game();
}

void action_restart_game(VL_ACTION_ARGS) {
  Restart_Game();
}

void action_save_game(VL_ACTION_ARGS) {
  PlayHost().SaveGame(Text(a[0]));
}

void action_load_game(VL_ACTION_ARGS) {
  Load_Game(Text(a[0]));
}

// ---- Code ---------------------------------------------------------------------------------------

// The script's failure is reported where the action runs, and the event goes on.
void action_execute_script(VL_ACTION_ARGS) {
  std::array<RValue, 5> args{a[1], a[2], a[3], a[4], a[5]};
  if (!CallScript(Int(a[0]), self, other, r, false, args.data(), int32_t(args.size())) && ErrorPending) {
    ReportEventError(ErrorText, false);
    ClearError();
  }
}

void action_inherited(VL_ACTION_ARGS) {
  Event_Inherited(self, other);
}

// ---- Score, lives and health --------------------------------------------------------------------

void action_set_score(VL_ACTION_ARGS) {
  SetGameVariable("score", RValue(double(RoundToInt32(Value(GameVariables().gv_score, a[0])))));
}

void action_set_life(VL_ACTION_ARGS) {
  SetGameVariable("lives", RValue(double(RoundToInt32(Value(GameVariables().gv_lives, a[0])))));
}

void action_set_health(VL_ACTION_ARGS) {
  SetGameVariable("health", RValue(Value(GameVariables().gv_health, a[0])));
}

void action_set_caption(VL_ACTION_ARGS) {
  SetGameVariable("show_score", RValue(double(Bool(a[0]))));
  SetGameVariable("caption_score", RValue(a[1].Str()));
  SetGameVariable("show_lives", RValue(double(Bool(a[2]))));
  SetGameVariable("caption_lives", RValue(a[3].Str()));
  SetGameVariable("show_health", RValue(double(Bool(a[4]))));
  SetGameVariable("caption_health", RValue(a[5].Str()));
}

// Kept for old games; they do nothing.
void action_nothing(VL_ACTION_ARGS) {}

#undef VL_ACTION_ARGS

} // namespace

void Register_Function_Action() {
  RegisterFunction("action_move", action_move, 2);
  RegisterFunction("action_set_motion", action_set_motion, 2);
  RegisterFunction("action_set_hspeed", action_set_hspeed, 1);
  RegisterFunction("action_set_vspeed", action_set_vspeed, 1);
  RegisterFunction("action_set_gravity", action_set_gravity, 2);
  RegisterFunction("action_set_friction", action_set_friction, 1);
  RegisterFunction("action_move_point", action_move_point, 3);
  RegisterFunction("action_move_to", action_move_to, 2);
  RegisterFunction("action_move_start", action_move_start, 0);
  RegisterFunction("action_move_random", action_move_random, 2);
  RegisterFunction("action_snap", action_snap, 2);
  RegisterFunction("action_wrap", action_wrap, 1);
  RegisterFunction("action_reverse_xdir", action_reverse_xdir, 0);
  RegisterFunction("action_reverse_ydir", action_reverse_ydir, 0);
  RegisterFunction("action_move_contact", action_move_contact, 3);
  RegisterFunction("action_bounce", action_bounce, 2);
  RegisterFunction("action_path", action_path, 4);
  RegisterFunction("action_path_end", action_path_end, 0);
  RegisterFunction("action_path_position", action_path_position, 1);
  RegisterFunction("action_path_speed", action_path_speed, 1);
  RegisterFunction("action_create_object", action_create_object, 3);
  RegisterFunction("action_create_object_motion", action_create_object_motion, 5);
  RegisterFunction("action_create_object_random", action_create_object_random, 6);
  RegisterFunction("action_change_object", action_change_object, 2);
  RegisterFunction("action_kill_object", action_kill_object, 0);
  RegisterFunction("action_kill_position", action_kill_position, 2);
  RegisterFunction("action_set_sprite", action_set_sprite, 2);
  RegisterFunction("action_sprite_set", action_sprite_set, 3);
  RegisterFunction("action_sprite_transform", action_sprite_transform, 4);
  RegisterFunction("action_sprite_color", action_sprite_color, 2);
  RegisterFunction("action_set_alarm", action_set_alarm, 2);
  RegisterFunction("action_set_timeline", action_set_timeline, 2);
  RegisterFunction("action_timeline_set", action_timeline_set, 4);
  RegisterFunction("action_timeline_start", action_timeline_start, 0);
  RegisterFunction("action_timeline_pause", action_timeline_pause, 0);
  RegisterFunction("action_timeline_stop", action_timeline_stop, 0);
  RegisterFunction("action_set_timeline_position", action_set_timeline_position, 1);
  RegisterFunction("action_set_timeline_speed", action_set_timeline_speed, 1);
  RegisterFunction("action_previous_room", action_previous_room, 1);
  RegisterFunction("action_next_room", action_next_room, 1);
  RegisterFunction("action_current_room", action_current_room, 1);
  RegisterFunction("action_another_room", action_another_room, 2);
  RegisterFunction("action_end_game", action_end_game, 0);
  RegisterFunction("action_restart_game", action_restart_game, 0);
  RegisterFunction("action_save_game", action_save_game, 1);
  RegisterFunction("action_load_game", action_load_game, 1);
  RegisterFunction("action_execute_script", action_execute_script, 6);
  RegisterFunction("action_inherited", action_inherited, 0);
  RegisterFunction("action_set_score", action_set_score, 1);
  RegisterFunction("action_set_life", action_set_life, 1);
  RegisterFunction("action_set_health", action_set_health, 1);
  RegisterFunction("action_set_caption", action_set_caption, 6);
  RegisterFunction("action_path_old", action_nothing, 3);
  RegisterFunction("action_fill_color", action_nothing, 1);
  RegisterFunction("action_line_color", action_nothing, 1);
  RegisterFunction("action_draw_font", action_nothing, 1);
  RegisterFunction("action_draw_font_old", action_nothing, 6);
  RegisterFunction("action_highscore", action_nothing, 0);
  Register_Action_Questions();
}

} // namespace vl
