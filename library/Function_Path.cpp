/*
 * Built-ins that read and change the path resources held by Paths(), each taking a path index as
 * its first argument. PathArg turns that argument into a CPath pointer. The getters go through
 * Property, which returns -1 when no path exists. The setters and transformations quietly do
 * nothing for a missing path, and only path_append raises errors. The name, existence, duplicate,
 * assign and delete functions come from the generic resource templates, and path_name and
 * path_get_name share one handler.
 */
#include "library/Function_Path.h"

#include "library/Path_Class.h"
#include "script/Builtin.h"
#include "script/Builtin_Resource.h"

namespace vl {

namespace {

CPath* PathArg(const RValue& v) {
  // The argument is made a whole number and looked up in Paths(); a null result means there is no
  // such path.
  return Paths().Get(ArgumentWhole(v));
}

// A property of the path given first, or -1 when there is none.
template <typename Get>
void Property(RCall& c, Get get) {
  const CPath* path = PathArg(c.Arg(0));
  // The property is converted to a real, so path_get_closed gives 1 or 0. get runs only when the
  // path exists.
  c.Return(path ? double(get(*path)) : -1.0);
}

void path_get_length(RCall& c) {
  Property(c, [](const CPath& p) { return p.Length(); });
}

void path_get_kind(RCall& c) {
  Property(c, [](const CPath& p) { return p.i_kind; });
}

void path_get_closed(RCall& c) {
  Property(c, [](const CPath& p) { return p.i_closed ? 1 : 0; });
}

void path_get_precision(RCall& c) {
  Property(c, [](const CPath& p) { return p.i_precision; });
}

void path_get_number(RCall& c) {
  Property(c, [](const CPath& p) { return p.Count(); });
}

void path_get_point_x(RCall& c) {
  // The lambda captures the call so that the point index, the second argument, is read only once a
  // path has been found.
  Property(c, [&](const CPath& p) { return p.Point(c.Whole(1)).x; });
}

void path_get_point_y(RCall& c) {
  Property(c, [&](const CPath& p) { return p.Point(c.Whole(1)).y; });
}

void path_get_point_speed(RCall& c) {
  Property(c, [&](const CPath& p) { return p.Point(c.Whole(1)).speed; });
}

void path_get_x(RCall& c) {
  // The position is passed as a real, unlike the point index of path_get_point_x.
  Property(c, [&](const CPath& p) { return p.XPosition(c.Real(1)); });
}

void path_get_y(RCall& c) {
  Property(c, [&](const CPath& p) { return p.YPosition(c.Real(1)); });
}

void path_get_speed(RCall& c) {
  Property(c, [&](const CPath& p) { return p.Speed(c.Real(1)); });
}

void path_set_kind(RCall& c) {
  // Like every setter and transformation below, this ignores a missing path without raising an
  // error.
  if (CPath* path = PathArg(c.Arg(0))) path->SetKind(c.Whole(1));
}

void path_set_closed(RCall& c) {
  if (CPath* path = PathArg(c.Arg(0))) path->SetClosed(c.Flag(1));
}

void path_set_precision(RCall& c) {
  if (CPath* path = PathArg(c.Arg(0))) path->SetPrecision(c.Whole(1));
}

void path_add(RCall& c) {
  // Returns the index that Paths().Add gives the new path.
  c.Return(double(Paths().Add()));
}

void path_append(RCall& c) {
  CPath* path = PathArg(c.Arg(0));
  // The target is checked first, so when both paths are missing its error is the one raised.
  if (!path) return c.Error("Appending to non-existing path.");
  const CPath* other = PathArg(c.Arg(1));
  if (!other) return c.Error("Appending a non-existing path.");
  // Reached only when both paths exist.
  path->Append(*other);
}

void path_add_point(RCall& c) {
  // x, y and speed are passed as reals in argument order.
  if (CPath* path = PathArg(c.Arg(0))) path->AddPoint(c.Real(1), c.Real(2), c.Real(3));
}

void path_insert_point(RCall& c) {
  // The point index is made a whole number; x, y and speed follow as reals.
  if (CPath* path = PathArg(c.Arg(0))) path->InsertPoint(c.Whole(1), c.Real(2), c.Real(3), c.Real(4));
}

void path_change_point(RCall& c) {
  if (CPath* path = PathArg(c.Arg(0))) path->ChangePoint(c.Whole(1), c.Real(2), c.Real(3), c.Real(4));
}

void path_delete_point(RCall& c) {
  if (CPath* path = PathArg(c.Arg(0))) path->DeletePoint(c.Whole(1));
}

void path_clear_points(RCall& c) {
  if (CPath* path = PathArg(c.Arg(0))) path->Clear();
}

void path_reverse(RCall& c) {
  if (CPath* path = PathArg(c.Arg(0))) path->Reverse();
}

void path_mirror(RCall& c) {
  if (CPath* path = PathArg(c.Arg(0))) path->Mirror();
}

void path_flip(RCall& c) {
  if (CPath* path = PathArg(c.Arg(0))) path->Flip();
}

void path_rotate(RCall& c) {
  if (CPath* path = PathArg(c.Arg(0))) path->Rotate(c.Real(1));
}

void path_scale(RCall& c) {
  if (CPath* path = PathArg(c.Arg(0))) path->Scale(c.Real(1), c.Real(2));
}

void path_shift(RCall& c) {
  if (CPath* path = PathArg(c.Arg(0))) path->Shift(c.Real(1), c.Real(2));
}

// Each signature string names the arguments in order. The resource template handlers take the
// family's accessor, and some also take the word used for the resource.
const RBuiltin kPathFunctions[] = {
    {"path_name", Builtin<ResourceName<Paths>>, "ind:resource"},
    {"path_exists", Builtin<ResourceExists<Paths>>, "ind:resource"},
    {"path_get_name", Builtin<ResourceName<Paths>>, "ind:resource"},
    {"path_get_length", Builtin<path_get_length>, "ind:resource"},
    {"path_get_kind", Builtin<path_get_kind>, "ind:resource"},
    {"path_get_closed", Builtin<path_get_closed>, "ind:resource"},
    {"path_get_precision", Builtin<path_get_precision>, "ind:resource"},
    {"path_get_number", Builtin<path_get_number>, "ind:resource"},
    {"path_get_point_x", Builtin<path_get_point_x>, "ind:resource, n"},
    {"path_get_point_y", Builtin<path_get_point_y>, "ind:resource, n"},
    {"path_get_point_speed", Builtin<path_get_point_speed>, "ind:resource, n"},
    {"path_get_x", Builtin<path_get_x>, "ind:resource, pos"},
    {"path_get_y", Builtin<path_get_y>, "ind:resource, pos"},
    {"path_get_speed", Builtin<path_get_speed>, "ind:resource, pos"},
    {"path_set_kind", Builtin<path_set_kind>, "ind:resource, val"},
    {"path_set_closed", Builtin<path_set_closed>, "ind:resource, val:flag"},
    {"path_set_precision", Builtin<path_set_precision>, "ind:resource, val"},
    {"path_add", Builtin<path_add>, ""},
    {"path_duplicate", Builtin<ResourceDuplicate<Paths, "path">>, "ind:resource"},
    {"path_assign", Builtin<ResourceAssign<Paths, "path">>, "ind:resource, path:resource"},
    {"path_append", Builtin<path_append>, "ind:resource, path:resource"},
    {"path_delete", Builtin<ResourceDelete<Paths, "path">>, "ind:resource"},
    {"path_add_point", Builtin<path_add_point>, "ind:resource, x, y, speed"},
    {"path_insert_point", Builtin<path_insert_point>, "ind:resource, n, x, y, speed"},
    {"path_change_point", Builtin<path_change_point>, "ind:resource, n, x, y, speed"},
    {"path_delete_point", Builtin<path_delete_point>, "ind:resource, n"},
    {"path_clear_points", Builtin<path_clear_points>, "ind:resource"},
    {"path_reverse", Builtin<path_reverse>, "ind:resource"},
    {"path_mirror", Builtin<path_mirror>, "ind:resource"},
    {"path_flip", Builtin<path_flip>, "ind:resource"},
    {"path_rotate", Builtin<path_rotate>, "ind:resource, angle"},
    {"path_scale", Builtin<path_scale>, "ind:resource, xscale, yscale"},
    {"path_shift", Builtin<path_shift>, "ind:resource, xshift, yshift"},
};

} // namespace

void Register_Function_Path() {
  // Adds every entry of the table above to the built-in function table.
  RegisterBuiltins(kPathFunctions);
}

} // namespace vl
