#include "library/Function_Path.h"

#include "library/Path_Class.h"
#include "library/Support_Report.h"
#include "script/Code_Function.h"
#include "script/Code_Operator.h"

namespace vl {

namespace {

#define VL_PATH_ARGS CInstance *, CInstance *, int32_t, RValue &r, const RValue *a

CPath* PathArg(const RValue& v) {
  return Paths().Get(ArgumentWhole(v));
}

double Real(const RValue& v) {
  return ArgumentReal(v);
}

// A property of the path, or -1 when there is none.
template <typename Get>
void Property(RValue& r, const RValue& ind, Get get) {
  const CPath* path = PathArg(ind);
  r = RValue(path ? double(get(*path)) : -1.0);
}

void path_exists(VL_PATH_ARGS) {
  r = RValue(PathArg(a[0]) ? 1.0 : 0.0);
}

void path_name(VL_PATH_ARGS) {
  r = RValue(Paths().Name(ArgumentWhole(a[0])));
}

void path_get_length(VL_PATH_ARGS) {
  Property(r, a[0], [](const CPath& p) { return p.Length(); });
}

void path_get_kind(VL_PATH_ARGS) {
  Property(r, a[0], [](const CPath& p) { return p.i_kind; });
}

void path_get_closed(VL_PATH_ARGS) {
  Property(r, a[0], [](const CPath& p) { return p.i_closed ? 1 : 0; });
}

void path_get_precision(VL_PATH_ARGS) {
  Property(r, a[0], [](const CPath& p) { return p.i_precision; });
}

void path_get_number(VL_PATH_ARGS) {
  Property(r, a[0], [](const CPath& p) { return p.Count(); });
}

void path_get_point_x(VL_PATH_ARGS) {
  Property(r, a[0], [&](const CPath& p) { return p.Point(ArgumentWhole(a[1])).x; });
}

void path_get_point_y(VL_PATH_ARGS) {
  Property(r, a[0], [&](const CPath& p) { return p.Point(ArgumentWhole(a[1])).y; });
}

void path_get_point_speed(VL_PATH_ARGS) {
  Property(r, a[0], [&](const CPath& p) { return p.Point(ArgumentWhole(a[1])).speed; });
}

void path_get_x(VL_PATH_ARGS) {
  Property(r, a[0], [&](const CPath& p) { return p.XPosition(Real(a[1])); });
}

void path_get_y(VL_PATH_ARGS) {
  Property(r, a[0], [&](const CPath& p) { return p.YPosition(Real(a[1])); });
}

void path_get_speed(VL_PATH_ARGS) {
  Property(r, a[0], [&](const CPath& p) { return p.Speed(Real(a[1])); });
}

void path_set_kind(VL_PATH_ARGS) {
  if (CPath* path = PathArg(a[0])) path->SetKind(ArgumentWhole(a[1]));
}

void path_set_closed(VL_PATH_ARGS) {
  if (CPath* path = PathArg(a[0])) path->SetClosed(Real(a[1]) >= 0.5);
}

void path_set_precision(VL_PATH_ARGS) {
  if (CPath* path = PathArg(a[0])) path->SetPrecision(ArgumentWhole(a[1]));
}

void path_add(VL_PATH_ARGS) {
  r = RValue(double(Paths().Add()));
}

void path_duplicate(VL_PATH_ARGS) {
  const int32_t ind = ArgumentWhole(a[0]);
  if (!Paths().Exists(ind)) return ReportFunctionError("Trying to duplicate non-existing path.");
  r = RValue(double(Paths().Duplicate(ind)));
}

void path_assign(VL_PATH_ARGS) {
  if (!Paths().Assign(ArgumentWhole(a[0]), ArgumentWhole(a[1])))
    ReportFunctionError("Error assigning a path.");
}

void path_delete(VL_PATH_ARGS) {
  const int32_t ind = ArgumentWhole(a[0]);
  if (!Paths().Exists(ind)) return ReportFunctionError("Trying to delete non-existing path.");
  Paths().Delete(ind);
  r = RValue(1.0);
}

void path_append(VL_PATH_ARGS) {
  CPath* path = PathArg(a[0]);
  if (!path) return ReportFunctionError("Appending to non-existing path.");
  const CPath* other = PathArg(a[1]);
  if (!other) return ReportFunctionError("Appending a non-existing path.");
  path->Append(*other);
}

void path_add_point(VL_PATH_ARGS) {
  if (CPath* path = PathArg(a[0])) path->AddPoint(Real(a[1]), Real(a[2]), Real(a[3]));
}

void path_insert_point(VL_PATH_ARGS) {
  if (CPath* path = PathArg(a[0])) path->InsertPoint(ArgumentWhole(a[1]), Real(a[2]), Real(a[3]), Real(a[4]));
}

void path_change_point(VL_PATH_ARGS) {
  if (CPath* path = PathArg(a[0])) path->ChangePoint(ArgumentWhole(a[1]), Real(a[2]), Real(a[3]), Real(a[4]));
}

void path_delete_point(VL_PATH_ARGS) {
  if (CPath* path = PathArg(a[0])) path->DeletePoint(ArgumentWhole(a[1]));
}

void path_clear_points(VL_PATH_ARGS) {
  if (CPath* path = PathArg(a[0])) path->Clear();
}

void path_reverse(VL_PATH_ARGS) {
  if (CPath* path = PathArg(a[0])) path->Reverse();
}

void path_mirror(VL_PATH_ARGS) {
  if (CPath* path = PathArg(a[0])) path->Mirror();
}

void path_flip(VL_PATH_ARGS) {
  if (CPath* path = PathArg(a[0])) path->Flip();
}

void path_rotate(VL_PATH_ARGS) {
  if (CPath* path = PathArg(a[0])) path->Rotate(Real(a[1]));
}

void path_scale(VL_PATH_ARGS) {
  if (CPath* path = PathArg(a[0])) path->Scale(Real(a[1]), Real(a[2]));
}

void path_shift(VL_PATH_ARGS) {
  if (CPath* path = PathArg(a[0])) path->Shift(Real(a[1]), Real(a[2]));
}

#undef VL_PATH_ARGS

} // namespace

void Register_Function_Path() {
  RegisterFunction("path_name", path_name, 1);
  RegisterFunction("path_exists", path_exists, 1);
  RegisterFunction("path_get_name", path_name, 1);
  RegisterFunction("path_get_length", path_get_length, 1);
  RegisterFunction("path_get_kind", path_get_kind, 1);
  RegisterFunction("path_get_closed", path_get_closed, 1);
  RegisterFunction("path_get_precision", path_get_precision, 1);
  RegisterFunction("path_get_number", path_get_number, 1);
  RegisterFunction("path_get_point_x", path_get_point_x, 2);
  RegisterFunction("path_get_point_y", path_get_point_y, 2);
  RegisterFunction("path_get_point_speed", path_get_point_speed, 2);
  RegisterFunction("path_get_x", path_get_x, 2);
  RegisterFunction("path_get_y", path_get_y, 2);
  RegisterFunction("path_get_speed", path_get_speed, 2);
  RegisterFunction("path_set_kind", path_set_kind, 2);
  RegisterFunction("path_set_closed", path_set_closed, 2);
  RegisterFunction("path_set_precision", path_set_precision, 2);
  RegisterFunction("path_add", path_add, 0);
  RegisterFunction("path_duplicate", path_duplicate, 1);
  RegisterFunction("path_assign", path_assign, 2);
  RegisterFunction("path_append", path_append, 2);
  RegisterFunction("path_delete", path_delete, 1);
  RegisterFunction("path_add_point", path_add_point, 4);
  RegisterFunction("path_insert_point", path_insert_point, 5);
  RegisterFunction("path_change_point", path_change_point, 5);
  RegisterFunction("path_delete_point", path_delete_point, 2);
  RegisterFunction("path_clear_points", path_clear_points, 1);
  RegisterFunction("path_reverse", path_reverse, 1);
  RegisterFunction("path_mirror", path_mirror, 1);
  RegisterFunction("path_flip", path_flip, 1);
  RegisterFunction("path_rotate", path_rotate, 2);
  RegisterFunction("path_scale", path_scale, 3);
  RegisterFunction("path_shift", path_shift, 3);
}

} // namespace vl
