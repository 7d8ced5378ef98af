#pragma once
// What the tree walker (Code_Walker) and the instruction machine (Code_Machine_Run) share: the run of
// one program (CRun), the budgets of nesting and loops, finding instances by id and the variables of
// an owner. Only the script floor's run files include it.

#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Function.h"
#include "script/Code_Host.h"
#include "script/Code_Machine.h"
#include "script/Code_Main.h"
#include "script/Code_Operator.h"
#include "script/Script_Class.h"
#include "script/Script_State.h"
#include "script/Variable_BuiltIn.h"
#include "script/Variable_Class.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

namespace vl::detail {

// The game's host of running code; null outside a game that has one.
inline CCodeHost* Host() {
  return ScriptState().ss_host.sh_code;
}

// Nested runs (script calls) allowed before an 8 MiB machine stack would run out; frames are several
// times larger under AddressSanitizer.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kMaxRunDepth = 400;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kMaxRunDepth = 400;
#else
constexpr int kMaxRunDepth = 2000;
#endif
#else
constexpr int kMaxRunDepth = 2000;
#endif
inline int& RunDepth() {
  return ScriptState().ss_rundepth;
}
// Loop iterations, jumps and runs left before code fails as running too long (SetLoopBudget); more
// than any run can spend unless a budget is set.
// Process-wide, as the budget a harness sets is: it is decremented at every jump, where a load of
// the game's state would cost.
extern int64_t LoopsLeft;
inline constexpr std::string_view kRanTooLong = "Code ran too long.";
// Counts the outermost runs begun; what script calls found holds within one (RCallCache).
inline uint64_t& OutermostRun() {
  return ScriptState().ss_outermostrun;
}
// The bodies of with statements run as instructions in frames of their own, larger than the tree
// walker's; beyond this much stack the tree walker runs them, so that deep recursion through withs
// needs no more stack than it always did.
inline constexpr size_t kMachineWithStack = size_t(512) << 10;
// Beyond this, calls fail as nested too deeply (SetRunStackBudget).
extern size_t StackBudget;
// The stack taken since the first outermost run began.
[[gnu::noinline]] size_t StackUsed();
// Whether one more run may begin: within the count of nested runs and the stack budget. The first
// outermost run notes where the stack began.
bool RoomToNest();
// One run more while it lasts, also when an exception (the memory budget) passes through it.
struct RNested {
  RNested() { ++RunDepth(); }
  ~RNested() { --RunDepth(); }
  RNested(const RNested&) = delete;
  RNested& operator=(const RNested&) = delete;
};
// Script calls look at the stack every eighth level only: eight levels take far less than what the
// budget leaves.
[[gnu::always_inline]] inline bool StackSpentAt(int depth) {
  return (depth & 7) == 7 && StackUsed() > StackBudget;
}

// A whole number within a row: an index used as it is, without rounding or range messages.
[[gnu::always_inline]] inline bool WholeIndex(double d, int32_t& i) {
  const int64_t n = TruncateOrMin(d);
  if (static_cast<uint64_t>(n) >= uint64_t(kArrayRow) || static_cast<double>(n) != d) return false;
  i = static_cast<int32_t>(n);
  return true;
}

// Identifiers below this reach an instance's built-in variables.
constexpr int32_t kBuiltinLimit = 10000;
// Scope values from this on are instance ids; below it, from 0 on, object indices.
constexpr int32_t kFirstInstanceId = 100000;

// The live instance of that id, or null.
CInstance* FindInstanceById(int32_t id);

// The argument values of one call, built in place: only the given ones are constructed.
class CArguments {
public:
  CArguments() = default;
  CArguments(const CArguments&) = delete;
  CArguments& operator=(const CArguments&) = delete;
  ~CArguments() {
    for (int32_t i = 0; i < a_count; ++i) Data()[i].~RValue();
  }
  RValue& Add() { return *new (a_raw + sizeof(RValue) * a_count++) RValue(); }
  RValue* Data() { return std::launder(reinterpret_cast<RValue*>(a_raw)); }

private:
  alignas(RValue) unsigned char a_raw[sizeof(RValue) * kMaxArguments];
  int32_t a_count = 0;
};

// A resolved variable reference: owner scope, identifier, combined index.
struct RRef {
  int32_t scope;
  int32_t id;
  int32_t k;
};

// Reading and writing the variables of one list or one instance. slot is the access's hint.
bool ReadList(CVariableList& list, const RRef& ref, int32_t& slot, RValue& out);
void WriteList(CVariableList& list, const RRef& ref, int32_t& slot, const RValue& value);
// Within an instance, low identifiers are its built-in variables, the rest its own list.
bool ReadInstance(CInstance* inst, CVariableList& vars, const RRef& ref, int32_t& slot, RValue& out);
bool WriteInstance(CInstance* inst, CVariableList& vars, const RRef& ref, int32_t& slot, const RValue& value);
// Scopes naming instances: all, an object (with its descendants) or an instance id.
bool ReadOf(const RRef& ref, int32_t& slot, RValue& out);
bool WriteOf(const RRef& ref, int32_t& slot, const RValue& value);
bool SameCase(const RValue& a, const RValue& b);

// Runs a block of code that is known to be compiled, for instances known to exist, below the
// nesting limit: what every run of statements comes to.
[[gnu::always_inline]] inline bool RunBlock(CInstance* self, CInstance* other, CVariableList* selfvars,
                                            const CCode& code, RValue& result);
// Runs code; selfvars are self's variables when the caller has them at hand, else null.
bool Run(CInstance* self, CInstance* other, CVariableList* selfvars, const CCode& code, RValue& result);

// The compiled code of script n, with its name, or null.
[[gnu::always_inline]] inline const CCode* ScriptEntry(int32_t n, std::string_view& name) {
  const CScriptTable* table = Host()->h_scripts;
  if (!table) return Host()->ScriptEntry(n, name);
  const CCode* code = CompiledCode(*table, n);
  if (code) name = table->Name(n);
  return code;
}

// Runs with up to this many declared locals keep them on the stack.
constexpr int32_t kInlineLocals = 4;

class CRun {
public:
  CRun(CInstance* self, CInstance* other, CVariableList* selfvars, const CCode& code, RValue& result)
      : r_code(code), r_self(self), r_other(other), r_selfvars(selfvars),
        r_localcount(static_cast<int32_t>(code.i_locals.size())), r_result(result) {
    if (r_localcount) MakeLocals();
  }
  ~CRun() {
    if (r_localcount && r_localcount <= kInlineLocals)
      for (int32_t i = 0; i < r_localcount; ++i) r_localvars[i].~RVariable();
  }
  CRun(const CRun&) = delete;
  CRun& operator=(const CRun&) = delete;

