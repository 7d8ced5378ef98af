// The built-in variables of the accessed instance, in identifier order 0 to 50.

#include "script/Code_Operator.h"
#include "script/Variable_BuiltIn.h"
#include "world/Instance_Class.h"
#include "world/Sprite_Shape.h"
#include "world/Variable_World.h"
#include "world/World_Report.h"

namespace vl {

namespace {

// The size and origin of the instance's sprite; false when it does not exist.
bool SpriteOf(const CInstance& inst, RSpriteShape& shape) {
  // SpriteShapes() may be null when no shape table is known; the && then yields false without
  // calling Shape, and the caller reads 0.
  const CSpriteShapes* shapes = SpriteShapes();
  return shapes && shapes->Shape(inst.i_spriteindex, shape);
}

// One table row: the name scripts see, with its getter and setter; a null setter makes the
// variable read-only when it is registered.
struct RInstanceVariable {
  const char* name;
  TBuiltinGetter get;
  TBuiltinSetter set;
};

// Builds a getter over instance i that ignores the array index, stores expr as a double and always
// succeeds.
#define VL_GET(expr)                                                                                         \
  [](CInstance* i, int32_t, RValue& v) {                                                                     \
    v = RValue(double(expr));                                                                                \
    return true;                                                                                             \
  }
// Builds a setter that runs stmt with i as the instance and v as the assigned value, and always
// succeeds.
#define VL_SET(stmt)                                                                                         \
  [](CInstance* i, int32_t, const RValue& v) {                                                               \
    stmt;                                                                                                    \
    return true;                                                                                             \
  }
// A real field that is read and assigned directly, with no instance method run on write.
#define VL_REAL(field) VL_GET(i->field), VL_SET(i->field = ArgumentReal(v))
// Reads the flag as 1 or 0; a write stores ArgumentRounded's result, so any nonzero result sets it
// true.
#define VL_BOOL(field) VL_GET(i->field ? 1 : 0), VL_SET(i->field = ArgumentRounded(v))

// Rows register in this order, so inserting or moving one shifts the identifier of every later
// row; the 51 rows fill 0 to 50.
const RInstanceVariable kInstanceVariables[] = {
    {"x", VL_GET(i->i_x), VL_SET(i->SetPosition(ArgumentReal(v), i->i_y))},
    {"y", VL_GET(i->i_y), VL_SET(i->SetPosition(i->i_x, ArgumentReal(v)))},
    {"xprevious", VL_REAL(i_xprevious)},
    {"yprevious", VL_REAL(i_yprevious)},
    {"xstart", VL_REAL(i_xstart)},
    {"ystart", VL_REAL(i_ystart)},
    {"hspeed", VL_GET(i->i_hspeed), VL_SET(i->SetHSpeed(ArgumentReal(v)))},
    {"vspeed", VL_GET(i->i_vspeed), VL_SET(i->SetVSpeed(ArgumentReal(v)))},
    {"direction", VL_GET(i->i_direction), VL_SET(i->SetDirection(ArgumentReal(v)))},
    {"speed", VL_GET(i->i_speed), VL_SET(i->SetSpeed(ArgumentReal(v)))},
    {"friction", VL_REAL(i_friction)},
    {"gravity", VL_REAL(i_gravity)},
    {"gravity_direction", VL_REAL(i_gravitydir)},
    {"object_index", VL_GET(i->i_objectindex), nullptr},
    {"id", VL_GET(i->i_id), nullptr},
    {"alarm",
     [](CInstance* i, int32_t k, RValue& v) {
       // An index outside 0 to kAlarms-1 falls back to alarm 0: alarm[-1] and alarm[kAlarms] both
       // read alarm[0].
       v = RValue(double(i->GetAlarm(k >= 0 && k < kAlarms ? k : 0)));
       return true;
     },
     [](CInstance* i, int32_t k, const RValue& v) {
       // Writes use the same fallback, so an out-of-range index overwrites alarm 0.
       i->SetAlarm(k >= 0 && k < kAlarms ? k : 0, ArgumentWhole(v));
       return true;
     }},
    {"solid", VL_BOOL(i_solid)},
    {"visible", VL_BOOL(i_visible)},
    {"persistent", VL_BOOL(i_persistent)},
    {"depth", VL_REAL(i_depth)},
    {"bbox_left", VL_GET(i->i_bbox.left), nullptr},
    {"bbox_right", VL_GET(i->i_bbox.right), nullptr},
    {"bbox_top", VL_GET(i->i_bbox.top), nullptr},
    {"bbox_bottom", VL_GET(i->i_bbox.bottom), nullptr},
    {"sprite_index", VL_GET(i->i_spriteindex), VL_SET(i->SetSpriteIndex(ArgumentWhole(v)))},
    {"image_index", VL_REAL(i_imageindex)},
    {"image_single", VL_GET(i->i_imagespeed != 0 ? -1.0 : i->i_imageindex), VL_SET({
       if (ArgumentReal(v) >= 0) {
         // A value of 0 or more freezes on that frame: image_single = 3 sets image_index to 3 and
         // the speed to 0, and the getter then reads 3.
         i->i_imageindex = ArgumentReal(v);
         i->i_imagespeed = 0;
       } else {
         // A negative value restarts animation at speed 1 from the current image_index; the getter
         // then reads -1.
         i->i_imagespeed = 1;
       }
     })},
    {"image_number", VL_GET(i->ImageNumber()), nullptr},
    {"sprite_width",
     [](CInstance* i, int32_t, RValue& v) {
       RSpriteShape s;
       // Scaled width: a 32-pixel sprite at image_xscale 2 reads 64; a missing sprite reads 0
       // whatever the scale.
       v = RValue(SpriteOf(*i, s) ? s.ss_width * i->i_imagescalex : 0.0);
       return true;
     },
     nullptr},
    {"sprite_height",
     [](CInstance* i, int32_t, RValue& v) {
       RSpriteShape s;
       // Height scaled by image_yscale, and 0 when the sprite does not exist.
       v = RValue(SpriteOf(*i, s) ? s.ss_height * i->i_imagescaley : 0.0);
       return true;
     },
     nullptr},
    {"sprite_xoffset",
     [](CInstance* i, int32_t, RValue& v) {
       RSpriteShape s;
       // The origin scales with the image, so a negative image_xscale gives a negative offset.
       v = RValue(SpriteOf(*i, s) ? s.ss_xorigin * i->i_imagescalex : 0.0);
       return true;
     },
     nullptr},
    {"sprite_yoffset",
     [](CInstance* i, int32_t, RValue& v) {
       RSpriteShape s;
       v = RValue(SpriteOf(*i, s) ? s.ss_yorigin * i->i_imagescaley : 0.0);
       return true;
     },
     nullptr},
    {"image_xscale", VL_GET(i->i_imagescalex), VL_SET(i->SetImageScaleX(ArgumentReal(v)))},
    {"image_yscale", VL_GET(i->i_imagescaley), VL_SET(i->SetImageScaleY(ArgumentReal(v)))},
    {"image_angle", VL_GET(i->i_imageangle), VL_SET(i->SetImageAngle(ArgumentReal(v)))},
    {"image_alpha", VL_REAL(i_imagealpha)},
    {"image_blend", VL_GET(i->i_imageblend), VL_SET(i->i_imageblend = uint32_t(ArgumentWhole(v)))},
    {"image_speed", VL_REAL(i_imagespeed)},
    {"mask_index", VL_GET(i->i_maskindex), VL_SET(i->SetMaskIndex(ArgumentWhole(v)))},
    {"path_index", VL_GET(i->i_pathindex), nullptr},
    {"path_position", VL_GET(i->i_pathposition), VL_SET(i->SetPathPosition(ArgumentReal(v)))},
    {"path_positionprevious", VL_GET(i->i_pathpositionprevious),
     VL_SET(i->SetPathPositionPrevious(ArgumentReal(v)))},
    {"path_speed", VL_REAL(i_pathspeed)},
    {"path_scale", VL_REAL(i_pathscale)},
    {"path_orientation", VL_REAL(i_pathorientation)},
    {"path_endaction", VL_GET(i->i_pathend), VL_SET(i->i_pathend = ArgumentWhole(v))},
    {"timeline_index", VL_GET(i->i_timelineindex), VL_SET(i->i_timelineindex = ArgumentWhole(v))},
    {"timeline_position", VL_REAL(i_timelineposition)},
    {"timeline_speed", VL_REAL(i_timelinespeed)},
    {"timeline_running", VL_BOOL(i_timelinerunning)},
    {"timeline_loop", VL_BOOL(i_timelineloop)},
};

#undef VL_BOOL
#undef VL_REAL
#undef VL_SET
#undef VL_GET

} // namespace

// Registers every row once; the writable flag is true only for rows with a setter. A negative
// result is reported as a load message, and the loop goes on with the next row.
void RegisterInstanceVariables() {
  for (const RInstanceVariable& var : kInstanceVariables)
    if (RegisterBuiltinVariable(var.name, var.get, var.set, var.set != nullptr) < 0)
      ShowLoadMessage("INTERNAL ERROR: Adding too many variables");
}

} // namespace vl
