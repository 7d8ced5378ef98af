/*
 * Keeps built-in functions in an indexed table with a name map, where a real registration takes a
 * placeholder's index, and runs script calls. CallScript moves the arguments into a pooled frame
 * and enters it; EndScriptCall then runs while that frame is still current, and the frame restores
 * the caller's arguments as it ends.
 */
#include "script/Code_Function.h"

#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Host.h"
#include "script/Code_Main.h"
#include "script/Name_Map.h"

#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include <memory>
#include <utility>
#include <vector>

namespace vl {

namespace {

// A function's id is its index here; FunctionIds maps each name to it.
std::vector<RFunction> Functions;
CNameMap FunctionIds;

} // namespace

namespace detail {

// Each frame is its own heap array, so growing the vector never moves slots a running call points
// at.
void GrowArgumentPool() {
  FramePool().push_back(std::make_unique<RValue[]>(kMaxArguments));
}

} // namespace detail

// Indexed by the enum's value, so the names must follow EArgKind's order.
std::string_view ArgKindName(EArgKind kind) {
  static constexpr std::string_view kNames[] = {"real", "string",  "any",    "resource",
                                                "flag", "rounded", "nonzero"};
  return kNames[size_t(kind)];
}

// The name is cut to 64 characters before lookup, so names alike in their first 64 collide.
void RegisterFunction(RFunction function) {
  if (function.f_name.size() > 64) function.f_name.resize(64);
  if (const int32_t id = FindName(FunctionIds, function.f_name); id >= 0) {
    if (!Functions[size_t(id)].f_placeholder) {
      std::fprintf(stderr, "vlrun: the built-in function %s is registered twice\n", function.f_name.c_str());
      std::abort();
    }
    Functions[size_t(id)] = std::move(function);
    return;
  }
  FunctionIds.emplace(function.f_name, static_cast<int32_t>(Functions.size()));
  Functions.push_back(std::move(function));
}

void RegisterFunction(std::string_view name, TFunctionRoutine routine, int32_t argcount) {
  RegisterFunction(RFunction{std::string(name), routine, argcount, {}, false});
}

int32_t FindBuiltinFunction(std::string_view name) {
  return FindName(FunctionIds, name);
}

const RFunction* GetBuiltinFunction(int32_t id) {
  return id >= 0 && size_t(id) < Functions.size() ? &Functions[id] : nullptr;
}

bool CallScript(int32_t n, CInstance* self, CInstance* other, RValue& result, bool check, RValue* args,
                int32_t count) {
  const CCode* code = CodeHost().ScriptCode(n);
  if (!code) return false;
  CArgumentFrame frame;
  for (int32_t i = 0; i < count; ++i) frame.Slot(i).Swap(args[i]);
  const std::string& name = CodeHost().ScriptName(n);
  frame.Enter(count, name);
  result = RValue();
  return EndScriptCall(RunCodeOrError(self, other, *code, result), name, *code, check, count);
}

// Example: i_Args 2 without an argument array fails a call with 3; with an array, 3 passes and 1
// fails. The count message replaces any run error text.
bool EndScriptCall(bool ok, std::string_view name, const CCode& code, bool check, int32_t count) {
  if (!ok) ErrorText() = fmt::format("In script {}:\r{}", name, ErrorText());
  if (check && StrictArgumentCount() && (code.i_ArgArray ? count < code.i_Args : count != code.i_Args)) {
    ErrorText() =
        fmt::format("Illegal argument count calling script \"{}\".\rScript requires {}{} arguments, {} "
                    "have been supplied.",
                    name, code.i_ArgArray ? "at least " : "", code.i_Args, count);
    ErrorPending() = true;
    ok = false;
  }
  return ok;
}

} // namespace vl