  bool Eval(const RToken& n, RValue& out);
  int Exec(const RToken& n);
  // Runs a program's instruction form.
  [[gnu::hot]] int Machine(const RMachine& machine, int32_t start = 0);
  // The number of times a repeat runs; false (reported) when its count is no number.
  [[gnu::noinline]] bool RepeatCount(const RToken& count, double& times) {
    RValue v;
    if (!Eval(count, v)) return false;
    if (!v.IsReal()) return Fail(count.position, "Repeat count must be a number");
    times = static_cast<double>(RoundToInt64(v.Real()));
    return true;
  }
  // The root block of a program.
  int ExecRoot(const RToken& root) { return ExecBlock(root); }

private:
  static const RToken& Child(const RToken& n, int32_t i) { return n.children[i]; }
  // Unwritten locals hold the empty string, which needs no storage: a local that holds a real has
  // then been written, and one test of the kind tells the instructions that a local is a real.
  [[gnu::noinline]] void MakeLocals() {
    if (r_localcount <= kInlineLocals) {
      r_localvars = reinterpret_cast<RVariable*>(r_inline);
      for (int32_t i = 0; i < r_localcount; ++i) new (r_localvars + i) RVariable();
    } else {
      r_extra = std::make_unique<RRunExtra>();
      r_extra->e_locals = std::make_unique<RVariable[]>(size_t(r_localcount));
      r_localvars = r_extra->e_locals.get();
    }
    for (int32_t i = 0; i < r_localcount; ++i) r_localvars[i].simplevalue = RValue(std::string_view());
  }
  // A local about to be written in part (an element) as the variable `id`: an unwritten one starts
  // as the real 0 that a new variable holds.
  static void ClaimLocal(RVariable& var, int32_t id) {
    if (!var.ind) var.simplevalue = RValue();
    var.ind = id;
  }
  // A declared local by slot, null until written.
  RVariable* Local(int32_t slot) { return r_localvars[slot].ind ? &r_localvars[slot] : nullptr; }
  RValue* LocalCell(const RToken& n) {
    RVariable* var = Local(n.slot);
    return var ? &var->simplevalue : nullptr;
  }
  // A local by identifier, for scopes computed at run time; with create, made when missing.
  RVariable* FindLocal(int32_t id, bool create) {
    const std::vector<int32_t>& ids = r_code.i_locals;
    if (auto it = std::find(ids.begin(), ids.end(), id); it != ids.end()) {
      RVariable& var = r_localvars[it - ids.begin()];
      return var.ind || create ? &var : nullptr;
    }
    if (!r_extra) {
      if (!create) return nullptr;
      r_extra = std::make_unique<RRunExtra>();
    }
    CVariableList& undeclared = r_extra->e_undeclared;
    if (RVariable* var = undeclared.Find(id); var || !create) return var;
    RVariable& var = undeclared.v_vars.emplace_back();
    var.ind = id;
    return &var;
  }
  bool Fail(int32_t position, std::string_view message) {
    RecordError(r_code, position, message);
    return false;
  }
  int FailCode(int32_t position, std::string_view message) {
    RecordError(r_code, position, message);
    return EXEC_ERROR;
  }

