// The tree walker: runs a program's checked tree node by node, and what the instruction machine
// hands back to it (statements it does not compile, steps that leave the real path).
#include "script/Code_Run.h"

namespace vl::detail {

// The general path for an index that WholeIndex turned down: the value must be a real, and it is
// rounded before the range checks, so 2.6 becomes 3 and -0.4 becomes 0, while -1 and anything at
// or beyond kArrayRow fail with a message.
bool CRun::IndexValue(const RValue& v, int32_t position, int32_t& index) {
  if (!v.IsReal()) return Fail(position, "Wrong type of array index");
  int64_t i = RoundToInt64(v.Real());
  if (i < 0) return Fail(position, "Negative array index");
  if (i >= kArrayRow) return Fail(position, "Array index >= 32000");
  index = static_cast<int32_t>(i);
  return true;
}

// Works out a pure tree as a double. Leaves that are missing or hold no real go through RealIn,
// which sets r_off and gives 0. Each step keeps going after r_off is set, and Real then throws the
// number away, so a leaf that leaves the path only needs to give some value.
double CRun::RealOf(const RToken& n) {
  switch (n.run) {
  case RUN_CONSTANT: return RealIn(&n.value);
  case RUN_LOCAL: return RealIn(LocalCell(n));
  case RUN_ARGUMENT: return RealIn(&Arguments()[n.slot]);
  case RUN_SELF:
  case RUN_SELF_ONLY:
  case RUN_GLOBAL: return RealIn(SimpleCell(n));
  case RUN_VARIABLE: return RealElement(n);
  case RUN_UNARY: {
    const double v = Operand(Child(n, 0));
    switch (n.ind) {
    // Not gives 1 for a false operand and 0 for a true one.
    case OP_NOT: return IsTrue(v) ? 0 : 1;
    case OP_PLUS: return v;
    case OP_MINUS: return -v;
    case OP_BIT_NOT: return static_cast<double>(~RoundToInt64(v));
    default: return Off();
    }
  }
  default: break;
  }
  // Both operands are read before the operator is chosen, so and and or do not skip their right
  // side on this path.
  const double l = Operand(Child(n, 0)), r = Operand(Child(n, 1));
  double out = 0;
  switch (n.run) {
  case RUN_ADD: return l + r;
  case RUN_SUBTRACT: return l - r;
  case RUN_MULTIPLY: return Multiply(l, r);
  // RealOperation turns down the cases the general path must report, such as a division by zero,
  // so these leave the path and are not given a made-up result.
  case RUN_DIVIDE: return RealOperation(OP_DIVIDE, l, r, out) ? out : Off();
  case RUN_DIV: return RealOperation(OP_DIV, l, r, out) ? out : Off();
  case RUN_MOD: return RealOperation(OP_MOD, l, r, out) ? out : Off();
  case RUN_LESS: return RealOperation(OP_LESS, l, r, out) ? out : Off();
  case RUN_LESS_EQUAL: return RealOperation(OP_LESS_EQUAL, l, r, out) ? out : Off();
  case RUN_EQUAL: return RealOperation(OP_EQUAL2, l, r, out) ? out : Off();
  case RUN_NOT_EQUAL: return RealOperation(OP_NOT_EQUAL, l, r, out) ? out : Off();
  case RUN_GREATER_EQUAL: return RealOperation(OP_GREATER_EQUAL, l, r, out) ? out : Off();
  case RUN_GREATER: return RealOperation(OP_GREATER, l, r, out) ? out : Off();
  // The bool becomes 1 or 0.
  case RUN_AND: return IsTrue(l) && IsTrue(r);
  case RUN_OR: return IsTrue(l) || IsTrue(r);
  default: return RealOperation(n.ind, l, r, out) ? out : Off();
  }
}

// An element read as a real with a constant scope. Child 0 is the scope, so itemnumb > 1 means one
// index and > 2 means two. The two indices combine row-major: [2, 5] reaches cell 2 * kArrayRow +
// 5. A missing variable or cell leaves the path.
double CRun::RealElement(const RToken& n) {
  const int32_t i = n.itemnumb > 1 ? RealIndex(Child(n, 1)) : 0;
  const int32_t j = n.itemnumb > 2 ? RealIndex(Child(n, 2)) : 0;
  const RVariable* var = ElementVariable(n);
  return var ? RealIn(VariableCell(*var, n.itemnumb > 2 ? i * kArrayRow + j : i)) : Off();
}

// Resolves a variable node into owner scope, identifier and combined index. A simple variable
// keeps its constant scope and index 0. A computed scope is child 0, which must be a real and is
// rounded to int32. The indices are taken in order, so a[1, 2] gives k = kArrayRow + 2. It returns
// false only after a message has been reported.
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

// Finds and copies the value without reporting. False means no owner held the variable, and Read
// turns that into Unknown's result.
bool CRun::ReadOwner(const RRef& ref, const RToken& node, RValue& out) {
  switch (ref.scope) {
  case SCOPE_UNQUALIFIED:
    // An unqualified name goes to the global list only once a globalvar statement has declared it
    // (ExecGlobalVar).
    if (IsGlobalDeclared(ref.id)) return ReadList(GlobalVariables(), ref, node.slot, out);
    return ReadInstance(r_self, *r_selfvars, ref, node.slot, out);
  case SCOPE_SELF: return ReadInstance(r_self, *r_selfvars, ref, node.slot, out);
  case SCOPE_LOCAL: {
    // A constant local scope names the declared slot. A scope computed to be local looks the local
    // up by identifier and never creates one on a read.
    RVariable* var = node.ind2 == SCOPE_LOCAL ? Local(node.slot) : FindLocal(ref.id, false);
    const RValue* cell = var ? VariableCell(*var, ref.k) : nullptr;
    if (cell) out = *cell;
    return cell != nullptr;
  }
  case SCOPE_GLOBAL: return ReadList(GlobalVariables(), ref, node.slot, out);
  case SCOPE_OTHER: return ReadInstance(r_other, Host()->Variables(*r_other), ref, node.slot, out);
  case SCOPE_NOONE: return false;
  default: break;
  }
  // Every other scope value, such as all, an object index or an instance id, is handled by ReadOf.
  return ReadOf(ref, node.slot, out);
}

bool CRun::Read(const RRef& ref, const RToken& node, RValue& out) {
  return ReadOwner(ref, node, out) || Unknown(ref, node, out);
}

// Either the real 0, when uninitialized variables read as zero, or a message that adds the
// out-of-bounds words only when the combined index is above 0.
bool CRun::Unknown(const RRef& ref, const RToken& node, RValue& out) {
  if (TreatUninitializedAsZero()) {
    out = RValue();
    return true;
  }
  std::string message = "Unknown variable " + VariableName(ref.id);
  if (ref.k > 0) message += " or array index out of bounds";
  return Fail(node.position, message);
}

// Mirrors ReadOwner, but a write to a local always succeeds. A local reached through a computed
// scope is created if needed. A write to noone returns false, and callers report that as an
// assignment that cannot be made.
bool CRun::Write(const RRef& ref, const RToken& node, const RValue& value) {
  switch (ref.scope) {
  case SCOPE_UNQUALIFIED:
    if (IsGlobalDeclared(ref.id)) {
      WriteList(GlobalVariables(), ref, node.slot, value);
      return true;
    }
    return WriteInstance(r_self, *r_selfvars, ref, node.slot, value);
  case SCOPE_SELF: return WriteInstance(r_self, *r_selfvars, ref, node.slot, value);
  case SCOPE_LOCAL: {
    RVariable* var = node.ind2 == SCOPE_LOCAL ? &r_localvars[node.slot] : FindLocal(ref.id, true);
    // ClaimLocal turns an unwritten local, the empty string, into the real 0 before one element is
    // written, so the new variable holds what a new variable holds.
    ClaimLocal(*var, ref.id);
    VariableCellForWrite(*var, ref.k) = value;
    return true;
  }
  case SCOPE_GLOBAL: WriteList(GlobalVariables(), ref, node.slot, value); return true;
  case SCOPE_OTHER: return WriteInstance(r_other, Host()->Variables(*r_other), ref, node.slot, value);
  case SCOPE_NOONE: return false;
  default: return WriteOf(ref, node.slot, value);
  }
}

// Arguments are evaluated left to right straight into CArguments, whose Add has no bound, so
// itemnumb must not exceed kMaxArguments. A built-in routine's return value is not looked at: once
// found, the call counts as done.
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
  // Extension functions are numbered from kFirstExtensionFunction, and the host receives the
  // offset from it.
  return Host()->CallExtension(n.ind - kFirstExtensionFunction, r_self, r_other, argc, args, out);
}

