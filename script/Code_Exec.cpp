/*
 * Runs compiled code for a self and an other instance and reaches instance variables through the
 * installed host. Run screens each call (compiled, constant, instances present, loop budget,
 * nesting room) before handing a block to RunBlock or an expression to CRun. Nesting room combines
 * RunDepth, which callers raise, with a stack measure taken from the frame of the first outermost
 * run. Scoped access resolves a scope to instances, then to a built-in accessor or the user
 * variable list.
 */
#include "script/Code_Exec.h"

#include "script/Code_Run.h"

#include <string>
#include <vector>

namespace vl {

namespace detail {

// Each run and nested call takes one unit; once it is below zero, every later run fails until
// SetLoopBudget refills it.
int64_t LoopsLeft = INT64_MAX;
size_t StackBudget = size_t(6) << 20;

namespace {

// Where the first outermost run began on the stack.
const char* StackBase = nullptr;
// The first outermost run notes where it began; the engine starts every later one from about the
// same depth.
[[gnu::noinline]] void NoteStackBase() {
  StackBase = static_cast<const char*>(__builtin_frame_address(0));
}

} // namespace

// Assumes a downward-growing stack: the bytes between the noted base and this frame, or 0 when
// this frame lies above the base.
[[gnu::noinline]] size_t StackUsed() {
  const char* here = static_cast<const char*>(__builtin_frame_address(0));
  return StackBase > here ? size_t(StackBase - here) : 0;
}

// The outermost run always has room; it notes the base once and counts itself in OutermostRun. A
// nested run needs RunDepth below kMaxRunDepth and at most StackBudget bytes taken; RunDepth is
// raised by the caller, not here.
bool RoomToNest() {
  if (RunDepth() == 0) {
    if (!StackBase) NoteStackBase();
    ++OutermostRun();
    return true;
  }
  return RunDepth() < kMaxRunDepth && StackUsed() <= StackBudget;
}

// Two remembered room positions are tried first. On a miss the newer memory becomes the older, the
// room is scanned from its end, and a hit is remembered. A deleted instance still matches but
// yields null.
CInstance* FindInstanceById(int32_t id) {
  CCodeHost& host = *Host();
  RScriptState& ss = ScriptState();
  const int32_t count = host.InstanceCount();
  for (int32_t pos : {ss.ss_idposition1, ss.ss_idposition2})
    if (pos >= 0 && pos < count)
      if (CInstance* inst = host.InstanceAt(pos); inst && host.InstanceId(*inst) == id)
        return host.IsDeleted(*inst) ? nullptr : inst;
  ss.ss_idposition2 = ss.ss_idposition1;
  ss.ss_idposition1 = -1;
  for (int32_t pos = count - 1; pos >= 0; --pos) {
    CInstance* inst = host.InstanceAt(pos);
    if (inst && host.InstanceId(*inst) == id) {
      ss.ss_idposition1 = pos;
      return host.IsDeleted(*inst) ? nullptr : inst;
    }
  }
  return nullptr;
}

// A missing variable, or a null cell for index k, fails the read and leaves out unchanged.
bool ReadList(CVariableList& list, const RRef& ref, int32_t& slot, RValue& out) {
  RVariable* var = list.Find(ref.id, slot);
  if (!var) return false;
  const RValue* cell = VariableCell(*var, ref.k);
  if (!cell) return false;
  out = *cell;
  return true;
}

// A variable not yet listed is appended under its id, and slot is set to its position, the count
// before the append.
void WriteList(CVariableList& list, const RRef& ref, int32_t& slot, const RValue& value) {
  RVariable* var = list.Find(ref.id, slot);
  if (!var) {
    slot = list.Count();
    var = &list.v_vars.emplace_back();
    var->ind = ref.id;
  }
  VariableCellForWrite(*var, ref.k) = value;
}

bool ReadInstance(CInstance* inst, CVariableList& vars, const RRef& ref, int32_t& slot, RValue& out) {
  if (ref.id < kBuiltinLimit) {
    const RBuiltinVariable* var = GetBuiltinVariable(ref.id);
    return var && var->b_getter && var->b_getter(inst, ref.k, out);
  }
  return ReadList(vars, ref, slot, out);
}

// A built-in write also needs the variable marked settable; user variables always accept, being
// created on demand.
bool WriteInstance(CInstance* inst, CVariableList& vars, const RRef& ref, int32_t& slot,
                   const RValue& value) {
  if (ref.id < kBuiltinLimit) {
    const RBuiltinVariable* var = GetBuiltinVariable(ref.id);
    return var && var->b_settable && var->b_setter && var->b_setter(inst, ref.k, value);
  }
  WriteList(vars, ref, slot, value);
  return true;
}

// Only the first live owner is read: all in room order, an object in the host's per-object order.
// Any other negative scope finds no owner and fails.
bool ReadOf(const RRef& ref, int32_t& slot, RValue& out) {
  CCodeHost& host = *Host();
  CInstance* owner = nullptr;
  if (ref.scope >= kFirstInstanceId) {
    owner = FindInstanceById(ref.scope);
  } else if (ref.scope == SCOPE_ALL) {
    for (int32_t i = 0, count = host.InstanceCount(); i < count && !owner; ++i)
      if (CInstance* inst = host.InstanceAt(i); inst && !host.IsDeleted(*inst)) owner = inst;
  } else if (ref.scope >= 0) {
    std::vector<CInstance*> list;
    host.ObjectInstances(ref.scope, list);
    for (CInstance* inst : list)
      if (!host.IsDeleted(*inst)) {
        owner = inst;
        break;
      }
  }
  return owner && ReadInstance(owner, host.Variables(*owner), ref, slot, out);
}

// All and object scopes write every live instance with the same slot, ok taking each write's
// outcome in turn; with none live the result is true.
bool WriteOf(const RRef& ref, int32_t& slot, const RValue& value) {
  CCodeHost& host = *Host();
  if (ref.scope >= kFirstInstanceId) {
    CInstance* inst = FindInstanceById(ref.scope);
    return !inst || WriteInstance(inst, host.Variables(*inst), ref, slot, value);
  }
  bool ok = true;
  if (ref.scope == SCOPE_ALL) {
    for (int32_t i = 0, count = host.InstanceCount(); i < count; ++i)
      if (CInstance* inst = host.InstanceAt(i); inst && !host.IsDeleted(*inst))
        ok = WriteInstance(inst, host.Variables(*inst), ref, slot, value);
    return ok;
  }
  if (ref.scope < 0) return false;
  std::vector<CInstance*> list;
  host.ObjectInstances(ref.scope, list);
  for (CInstance* inst : list)
    if (!host.IsDeleted(*inst)) ok = WriteInstance(inst, host.Variables(*inst), ref, slot, value);
  return ok;
}

// Values of different kinds never match, so 1 and "1" differ.
bool SameCase(const RValue& a, const RValue& b) {
  if (a.Kind() != b.Kind()) return false;
  return a.IsReal() ? a.Real() == b.Real() : a.Str() == b.Str();
}

bool Run(CInstance* self, CInstance* other, CVariableList* selfvars, const CCode& code, RValue& result) {
  ErrorPending() = false;
  ErrorText().clear();
  if (!code.i_compiled) {
    RecordError(code, 1, "Internal Error: Executing non-compiled code.");
    return false;
  }
  // Constant code needs no instances or host and spends no loop budget.
  if (code.i_kind == CCode::kConstant) {
    result = code.i_value;
    return true;
  }
  if (!self || !other || !Host()) {
    RecordError(code, 1, "Internal Error: Executing code for nil instance.");
    return false;
  }
  // The budget is spent before the nesting check, so a run refused for depth still uses a unit.
  if (--LoopsLeft < 0) [[unlikely]] {
    RecordError(code, 1, kRanTooLong);
    return false;
  }
  if (!RoomToNest()) {
    RecordError(code, 1, "Script calls are nested too deeply.");
    return false;
  }
  if (!selfvars) selfvars = &Host()->Variables(*self);
  const RToken& root = code.Root();
  // Statement code runs only from a block root; an empty program succeeds with result left as
  // given, and any other root is reported at its position.
  if (code.i_kind == CCode::kCode && root.kind == NODE_BLOCK)
    return RunBlock(self, other, selfvars, code, result);
  if (code.i_kind == CCode::kCode && root.kind == NODE_EMPTY) return true;
  if (code.i_kind == CCode::kCode) {
    RecordError(code, root.position, "This is not a program.");
    return false;
  }
  const RNested nested;
  CRun run(self, other, selfvars, code, result);
  return run.Eval(root, result);
}

} // namespace detail

using namespace detail;

void SetCodeHost(CCodeHost* host) {
  ScriptState().ss_host.sh_code = host;
}
CCodeHost& CodeHost() {
  return *Host();
}
bool HasCodeHost() {
  return Host() != nullptr;
}

bool RunCode(CInstance* self, CInstance* other, const CCode& code, RValue& result) {
  return Run(self, other, nullptr, code, result);
}

bool RunCode(CInstance* self, CInstance* other, CVariableList& selfvars, const CCode& code, RValue& result) {
  return Run(self, other, &selfvars, code, result);
}

// Spends a loop unit even when refused; on success it raises RunDepth, which LeaveNestedCall must
// lower.
bool EnterNestedCall() {
  if (--LoopsLeft < 0 || !RoomToNest()) return false;
  ++RunDepth();
  return true;
}

void SetRunStackBudget(size_t bytes) {
  StackBudget = bytes;
}

// Example: n = 0 makes the next run or nested call fail, as its decrement gives -1.
void SetLoopBudget(int64_t n) {
  LoopsLeft = n < 0 ? INT64_MAX : n;
}

bool LoopBudgetSpent() {
  return LoopsLeft < 0;
}

void LeaveNestedCall() {
  --RunDepth();
}

// Only all and nonnegative scopes are accepted; other negative scopes and a missing host fail
// without reading.
bool ReadVariableOf(int32_t scope, int32_t id, int32_t k, RValue& value) {
  int32_t slot = 0;
  return Host() && (scope == SCOPE_ALL || scope >= 0) && ReadOf(RRef{scope, id, k}, slot, value);
}

bool WriteVariableOf(int32_t scope, int32_t id, int32_t k, const RValue& value) {
  int32_t slot = 0;
  return Host() && (scope == SCOPE_ALL || scope >= 0) && WriteOf(RRef{scope, id, k}, slot, value);
}

bool RunCodeOrError(CInstance* self, CInstance* other, const CCode& code, RValue& result) {
  if (RunCode(self, other, code, result)) return true;
  result = RValue(std::string_view("ERROR"));
  return false;
}

} // namespace vl
