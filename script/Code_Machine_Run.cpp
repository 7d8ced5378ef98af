// The instruction machine: runs a program's instruction form (Code_Machine), one threaded dispatch
// per instruction, handing steps off the real path back to the tree walker.
#include "script/Code_Run.h"

namespace vl::detail {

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
  const RValue& v = Arguments()[p->m_slot];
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
  const RValue& cell = Arguments()[slot];                                                                    \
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

} // namespace vl::detail