// The arguments go straight into the callee's slots, and the script runs for the same instances
// without going through the host again.
bool CRun::CallScriptNode(const RToken& n, RValue& out) {
  // An argument that fails to evaluate ends the call before the frame is entered.
  CArgumentFrame frame;
  for (int32_t i = 0; i < n.itemnumb; ++i)
    if (!EvalAny(Child(n, i), frame.Slot(i))) return false;
  return RunScript(n, frame, out);
}

// The usual call of a script with instructions: its slots are claimed, filled and made current here,
// and its instructions run in a run of its own, without the entry checks that cannot fail.
bool CRun::CallScriptReals(const RToken& n, const double* args, RCallCache& callee, RValue& out) {
  // The callee's code and name are looked up once per outermost run and kept in callee. Only
  // scripts with an instruction form are kept; the rest get null and take RunScript. Each call
  // spends one unit of the loop budget.
  const int32_t argc = n.itemnumb;
  if (callee.cc_run != OutermostRun()) [[unlikely]] {
    const int32_t index = n.ind - kFirstScriptFunction;
    const CScriptTable* const table = Host()->h_scripts;
    const CCode* const code = table ? CompiledCode(*table, index) : nullptr;
    callee.cc_run = OutermostRun();
    callee.cc_code = code && code->i_machine ? code : nullptr;
    callee.cc_name = callee.cc_code ? std::string_view(table->Name(index)) : std::string_view();
  }
  const CCode* const code = callee.cc_code;
  if (--LoopsLeft < 0) [[unlikely]]
    return Fail(n.position, kRanTooLong);
  // Any case that needs a check or a message goes through RunScript: no instruction form, the
  // depth limit, the stack (looked at every eighth level) or a strict argument count that differs.
  if (!code || RunDepth() >= kMaxRunDepth || StackSpentAt(RunDepth()) ||
      (StrictArgumentCount() && argc != code->i_Args)) {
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
      // These members are read from the current argument state when saved is built, before the
      // assignments below replace it. The destructor puts all of it back, and undoes the depth
      // increment, also when an exception leaves the block.
      RValue* s_arguments = Arguments();
      int32_t s_count = ArgumentCount(), s_written = ArgumentsWritten();
      const char* s_name = CurrentScriptName().data();
      size_t s_length = CurrentScriptName().size();
      RValue* s_slots;
      ~RSaved() {
        detail::ReleaseArgumentFrame(s_slots, ArgumentsWritten());
        Arguments() = s_arguments;
        ArgumentCount() = s_count;
        ArgumentsWritten() = s_written;
        CurrentScriptName() = std::string_view(s_name, s_length);
        --RunDepth();
      }
    } saved{.s_slots = slots};
    Arguments() = slots;
    ArgumentCount() = ArgumentsWritten() = argc;
    CurrentScriptName() = std::string_view(name.data(), name.size());
    out = RValue();
    ErrorPending() = false;
    if (!ErrorText().empty()) ErrorText().clear();
    // Raised after saved exists, so the decrement in its destructor pairs with this increment.
    ++RunDepth();
    CRun run(r_self, r_other, r_selfvars, *code, out);
    result = run.Machine(*code->i_machine);
  }
  // A failed body gives the string ERROR as its value, and EndScriptCall decides what the failure
  // reports.
  if (result != EXEC_ERROR) return true;
  out = RValue(std::string_view("ERROR"));
  return EndScriptCall(false, name, *code, true, argc);
}

