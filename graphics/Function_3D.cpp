/*
 * Exposes the d3d_ script built-ins by reading each call's arguments from the RCall and passing
 * them on to the D3D_ and GR_ graphics functions or to a model looked up by index. Arguments are
 * converted on the way in: reals become floats for vertices and matrices, colours go through
 * ColorFromReal, angles through Turn, and flags and whole numbers through the RCall's own readers.
 * The vertex handlers share Vertex and differ only in where their normal, texture and colour
 * arguments start. The set and add transforms share one matrix builder per kind through the
 * SetWorld and AddWorld templates. Model calls are encoded by ModelEntry as a kind number plus up
 * to ten reals for the model's Add.
 */
#include "graphics/Function_3D.h"

#include "graphics/Graphics_3D.h"
#include "graphics/Graphics_Color.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Model.h"
#include "script/Builtin.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace vl {

namespace {

// Narrows real argument i to float, the type the vertex fields and matrix builders are given here.
float F(const RCall& c, int32_t i) {
  return float(c.Real(i));
}

// Three consecutive arguments from i on; for example Triple(c, 3) reads arguments 3, 4 and 5, the
// point looked at in d3d_set_projection.
std::array<float, 3> Triple(const RCall& c, int32_t i) {
  return {F(c, i), F(c, i + 1), F(c, i + 2)};
}

// Every rotation turns by the negated angle, so that positive angles turn as on the screen.
float Turn(const RCall& c, int32_t i) {
  // Converts degrees to radians with the sign flipped: an argument of 90 gives -pi/2, about
  // -1.5708.
  return float(-c.Real(i) * std::numbers::pi / 180);
}

// normal, texture and colour are the indices where each argument group starts, or -1 when the call
// has no such group; x, y and z are always arguments 0 to 2. A missing normal or texture leaves
// the RVertex defaults in place. The colour group takes two arguments, the colour and then its
// alpha at colour + 1. For example d3d_vertex_normal_texture_color passes 3, 6, 8: normal 3 to 5,
// texture 6 and 7, colour 8 and alpha 9.
RVertex Vertex(const RCall& c, int32_t normal, int32_t texture, int32_t colour) {
  RVertex v;
  v.x = F(c, 0), v.y = F(c, 1), v.z = F(c, 2);
  if (normal >= 0) v.nx = F(c, normal), v.ny = F(c, normal + 1), v.nz = F(c, normal + 2);
  if (texture >= 0) v.u = F(c, texture), v.v = F(c, texture + 1);
  // Without colour arguments the vertex takes D3D_PlainColour rather than a colour built from the
  // call.
  v.colour =
      colour >= 0 ? D3D_OwnColour(ColorFromReal(c.Real(colour)), c.Real(colour + 1)) : D3D_PlainColour();
  return v;
}

// Hands a boolean back to the script as the real 1 or 0.
void Truth(RCall& c, bool value) {
  c.Return(value ? 1.0 : 0.0);
}

// ---- Mode and render states ---------------------------------------------------------------------

void d3d_start(RCall& c) {
  // Always returns 1; nothing here reports a failure to switch modes.
  D3D_SetMode(true);
  c.Return(1.0);
}
void d3d_end(RCall& c) {
  D3D_SetMode(false);
  c.Return(1.0);
}
void d3d_set_perspective(RCall& c) {
  GR_Set_Perspective(c.Flag(0));
}
void d3d_set_hidden(RCall& c) {
  GR_Set_Hidden(c.Flag(0));
}
void d3d_set_depth(RCall& c) {
  D3D_SetDepth(c.Real(0));
}
void d3d_set_lighting(RCall& c) {
  GR_Set_Lighting(c.Flag(0));
}
void d3d_set_shading(RCall& c) {
  GR_Set_Shading(c.Flag(0));
}
void d3d_set_culling(RCall& c) {
  GR_Set_Culling(c.Flag(0));
}
void d3d_set_fog(RCall& c) {
  // Only the colour is converted; fog start and end pass through as reals.
  GR_Set_Fog(c.Flag(0), ColorFromReal(c.Real(1)), c.Real(2), c.Real(3));
}

// ---- Primitives and shapes ----------------------------------------------------------------------

void d3d_primitive_begin(RCall& c) {
  // No texture id is given, so -1 is passed in its place.
  D3D_PrimitiveBegin(c.Whole(0), -1);
}
void d3d_primitive_begin_texture(RCall& c) {
  D3D_PrimitiveBegin(c.Whole(0), c.Whole(1));
}
void d3d_vertex(RCall& c) {
  D3D_Vertex(Vertex(c, -1, -1, -1));
}
// Colour and alpha follow the position at arguments 3 and 4.
void d3d_vertex_color(RCall& c) {
  D3D_Vertex(Vertex(c, -1, -1, 3));
}
void d3d_vertex_texture(RCall& c) {
  D3D_Vertex(Vertex(c, -1, 3, -1));
}
void d3d_vertex_texture_color(RCall& c) {
  D3D_Vertex(Vertex(c, -1, 3, 5));
}
void d3d_vertex_normal(RCall& c) {
  // With a normal at 3 to 5, any texture starts at 6 and a colour at 6 or 8, as the handlers below
  // pass.
  D3D_Vertex(Vertex(c, 3, -1, -1));
}
void d3d_vertex_normal_color(RCall& c) {
  D3D_Vertex(Vertex(c, 3, -1, 6));
}
void d3d_vertex_normal_texture(RCall& c) {
  D3D_Vertex(Vertex(c, 3, 6, -1));
}
void d3d_vertex_normal_texture_color(RCall& c) {
  D3D_Vertex(Vertex(c, 3, 6, 8));
}
// Takes no arguments; it only closes the primitive opened by a begin call.
void d3d_primitive_end(RCall&) {
  D3D_PrimitiveEnd();
}

void d3d_draw_block(RCall& c) {
  // The texture id at 6 is rounded to a whole number; the repeat counts at 7 and 8 stay reals.
  D3D_Draw_Block(c.Real(0), c.Real(1), c.Real(2), c.Real(3), c.Real(4), c.Real(5), c.Whole(6), c.Real(7),
                 c.Real(8));
}
void d3d_draw_cylinder(RCall& c) {
  // Cylinder and cone add the closed flag at 9 and the step count at 10, rounded.
  D3D_Draw_Cylinder(c.Real(0), c.Real(1), c.Real(2), c.Real(3), c.Real(4), c.Real(5), c.Whole(6), c.Real(7),
                    c.Real(8), c.Flag(9), c.Whole(10));
}
void d3d_draw_cone(RCall& c) {
  D3D_Draw_Cone(c.Real(0), c.Real(1), c.Real(2), c.Real(3), c.Real(4), c.Real(5), c.Whole(6), c.Real(7),
                c.Real(8), c.Flag(9), c.Whole(10));
}
void d3d_draw_ellipsoid(RCall& c) {
  // The ellipsoid has no closed flag, so its step count sits at 9.
  D3D_Draw_Ellipsoid(c.Real(0), c.Real(1), c.Real(2), c.Real(3), c.Real(4), c.Real(5), c.Whole(6), c.Real(7),
                     c.Real(8), c.Whole(9));
}
void d3d_draw_wall(RCall& c) {
  D3D_Draw_Wall(c.Real(0), c.Real(1), c.Real(2), c.Real(3), c.Real(4), c.Real(5), c.Whole(6), c.Real(7),
                c.Real(8));
}
void d3d_draw_floor(RCall& c) {
  D3D_Draw_Floor(c.Real(0), c.Real(1), c.Real(2), c.Real(3), c.Real(4), c.Real(5), c.Whole(6), c.Real(7),
                 c.Real(8));
}

// ---- Projections and transforms -----------------------------------------------------------------

void d3d_set_projection(RCall& c) {
  // The camera's position, the point it looks at and its up direction, three arguments each.
  D3D_SetProjection(Triple(c, 0), Triple(c, 3), Triple(c, 6));
}
void d3d_set_projection_ext(RCall& c) {
  // After the nine camera arguments come angle, aspect, znear and zfar as reals.
  D3D_SetProjectionExt(Triple(c, 0), Triple(c, 3), Triple(c, 6), c.Real(9), c.Real(10), c.Real(11),
                       c.Real(12));
}
void d3d_set_projection_ortho(RCall& c) {
  D3D_SetProjectionOrtho(c.Real(0), c.Real(1), c.Real(2), c.Real(3), c.Real(4));
}
void d3d_set_projection_perspective(RCall& c) {
  D3D_SetProjectionPerspective(c.Real(0), c.Real(1), c.Real(2), c.Real(3), c.Real(4));
}

// The matrices the set and add functions share.
RMatrix Translation(const RCall& c) {
  // Each builder reads from argument 0, so the set and add versions of one transform take the same
  // parameter list.
  return MatrixTranslation(F(c, 0), F(c, 1), F(c, 2));
}
RMatrix Scaling(const RCall& c) {
  return MatrixScaling(F(c, 0), F(c, 1), F(c, 2));
}
RMatrix RotationX(const RCall& c) {
  return MatrixRotationX(Turn(c, 0));
}
RMatrix RotationY(const RCall& c) {
  return MatrixRotationY(Turn(c, 0));
}
RMatrix RotationZ(const RCall& c) {
  return MatrixRotationZ(Turn(c, 0));
}
RMatrix RotationAxis(const RCall& c) {
  // The axis is arguments 0 to 2 and the angle argument 3, turned like the single-axis rotations.
  return MatrixRotationAxis(Triple(c, 0), Turn(c, 3));
}

// Templated on the builder so that every table entry gets its own handler; SetWorld hands the
// matrix to D3D_SetWorld and AddWorld to D3D_AddWorld.
template <RMatrix (*M)(const RCall&)>
void SetWorld(RCall& c) {
  D3D_SetWorld(M(c));
}
template <RMatrix (*M)(const RCall&)>
void AddWorld(RCall& c) {
  D3D_AddWorld(M(c));
}

void d3d_transform_set_identity(RCall&) {
  // Hands the identity matrix to D3D_SetWorld, as the set transforms hand theirs.
  D3D_SetWorld(MatrixIdentity());
}
void d3d_transform_stack_clear(RCall&) {
  // Clear returns nothing to the script; the other stack calls below return 1 or 0 from their D3D
  // result.
  D3D_StackClear();
}
void d3d_transform_stack_empty(RCall& c) {
  Truth(c, D3D_StackEmpty());
}
void d3d_transform_stack_push(RCall& c) {
  Truth(c, D3D_StackPush());
}
void d3d_transform_stack_pop(RCall& c) {
  Truth(c, D3D_StackPop());
}
void d3d_transform_stack_top(RCall& c) {
  Truth(c, D3D_StackTop());
}
void d3d_transform_stack_discard(RCall& c) {
  Truth(c, D3D_StackDiscard());
}

// ---- Lights -------------------------------------------------------------------------------------

void d3d_light_define_ambient(RCall& c) {
  // The ambient colour skips ColorFromReal.
  const double col = c.Real(0);
  // Truncated, as a colour stored without rounding.
  D3D_LightAmbient(std::isfinite(col) && std::fabs(col) < 2147483647.0 ? int32_t(col) : 0);
}
void d3d_light_define_direction(RCall& c) {
  // The light index is rounded, the direction stays real and the colour goes through
  // ColorFromReal.
  D3D_LightDirection(c.Whole(0), c.Real(1), c.Real(2), c.Real(3), ColorFromReal(c.Real(4)));
}
void d3d_light_define_point(RCall& c) {
  // The point light takes its position, then its range, before the colour at 5.
  D3D_LightPoint(c.Whole(0), c.Real(1), c.Real(2), c.Real(3), c.Real(4), ColorFromReal(c.Real(5)));
}
void d3d_light_enable(RCall& c) {
  D3D_LightEnable(c.Whole(0), c.Flag(1));
}

// ---- Models -------------------------------------------------------------------------------------

void d3d_model_create(RCall& c) {
  // The new model's index is returned as a real.
  c.Return(double(Model_Create()));
}
void d3d_model_destroy(RCall& c) {
  Model_Destroy(c.Whole(0));
}
void d3d_model_clear(RCall& c) {
  // An unknown index is ignored without an error.
  if (C3D_Model* model = Model_Get(c.Whole(0))) model->Clear();
}
void d3d_model_load(RCall& c) {
  C3D_Model* model = Model_Get(c.Whole(0));
  // Returns 0 when the model does not exist or its Load reports failure; the file name is built
  // into a std::string for the call.
  Truth(c, model && model->Load(std::string(c.Str(1))));
}
void d3d_model_save(RCall& c) {
  const C3D_Model* model = Model_Get(c.Whole(0));
  Truth(c, model && model->Save(std::string(c.Str(1))));
}
void d3d_model_draw(RCall& c) {
  // Drawing an unknown model does nothing; the position stays real and the texture id at 4 is
  // rounded.
  if (C3D_Model* model = Model_Get(c.Whole(0))) model->Draw(c.Real(1), c.Real(2), c.Real(3), c.Whole(4));
}

// An entry of kind K from the arguments after the model; the colour at colour (an index among
// them, or -1) is kept as the colour the drawing functions take, the flag at flag as 0 or 1, and
// the whole number at whole (and a primitive's kind) rounded.
template <int32_t K, int32_t N, int32_t colour = -1, int32_t flag = -1, int32_t whole = -1>
void ModelEntry(RCall& c) {
  // K is the entry kind passed to Add and N the number of arguments read after the model index,
  // from argument 1 on.
  C3D_Model* model = Model_Get(c.Whole(0));
  // Without the model nothing is added, no error is reported and no result is set.
  if (!model) return;
  // Zeroed, so slots past N reach Add as 0; the largest N in the table is 10, the array's size.
  std::array<double, 10> args{};
  for (int32_t i = 0; i < N; ++i) {
    double a = c.Real(i + 1);
    // The conversions run in this order, so if two indices ever matched the same slot, a later one
    // would overwrite an earlier one.
    if (i == colour) a = double(ColorFromReal(a));
    // Re-reads the argument through Whole rather than rounding a, so a colour and a whole number
    // can never share a slot; kind 0, d3d_model_primitive_begin, always rounds its primitive kind
    // in slot 0.
    if (i == whole || (K == 0 && i == 0)) a = double(c.Whole(i + 1));
    // For example d3d_model_cylinder uses ModelEntry<11, 10, -1, 8, 9>: slots 0 to 7 stay real,
    // the closed flag in slot 8 becomes 0 or 1 and the steps in slot 9 are rounded.
    if (i == flag) a = c.Flag(i + 1) ? 1 : 0;
    args[size_t(i)] = a;
  }
  model->Add(K, args);
}

// Each entry gives the script name, the handler and its parameter list; several model entries
// share ModelEntry with different template arguments, and the colour index counts from the first
// argument after ind, so col is 3 for d3d_model_vertex_color and its alpha stays a real in slot 4.
const RBuiltin k3DFunctions[] = {
    {"d3d_start", Builtin<d3d_start>, ""},
    {"d3d_end", Builtin<d3d_end>, ""},
    {"d3d_set_perspective", Builtin<d3d_set_perspective>, "enable"},
    {"d3d_set_hidden", Builtin<d3d_set_hidden>, "enable"},
    {"d3d_set_depth", Builtin<d3d_set_depth>, "depth"},
    {"d3d_set_lighting", Builtin<d3d_set_lighting>, "enable"},
    {"d3d_set_shading", Builtin<d3d_set_shading>, "smooth"},
    {"d3d_set_culling", Builtin<d3d_set_culling>, "cull"},
    {"d3d_set_fog", Builtin<d3d_set_fog>, "enable, color, start, end"},
    {"d3d_primitive_begin", Builtin<d3d_primitive_begin>, "kind"},
    {"d3d_primitive_begin_texture", Builtin<d3d_primitive_begin_texture>, "kind, texid"},
    {"d3d_vertex", Builtin<d3d_vertex>, "x, y, z"},
    {"d3d_vertex_color", Builtin<d3d_vertex_color>, "x, y, z, col, alpha"},
    {"d3d_vertex_texture", Builtin<d3d_vertex_texture>, "x, y, z, xtex, ytex"},
    {"d3d_vertex_texture_color", Builtin<d3d_vertex_texture_color>, "x, y, z, xtex, ytex, col, alpha"},
    {"d3d_vertex_normal", Builtin<d3d_vertex_normal>, "x, y, z, nx, ny, nz"},
    {"d3d_vertex_normal_color", Builtin<d3d_vertex_normal_color>, "x, y, z, nx, ny, nz, col, alpha"},
    {"d3d_vertex_normal_texture", Builtin<d3d_vertex_normal_texture>, "x, y, z, nx, ny, nz, xtex, ytex"},
    {"d3d_vertex_normal_texture_color", Builtin<d3d_vertex_normal_texture_color>,
     "x, y, z, nx, ny, nz, xtex, ytex, col, alpha"},
    {"d3d_primitive_end", Builtin<d3d_primitive_end>, ""},
    {"d3d_draw_block", Builtin<d3d_draw_block>, "x1, y1, z1, x2, y2, z2, texid, hrepeat, vrepeat"},
    {"d3d_draw_cylinder", Builtin<d3d_draw_cylinder>,
     "x1, y1, z1, x2, y2, z2, texid, hrepeat, vrepeat, closed, steps"},
    {"d3d_draw_cone", Builtin<d3d_draw_cone>,
     "x1, y1, z1, x2, y2, z2, texid, hrepeat, vrepeat, closed, steps"},
    {"d3d_draw_ellipsoid", Builtin<d3d_draw_ellipsoid>,
     "x1, y1, z1, x2, y2, z2, texid, hrepeat, vrepeat, steps"},
    {"d3d_draw_wall", Builtin<d3d_draw_wall>, "x1, y1, z1, x2, y2, z2, texid, hrepeat, vrepeat"},
    {"d3d_draw_floor", Builtin<d3d_draw_floor>, "x1, y1, z1, x2, y2, z2, texid, hrepeat, vrepeat"},
    {"d3d_set_projection", Builtin<d3d_set_projection>, "xfrom, yfrom, zfrom, xto, yto, zto, xup, yup, zup"},
    {"d3d_set_projection_ext", Builtin<d3d_set_projection_ext>,
     "xfrom, yfrom, zfrom, xto, yto, zto, xup, yup, zup, angle, aspect, znear, zfar"},
    {"d3d_set_projection_ortho", Builtin<d3d_set_projection_ortho>, "x, y, w, h, angle"},
    {"d3d_set_projection_perspective", Builtin<d3d_set_projection_perspective>, "x, y, w, h, angle"},
    {"d3d_transform_set_identity", Builtin<d3d_transform_set_identity>, ""},
    {"d3d_transform_set_translation", Builtin<SetWorld<Translation>>, "xt, yt, zt"},
    {"d3d_transform_set_scaling", Builtin<SetWorld<Scaling>>, "xs, ys, zs"},
    {"d3d_transform_set_rotation_x", Builtin<SetWorld<RotationX>>, "angle"},
    {"d3d_transform_set_rotation_y", Builtin<SetWorld<RotationY>>, "angle"},
    {"d3d_transform_set_rotation_z", Builtin<SetWorld<RotationZ>>, "angle"},
    {"d3d_transform_set_rotation_axis", Builtin<SetWorld<RotationAxis>>, "xa, ya, za, angle"},
    {"d3d_transform_add_translation", Builtin<AddWorld<Translation>>, "xt, yt, zt"},
    {"d3d_transform_add_scaling", Builtin<AddWorld<Scaling>>, "xs, ys, zs"},
    {"d3d_transform_add_rotation_x", Builtin<AddWorld<RotationX>>, "angle"},
    {"d3d_transform_add_rotation_y", Builtin<AddWorld<RotationY>>, "angle"},
    {"d3d_transform_add_rotation_z", Builtin<AddWorld<RotationZ>>, "angle"},
    {"d3d_transform_add_rotation_axis", Builtin<AddWorld<RotationAxis>>, "xa, ya, za, angle"},
    {"d3d_transform_stack_clear", Builtin<d3d_transform_stack_clear>, ""},
    {"d3d_transform_stack_empty", Builtin<d3d_transform_stack_empty>, ""},
    {"d3d_transform_stack_push", Builtin<d3d_transform_stack_push>, ""},
    {"d3d_transform_stack_pop", Builtin<d3d_transform_stack_pop>, ""},
    {"d3d_transform_stack_top", Builtin<d3d_transform_stack_top>, ""},
    {"d3d_transform_stack_discard", Builtin<d3d_transform_stack_discard>, ""},
    {"d3d_light_define_ambient", Builtin<d3d_light_define_ambient>, "col"},
    {"d3d_light_define_direction", Builtin<d3d_light_define_direction>, "ind, dx, dy, dz, col"},
    {"d3d_light_define_point", Builtin<d3d_light_define_point>, "ind, x, y, z, range, col"},
    {"d3d_light_enable", Builtin<d3d_light_enable>, "ind, enable"},
    {"d3d_model_create", Builtin<d3d_model_create>, ""},
    {"d3d_model_destroy", Builtin<d3d_model_destroy>, "ind"},
    {"d3d_model_clear", Builtin<d3d_model_clear>, "ind"},
    {"d3d_model_save", Builtin<d3d_model_save>, "ind, fname:string"},
    {"d3d_model_load", Builtin<d3d_model_load>, "ind, fname:string"},
    {"d3d_model_draw", Builtin<d3d_model_draw>, "ind, x, y, z, texid"},
    {"d3d_model_primitive_begin", Builtin<ModelEntry<0, 1>>, "ind, kind"},
    {"d3d_model_primitive_end", Builtin<ModelEntry<1, 0>>, "ind"},
    {"d3d_model_vertex", Builtin<ModelEntry<2, 3>>, "ind, x, y, z"},
    {"d3d_model_vertex_color", Builtin<ModelEntry<3, 5, 3>>, "ind, x, y, z, col, alpha"},
    {"d3d_model_vertex_texture", Builtin<ModelEntry<4, 5>>, "ind, x, y, z, xtex, ytex"},
    {"d3d_model_vertex_texture_color", Builtin<ModelEntry<5, 7, 5>>, "ind, x, y, z, xtex, ytex, col, alpha"},
    {"d3d_model_vertex_normal", Builtin<ModelEntry<6, 6>>, "ind, x, y, z, nx, ny, nz"},
    {"d3d_model_vertex_normal_color", Builtin<ModelEntry<7, 8, 6>>, "ind, x, y, z, nx, ny, nz, col, alpha"},
    {"d3d_model_vertex_normal_texture", Builtin<ModelEntry<8, 8>>, "ind, x, y, z, nx, ny, nz, xtex, ytex"},
    {"d3d_model_vertex_normal_texture_color", Builtin<ModelEntry<9, 10, 8>>,
     "ind, x, y, z, nx, ny, nz, xtex, ytex, col, alpha"},
    {"d3d_model_block", Builtin<ModelEntry<10, 8>>, "ind, x1, y1, z1, x2, y2, z2, hrepeat, vrepeat"},
    {"d3d_model_cylinder", Builtin<ModelEntry<11, 10, -1, 8, 9>>,
     "ind, x1, y1, z1, x2, y2, z2, hrepeat, vrepeat, closed, steps"},
    {"d3d_model_cone", Builtin<ModelEntry<12, 10, -1, 8, 9>>,
     "ind, x1, y1, z1, x2, y2, z2, hrepeat, vrepeat, closed, steps"},
    {"d3d_model_ellipsoid", Builtin<ModelEntry<13, 9, -1, -1, 8>>,
     "ind, x1, y1, z1, x2, y2, z2, hrepeat, vrepeat, steps"},
    {"d3d_model_wall", Builtin<ModelEntry<14, 8>>, "ind, x1, y1, z1, x2, y2, z2, hrepeat, vrepeat"},
    {"d3d_model_floor", Builtin<ModelEntry<15, 8>>, "ind, x1, y1, z1, x2, y2, z2, hrepeat, vrepeat"},
};

} // namespace

// Hands the whole table to RegisterBuiltins.
void Register_Function_3D() {
  RegisterBuiltins(k3DFunctions);
}

} // namespace vl
