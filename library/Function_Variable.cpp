/*
 * Provides the script functions that read, write and test variables by a name given at run time:
 * globals, or those of the calling instance, with zero, one or two array indices. Resolve turns
 * the name into the identifier FindVariableId gives and the indices into one cell number, and the
 * read and write helpers then use the global list or the instance's accessors and list.
 * Identifiers below kFirstUserVariable are built-in variables reached through their getter and
 * setter. A read that fails leaves the call's result as it was, and the exists functions report
 * whether that read succeeds.
 */
#include "library/Function_Variable.h"

#include "script/Builtin.h"
#include "script/Code_Host.h"
#include "script/Code_Operator.h"
#include "script/Support_Report.h"
#include "script/Variable_BuiltIn.h"
#include "script/Variable_Class.h"

namespace vl {

namespace {

// A variable by name, with the cell of its combined index.
struct RNamedVariable {
  // The identifier FindVariableId gives the name.
  int32_t nv_id = 0;
  // The cell: 0 with no index, i with one index, and i*kArrayRow + j with two.
  int32_t nv_k = 0;
};

// The identifier the compiler would give the name, and the cell of indices i and j; false (reported)
// when an index is out of range.
bool Resolve(const RValue& name, int32_t indices, const RValue* index, RNamedVariable& out) {
  out.nv_id = FindVariableId(name.Str());
  int64_t k = 0;
  for (int32_t n = 0; n < indices; ++n) {
    // A non-real index counts as 0, and a real one is rounded.
    const int64_t i = RoundToInt64(index[n].IsReal() ? index[n].Real() : 0.0);
    // Each index must be from 0 to kArrayRow-1; a failure is reported here and the caller does
    // nothing.
    if (i < 0 || i >= kArrayRow) {
      ReportFunctionError("Array index >= 32000");
      return false;
    }
    // For example i=2, j=5 gives 2*kArrayRow + 5.
    k = k * kArrayRow + i;
  }
  out.nv_k = static_cast<int32_t>(k);
  return true;
}

// Global variables live in the global list only, under whatever identifier the name has.
bool ReadGlobal(const RNamedVariable& v, RValue& out) {
  return GlobalVariables().GetVar(v.nv_id, v.nv_k, out);
}

void WriteGlobal(const RNamedVariable& v, const RValue& value) {
  GlobalVariables().SetVar(v.nv_id, v.nv_k, value);
}

// Self's variables: built-in identifiers reach their accessors, others self's own list.
bool ReadLocal(CInstance* self, const RNamedVariable& v, RValue& out) {
  if (v.nv_id < kFirstUserVariable) {
    const RBuiltinVariable* var = GetBuiltinVariable(v.nv_id);
    // A built-in with no getter, or whose getter fails, falls through to the uninitialized rule
    // below.
    if (var && var->b_getter && var->b_getter(self, v.nv_k, out)) return true;
  } else if (self && HasCodeHost() && CodeHost().Variables(*self).GetVar(v.nv_id, v.nv_k, out)) {
    return true;
  }
  // With that setting on, an unknown variable reads as a default value and counts as found, so
  // variable_local_exists then gives 1 for any name.
  if (!TreatUninitializedAsZero()) return false;
  out = RValue();
  return true;
}

// A read-only built-in variable stays as it is.
void WriteLocal(CInstance* self, const RNamedVariable& v, const RValue& value) {
  if (v.nv_id < kFirstUserVariable) {
    const RBuiltinVariable* var = GetBuiltinVariable(v.nv_id);
    // Only settable built-ins with a setter change; the others stay silently.
    if (var && var->b_settable && var->b_setter) var->b_setter(self, v.nv_k, value);
  } else if (self && HasCodeHost()) {
    CodeHost().Variables(*self).SetVar(v.nv_id, v.nv_k, value);
  }
}

template <int32_t Indices>
void global_get(RCall& c) {
  RNamedVariable v;
  RValue value;
  // On failure the result keeps whatever it held before.
  if (Resolve(c.Arg(0), Indices, c.c_args + 1, v) && ReadGlobal(v, value)) c.c_result = value;
}

template <int32_t Indices>
void global_set(RCall& c) {
  RNamedVariable v;
  // The value comes after the name and the indices, at argument Indices+1.
  if (Resolve(c.Arg(0), Indices, c.c_args + 1, v)) WriteGlobal(v, c.c_args[Indices + 1]);
}

template <int32_t Indices>
void local_get(RCall& c) {
  RNamedVariable v;
  RValue value;
  if (Resolve(c.Arg(0), Indices, c.c_args + 1, v) && ReadLocal(c.c_self, v, value)) c.c_result = value;
}

template <int32_t Indices>
void local_set(RCall& c) {
  RNamedVariable v;
  if (Resolve(c.Arg(0), Indices, c.c_args + 1, v)) WriteLocal(c.c_self, v, c.c_args[Indices + 1]);
}

void variable_global_exists(RCall& c) {
  RNamedVariable v;
  RValue value;
  // With no indices Resolve cannot fail, so its result is not needed.
  Resolve(c.Arg(0), 0, nullptr, v);
  c.Return(ReadGlobal(v, value) ? 1.0 : 0.0);
}

void variable_local_exists(RCall& c) {
  RNamedVariable v;
  RValue value;
  Resolve(c.Arg(0), 0, nullptr, v);
  // Answers through ReadLocal, so it follows the same built-in and uninitialized rules as
  // variable_local_get.
  c.Return(ReadLocal(c.c_self, v, value) ? 1.0 : 0.0);
}

// Names, handlers and signatures that Register_Function_Variable hands to RegisterBuiltins; the
// template argument is the number of indices.
const RBuiltin kVariableFunctions[] = {
    {"variable_global_exists", Builtin<variable_global_exists>, "name:any"},
    {"variable_local_exists", Builtin<variable_local_exists>, "name:any"},
    {"variable_global_get", Builtin<global_get<0>>, "name:any"},
    {"variable_global_array_get", Builtin<global_get<1>>, "name:any, i"},
    {"variable_global_array2_get", Builtin<global_get<2>>, "name:any, i, j"},
    {"variable_local_get", Builtin<local_get<0>>, "name:any"},
    {"variable_local_array_get", Builtin<local_get<1>>, "name:any, i"},
    {"variable_local_array2_get", Builtin<local_get<2>>, "name:any, i, j"},
    {"variable_global_set", Builtin<global_set<0>>, "name:any, value"},
    {"variable_global_array_set", Builtin<global_set<1>>, "name:any, i, value"},
    {"variable_global_array2_set", Builtin<global_set<2>>, "name:any, i, j, value"},
    {"variable_local_set", Builtin<local_set<0>>, "name:any, value"},
    {"variable_local_array_set", Builtin<local_set<1>>, "name:any, i, value"},
    {"variable_local_array2_set", Builtin<local_set<2>>, "name:any, i, j, value"},
};

} // namespace

void Register_Function_Variable() {
  RegisterBuiltins(kVariableFunctions);
}

} // namespace vl