// The general script call. A script with no entry returns false here without a message. RunBlock
// is used only when Run's checks are known to pass: compiled plain code with a block root, below
// the depth limit and within the stack budget.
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
                          RunDepth() < kMaxRunDepth && !StackSpentAt(RunDepth())
                      ? RunBlock(r_self, r_other, r_selfvars, *code, out)
                      : Run(r_self, r_other, r_selfvars, *code, out);
  // The argument count is checked after the body has run. A count that differs, or a failed body,
  // is handed to EndScriptCall with ok.
  if (ok && (!StrictArgumentCount() || argc == code->i_Args)) return true; // the usual outcome
  if (!ok) out = RValue(std::string_view("ERROR"));
  return EndScriptCall(ok, name, *code, true, argc);
}

// A stored cell is copied out. When none is found, the name has not been written yet, and Unknown
// gives 0 or a message.
bool CRun::EvalSimple(const RToken& n, RValue& out) {
  if (const RValue* cell = SimpleCell(n)) {
    out = *cell;
    return true;
  }
  return Unknown(RRef{n.ind2, n.ind, 0}, n, out);
}

// VariableValue gives either a stored cell or out itself after a read into it, and only a cell
// needs copying.
bool CRun::EvalVariable(const RToken& n, RValue& out) {
  const RValue* v = VariableValue(n, out);
  if (v && v != &out) out = *v;
  return v != nullptr;
}