  // The list that holds the variable of a reference when it is local, global, or a user variable of
  // self; null for every other owner and for built-in variables.
  [[gnu::always_inline]] CVariableList* StoredList(int32_t scope, int32_t id) {
    switch (scope) {
    case SCOPE_UNQUALIFIED:
      if (id < kBuiltinLimit) return nullptr;
      return IsGlobalDeclared(id) ? &GlobalVariables() : r_selfvars;
    case SCOPE_SELF: return id < kBuiltinLimit ? nullptr : r_selfvars;
    case SCOPE_GLOBAL: return &GlobalVariables();
    default: return nullptr;
    }
  }
  // The stored cell of a reference held in such a list, or null when it takes the general path.
  [[gnu::always_inline]] RValue* StoredCell(const RRef& ref, const RToken& node) {
    if (ref.scope == SCOPE_LOCAL) {
      RVariable* var = node.ind2 == SCOPE_LOCAL ? Local(node.slot) : FindLocal(ref.id, false);
      return var ? const_cast<RValue*>(VariableCell(*var, ref.k)) : nullptr;
    }
    CVariableList* list = StoredList(ref.scope, ref.id);
    if (!list) return nullptr;
    RVariable* var = list->Find(ref.id, node.slot);
    return var ? const_cast<RValue*>(VariableCell(*var, ref.k)) : nullptr;
  }
  // The stored cell of a simple variable, or null when it takes the general path.
  [[gnu::always_inline]] RValue* SimpleCell(const RToken& n) {
    CVariableList* list;
    switch (n.run) {
    case RUN_LOCAL: return LocalCell(n);
    case RUN_SELF: return SelfCell(n);
    case RUN_SELF_ONLY: list = r_selfvars; break;
    case RUN_GLOBAL: list = &GlobalVariables(); break;
    case RUN_ARGUMENT: return &Arguments()[n.slot];
    default: return nullptr;
    }
    RVariable* var = list->Find(n.ind, n.slot);
    return var ? &var->simplevalue : nullptr;
  }
  // The stored cell of an unqualified user variable.
  [[gnu::noinline]] RValue* SelfCell(const RToken& n) { return SelfCellHere(n); }
  [[gnu::always_inline]] RValue* SelfCellHere(const RToken& n) {
    RVariable* var = (IsGlobalDeclared(n.ind) ? GlobalVariables() : *r_selfvars).Find(n.ind, n.slot);
    return var ? &var->simplevalue : nullptr;
  }
  // A built-in variable of self read through its getter (built-in names are never declared global).
  [[gnu::noinline]] bool SelfBuiltin(const RToken& n, RValue& out) {
    const RBuiltinVariable* var = GetBuiltinVariable(n.ind);
    return (var && var->b_getter && var->b_getter(r_self, 0, out)) || Unknown(RRef{n.ind2, n.ind, 0}, n, out);
  }
  // The value of n without a copy when it is a constant or a stored simple variable, else n evaluated
  // into tmp; null on error. The pointer is only good until the next write to a variable.
  [[gnu::always_inline]] const RValue* Value(const RToken& n, RValue& tmp) {
    if (const RValue* v = InPlace(n)) return v;
    if (n.run >= RUN_CALL_BUILTIN) return Eval(n, tmp) ? &tmp : nullptr;
    return ValueOf(n, tmp);
  }
  // Value, through Real for a pure expression that is not read in place.
  [[gnu::always_inline]] const RValue* ValueAny(const RToken& n, RValue& tmp) {
    if (const RValue* v = InPlace(n)) return v;
    if (double d; n.pure && Real(n, d)) {
      tmp.SetReal(d);
      return &tmp;
    }
    if (n.run >= RUN_CALL_BUILTIN) return Eval(n, tmp) ? &tmp : nullptr;
    return ValueOf(n, tmp);
  }
  // The value of a constant, a written local, an argument or a stored variable of self, read in
  // place; null for anything else.
  // Reading these changes nothing, so a caller may look before evaluating in general.
  [[gnu::always_inline]] const RValue* InPlace(const RToken& n) {
    if (n.run == RUN_CONSTANT) return &n.value;
    if (n.run == RUN_LOCAL) return LocalCell(n);
    if (n.run == RUN_ARGUMENT) return &Arguments()[n.slot];
    return n.run == RUN_SELF ? SelfCell(n) : nullptr;
  }
  [[gnu::noinline]] const RValue* ValueOf(const RToken& n, RValue& tmp) {
    switch (n.run) {
    case RUN_LOCAL:
    case RUN_SELF:
    case RUN_SELF_ONLY:
    case RUN_GLOBAL:
    case RUN_ARGUMENT:
      if (const RValue* cell = SimpleCell(n)) return cell;
      return Read(RRef{n.ind2, n.ind, 0}, n, tmp) ? &tmp : nullptr;
    case RUN_VARIABLE: return VariableValue(n, tmp);
    default: return Eval(n, tmp) ? &tmp : nullptr;
    }
  }
  // The stored cell of a variable reference, else its value read into tmp; null on error.
  [[gnu::always_inline]] const RValue* VariableValue(const RToken& n, RValue& tmp) {
    RRef ref;
    if (!Reference(n, ref)) return nullptr;
    if (const RValue* cell = StoredCell(ref, n)) return cell;
    return Read(ref, n, tmp) ? &tmp : nullptr;
  }
  bool Reference(const RToken& n, RRef& ref);
  // Whole numbers within a row, the usual indices, skip rounding and the range messages; a local or a
  // constant index is read in place.
  static bool PlainIndex(const RValue& v, int32_t& index) {
    return v.IsReal() && WholeIndex(v.Real(), index);
  }
  [[gnu::always_inline]] bool Index(const RToken& n, int32_t& index) {
    if (n.pure) {
      r_off = false;
      index = RealIndex(n);
      if (!r_off) return true;
    }
    if (n.run == RUN_LOCAL && r_localvars[n.slot].ind && PlainIndex(r_localvars[n.slot].simplevalue, index))
      return true;
    if (n.run == RUN_CONSTANT && PlainIndex(n.value, index)) return true;
    return IndexOf(n, index);
  }
  [[gnu::noinline]] bool IndexOf(const RToken& n, int32_t& index) {
    RValue tmp;
    const RValue* v = Value(n, tmp);
    return v && (PlainIndex(*v, index) || IndexValue(*v, n.position, index));
  }
  bool IndexValue(const RValue& v, int32_t position, int32_t& index);
  // A pure expression (RToken::pure) evaluated as a real without making values; false when a step
  // leaves that path (a string, a missing variable, an index that needs rounding or is out of range, a
  // division by zero), and the caller then evaluates in general, which repeats the reads and reports.
  [[gnu::always_inline]] bool Real(const RToken& n, double& out) {
    r_off = false;
    out = RealOf(n);
    return !r_off;
  }
  // The value travels in a register; a step that leaves the path sets r_off and gives 0.
  [[gnu::hot]] double RealOf(const RToken& n);
  double Off() {
    r_off = true;
    return 0;
  }
  // The cell of a declared local that holds a real, or null (unwritten, or a string).
  [[gnu::always_inline]] RValue* RealLocal(int32_t slot) { return RealLocalIn(r_localvars, slot); }
  // A local holding a real has been written (MakeLocals).
  [[gnu::always_inline]] static RValue* RealLocalIn(RVariable* locals, int32_t slot) {
    RValue& value = locals[slot].simplevalue;
    return value.IsReal() ? &value : nullptr;
  }
  // RealOf with the common leaves read in place.
  [[gnu::always_inline]] double Operand(const RToken& n) {
    if (n.run == RUN_LOCAL) return RealIn(RealLocal(n.slot));
    if (n.run == RUN_CONSTANT) return n.value.IsReal() ? n.value.Real() : Off();
    return RealOf(n);
  }
  double RealIn(const RValue* v) { return v && v->IsReal() ? v->Real() : Off(); }
  // An array element of a constant scope read as a real.
  [[gnu::noinline]] double RealElement(const RToken& n);
  // The variable of an element reference with a constant scope that names stored variables.
  [[gnu::always_inline]] RVariable* ElementVariable(const RToken& n) {
    if (n.ind2 == SCOPE_LOCAL) return Local(n.slot);
    CVariableList* list = StoredList(n.ind2, n.ind);
    return list ? list->Find(n.ind, n.slot) : nullptr;
  }
  // A whole index within a row; anything else leaves the path.
  [[gnu::always_inline]] int32_t RealIndex(const RToken& n) {
    int32_t index;
    if (WholeIndex(Operand(n), index)) return index;
    r_off = true;
    return 0;
  }
  // Eval, through Real when the expression is pure.
  [[gnu::always_inline]] bool EvalAny(const RToken& n, RValue& out) {
    double d;
    if (n.pure && Real(n, d)) {
      out.SetReal(d);
      return true;
    }
    return Eval(n, out);
  }
  bool Read(const RRef& ref, const RToken& node, RValue& out);
  // The end of a read that found no owner: the real 0 or the message.
  bool Unknown(const RRef& ref, const RToken& node, RValue& out);
  bool ReadOwner(const RRef& ref, const RToken& node, RValue& out);
  bool Write(const RRef& ref, const RToken& node, const RValue& value);
  [[gnu::noinline]] bool Call(const RToken& n, RValue& out);
  [[gnu::noinline]] bool CallScriptNode(const RToken& n, RValue& out);
  // The call of n with the reals in args as its arguments.
  [[gnu::noinline]] bool CallScriptReals(const RToken& n, const double* args, RCallCache& callee,
                                         RValue& out);
  // The rest of a script call once its arguments are in the frame.
  [[gnu::always_inline]] inline bool RunScript(const RToken& n, CArgumentFrame& frame, RValue& out);
  [[gnu::noinline]] bool EvalConstant(const RToken& n, RValue& out);
  [[gnu::noinline]] bool EvalSimple(const RToken& n, RValue& out);
  [[gnu::noinline]] bool EvalOwned(const RToken& n, RValue& out);
  [[gnu::noinline]] bool NoExpression(const RToken& n);
  [[gnu::noinline]] bool EvalVariable(const RToken& n, RValue& out);
  [[gnu::noinline]] bool EvalUnary(const RToken& n, RValue& out);
  // A binary operator; OP 0 takes the operator from the node.
  template <int32_t OP>
  [[gnu::noinline]] bool EvalBinary(const RToken& n, RValue& out);
  [[gnu::noinline]] bool EvalOperands(const RToken& n, RValue& out);
  // The truth of a condition: 1 or 0, or -1 on error (message when the value is no real).
  int Truth(const RToken& cond, std::string_view message);
  [[gnu::noinline]] int TruthOf(const RToken& cond, std::string_view message);
  [[gnu::noinline]] int ExecBlock(const RToken& n);
  [[gnu::noinline]] int ExecCall(const RToken& n);
  [[gnu::noinline]] int ExecReturn(const RToken& n);
  [[gnu::noinline]] int ExecGlobalVar(const RToken& n);
  [[gnu::noinline]] int NoStatement(const RToken& n);
  [[gnu::noinline]] int ExecIf(const RToken& n);
  [[gnu::noinline]] int ExecWhile(const RToken& n);
  [[gnu::noinline]] int ExecDo(const RToken& n);
  [[gnu::noinline]] int ExecFor(const RToken& n);
  [[gnu::noinline]] int ExecRepeat(const RToken& n);
  [[gnu::noinline]] int Assign(const RToken& n);
  // A compound assignment once its value is known: read, combine, write.
  [[gnu::noinline]] int Combine(const RToken& n, const RRef& ref, const RValue& value);
  [[gnu::noinline]] int AssignLocal(const RToken& n);
  [[gnu::noinline]] int AssignBuiltin(const RToken& n);
  [[gnu::noinline]] int CombineBuiltin(const RToken& n);
  // Hands a value to a built-in variable of self through its setter.
  int SetBuiltin(const RToken& n, const RBuiltinVariable* var);
  // OP 0 takes the operator from the node.
  template <int32_t OP>
  [[gnu::noinline]] int CombineLocal(const RToken& n);
  [[gnu::noinline]] int With(const RToken& n);
  // The with statement n with its body run by body() for each instance, made self in turn.
  template <typename F>
  int WithEach(const RToken& n, F&& body);
  template <typename F>
  int WithOne(CInstance* inst, F&& body);
  [[gnu::noinline]] int Switch(const RToken& n);

