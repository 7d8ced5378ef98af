/*
 * Script builtins that define, call and free functions in external libraries through
 * DefineDllFunction, CallDllFunction and FreeDll. Each builtin asks Refused first, so secure mode
 * raises an error before any argument is read. The define forms map type codes into a 17-slot
 * array and pass a calling convention, result type and count. The id they return is what
 * external_call takes first.
 */
#include "library/Function_External.h"

#include "library/File_System.h"
#include "script/Builtin.h"
#include "script/Dll_Function.h"

#include <array>
#include <string>

namespace vl {

namespace {

// Secure mode refuses the whole group before anything else is looked at.
bool Refused(const RCall& c) {
  if (!SecureMode()) return false;
  // Callers just return when this is true, since the error has already been raised.
  c.Error("In secure mode you cannot use DLLs");
  return true;
}

int32_t TypeOf(const RCall& c, int32_t i) {
  // Only 1 means string; 0 and every other code mean real.
  return c.Whole(i) == 1 ? kDllString : kDllReal;
}

void Define(RCall& c, int32_t calltype, int32_t restype, int32_t argnumb, const int32_t* types) {
  const int32_t id =
      DefineDllFunction(std::string(c.Str(0)), std::string(c.Str(1)), calltype, restype, argnumb, types);
  // The id is returned even when negative, and a negative id also raises an error.
  c.Return(id);
  if (id < 0) c.Error("Error defining an external function.");
}

void external_define(RCall& c) {
  if (Refused(c)) return;
  // The layout is dll, name, calltype, restype, argnumb, then one type per argument, so argnumb 2
  // needs 7 arguments. The argc test comes first, so Whole(4) is read only when it exists.
  if (c.c_argc < 5 || c.c_argc != c.Whole(4) + 5)
    return c.Error("Wrong number of arguments to external_define()");
  const int32_t argnumb = c.Whole(4);
  // The range 0 to 16 keeps every index inside the 17-slot array.
  if (argnumb < 0 || argnumb > 16) return c.Error("DLL functions can have at most 16 arguments");
  std::array<int32_t, 17> types{};
  for (int32_t i = 0; i < argnumb; ++i) {
    // Above 4 arguments any nonzero code is refused, not just 1.
    if (argnumb > 4 && c.Whole(5 + i) != 0)
      return c.Error("DLL functions with more than 4 arguments cannot have string arguments");
    types[size_t(i)] = TypeOf(c, 5 + i);
  }
  // Calltype 1 selects stdcall; anything else selects cdecl.
  Define(c, c.Whole(2) == 1 ? kDllStdcall : kDllCdecl, TypeOf(c, 3), argnumb, types.data());
}

// external_define0 to 4: dll, name, one type per argument, then the result type.
template <int32_t N>
void external_define_n(RCall& c) {
  if (Refused(c)) return;
  std::array<int32_t, 17> types{};
  // For N = 2, the types come from arguments 2 and 3 and the result type from argument 4.
  for (int32_t i = 0; i < N; ++i) types[size_t(i)] = TypeOf(c, 2 + i);
  Define(c, kDllCdecl, TypeOf(c, 2 + N), N, types.data());
}

// external_define5 to 8: dll, name, the result type; real arguments only.
template <int32_t N>
void external_define_reals(RCall& c) {
  if (Refused(c)) return;
  // Only the count N describes the arguments; the array stays zero-filled.
  const std::array<int32_t, 17> types{};
  Define(c, kDllCdecl, TypeOf(c, 2), N, types.data());
}

void external_call(RCall& c) {
  if (Refused(c) || c.c_argc == 0) return;
  // c_args + 1 skips the id, and the result is written into c_result. A call with no arguments
  // does nothing.
  CallDllFunction(c.Whole(0), c.c_argc - 1, c.c_args + 1, c.c_result);
}

void external_free(RCall& c) {
  if (Refused(c)) return;
  FreeDll(std::string(c.Str(0)));
}

// external_call0 to 8 all share external_call, which takes its argument count from the call
// itself.
const RBuiltin kExternalFunctions[] = {
    {"external_define", Builtin<external_define>, "...:any"},
    {"external_call", Builtin<external_call>, "...:any"},
    {"external_free", Builtin<external_free>, "dll:string"},
    {"external_define0", Builtin<external_define_n<0>>, "dll:string, name:string, restype"},
    {"external_define1", Builtin<external_define_n<1>>, "dll:string, name:string, arg1type, restype"},
    {"external_define2", Builtin<external_define_n<2>>,
     "dll:string, name:string, arg1type, arg2type, restype"},
    {"external_define3", Builtin<external_define_n<3>>,
     "dll:string, name:string, arg1type, arg2type, arg3type, restype"},
    {"external_define4", Builtin<external_define_n<4>>,
     "dll:string, name:string, arg1type, arg2type, arg3type, arg4type, restype"},
    {"external_define5", Builtin<external_define_reals<5>>, "dll:string, name:string, restype"},
    {"external_define6", Builtin<external_define_reals<6>>, "dll:string, name:string, restype"},
    {"external_define7", Builtin<external_define_reals<7>>, "dll:string, name:string, restype"},
    {"external_define8", Builtin<external_define_reals<8>>, "dll:string, name:string, restype"},
    {"external_call0", Builtin<external_call>, "id"},
    {"external_call1", Builtin<external_call>, "id, arg1:any"},
    {"external_call2", Builtin<external_call>, "id, arg1:any, arg2:any"},
    {"external_call3", Builtin<external_call>, "id, arg1:any, arg2:any, arg3:any"},
    {"external_call4", Builtin<external_call>, "id, arg1:any, arg2:any, arg3:any, arg4:any"},
    {"external_call5", Builtin<external_call>, "id, arg1:any, arg2:any, arg3:any, arg4:any, arg5:any"},
    {"external_call6", Builtin<external_call>,
     "id, arg1:any, arg2:any, arg3:any, arg4:any, arg5:any, arg6:any"},
    {"external_call7", Builtin<external_call>,
     "id, arg1:any, arg2:any, arg3:any, arg4:any, arg5:any, arg6:any, arg7:any"},
    {"external_call8", Builtin<external_call>,
     "id, arg1:any, arg2:any, arg3:any, arg4:any, arg5:any, arg6:any, arg7:any, arg8:any"},
};

} // namespace

void Register_Function_External() {
  RegisterBuiltins(kExternalFunctions);
}

} // namespace vl