// The operand is evaluated into out and then changed in place, with any message placed at the
// operand.
bool CRun::EvalUnary(const RToken& n, RValue& out) {
  const RToken& operand = Child(n, 0);
  return Eval(operand, out) && UnaryOperation(r_code, operand.position, n.ind, out);
}

// Two reals read in place combine at once; anything else takes the general path.
template <int32_t OP>
bool CRun::EvalBinary(const RToken& n, RValue& out) {
  // Three tiers, cheapest first: the pure real path, then two reals read in place, then
  // EvalOperands. A template OP saves reading the operator from the node. When RealOperation turns
  // the reals down, for example a division by zero, EvalOperands repeats the reads and reports.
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

// When the right operand is a constant or a simple variable, reading it cannot write, so the left
// value may stay a pointer into its cell. Otherwise the left is copied into out first, since
// evaluating the right, a call for instance, could write the variable that pointer names. The left
// is always evaluated before the right.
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
    // BinaryOperation takes its left operand in out and leaves the result there.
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

// A simple variable whose owner is not a stored list goes through Read with index 0.
bool CRun::EvalOwned(const RToken& n, RValue& out) {
  return Read(RRef{n.ind2, n.ind, 0}, n, out);
}

bool CRun::NoExpression(const RToken& n) {
  return Fail(n.position, "(Sub-)expression expected.");
}

// Each kind has its own function, so that the common ones pay for nothing the others need, and
// the dispatch itself needs no stack frame.
bool CRun::Eval(const RToken& n, RValue& out) {
  // Each run kind has its own handler; an unknown kind gets the expression-expected message.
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

// The reference is resolved before the value is evaluated, so a target's index expressions are
// evaluated first. The value goes into r_result, which holds the value of the statement.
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
  // A compound target is combined as old value op new value: with x = 10, x -= 3 computes 10 - 3
  // and stores 7.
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

// The general compound assignment. The current value is read into r_result, and a variable not
// found yet is 0 or an error, as Unknown decides. It is combined with value on the right, then
// written back through Write, which may create the variable.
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

// A declared local assigned as a whole: setting ind marks it written, and no ClaimLocal is needed
// since the whole value is replaced.
int CRun::AssignLocal(const RToken& n) {
  const RToken& target = Child(n, 0);
  if (!EvalAny(Child(n, 1), r_result)) return EXEC_ERROR;
  RVariable& var = r_localvars[target.slot];
  var.ind = target.ind;
  var.simplevalue = r_result;
  return EXEC_NORMAL;
}

// Succeeds only for a variable marked settable with a setter that accepts the value in r_result.
int CRun::SetBuiltin(const RToken& n, const RBuiltinVariable* var) {
  if (var && var->b_settable && var->b_setter && var->b_setter(r_self, 0, r_result)) return EXEC_NORMAL;
  return FailCode(n.position, "Cannot assign to the variable");
}

int CRun::AssignBuiltin(const RToken& n) {
  if (!EvalAny(Child(n, 1), r_result)) return EXEC_ERROR;
  return SetBuiltin(n, GetBuiltinVariable(Child(n, 0).ind));
}

// The value is evaluated before the getter reads the current value. A built-in without a getter
// reads as Unknown decides, and an unknown variable still fails at SetBuiltin after combining.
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

// A written local holding a real is updated in its slot. An unwritten local, or a value that is no
// real, goes through Combine, where reading an unwritten local ends in Unknown.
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

// Child 1 is the body, run once for each instance WithEach makes self.
int CRun::With(const RToken& n) {
  return WithEach(n, [this, &n] { return Exec(Child(n, 1)); });
}

// The value is evaluated once. The labels are then scanned in order until the first matching case
// or the first default, whichever comes first, so a default placed before a matching case wins.
// Labels that are not constants are evaluated only until then.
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
  // The statements run from just after the chosen label and fall through later labels. With no
  // match and no default, start is itemnumb and nothing runs. Break ends the switch, and any other
  // code, continue included, passes on to the enclosing code.
  for (int32_t i = start + 1; i < n.itemnumb; ++i) {
    const RToken& s = Child(n, i);
    if (s.kind == NODE_CASE || s.kind == NODE_DEFAULT) continue;
    int code = Exec(s);
    if (code == EXEC_BREAK) return EXEC_NORMAL;
    if (code != EXEC_NORMAL) return code;
  }
  return EXEC_NORMAL;
}

// Returns -1 after an evaluation error, or after the given message when the value is no real.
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

// Stops at the first statement that gives anything but normal and passes that code on, such as
// break, continue, exit or error.
int CRun::ExecBlock(const RToken& n) {
  for (int32_t i = 0; i < n.itemnumb; ++i)
    if (int code = Exec(Child(n, i)); code != EXEC_NORMAL) return code;
  return EXEC_NORMAL;
}

// Child 2, the else branch, is optional.
int CRun::ExecIf(const RToken& n) {
  const int taken = Truth(Child(n, 0), "Expression expected");
  if (taken < 0) return EXEC_ERROR;
  if (taken) return Exec(Child(n, 1));
  return n.itemnumb > 2 ? Exec(Child(n, 2)) : EXEC_NORMAL;
}

// One unit of the loop budget is spent before each test of the condition. Continue goes on to the
// next test, break ends the loop normally, and exit or error is passed on.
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

// The body runs first and the loop ends once the condition is true, the reverse of while.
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

// Children are init, condition, step and body. Continue still runs the step. If the init or the
// step gives any code but normal, the loop ends with that code.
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

// The count is evaluated once and rounded, so 2.5 with the usual rounding gives 3 passes, and a
// count of 0 or below runs the body no times.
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

// The call's value becomes the value of the statement.
int CRun::ExecCall(const RToken& n) {
  const bool ok = n.run == RUN_CALL_SCRIPT ? CallScriptNode(n, r_result) : Call(n, r_result);
  return ok ? EXEC_NORMAL : EXEC_ERROR;
}

// Return and exit both end the run with EXEC_EXIT; return first puts its value in r_result.
int CRun::ExecReturn(const RToken& n) {
  return EvalAny(Child(n, 0), r_result) ? EXEC_EXIT : EXEC_ERROR;
}

// Declaring takes effect at run time: from then on, unqualified names with these identifiers reach
// the global list.
int CRun::ExecGlobalVar(const RToken& n) {
  for (int32_t i = 0; i < n.itemnumb; ++i) DeclareGlobal(Child(n, i).ind);
  return EXEC_NORMAL;
}

// Switch skips its own case and default nodes, so this is reached only by labels outside a switch.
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
  // Declared locals already exist, made when the run was built, so a var statement does nothing.
  case RUN_VAR: return EXEC_NORMAL;
  case RUN_GLOBALVAR: return ExecGlobalVar(n);
  }
}

} // namespace vl::detail