  const CCode& r_code;
  CInstance* r_self;
  CInstance* r_other;
  CVariableList* r_selfvars;
  // The declared locals, by slot: ind stays 0 until the variable is written.
  int32_t r_localcount;
  RVariable* r_localvars = nullptr;
  alignas(RVariable) unsigned char r_inline[kInlineLocals * sizeof(RVariable)];
  // What few runs need: many locals, and locals that were never declared, reached through a
  // computed local scope.
  struct RRunExtra {
    std::unique_ptr<RVariable[]> e_locals;
    CVariableList e_undeclared;
  };
  std::unique_ptr<RRunExtra> r_extra;
  RValue& r_result;
  bool r_off = false; // a step of RealOf left the real path
};

// A pure condition decides without making its value.
[[gnu::always_inline]] inline int CRun::Truth(const RToken& cond, std::string_view message) {
  if (double d; cond.pure && Real(cond, d)) return IsTrue(d);
  return TruthOf(cond, message);
}

template <typename F>
int CRun::WithOne(CInstance* inst, F&& body) {
  CInstance *self = r_self, *other = r_other;
  CVariableList* selfvars = r_selfvars;
  r_other = r_self;
  r_self = inst;
  r_selfvars = &Host()->Variables(*inst);
  int code = body();
  r_self = self;
  r_other = other;
  r_selfvars = selfvars;
  return code;
}

template <typename F>
int CRun::WithEach(const RToken& n, F&& body) {
  const RToken& expr = Child(n, 0);
  RValue v;
  if (!Eval(expr, v)) return EXEC_ERROR;
  if (!v.IsReal()) return FailCode(expr.position, "Object id expected");
  const int64_t target = RoundToInt64(v.Real());
  // Looping forms: 0 and continue go on, break ends the with, other codes end it and are passed on.
  auto each = [&](CInstance* inst, int& code) {
    if (!inst || Host()->IsDeleted(*inst)) return true;
    code = WithOne(inst, body);
    if (code == EXEC_NORMAL || code == EXEC_CONTINUE) return true;
    if (code == EXEC_BREAK) code = EXEC_NORMAL;
    return false;
  };
  int code = EXEC_NORMAL;
  if (target == SCOPE_ALL) {
    // The instances as the with begins: those the body adds or activates are not visited, and one
    // that leaves the active list (deactivated) does not make the walk skip the next.
    std::vector<CInstance*> list;
    list.reserve(size_t(Host()->InstanceCount()));
    for (int32_t i = 0, count = Host()->InstanceCount(); i < count; ++i)
      list.push_back(Host()->InstanceAt(i));
    for (CInstance* inst : list)
      if (!each(inst, code)) return code;
    return EXEC_NORMAL;
  }
  if (target >= 0 && target < kFirstInstanceId) {
    std::vector<CInstance*> list;
    Host()->ObjectInstances(static_cast<int32_t>(target), list);
    for (CInstance* inst : list)
      if (!each(inst, code)) return code;
    return EXEC_NORMAL;
  }
  CInstance* single = nullptr;
  if (target >= kFirstInstanceId) {
    for (int32_t i = 0, count = Host()->InstanceCount(); i < count && !single; ++i)
      if (CInstance* inst = Host()->InstanceAt(i); inst && Host()->InstanceId(*inst) == target) single = inst;
    if (!single || Host()->IsDeleted(*single)) return EXEC_NORMAL;
  } else if (target == SCOPE_OTHER) {
    single = r_other;
  } else if (target == SCOPE_SELF || target == SCOPE_UNQUALIFIED) {
    single = r_self;
  } else if (target == SCOPE_LOCAL) {
    return FailCode(expr.position, "Cannot use local in with statement.");
  } else if (target == SCOPE_GLOBAL) {
    return FailCode(expr.position, "Cannot use global in with statement.");
  } else {
    return EXEC_NORMAL; // noone, or an object index that has no instances
  }
  // Single forms pass break on, so that it leaves the enclosing loop.
  code = WithOne(single, body);
  return code == EXEC_CONTINUE ? EXEC_NORMAL : code;
}
[[gnu::always_inline]] inline bool RunBlock(CInstance* self, CInstance* other, CVariableList* selfvars,
                                            const CCode& code, RValue& result) {
  ErrorPending() = false;
  ErrorText().clear();
  const RNested nested;
  CRun run(self, other, selfvars, code, result);
  return (code.i_machine ? run.Machine(*code.i_machine) : run.ExecRoot(code.Root())) != EXEC_ERROR;
}

} // namespace vl::detail
