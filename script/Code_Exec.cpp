#include "script/Code_Exec.h"

#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Code_Host.h"
#include "script/Code_Machine.h"
#include "script/Code_Main.h"
#include "script/Code_Operator.h"
#include "script/Script_Class.h"
#include "script/Variable_BuiltIn.h"
#include "script/Variable_Class.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace vl {

namespace {

CCodeHost* Host = nullptr;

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
int RunDepth = 0;
// Loop iterations, jumps and runs left before code fails as running too long (SetLoopBudget); more
// than any run can spend unless a budget is set.
int64_t LoopsLeft = INT64_MAX;
constexpr std::string_view kRanTooLong = "Code ran too long.";
// Counts the outermost runs begun; what script calls found holds within one (RCallCache).
uint64_t OutermostRun = 0;
// Where the first outermost run began on the stack. The bodies of with statements run as instructions in
// frames of their own, larger than the tree walker's; beyond this much stack the tree walker runs
// them, so that deep recursion through withs needs no more stack than it always did.
const char* StackBase = nullptr;
constexpr size_t kMachineWithStack = size_t(512) << 10;
// Beyond this, calls fail as nested too deeply (SetRunStackBudget).
size_t StackBudget = size_t(6) << 20;
// The first outermost run notes where it began; the engine starts every later one from about the
// same depth.
[[gnu::noinline]] void NoteStackBase() {
  StackBase = static_cast<const char*>(__builtin_frame_address(0));
}
[[gnu::noinline]] size_t StackUsed() {
  const char* here = static_cast<const char*>(__builtin_frame_address(0));
  return StackBase > here ? size_t(StackBase - here) : 0;
}
// Whether one more run may begin: within the count of nested runs and the stack budget. The first
// outermost run notes where the stack began.
bool RoomToNest() {
  if (RunDepth == 0) {
    if (!StackBase) NoteStackBase();
    ++OutermostRun;
    return true;
  }
  return RunDepth < kMaxRunDepth && StackUsed() <= StackBudget;
}
// One run more while it lasts, also when an exception (the memory budget) passes through it.
struct RNested {
  RNested() { ++RunDepth; }
  ~RNested() { --RunDepth; }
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

// Remembered positions of the instance-id lookup.
int32_t IdPosition1 = -1, IdPosition2 = -1;

CInstance* FindInstanceById(int32_t id) {
  const int32_t count = Host->InstanceCount();
  for (int32_t pos : {IdPosition1, IdPosition2})
    if (pos >= 0 && pos < count)
      if (CInstance* inst = Host->InstanceAt(pos); inst && Host->InstanceId(*inst) == id)
        return Host->IsDeleted(*inst) ? nullptr : inst;
  IdPosition2 = IdPosition1;
  IdPosition1 = -1;
  for (int32_t pos = count - 1; pos >= 0; --pos) {
    CInstance* inst = Host->InstanceAt(pos);
    if (inst && Host->InstanceId(*inst) == id) {
      IdPosition1 = pos;
      return Host->IsDeleted(*inst) ? nullptr : inst;
    }
  }
  return nullptr;
}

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
bool ReadList(CVariableList& list, const RRef& ref, int32_t& slot, RValue& out) {
  RVariable* var = list.Find(ref.id, slot);
  if (!var) return false;
  const RValue* cell = VariableCell(*var, ref.k);
  if (!cell) return false;
  out = *cell;
  return true;
}

void WriteList(CVariableList& list, const RRef& ref, int32_t& slot, const RValue& value) {
  RVariable* var = list.Find(ref.id, slot);
  if (!var) {
    slot = list.Count();
    var = &list.v_vars.emplace_back();
    var->ind = ref.id;
  }
  VariableCellForWrite(*var, ref.k) = value;
}

// Within an instance, low identifiers are its built-in variables, the rest its own list.
bool ReadInstance(CInstance* inst, CVariableList& vars, const RRef& ref, int32_t& slot, RValue& out) {
  if (ref.id < kBuiltinLimit) {
    const RBuiltinVariable* var = GetBuiltinVariable(ref.id);
    return var && var->b_getter && var->b_getter(inst, ref.k, out);
  }
  return ReadList(vars, ref, slot, out);
}

bool WriteInstance(CInstance* inst, CVariableList& vars, const RRef& ref, int32_t& slot,
                   const RValue& value) {
  if (ref.id < kBuiltinLimit) {
    const RBuiltinVariable* var = GetBuiltinVariable(ref.id);
    return var && var->b_settable && var->b_setter && var->b_setter(inst, ref.k, value);
  }
  WriteList(vars, ref, slot, value);
  return true;
}

// Scopes naming instances: all, an object (with its descendants) or an instance id.
bool ReadOf(const RRef& ref, int32_t& slot, RValue& out) {
  CInstance* owner = nullptr;
  if (ref.scope >= kFirstInstanceId) {
    owner = FindInstanceById(ref.scope);
  } else if (ref.scope == SCOPE_ALL) {
    for (int32_t i = 0, count = Host->InstanceCount(); i < count && !owner; ++i)
      if (CInstance* inst = Host->InstanceAt(i); inst && !Host->IsDeleted(*inst)) owner = inst;
  } else if (ref.scope >= 0) {
    std::vector<CInstance*> list;
    Host->ObjectInstances(ref.scope, list);
    for (CInstance* inst : list)
      if (!Host->IsDeleted(*inst)) {
        owner = inst;
        break;
      }
  }
  return owner && ReadInstance(owner, Host->Variables(*owner), ref, slot, out);
}

bool WriteOf(const RRef& ref, int32_t& slot, const RValue& value) {
  if (ref.scope >= kFirstInstanceId) {
    CInstance* inst = FindInstanceById(ref.scope);
    return !inst || WriteInstance(inst, Host->Variables(*inst), ref, slot, value);
  }
  bool ok = true;
  if (ref.scope == SCOPE_ALL) {
    for (int32_t i = 0, count = Host->InstanceCount(); i < count; ++i)
      if (CInstance* inst = Host->InstanceAt(i); inst && !Host->IsDeleted(*inst))
        ok = WriteInstance(inst, Host->Variables(*inst), ref, slot, value);
    return ok;
  }
  if (ref.scope < 0) return false;
  std::vector<CInstance*> list;
  Host->ObjectInstances(ref.scope, list);
  for (CInstance* inst : list)
    if (!Host->IsDeleted(*inst)) ok = WriteInstance(inst, Host->Variables(*inst), ref, slot, value);
  return ok;
}

bool SameCase(const RValue& a, const RValue& b) {
  if (a.Kind() != b.Kind()) return false;
  return a.IsReal() ? a.Real() == b.Real() : a.Str() == b.Str();
}

// Runs a block of code that is known to be compiled, for instances known to exist, below the
// nesting limit: what every run of statements comes to.
[[gnu::always_inline]] inline bool RunBlock(CInstance* self, CInstance* other, CVariableList* selfvars,
                                            const CCode& code, RValue& result);
// Runs code; selfvars are self's variables when the caller has them at hand, else null.
bool Run(CInstance* self, CInstance* other, CVariableList* selfvars, const CCode& code, RValue& result);

// The compiled code of script n, with its name, or null.
[[gnu::always_inline]] inline const CCode* ScriptEntry(int32_t n, std::string_view& name) {
  const CScriptTable* table = Host->h_scripts;
  if (!table) return Host->ScriptEntry(n, name);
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
      return IsGlobalDeclared(id) ? &GlobalVariables : r_selfvars;
    case SCOPE_SELF: return id < kBuiltinLimit ? nullptr : r_selfvars;
    case SCOPE_GLOBAL: return &GlobalVariables;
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
    case RUN_GLOBAL: list = &GlobalVariables; break;
    case RUN_ARGUMENT: return &Arguments[n.slot];
    default: return nullptr;
    }
    RVariable* var = list->Find(n.ind, n.slot);
    return var ? &var->simplevalue : nullptr;
  }
  // The stored cell of an unqualified user variable.
  [[gnu::noinline]] RValue* SelfCell(const RToken& n) { return SelfCellHere(n); }
  [[gnu::always_inline]] RValue* SelfCellHere(const RToken& n) {
    RVariable* var = (IsGlobalDeclared(n.ind) ? GlobalVariables : *r_selfvars).Find(n.ind, n.slot);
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
    if (n.run == RUN_ARGUMENT) return &Arguments[n.slot];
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

bool CRun::IndexValue(const RValue& v, int32_t position, int32_t& index) {
  if (!v.IsReal()) return Fail(position, "Wrong type of array index");
  int64_t i = RoundToInt64(v.Real());
  if (i < 0) return Fail(position, "Negative array index");
  if (i >= kArrayRow) return Fail(position, "Array index >= 32000");
  index = static_cast<int32_t>(i);
  return true;
}

double CRun::RealOf(const RToken& n) {
  switch (n.run) {
  case RUN_CONSTANT: return RealIn(&n.value);
  case RUN_LOCAL: return RealIn(LocalCell(n));
  case RUN_ARGUMENT: return RealIn(&Arguments[n.slot]);
  case RUN_SELF:
  case RUN_SELF_ONLY:
  case RUN_GLOBAL: return RealIn(SimpleCell(n));
  case RUN_VARIABLE: return RealElement(n);
  case RUN_UNARY: {
    const double v = Operand(Child(n, 0));
    switch (n.ind) {
    case OP_NOT: return IsTrue(v) ? 0 : 1;
    case OP_PLUS: return v;
    case OP_MINUS: return -v;
    case OP_BIT_NOT: return static_cast<double>(~RoundToInt64(v));
    default: return Off();
    }
  }
  default: break;
  }
  const double l = Operand(Child(n, 0)), r = Operand(Child(n, 1));
  double out = 0;
  switch (n.run) {
  case RUN_ADD: return l + r;
  case RUN_SUBTRACT: return l - r;
  case RUN_MULTIPLY: return Multiply(l, r);
  case RUN_DIVIDE: return RealOperation(OP_DIVIDE, l, r, out) ? out : Off();
  case RUN_DIV: return RealOperation(OP_DIV, l, r, out) ? out : Off();
  case RUN_MOD: return RealOperation(OP_MOD, l, r, out) ? out : Off();
  case RUN_LESS: return RealOperation(OP_LESS, l, r, out) ? out : Off();
  case RUN_LESS_EQUAL: return RealOperation(OP_LESS_EQUAL, l, r, out) ? out : Off();
  case RUN_EQUAL: return RealOperation(OP_EQUAL2, l, r, out) ? out : Off();
  case RUN_NOT_EQUAL: return RealOperation(OP_NOT_EQUAL, l, r, out) ? out : Off();
  case RUN_GREATER_EQUAL: return RealOperation(OP_GREATER_EQUAL, l, r, out) ? out : Off();
  case RUN_GREATER: return RealOperation(OP_GREATER, l, r, out) ? out : Off();
  case RUN_AND: return IsTrue(l) && IsTrue(r);
  case RUN_OR: return IsTrue(l) || IsTrue(r);
  default: return RealOperation(n.ind, l, r, out) ? out : Off();
  }
}

double CRun::RealElement(const RToken& n) {
  const int32_t i = n.itemnumb > 1 ? RealIndex(Child(n, 1)) : 0;
  const int32_t j = n.itemnumb > 2 ? RealIndex(Child(n, 2)) : 0;
  const RVariable* var = ElementVariable(n);
  return var ? RealIn(VariableCell(*var, n.itemnumb > 2 ? i * kArrayRow + j : i)) : Off();
}

bool CRun::Reference(const RToken& n, RRef& ref) {
  ref.id = n.ind;
  ref.k = 0;
  if (n.kind == NODE_SIMPLE_VARIABLE) {
    ref.scope = n.ind2;
    return true;
  }
  if (n.ind2 != kScopeComputed) {
    ref.scope = n.ind2;
  } else {
    const RToken& scope = Child(n, 0);
    RValue tmp;
    const RValue* v = Value(scope, tmp);
    if (!v) return false;
    if (!v->IsReal()) return Fail(scope.position, "Wrong type of variable index");
    ref.scope = RoundToInt32(v->Real());
  }
  int32_t i = 0, j = 0;
  if (n.itemnumb > 1 && !Index(Child(n, 1), i)) return false;
  if (n.itemnumb > 2 && !Index(Child(n, 2), j)) return false;
  ref.k = n.itemnumb > 2 ? i * kArrayRow + j : i;
  return true;
}

bool CRun::ReadOwner(const RRef& ref, const RToken& node, RValue& out) {
  switch (ref.scope) {
  case SCOPE_UNQUALIFIED:
    if (IsGlobalDeclared(ref.id)) return ReadList(GlobalVariables, ref, node.slot, out);
    return ReadInstance(r_self, *r_selfvars, ref, node.slot, out);
  case SCOPE_SELF: return ReadInstance(r_self, *r_selfvars, ref, node.slot, out);
  case SCOPE_LOCAL: {
    RVariable* var = node.ind2 == SCOPE_LOCAL ? Local(node.slot) : FindLocal(ref.id, false);
    const RValue* cell = var ? VariableCell(*var, ref.k) : nullptr;
    if (cell) out = *cell;
    return cell != nullptr;
  }
  case SCOPE_GLOBAL: return ReadList(GlobalVariables, ref, node.slot, out);
  case SCOPE_OTHER: return ReadInstance(r_other, Host->Variables(*r_other), ref, node.slot, out);
  case SCOPE_NOONE: return false;
  default: break;
  }
  return ReadOf(ref, node.slot, out);
}

bool CRun::Read(const RRef& ref, const RToken& node, RValue& out) {
  return ReadOwner(ref, node, out) || Unknown(ref, node, out);
}

bool CRun::Unknown(const RRef& ref, const RToken& node, RValue& out) {
  if (TreatUninitializedAsZero) {
    out = RValue();
    return true;
  }
  std::string message = "Unknown variable " + VariableName(ref.id);
  if (ref.k > 0) message += " or array index out of bounds";
  return Fail(node.position, message);
}

bool CRun::Write(const RRef& ref, const RToken& node, const RValue& value) {
  switch (ref.scope) {
  case SCOPE_UNQUALIFIED:
    if (IsGlobalDeclared(ref.id)) {
      WriteList(GlobalVariables, ref, node.slot, value);
      return true;
    }
    return WriteInstance(r_self, *r_selfvars, ref, node.slot, value);
  case SCOPE_SELF: return WriteInstance(r_self, *r_selfvars, ref, node.slot, value);
  case SCOPE_LOCAL: {
    RVariable* var = node.ind2 == SCOPE_LOCAL ? &r_localvars[node.slot] : FindLocal(ref.id, true);
    ClaimLocal(*var, ref.id);
    VariableCellForWrite(*var, ref.k) = value;
    return true;
  }
  case SCOPE_GLOBAL: WriteList(GlobalVariables, ref, node.slot, value); return true;
  case SCOPE_OTHER: return WriteInstance(r_other, Host->Variables(*r_other), ref, node.slot, value);
  case SCOPE_NOONE: return false;
  default: return WriteOf(ref, node.slot, value);
  }
}

bool CRun::Call(const RToken& n, RValue& out) {
  CArguments list;
  const int32_t argc = n.itemnumb;
  for (int32_t i = 0; i < argc; ++i)
    if (!EvalAny(Child(n, i), list.Add())) return false;
  RValue* args = list.Data();
  if (n.run == RUN_CALL_BUILTIN) {
    const RFunction* f = GetBuiltinFunction(n.ind);
    if (!f || !f->f_routine) return Fail(n.position, "Internal Error: calling an unknown function.");
    RValue result;
    f->f_routine(r_self, r_other, argc, result, args);
    out = std::move(result);
    return true;
  }
  return Host->CallExtension(n.ind - kFirstExtensionFunction, r_self, r_other, argc, args, out);
}

// The arguments go straight into the callee's slots, and the script runs for the same instances
// without going through the host again.
bool CRun::CallScriptNode(const RToken& n, RValue& out) {
  CArgumentFrame frame;
  for (int32_t i = 0; i < n.itemnumb; ++i)
    if (!EvalAny(Child(n, i), frame.Slot(i))) return false;
  return RunScript(n, frame, out);
}

// The usual call of a script with instructions: its slots are claimed, filled and made current here,
// and its instructions run in a run of its own, without the entry checks that cannot fail.
bool CRun::CallScriptReals(const RToken& n, const double* args, RCallCache& callee, RValue& out) {
  const int32_t argc = n.itemnumb;
  if (callee.cc_run != OutermostRun) [[unlikely]] {
    const int32_t index = n.ind - kFirstScriptFunction;
    const CScriptTable* const table = Host->h_scripts;
    const CCode* const code = table ? CompiledCode(*table, index) : nullptr;
    callee.cc_run = OutermostRun;
    callee.cc_code = code && code->i_machine ? code : nullptr;
    callee.cc_name = callee.cc_code ? std::string_view(table->Name(index)) : std::string_view();
  }
  const CCode* const code = callee.cc_code;
  if (--LoopsLeft < 0) [[unlikely]]
    return Fail(n.position, kRanTooLong);
  if (!code || RunDepth >= kMaxRunDepth || StackSpentAt(RunDepth) ||
      (StrictArgumentCount && argc != code->i_Args)) {
    CArgumentFrame frame;
    for (int32_t i = 0; i < argc; ++i) frame.Slot(i).SetReal(args[i]);
    return RunScript(n, frame, out);
  }
  const std::string_view name = callee.cc_name;
  int result;
  {
    // The frame's slots are reals 0, so writing the arguments releases nothing.
    RValue* const slots = detail::ClaimArgumentFrame();
    for (int32_t i = 0; i < argc; ++i) new (slots + i) RValue(args[i]);
    // The caller's name is kept as its two words, as it was written: reading a name as one piece
    // right after its halves were stored would stall the processor on every call.
    const struct RSaved {
      RValue* s_arguments = Arguments;
      int32_t s_count = ArgumentCount, s_written = ArgumentsWritten;
      const char* s_name = CurrentScriptName.data();
      size_t s_length = CurrentScriptName.size();
      RValue* s_slots;
      ~RSaved() {
        detail::ReleaseArgumentFrame(s_slots, ArgumentsWritten);
        Arguments = s_arguments;
        ArgumentCount = s_count;
        ArgumentsWritten = s_written;
        CurrentScriptName = std::string_view(s_name, s_length);
        --RunDepth;
      }
    } saved{.s_slots = slots};
    Arguments = slots;
    ArgumentCount = ArgumentsWritten = argc;
    CurrentScriptName = std::string_view(name.data(), name.size());
    out = RValue();
    ErrorPending = false;
    if (!ErrorText.empty()) ErrorText.clear();
    ++RunDepth;
    CRun run(r_self, r_other, r_selfvars, *code, out);
    result = run.Machine(*code->i_machine);
  }
  if (result != EXEC_ERROR) return true;
  out = RValue(std::string_view("ERROR"));
  return EndScriptCall(false, name, *code, true, argc);
}

bool CRun::RunScript(const RToken& n, CArgumentFrame& frame, RValue& out) {
  const int32_t argc = n.itemnumb;
  const int32_t script = n.ind - kFirstScriptFunction;
  std::string_view name;
  const CCode* code = ScriptEntry(script, name);
  if (!code) return false;
  frame.Enter(argc, name);
  out = RValue();
  // A script body runs without the entry checks that cannot fail here.
  const bool ok = code->i_compiled && code->i_kind == CCode::kCode && code->Root().run == RUN_BLOCK &&
                          RunDepth < kMaxRunDepth && !StackSpentAt(RunDepth)
                      ? RunBlock(r_self, r_other, r_selfvars, *code, out)
                      : Run(r_self, r_other, r_selfvars, *code, out);
  if (ok && (!StrictArgumentCount || argc == code->i_Args)) return true; // the usual outcome
  if (!ok) out = RValue(std::string_view("ERROR"));
  return EndScriptCall(ok, name, *code, true, argc);
}

bool CRun::EvalSimple(const RToken& n, RValue& out) {
  if (const RValue* cell = SimpleCell(n)) {
    out = *cell;
    return true;
  }
  return Unknown(RRef{n.ind2, n.ind, 0}, n, out);
}

bool CRun::EvalVariable(const RToken& n, RValue& out) {
  const RValue* v = VariableValue(n, out);
  if (v && v != &out) out = *v;
  return v != nullptr;
}

bool CRun::EvalUnary(const RToken& n, RValue& out) {
  const RToken& operand = Child(n, 0);
  return Eval(operand, out) && UnaryOperation(r_code, operand.position, n.ind, out);
}

// Two reals read in place combine at once; anything else takes the general path.
template <int32_t OP>
bool CRun::EvalBinary(const RToken& n, RValue& out) {
  if (double d; n.pure && Real(n, d)) {
    out.SetReal(d);
    return true;
  }
  const RValue* l = InPlace(Child(n, 0));
  const RValue* r = l && l->IsReal() ? InPlace(Child(n, 1)) : nullptr;
  double result;
  if (r && r->IsReal() && RealOperation(OP ? OP : n.ind, l->Real(), r->Real(), result)) {
    out.SetReal(result);
    return true;
  }
  return EvalOperands(n, out);
}

bool CRun::EvalOperands(const RToken& n, RValue& out) {
  const RToken& right = Child(n, 1);
  double result;
  if (right.run == RUN_CONSTANT || right.kind == NODE_SIMPLE_VARIABLE) {
    // Reading the right operand changes nothing, so the left one may be used in place.
    RValue ltmp, rtmp;
    const RValue* l = Value(Child(n, 0), ltmp);
    if (!l) return false;
    const RValue* r = Value(right, rtmp);
    if (!r) return false;
    if (l->IsReal() && r->IsReal() && RealOperation(n.ind, l->Real(), r->Real(), result)) {
      out.SetReal(result);
      return true;
    }
    out = *l;
    return BinaryOperation(r_code, right.position, n.ind, *r, out);
  }
  if (!Eval(Child(n, 0), out)) return false;
  RValue tmp;
  const RValue* r = Value(right, tmp);
  if (!r) return false;
  if (out.IsReal() && r->IsReal() && RealOperation(n.ind, out.Real(), r->Real(), result)) {
    out.SetReal(result);
    return true;
  }
  return BinaryOperation(r_code, right.position, n.ind, *r, out);
}

bool CRun::EvalConstant(const RToken& n, RValue& out) {
  out = n.value;
  return true;
}

bool CRun::EvalOwned(const RToken& n, RValue& out) {
  return Read(RRef{n.ind2, n.ind, 0}, n, out);
}

bool CRun::NoExpression(const RToken& n) {
  return Fail(n.position, "(Sub-)expression expected.");
}

// Each kind has its own function, so that the common ones pay for nothing the others need, and
// the dispatch itself needs no stack frame.
bool CRun::Eval(const RToken& n, RValue& out) {
  switch (n.run) {
  case RUN_CONSTANT: return EvalConstant(n, out);
  case RUN_LOCAL:
  case RUN_SELF:
  case RUN_SELF_ONLY:
  case RUN_GLOBAL:
  case RUN_ARGUMENT: return EvalSimple(n, out);
  case RUN_BUILTIN: return SelfBuiltin(n, out);
  case RUN_SIMPLE: return EvalOwned(n, out);
  case RUN_VARIABLE: return EvalVariable(n, out);
  case RUN_CALL_SCRIPT: return CallScriptNode(n, out);
  case RUN_CALL_BUILTIN:
  case RUN_CALL_EXTENSION: return Call(n, out);
  case RUN_UNARY: return EvalUnary(n, out);
  case RUN_BINARY: return EvalBinary<0>(n, out);
  case RUN_ADD: return EvalBinary<OP_PLUS>(n, out);
  case RUN_SUBTRACT: return EvalBinary<OP_MINUS>(n, out);
  case RUN_MULTIPLY: return EvalBinary<OP_TIMES>(n, out);
  case RUN_DIVIDE: return EvalBinary<OP_DIVIDE>(n, out);
  case RUN_DIV: return EvalBinary<OP_DIV>(n, out);
  case RUN_MOD: return EvalBinary<OP_MOD>(n, out);
  case RUN_LESS: return EvalBinary<OP_LESS>(n, out);
  case RUN_LESS_EQUAL: return EvalBinary<OP_LESS_EQUAL>(n, out);
  case RUN_EQUAL: return EvalBinary<OP_EQUAL2>(n, out);
  case RUN_NOT_EQUAL: return EvalBinary<OP_NOT_EQUAL>(n, out);
  case RUN_GREATER_EQUAL: return EvalBinary<OP_GREATER_EQUAL>(n, out);
  case RUN_GREATER: return EvalBinary<OP_GREATER>(n, out);
  case RUN_AND: return EvalBinary<OP_AND>(n, out);
  case RUN_OR: return EvalBinary<OP_OR>(n, out);
  default: return NoExpression(n);
  }
}

int CRun::Assign(const RToken& n) {
  const RToken& target = Child(n, 0);
  const RToken& expr = Child(n, 1);
  RRef ref{target.ind2, target.ind, 0};
  if (target.kind != NODE_SIMPLE_VARIABLE && !Reference(target, ref)) return EXEC_ERROR;
  if (n.run == RUN_ASSIGN) {
    if (!EvalAny(expr, r_result)) return EXEC_ERROR;
    // Where the variable lives is decided after the value, which may have declared it global.
    // Argument slots take the setter's path.
    if (RValue* cell = target.run == RUN_ARGUMENT ? nullptr : SimpleCell(target)) {
      *cell = r_result;
      return EXEC_NORMAL;
    }
    if (!Write(ref, target, r_result)) return FailCode(n.position, "Cannot assign to the variable");
    return EXEC_NORMAL;
  }
  RValue tmp;
  const RValue* value = ValueAny(expr, tmp);
  if (!value) return EXEC_ERROR;
  const int32_t op = CompoundOperator(n.ind);
  double result;
  // A stored real updated in place: the same read, combine and write, without the lookups.
  if (value->IsReal() && target.run != RUN_ARGUMENT)
    if (RValue* cell = SimpleCell(target);
        cell && cell->IsReal() && RealOperation(op, cell->Real(), value->Real(), result)) {
      cell->SetReal(result);
      r_result.SetReal(result);
      return EXEC_NORMAL;
    }
  return Combine(n, ref, *value);
}

int CRun::Combine(const RToken& n, const RRef& ref, const RValue& value) {
  const RToken& target = Child(n, 0);
  const int32_t op = CompoundOperator(n.ind);
  double result;
  if (!Read(ref, target, r_result)) return EXEC_ERROR;
  if (r_result.IsReal() && value.IsReal() && RealOperation(op, r_result.Real(), value.Real(), result))
    r_result.SetReal(result);
  else if (!BinaryOperation(r_code, n.position, op, value, r_result))
    return EXEC_ERROR;
  if (!Write(ref, target, r_result)) return FailCode(n.position, "Cannot assign to the variable");
  return EXEC_NORMAL;
}

int CRun::AssignLocal(const RToken& n) {
  const RToken& target = Child(n, 0);
  if (!EvalAny(Child(n, 1), r_result)) return EXEC_ERROR;
  RVariable& var = r_localvars[target.slot];
  var.ind = target.ind;
  var.simplevalue = r_result;
  return EXEC_NORMAL;
}

int CRun::SetBuiltin(const RToken& n, const RBuiltinVariable* var) {
  if (var && var->b_settable && var->b_setter && var->b_setter(r_self, 0, r_result)) return EXEC_NORMAL;
  return FailCode(n.position, "Cannot assign to the variable");
}

int CRun::AssignBuiltin(const RToken& n) {
  if (!EvalAny(Child(n, 1), r_result)) return EXEC_ERROR;
  return SetBuiltin(n, GetBuiltinVariable(Child(n, 0).ind));
}

int CRun::CombineBuiltin(const RToken& n) {
  const RToken& target = Child(n, 0);
  RValue tmp;
  const RValue* value = ValueAny(Child(n, 1), tmp);
  if (!value) return EXEC_ERROR;
  const RBuiltinVariable* var = GetBuiltinVariable(target.ind);
  if (!(var && var->b_getter && var->b_getter(r_self, 0, r_result)) &&
      !Unknown(RRef{target.ind2, target.ind, 0}, target, r_result))
    return EXEC_ERROR;
  const int32_t op = CompoundOperator(n.ind);
  double result;
  if (r_result.IsReal() && value->IsReal() && RealOperation(op, r_result.Real(), value->Real(), result))
    r_result.SetReal(result);
  else if (!BinaryOperation(r_code, n.position, op, *value, r_result))
    return EXEC_ERROR;
  return SetBuiltin(n, var);
}

template <int32_t OP>
int CRun::CombineLocal(const RToken& n) {
  const RToken& target = Child(n, 0);
  RValue tmp;
  const RValue* value = ValueAny(Child(n, 1), tmp);
  if (!value) return EXEC_ERROR;
  RVariable& var = r_localvars[target.slot];
  double result;
  if (var.ind && var.simplevalue.IsReal() && value->IsReal() &&
      RealOperation(OP ? OP : CompoundOperator(n.ind), var.simplevalue.Real(), value->Real(), result)) {
    var.simplevalue.SetReal(result);
    r_result.SetReal(result);
    return EXEC_NORMAL;
  }
  return Combine(n, RRef{SCOPE_LOCAL, target.ind, 0}, *value);
}

template <typename F>
int CRun::WithOne(CInstance* inst, F&& body) {
  CInstance *self = r_self, *other = r_other;
  CVariableList* selfvars = r_selfvars;
  r_other = r_self;
  r_self = inst;
  r_selfvars = &Host->Variables(*inst);
  int code = body();
  r_self = self;
  r_other = other;
  r_selfvars = selfvars;
  return code;
}

int CRun::With(const RToken& n) {
  return WithEach(n, [this, &n] { return Exec(Child(n, 1)); });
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
    if (!inst || Host->IsDeleted(*inst)) return true;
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
    list.reserve(size_t(Host->InstanceCount()));
    for (int32_t i = 0, count = Host->InstanceCount(); i < count; ++i) list.push_back(Host->InstanceAt(i));
    for (CInstance* inst : list)
      if (!each(inst, code)) return code;
    return EXEC_NORMAL;
  }
  if (target >= 0 && target < kFirstInstanceId) {
    std::vector<CInstance*> list;
    Host->ObjectInstances(static_cast<int32_t>(target), list);
    for (CInstance* inst : list)
      if (!each(inst, code)) return code;
    return EXEC_NORMAL;
  }
  CInstance* single = nullptr;
  if (target >= kFirstInstanceId) {
    for (int32_t i = 0, count = Host->InstanceCount(); i < count && !single; ++i)
      if (CInstance* inst = Host->InstanceAt(i); inst && Host->InstanceId(*inst) == target) single = inst;
    if (!single || Host->IsDeleted(*single)) return EXEC_NORMAL;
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

int CRun::Switch(const RToken& n) {
  RValue value;
  if (!EvalAny(Child(n, 0), value)) return EXEC_ERROR;
  int32_t start = n.itemnumb;
  for (int32_t i = 1; i < n.itemnumb && start == n.itemnumb; ++i) {
    const RToken& s = Child(n, i);
    if (s.kind == NODE_DEFAULT) {
      start = i;
    } else if (s.kind == NODE_CASE) {
      // A constant label is compared where it stands.
      const RToken& expr = Child(s, 0);
      if (expr.run == RUN_CONSTANT) {
        if (SameCase(value, expr.value)) start = i;
        continue;
      }
      RValue label;
      if (!Eval(expr, label)) return EXEC_ERROR;
      if (SameCase(value, label)) start = i;
    }
  }
  for (int32_t i = start + 1; i < n.itemnumb; ++i) {
    const RToken& s = Child(n, i);
    if (s.kind == NODE_CASE || s.kind == NODE_DEFAULT) continue;
    int code = Exec(s);
    if (code == EXEC_BREAK) return EXEC_NORMAL;
    if (code != EXEC_NORMAL) return code;
  }
  return EXEC_NORMAL;
}

// A pure condition decides without making its value.
[[gnu::always_inline]] inline int CRun::Truth(const RToken& cond, std::string_view message) {
  if (double d; cond.pure && Real(cond, d)) return IsTrue(d);
  return TruthOf(cond, message);
}

int CRun::TruthOf(const RToken& cond, std::string_view message) {
  RValue tmp;
  const RValue* v = Value(cond, tmp);
  if (!v) return -1;
  if (!v->IsReal()) {
    Fail(cond.position, message);
    return -1;
  }
  return IsTrue(v->Real());
}

int CRun::ExecBlock(const RToken& n) {
  for (int32_t i = 0; i < n.itemnumb; ++i)
    if (int code = Exec(Child(n, i)); code != EXEC_NORMAL) return code;
  return EXEC_NORMAL;
}

int CRun::ExecIf(const RToken& n) {
  const int taken = Truth(Child(n, 0), "Expression expected");
  if (taken < 0) return EXEC_ERROR;
  if (taken) return Exec(Child(n, 1));
  return n.itemnumb > 2 ? Exec(Child(n, 2)) : EXEC_NORMAL;
}

int CRun::ExecWhile(const RToken& n) {
  const RToken &cond = Child(n, 0), &body = Child(n, 1);
  for (;;) {
    if (--LoopsLeft < 0) [[unlikely]]
      return FailCode(n.position, kRanTooLong);
    const int taken = Truth(cond, "Boolean expression expected");
    if (taken < 0) return EXEC_ERROR;
    if (!taken) return EXEC_NORMAL;
    int code = Exec(body);
    if (code == EXEC_BREAK) return EXEC_NORMAL;
    if (code != EXEC_NORMAL && code != EXEC_CONTINUE) return code;
  }
}

int CRun::ExecDo(const RToken& n) {
  const RToken &body = Child(n, 0), &cond = Child(n, 1);
  for (;;) {
    if (--LoopsLeft < 0) [[unlikely]]
      return FailCode(n.position, kRanTooLong);
    int code = Exec(body);
    if (code == EXEC_BREAK) return EXEC_NORMAL;
    if (code != EXEC_NORMAL && code != EXEC_CONTINUE) return code;
    const int taken = Truth(cond, "Boolean expression expected");
    if (taken < 0) return EXEC_ERROR;
    if (taken) return EXEC_NORMAL;
  }
}

int CRun::ExecFor(const RToken& n) {
  const RToken &cond = Child(n, 1), &step = Child(n, 2), &body = Child(n, 3);
  int code = Exec(Child(n, 0));
  while (code == EXEC_NORMAL) {
    if (--LoopsLeft < 0) [[unlikely]]
      return FailCode(n.position, kRanTooLong);
    const int taken = Truth(cond, "Expression expected");
    if (taken < 0) return EXEC_ERROR;
    if (!taken) return EXEC_NORMAL;
    int inner = Exec(body);
    if (inner == EXEC_BREAK) return EXEC_NORMAL;
    if (inner != EXEC_NORMAL && inner != EXEC_CONTINUE) return inner;
    code = Exec(step);
  }
  return code;
}

int CRun::ExecRepeat(const RToken& n) {
  const RToken& count = Child(n, 0);
  RValue v;
  if (!Eval(count, v)) return EXEC_ERROR;
  if (!v.IsReal()) return FailCode(count.position, "Repeat count must be a number");
  const RToken& body = Child(n, 1);
  for (int64_t i = 0, times = RoundToInt64(v.Real()); i < times; ++i) {
    if (--LoopsLeft < 0) [[unlikely]]
      return FailCode(n.position, kRanTooLong);
    int code = Exec(body);
    if (code == EXEC_BREAK) return EXEC_NORMAL;
    if (code != EXEC_NORMAL && code != EXEC_CONTINUE) return code;
  }
  return EXEC_NORMAL;
}

int CRun::ExecCall(const RToken& n) {
  const bool ok = n.run == RUN_CALL_SCRIPT ? CallScriptNode(n, r_result) : Call(n, r_result);
  return ok ? EXEC_NORMAL : EXEC_ERROR;
}

int CRun::ExecReturn(const RToken& n) {
  return EvalAny(Child(n, 0), r_result) ? EXEC_EXIT : EXEC_ERROR;
}

int CRun::ExecGlobalVar(const RToken& n) {
  for (int32_t i = 0; i < n.itemnumb; ++i) DeclareGlobal(Child(n, i).ind);
  return EXEC_NORMAL;
}

int CRun::NoStatement(const RToken& n) {
  if (n.run == RUN_CASE) return FailCode(n.position, "Case statement only allowed inside switch statement.");
  if (n.run == RUN_DEFAULT)
    return FailCode(n.position, "Default statement only allowed inside switch statement.");
  return FailCode(n.position, "Statement expected.");
}

int CRun::Exec(const RToken& n) {
  switch (n.run) {
  case RUN_BLOCK: return ExecBlock(n);
  case RUN_ASSIGN:
  case RUN_COMPOUND: return Assign(n);
  case RUN_ASSIGN_LOCAL: return AssignLocal(n);
  case RUN_ADD_LOCAL: return CombineLocal<OP_PLUS>(n);
  case RUN_SUBTRACT_LOCAL: return CombineLocal<OP_MINUS>(n);
  case RUN_COMPOUND_LOCAL: return CombineLocal<0>(n);
  case RUN_ASSIGN_BUILTIN: return AssignBuiltin(n);
  case RUN_COMPOUND_BUILTIN: return CombineBuiltin(n);
  case RUN_CALL_SCRIPT:
  case RUN_CALL_BUILTIN:
  case RUN_CALL_EXTENSION: return ExecCall(n);
  case RUN_IF: return ExecIf(n);
  case RUN_WHILE: return ExecWhile(n);
  case RUN_DO: return ExecDo(n);
  case RUN_FOR: return ExecFor(n);
  case RUN_REPEAT: return ExecRepeat(n);
  case RUN_WITH: return With(n);
  case RUN_SWITCH: return Switch(n);
  case RUN_CASE:
  case RUN_DEFAULT:
  default: return NoStatement(n);
  case RUN_EXIT: return EXEC_EXIT;
  case RUN_BREAK: return EXEC_BREAK;
  case RUN_CONTINUE: return EXEC_CONTINUE;
  case RUN_RETURN: return ExecReturn(n);
  case RUN_VAR: return EXEC_NORMAL;
  case RUN_GLOBALVAR: return ExecGlobalVar(n);
  }
}

namespace {
// The value temporaries of a run, on its stack, as many as its instructions use.
class CValueFrame {
public:
  // Made when the first instruction that writes one runs: many runs, as the ends of recursions,
  // take no path that uses them.
  explicit CValueFrame(int32_t count) : f_count(count) {}
  ~CValueFrame() {
    if (!f_made) return;
    // Most temporaries end as reals, which hold nothing to release.
    RValue* const values = Values();
    for (int32_t i = 0; i < f_count; ++i)
      if (values[i].IsString()) values[i].~RValue();
  }
  CValueFrame(const CValueFrame&) = delete;
  CValueFrame& operator=(const CValueFrame&) = delete;
  [[gnu::always_inline]] void Make() {
    if (f_made) return;
    for (int32_t i = 0; i < f_count; ++i) new (f_raw + sizeof(RValue) * size_t(i)) RValue();
    f_made = true;
  }
  RValue* Values() { return std::launder(reinterpret_cast<RValue*>(f_raw)); }

private:
  alignas(RValue) unsigned char f_raw[sizeof(RValue) * kMachineValues];
  int32_t f_count;
  bool f_made = false;
};

// The combined index of an element instruction from its index temporaries.
[[gnu::always_inline]] inline bool ElementIndex(const RInstruction& in, const double* t, int32_t& k) {
  int32_t i = 0, j = 0;
  if (in.m_b != kNoTemp && !WholeIndex(t[in.m_b], i)) return false;
  if (in.m_c == kNoTemp) {
    k = i;
    return true;
  }
  if (!WholeIndex(t[in.m_c], j)) return false;
  k = i * kArrayRow + j;
  return true;
}
// The real in the cell of a combined index given as its row and column; false outside the stored
// extent or for a string.
[[gnu::always_inline]] inline bool ElementReal(const RVariable& var, int32_t row, int32_t col, double& out) {
  const RValue* v = &var.simplevalue;
  if ((row | col) != 0) {
    if (!Holds(var.value, size_t(row))) return false;
    const std::vector<RValue>& cells = var.value[size_t(row)];
    if (!Holds(cells, size_t(col))) return false;
    v = &cells[size_t(col)];
  }
  if (!v->IsReal()) return false;
  out = v->Real();
  return true;
}
// l div and l mod the whole constant of a div or mod instruction (in target, its divisor form in magic
// and c): by the multiplication for whole l, else by the general rule.
[[gnu::always_inline]] inline double DivideByConstant(const RInstruction& in, double l) {
  double q;
  return DivideWhole(l, in.m_magic, in.m_c, q) ? q : IntegerDivide(l, in.m_target);
}
[[gnu::always_inline]] inline double ModuloByConstant(const RInstruction& in, double l) {
  const double k = in.m_target;
  double q;
  return DivideWhole(l, in.m_magic, in.m_c, q) ? l - q * k : Modulo(l, k);
}
// Whether a comparison jumps: the double difference decides as the extended one does beyond the
// tolerance; near-equal and unordered operands take the operator's own rule.
[[gnu::always_inline]] inline int CompareJumps(const RInstruction& in, double l, double r) {
  const double d = l - r;
  if (d > 1e-12) return (in.m_a >> 2) & 1;
  if (d < -1e-12) return in.m_a & 1;
  if (d == 0) return (in.m_a >> 1) & 1;
  double result;
  if (!RealOperation(in.m_slot, l, r, result)) return -1;
  return IsTrue(result) == bool(in.m_a & 8);
}
} // namespace

// Each instruction keeps its own dispatch jump, which GCC would otherwise merge into one.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-crossjumping", "no-gcse")))
#endif
int CRun::Machine(const RMachine& machine, int32_t start) {
  // clang-format off
  static const void* const kLabels[] = {
      &&i_const, &&i_local, &&i_argument, &&i_self, &&i_cell, &&i_element, &&i_element_l, &&i_add,
      &&i_subtract, &&i_multiply, &&i_divide, &&i_div, &&i_mod, &&i_operator, &&i_add_k, &&i_subtract_k,
      &&i_multiply_k, &&i_divide_k, &&i_div_k, &&i_mod_k, &&i_operator_k, &&i_multiply_kw, &&i_add_lk, &&i_subtract_lk,
      &&i_multiply_lk, &&i_multiply_lkw, &&i_div_lk, &&i_mod_lk, &&i_add_ak, &&i_subtract_ak, &&i_add_l, &&i_subtract_l,
      &&i_multiply_l, &&i_add_tl, &&i_subtract_tl, &&i_multiply_tl, &&i_div_ki, &&i_mod_ki, &&i_div_lki, &&i_mod_lki, &&i_mod_ki_local, &&i_unary,
      &&i_jump, &&i_jump_false, &&i_jump_compare, &&i_jump_compare_k, &&i_jump_compare_lk, &&i_jump_compare_ak, &&i_for_next, &&i_for_less,
      &&i_store_local, &&i_local_add_k, &&i_local_add, &&i_local_subtract, &&i_local_append_k, &&i_local_add_v, &&i_local_add_local, &&i_store_cell, &&i_combine_cell, &&i_cell_add,
      &&i_store_element, &&i_return, &&i_value, &&i_call, &&i_call_reals, &&i_call_reals_t, &&i_value_binary, &&i_value_return,
      &&i_value_local, &&i_value_temps, &&i_repeat_start, &&i_repeat_next, &&i_switch, &&i_statement, &&i_with, &&i_condition, &&i_end};
  // clang-format on
  static_assert(sizeof(kLabels) / sizeof(kLabels[0]) == MI_END + 1);
  if (!machine.m_threaded) {
    for (const RInstruction& in : machine.m_code) in.m_handler = kLabels[in.m_op];
    machine.m_threaded = true;
  }
  double t[kMachineTemps];
  // The run's result as the last assignment left it: kept here while stores follow each other, and
  // made a value before the tree walker or the caller can see it.
  double last = 0;
  bool assigned = false;
  // Else, when set, the result is what this local holds: a text appended to in place would otherwise
  // be shared by the result and copied at the next append.
  const RValue* lastcell = nullptr;
  CValueFrame frame(machine.m_values);
  RValue* const values = frame.Values();
  // What a call computed as a real returned; anything else moves on to a value temporary.
  RValue returned;
  // Variables that element instructions found. Only the tree walker adds variables to lists or
  // declares globals, so what was found holds until it runs, which starts a new epoch.
  struct RFound {
    RVariable* f_var;
    uint64_t f_epoch; // wide enough never to come round again
  } found[kMachineCaches + 1];
  uint64_t epoch = 1;
  // The last place is shared by the instructions that found none of their own: it is never filled.
  for (int32_t i = 0; i < machine.m_caches; ++i) found[i].f_epoch = 0;
  if (machine.m_caches == kMachineCaches) found[kMachineCaches] = {nullptr, 0};
  // Kept here: stores through value cells could otherwise be taken to move them.
  RVariable* const locals = r_localvars;
  const RInstruction* const code = machine.m_code.data();
  RCallCache* const calls = machine.m_calls.data();
  const RInstruction* p = code + start;
#define VL_NEXT goto*(++p)->m_handler
#define VL_GO(to)                                                                                            \
  do {                                                                                                       \
    if (--LoopsLeft < 0) [[unlikely]]                                                                        \
      return FailCode(0, kRanTooLong);                                                                       \
    p = code + (to);                                                                                         \
    goto * p->m_handler;                                                                                     \
  } while (0)
#define VL_OFF VL_GO(p->m_off)
#define VL_ELEMENT_VARIABLE(var)                                                                             \
  RVariable* var;                                                                                            \
  if (found[p->m_target].f_epoch == epoch) {                                                                 \
    var = found[p->m_target].f_var;                                                                          \
    if (!var) __builtin_unreachable(); /* only what was found is kept */                                     \
  } else {                                                                                                   \
    var = ElementVariable(*p->m_node);                                                                       \
    if (var && p->m_target < kMachineCaches) found[p->m_target] = {var, epoch};                              \
  }
#define VL_RESULT                                                                                            \
  if (assigned) {                                                                                            \
    r_result.SetReal(last);                                                                                  \
    assigned = false;                                                                                        \
    lastcell = nullptr;                                                                                      \
  } else if (lastcell) {                                                                                     \
    r_result = *lastcell;                                                                                    \
    lastcell = nullptr;                                                                                      \
  }
  goto * p->m_handler;

i_const:
  t[p->m_a] = p->m_k;
  VL_NEXT;
i_local : {
  const RValue* v = RealLocalIn(locals, p->m_slot);
  if (!v) VL_OFF;
  t[p->m_a] = v->Real();
  VL_NEXT;
}
i_argument : {
  const RValue& v = Arguments[p->m_slot];
  if (!v.IsReal()) VL_OFF;
  t[p->m_a] = v.Real();
  VL_NEXT;
}
i_self : {
  const RValue* v = SelfCellHere(*p->m_node);
  if (!v || !v->IsReal()) VL_OFF;
  t[p->m_a] = v->Real();
  VL_NEXT;
}
i_cell : {
  const RValue* v = SimpleCell(*p->m_node);
  if (!v || !v->IsReal()) VL_OFF;
  t[p->m_a] = v->Real();
  VL_NEXT;
}
i_element : {
  int32_t k;
  if (!ElementIndex(*p, t, k)) VL_OFF;
  VL_ELEMENT_VARIABLE(var);
  const RValue* v = var ? VariableCell(*var, k) : nullptr;
  if (!v || !v->IsReal()) VL_OFF;
  t[p->m_a] = v->Real();
  VL_NEXT;
}
i_element_l : {
  // Row and column, as the combined index would select them.
  int32_t row = 0, col = 0;
  auto index = [locals](uint8_t slot, int32_t& to) {
    const RValue* v = RealLocalIn(locals, slot);
    return v && WholeIndex(v->Real(), to);
  };
  if (p->m_c == kNoTemp) {
    if (p->m_b != kNoTemp && !index(p->m_b, col)) VL_OFF;
  } else if (!index(p->m_b, row) || !index(p->m_c, col)) {
    VL_OFF;
  }
  VL_ELEMENT_VARIABLE(var);
  if (!var || !ElementReal(*var, row, col, t[p->m_a])) VL_OFF;
  VL_NEXT;
}
i_add:
  t[p->m_a] = t[p->m_b] + t[p->m_c];
  VL_NEXT;
i_subtract:
  t[p->m_a] = t[p->m_b] - t[p->m_c];
  VL_NEXT;
i_multiply:
  t[p->m_a] = Multiply(t[p->m_b], t[p->m_c]);
  VL_NEXT;
i_divide:
  if (t[p->m_c] == 0) VL_OFF;
  t[p->m_a] = Divide(t[p->m_b], t[p->m_c]);
  VL_NEXT;
i_div:
  if (t[p->m_c] == 0) VL_OFF;
  t[p->m_a] = IntegerDivide(t[p->m_b], t[p->m_c]);
  VL_NEXT;
i_mod:
  if (t[p->m_c] == 0) VL_OFF;
  t[p->m_a] = Modulo(t[p->m_b], t[p->m_c]);
  VL_NEXT;
i_operator : {
  double result;
  if (!RealOperation(p->m_slot, t[p->m_b], t[p->m_c], result)) VL_OFF;
  t[p->m_a] = result;
  VL_NEXT;
}
i_add_k:
  t[p->m_a] = t[p->m_b] + p->m_k;
  VL_NEXT;
i_subtract_k:
  t[p->m_a] = t[p->m_b] - p->m_k;
  VL_NEXT;
i_multiply_k:
  t[p->m_a] = Multiply(t[p->m_b], p->m_k);
  VL_NEXT;
i_multiply_kw : {
  const double l = t[p->m_b];
  double product;
  t[p->m_a] = MultiplyWhole(l, p->m_k, product) ? product : Multiply(l, p->m_k);
  VL_NEXT;
}
i_divide_k:
  if (p->m_k == 0) VL_OFF;
  t[p->m_a] = Divide(t[p->m_b], p->m_k);
  VL_NEXT;
i_div_k:
  if (p->m_k == 0) VL_OFF;
  t[p->m_a] = IntegerDivide(t[p->m_b], p->m_k);
  VL_NEXT;
i_mod_k:
  if (p->m_k == 0) VL_OFF;
  t[p->m_a] = Modulo(t[p->m_b], p->m_k);
  VL_NEXT;
i_operator_k : {
  double result;
  if (!RealOperation(p->m_slot, t[p->m_b], p->m_k, result)) VL_OFF;
  t[p->m_a] = result;
  VL_NEXT;
}
#define VL_LOCAL(v)                                                                                          \
  const RValue* cell = RealLocalIn(locals, p->m_slot);                                                       \
  if (!cell) VL_OFF;                                                                                         \
  const double v = cell->Real()
i_add_lk : {
  VL_LOCAL(v);
  t[p->m_a] = v + p->m_k;
  VL_NEXT;
}
i_subtract_lk : {
  VL_LOCAL(v);
  t[p->m_a] = v - p->m_k;
  VL_NEXT;
}
i_multiply_lk : {
  VL_LOCAL(v);
  t[p->m_a] = Multiply(v, p->m_k);
  VL_NEXT;
}
i_multiply_lkw : {
  VL_LOCAL(v);
  double product;
  t[p->m_a] = MultiplyWhole(v, p->m_k, product) ? product : Multiply(v, p->m_k);
  VL_NEXT;
}
i_div_lk : {
  VL_LOCAL(v);
  if (p->m_k == 0) VL_OFF;
  t[p->m_a] = IntegerDivide(v, p->m_k);
  VL_NEXT;
}
i_mod_lk : {
  VL_LOCAL(v);
  if (p->m_k == 0) VL_OFF;
  t[p->m_a] = Modulo(v, p->m_k);
  VL_NEXT;
}
i_div_ki:
  t[p->m_a] = DivideByConstant(*p, t[p->m_b]);
  VL_NEXT;
i_mod_ki:
  t[p->m_a] = ModuloByConstant(*p, t[p->m_b]);
  VL_NEXT;
i_div_lki : {
  VL_LOCAL(l);
  t[p->m_a] = DivideByConstant(*p, l);
  VL_NEXT;
}
i_mod_lki : {
  VL_LOCAL(l);
  t[p->m_a] = ModuloByConstant(*p, l);
  VL_NEXT;
}
i_mod_ki_local : {
  const double v = ModuloByConstant(*p, t[p->m_b]);
  t[p->m_a] = v;
  RValue& cell = locals[p->m_slot].simplevalue;
  if (!cell.IsReal()) VL_NEXT; // the store that follows
  cell.ChangeReal(v);
  last = v;
  assigned = true;
  p += 2;
  goto * p->m_handler;
}
i_add_l : {
  VL_LOCAL(v);
  t[p->m_a] = v + t[p->m_a];
  VL_NEXT;
}
i_subtract_l : {
  VL_LOCAL(v);
  t[p->m_a] = v - t[p->m_a];
  VL_NEXT;
}
i_multiply_l : {
  VL_LOCAL(v);
  t[p->m_a] = Multiply(v, t[p->m_a]);
  VL_NEXT;
}
i_add_tl : {
  VL_LOCAL(v);
  t[p->m_a] = t[p->m_a] + v;
  VL_NEXT;
}
i_subtract_tl : {
  VL_LOCAL(v);
  t[p->m_a] = t[p->m_a] - v;
  VL_NEXT;
}
i_multiply_tl : {
  VL_LOCAL(v);
  t[p->m_a] = Multiply(t[p->m_a], v);
  VL_NEXT;
}
#undef VL_LOCAL
#define VL_ARGUMENT(v, slot)                                                                                 \
  const RValue& cell = Arguments[slot];                                                                      \
  if (!cell.IsReal()) VL_OFF;                                                                                \
  const double v = cell.Real()
i_add_ak : {
  VL_ARGUMENT(v, p->m_slot);
  t[p->m_a] = v + p->m_k;
  VL_NEXT;
}
i_subtract_ak : {
  VL_ARGUMENT(v, p->m_slot);
  t[p->m_a] = v - p->m_k;
  VL_NEXT;
}
i_unary : {
  const double v = t[p->m_b];
  switch (p->m_slot) {
  case OP_NOT: t[p->m_a] = IsTrue(v) ? 0 : 1; break;
  case OP_PLUS: t[p->m_a] = v; break;
  case OP_MINUS: t[p->m_a] = -v; break;
  case OP_BIT_NOT: t[p->m_a] = static_cast<double>(~RoundToInt64(v)); break;
  default: VL_OFF;
  }
  VL_NEXT;
}
i_jump:
  VL_GO(p->m_target);
i_jump_false:
  if (IsTrue(t[p->m_b]) == bool(p->m_a)) VL_GO(p->m_target);
  VL_NEXT;
i_jump_compare : {
  const int jumps = CompareJumps(*p, t[p->m_b], t[p->m_c]);
  if (jumps < 0) VL_OFF;
  if (jumps) VL_GO(p->m_target);
  VL_NEXT;
}
i_jump_compare_k : {
  const int jumps = CompareJumps(*p, t[p->m_b], p->m_k);
  if (jumps < 0) VL_OFF;
  if (jumps) VL_GO(p->m_target);
  VL_NEXT;
}
i_jump_compare_lk : {
  const RValue* cell = RealLocalIn(locals, p->m_b);
  if (!cell) VL_OFF;
  const int jumps = CompareJumps(*p, cell->Real(), p->m_k);
  if (jumps < 0) VL_OFF;
  if (jumps) VL_GO(p->m_target);
  VL_NEXT;
}
i_jump_compare_ak : {
  VL_ARGUMENT(v, p->m_b);
  const int jumps = CompareJumps(*p, v, p->m_k);
  if (jumps < 0) VL_OFF;
  if (jumps) VL_GO(p->m_target);
  VL_NEXT;
}
#undef VL_ARGUMENT
// A counted loop's step: the local in slot b moves by step.
#define VL_FOR_COUNT(v, step)                                                                                \
  RValue* cell = RealLocalIn(locals, p->m_b);                                                                \
  if (!cell) VL_OFF;                                                                                         \
  const double v = cell->Real() + (step);                                                                    \
  cell->ChangeReal(v);                                                                                       \
  last = v;                                                                                                  \
  assigned = true
// Its test: back to the body, on past the test instruction, or to that instruction when the
// comparison needs the operator's own rule.
#define VL_FOR_TEST(v)                                                                                       \
  const int jumps = CompareJumps(*p, v, p->m_k);                                                             \
  if (jumps > 0) VL_GO(p->m_target);                                                                         \
  if (jumps < 0) VL_NEXT;                                                                                    \
  p += 2;                                                                                                    \
  goto * p->m_handler
i_for_next : {
  VL_FOR_COUNT(v, p->m_c ? -1.0 : 1.0);
  VL_FOR_TEST(v);
}
i_for_less : {
  VL_FOR_COUNT(v, 1.0);
  // What CompareJumps decides for <, beyond the tolerance and at equality; the rest as there.
  const double d = v - p->m_k;
  if (d < -1e-12) VL_GO(p->m_target);
  if (d > 1e-12 || d == 0) {
    p += 2;
    goto * p->m_handler;
  }
  VL_FOR_TEST(v);
}
#undef VL_FOR_COUNT
#undef VL_FOR_TEST
i_local_add_k : {
  RValue* cell = RealLocalIn(locals, p->m_slot);
  if (!cell) VL_OFF;
  const double v = cell->Real() + p->m_k;
  cell->ChangeReal(v);
  last = v;
  assigned = true;
  VL_NEXT;
}
i_local_add : {
  RValue* cell = RealLocalIn(locals, p->m_slot);
  if (!cell) VL_OFF;
  const double v = cell->Real() + t[p->m_a];
  cell->ChangeReal(v);
  last = v;
  assigned = true;
  VL_NEXT;
}
i_local_subtract : {
  RValue* cell = RealLocalIn(locals, p->m_slot);
  if (!cell) VL_OFF;
  const double v = cell->Real() - t[p->m_a];
  cell->ChangeReal(v);
  last = v;
  assigned = true;
  VL_NEXT;
}
// The local var += the value v of its own kind, when it has been written: a text is appended in place,
// and reals add. Anything else goes on after the macro.
#define VL_ADD_TO_LOCAL(var, v)                                                                              \
  if ((var).ind && (var).simplevalue.IsString() && (v).IsString() && (var).simplevalue.AppendString(v)) {    \
    assigned = false;                                                                                        \
    lastcell = &(var).simplevalue;                                                                           \
    VL_NEXT;                                                                                                 \
  }                                                                                                          \
  if ((var).ind && (var).simplevalue.IsReal() && (v).IsReal()) {                                             \
    last = (var).simplevalue.Real() + (v).Real();                                                            \
    (var).simplevalue.ChangeReal(last);                                                                      \
    assigned = true;                                                                                         \
    VL_NEXT;                                                                                                 \
  }
i_local_append_k : {
  RVariable& var = locals[p->m_slot];
  VL_ADD_TO_LOCAL(var, p->m_node->value);
  VL_OFF;
}
i_local_add_v : {
  RVariable& var = locals[p->m_slot];
  const RValue& v = values[p->m_a];
  VL_ADD_TO_LOCAL(var, v);
  // Anything else as the tree walker combines: an unknown local, mixed kinds, a text too long.
  ++epoch;
  VL_RESULT;
  if (Combine(*p->m_node, RRef{SCOPE_LOCAL, p->m_node->children[0].ind, 0}, v) == EXEC_ERROR)
    return EXEC_ERROR;
  VL_NEXT;
}
i_local_add_local : {
  RVariable& var = locals[p->m_slot];
  const RVariable& from = locals[p->m_b];
  if (!from.ind) VL_OFF; // unknown, though it holds the empty string
  VL_ADD_TO_LOCAL(var, from.simplevalue);
  VL_OFF;
}
#undef VL_ADD_TO_LOCAL
i_store_local : {
  RVariable& var = locals[p->m_slot];
  var.ind = p->m_node->ind;
  var.simplevalue.SetReal(t[p->m_a]);
  last = t[p->m_a];
  assigned = true;
  VL_NEXT;
}
i_store_cell : {
  RValue* cell = p->m_node->run == RUN_SELF ? SelfCellHere(*p->m_node) : SimpleCell(*p->m_node);
  if (!cell) VL_OFF;
  cell->SetReal(t[p->m_a]);
  last = t[p->m_a];
  assigned = true;
  VL_NEXT;
}
i_combine_cell : {
  RValue* cell = p->m_node->run == RUN_SELF ? SelfCellHere(*p->m_node) : SimpleCell(*p->m_node);
  double v;
  if (!cell || !cell->IsReal() || !RealOperation(p->m_slot, cell->Real(), t[p->m_a], v)) VL_OFF;
  cell->ChangeReal(v);
  last = v;
  assigned = true;
  VL_NEXT;
}
i_cell_add : {
  RValue* cell = p->m_node->run == RUN_SELF ? SelfCellHere(*p->m_node) : SimpleCell(*p->m_node);
  if (!cell || !cell->IsReal()) VL_OFF;
  last = cell->Real() + t[p->m_a];
  cell->ChangeReal(last);
  assigned = true;
  VL_NEXT;
}
i_store_element : {
  int32_t k;
  if (!ElementIndex(*p, t, k)) VL_OFF;
  const RToken& n = *p->m_node;
  if (n.ind2 == SCOPE_LOCAL) ClaimLocal(locals[n.slot], n.ind);
  VL_ELEMENT_VARIABLE(var);
  if (!var) VL_OFF;
  var->ind = n.ind;
  VariableCellForWrite(*var, k).SetReal(t[p->m_a]);
  last = t[p->m_a];
  assigned = true;
  VL_NEXT;
}
i_return:
  r_result.SetReal(t[p->m_a]);
  return EXEC_EXIT;
i_value:
  ++epoch;
  frame.Make();
  if (!EvalAny(*p->m_node, values[p->m_a])) return EXEC_ERROR;
  VL_NEXT;
i_call:
  ++epoch;
  frame.Make();
  if (!(p->m_node->run == RUN_CALL_SCRIPT ? CallScriptNode(*p->m_node, values[p->m_a])
                                          : Call(*p->m_node, values[p->m_a])))
    return EXEC_ERROR;
  VL_NEXT;
i_call_reals:
  ++epoch;
  frame.Make();
  if (!CallScriptReals(*p->m_node, t + p->m_b, calls[p->m_slot], values[p->m_a])) return EXEC_ERROR;
  VL_NEXT;
i_call_reals_t:
  ++epoch;
  if (!CallScriptReals(*p->m_node, t + p->m_b, calls[p->m_slot], returned)) return EXEC_ERROR;
  if (!returned.IsReal()) {
    frame.Make();
    values[p->m_c] = std::move(returned);
    VL_OFF;
  }
  t[p->m_a] = returned.Real();
  VL_NEXT;
i_value_binary : {
  const RToken& n = *p->m_node;
  RValue& l = values[p->m_a];
  const RValue& r = values[p->m_b];
  double result;
  if (l.IsReal() && r.IsReal() && RealOperation(n.ind, l.Real(), r.Real(), result))
    l.SetReal(result);
  else if (!BinaryOperation(r_code, n.children[1].position, n.ind, r, l))
    return EXEC_ERROR;
  VL_NEXT;
}
i_value_return:
  assigned = false;
  lastcell = nullptr;
  r_result = std::move(values[p->m_a]);
  return EXEC_EXIT;
i_value_local : {
  RVariable& var = locals[p->m_slot];
  var.ind = p->m_node->ind;
  var.simplevalue = values[p->m_a];
  assigned = false;
  lastcell = nullptr;
  r_result = std::move(values[p->m_a]);
  VL_NEXT;
}
i_value_temps:
  frame.Make();
  for (int32_t i = 0; i < p->m_c; ++i) values[i].SetReal(t[p->m_b + i]);
  VL_GO(p->m_target);
i_repeat_start : {
  ++epoch;
  VL_RESULT;
  if (!RepeatCount(*p->m_node, t[p->m_b])) return EXEC_ERROR;
  t[p->m_a] = 0;
  VL_NEXT;
}
i_repeat_next:
  if (!(t[p->m_a] < t[p->m_b])) VL_GO(p->m_target);
  t[p->m_a] += 1;
  VL_NEXT;
i_switch : {
  const double v = t[p->m_a];
  for (const RCaseEntry& entry : machine.m_cases[size_t(p->m_slot)])
    if (entry.ce_default || (entry.ce_real && entry.ce_label == v)) VL_GO(entry.ce_target);
  VL_GO(p->m_target);
}
i_statement : {
  ++epoch;
  VL_RESULT;
  const int result = Exec(*p->m_node);
  if (result == EXEC_NORMAL) VL_NEXT;
  if (result == EXEC_BREAK && p->m_target >= 0) VL_GO(p->m_target);
  if (result == EXEC_CONTINUE && p->m_off >= 0) VL_GO(p->m_off);
  return result;
}
i_with : {
  ++epoch;
  VL_RESULT;
  const int32_t body = p->m_slot;
  const int result = StackUsed() > kMachineWithStack
                         ? With(*p->m_node)
                         : WithEach(*p->m_node, [this, &machine, body] { return Machine(machine, body); });
  if (result == EXEC_NORMAL) VL_NEXT;
  if (result == EXEC_BREAK && p->m_target >= 0) VL_GO(p->m_target);
  if (result == EXEC_CONTINUE && p->m_off >= 0) VL_GO(p->m_off);
  return result;
}
i_condition : {
  ++epoch;
  VL_RESULT;
  const int taken = Truth(*p->m_node, p->m_a ? "Boolean expression expected" : "Expression expected");
  if (taken < 0) return EXEC_ERROR;
  VL_GO(taken ? p->m_off : p->m_target);
}
i_end:
  VL_RESULT;
  return p->m_slot;
#undef VL_NEXT
#undef VL_GO
#undef VL_OFF
#undef VL_RESULT
#undef VL_ELEMENT_VARIABLE
}

[[gnu::always_inline]] inline bool RunBlock(CInstance* self, CInstance* other, CVariableList* selfvars,
                                            const CCode& code, RValue& result) {
  ErrorPending = false;
  ErrorText.clear();
  const RNested nested;
  CRun run(self, other, selfvars, code, result);
  return (code.i_machine ? run.Machine(*code.i_machine) : run.ExecRoot(code.Root())) != EXEC_ERROR;
}

bool Run(CInstance* self, CInstance* other, CVariableList* selfvars, const CCode& code, RValue& result) {
  ErrorPending = false;
  ErrorText.clear();
  if (!code.i_compiled) {
    RecordError(code, 1, "Internal Error: Executing non-compiled code.");
    return false;
  }
  if (code.i_kind == CCode::kConstant) {
    result = code.i_value;
    return true;
  }
  if (!self || !other || !Host) {
    RecordError(code, 1, "Internal Error: Executing code for nil instance.");
    return false;
  }
  if (--LoopsLeft < 0) [[unlikely]] {
    RecordError(code, 1, kRanTooLong);
    return false;
  }
  if (!RoomToNest()) {
    RecordError(code, 1, "Script calls are nested too deeply.");
    return false;
  }
  if (!selfvars) selfvars = &Host->Variables(*self);
  const RToken& root = code.Root();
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

} // namespace

void SetCodeHost(CCodeHost* host) {
  Host = host;
}
CCodeHost& CodeHost() {
  return *Host;
}
bool HasCodeHost() {
  return Host != nullptr;
}

bool RunCode(CInstance* self, CInstance* other, const CCode& code, RValue& result) {
  return Run(self, other, nullptr, code, result);
}

bool RunCode(CInstance* self, CInstance* other, CVariableList& selfvars, const CCode& code, RValue& result) {
  return Run(self, other, &selfvars, code, result);
}

bool EnterNestedCall() {
  if (--LoopsLeft < 0 || !RoomToNest()) return false;
  ++RunDepth;
  return true;
}

void SetRunStackBudget(size_t bytes) {
  StackBudget = bytes;
}

void SetLoopBudget(int64_t n) {
  LoopsLeft = n < 0 ? INT64_MAX : n;
}

bool LoopBudgetSpent() {
  return LoopsLeft < 0;
}

void LeaveNestedCall() {
  --RunDepth;
}

bool ReadVariableOf(int32_t scope, int32_t id, int32_t k, RValue& value) {
  int32_t slot = 0;
  return Host && (scope == SCOPE_ALL || scope >= 0) && ReadOf(RRef{scope, id, k}, slot, value);
}

bool WriteVariableOf(int32_t scope, int32_t id, int32_t k, const RValue& value) {
  int32_t slot = 0;
  return Host && (scope == SCOPE_ALL || scope >= 0) && WriteOf(RRef{scope, id, k}, slot, value);
}

bool RunCodeOrError(CInstance* self, CInstance* other, const CCode& code, RValue& result) {
  if (RunCode(self, other, code, result)) return true;
  result = RValue(std::string_view("ERROR"));
  return false;
}

} // namespace vl
