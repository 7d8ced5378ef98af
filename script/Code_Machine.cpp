#include "script/Code_Machine.h"

#include "script/Code_Exec.h"
#include "script/Code_Main.h"
#include "script/Code_Operator.h"
#include "script/Code_Token.h"
#include "script/Variable_Class.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace vl {

namespace {

// Comparisons as the orders (bit 0 less, bit 1 equal, bit 2 greater) that make them true.
int32_t CompareMask(int32_t op) {
  switch (op) {
  case OP_LESS: return 1;
  case OP_LESS_EQUAL: return 3;
  case OP_EQUAL:
  case OP_EQUAL2: return 2;
  case OP_NOT_EQUAL: return 5;
  case OP_GREATER_EQUAL: return 6;
  case OP_GREATER: return 4;
  default: return 0;
  }
}

bool IsRealConstant(const RToken& n) {
  return n.run == RUN_CONSTANT && n.value.IsReal();
}

// A whole real constant that converts to a 64-bit integer.
bool WholeConstant(const RToken& n) {
  return IsRealConstant(n) && static_cast<double>(TruncateOrMin(n.value.Real())) == n.value.Real();
}

bool WholeDivisor(const RToken& n) {
  if (!IsRealConstant(n)) return false;
  const double d = n.value.Real();
  return d >= 1 && d < 0x1p31 && double(int32_t(d)) == d;
}

// A variable reference whose cells the machine reaches: a constant scope that names a list of
// stored variables.
bool StoredElement(const RToken& n) {
  if (n.run != RUN_VARIABLE || n.itemnumb > 3) return false;
  if (n.ind2 == SCOPE_LOCAL) return true;
  return (n.ind2 == SCOPE_SELF || n.ind2 == SCOPE_UNQUALIFIED || n.ind2 == SCOPE_GLOBAL) &&
         n.ind >= kFirstUserVariable;
}

class CMachineCompiler {
public:
  explicit CMachineCompiler(const CCode& code) : c_code(code), c_calls(code.i_token.size()) {
    // Children follow their parents in the array.
    for (size_t i = c_calls.size(); i-- > 0;) {
      const RToken& n = code.i_token[i];
      bool calls = IsCall(n);
      for (int32_t c = 0; c < n.itemnumb && !calls; ++c) calls = c_calls[size_t(n.items + c)];
      c_calls[i] = calls;
    }
  }

  std::shared_ptr<const RMachine> Compile() {
    auto machine = std::make_shared<RMachine>();
    c_machine = machine.get();
    Statement(c_code.Root());
    Emit(MI_END).m_slot = EXEC_NORMAL;
    // The cold part (the tree walker's entries) follows the code that usually runs.
    const int32_t hot = int32_t(c_hot.size());
    auto place = [hot](int32_t& at) {
      if (at <= -2) at = hot + (-at - 2);
    };
    for (std::vector<RInstruction>* part : {&c_hot, &c_cold})
      for (RInstruction& in : *part) {
        place(in.m_target);
        place(in.m_off);
      }
    machine->m_code = std::move(c_hot);
    machine->m_code.insert(machine->m_code.end(), c_cold.begin(), c_cold.end());
    return machine;
  }

private:
  // A place in the hot code, bound once; jumps to it before then are noted and set on binding.
  struct RUse {
    bool u_cold;
    int32_t u_index;
    bool u_off; // the m_off field, else m_target
  };
  struct RLabel {
    int32_t l_at = -1;
    std::vector<RUse> l_uses;
  };
  // Where the value form of a part of an expression begins and ends in the cold code.
  struct RSpan {
    const RToken* s_node;
    int32_t s_begin, s_end;
  };
  // The targets of break and continue (a switch has no continue of its own).
  struct RContext {
    RLabel* x_break;
    RLabel* x_continue;
  };

  RInstruction& At(const RUse& use) { return (use.u_cold ? c_cold : c_hot)[size_t(use.u_index)]; }
  void Set(const RUse& use, int32_t value) { (use.u_off ? At(use).m_off : At(use).m_target) = value; }
  void Use(RLabel* label, bool cold, int32_t index, bool off) {
    const RUse use{cold, index, off};
    if (!label) {
      Set(use, -1);
    } else if (label->l_at >= 0) {
      Set(use, label->l_at);
    } else {
      label->l_uses.push_back(use);
    }
  }
  void Bind(RLabel& label) {
    label.l_at = int32_t(c_hot.size());
    for (const RUse& use : label.l_uses) Set(use, label.l_at);
    label.l_uses.clear();
  }
  RLabel* Break() { return c_contexts.empty() ? nullptr : c_contexts.back().x_break; }
  RLabel* Continue() {
    for (auto it = c_contexts.rbegin(); it != c_contexts.rend(); ++it) {
      if (it->x_continue) return it->x_continue;
      if (!it->x_break) return nullptr; // the body of a with ends its own run
    }
    return nullptr;
  }

  RInstruction& Emit(uint8_t op) {
    RInstruction& in = c_hot.emplace_back();
    in.m_op = op;
    in.m_off = c_off;
    return in;
  }
  int32_t Here() const { return int32_t(c_hot.size()); }
  int32_t Last() const { return int32_t(c_hot.size()) - 1; }

  // The tree walker runs the statement; its break and continue go to the enclosing targets.
  void Tree(const RToken& n, bool cold) {
    std::vector<RInstruction>& part = cold ? c_cold : c_hot;
    RInstruction& in = part.emplace_back();
    in.m_op = MI_STATEMENT;
    in.m_node = &n;
    const int32_t index = int32_t(part.size()) - 1;
    Use(Break(), cold, index, false);
    Use(Continue(), cold, index, true);
  }
  // Starts a statement that runs here and hands itself to the tree walker when a step leaves the
  // real path: the steps emitted until EndNative go there, and the walker goes on after them.
  void BeginNative(const RToken& n) {
    c_entry = int32_t(c_cold.size());
    Tree(n, true);
    c_cold.emplace_back().m_op = MI_JUMP;
    c_off = -(c_entry + 2);
  }
  void EndNative() {
    c_cold[size_t(c_entry) + 1].m_target = Here();
    c_off = -1;
  }

  // Temporaries a pure expression needs from its destination on, or -1 when the machine cannot
  // compute it.
  int32_t Need(const RToken& n) const {
    if (!n.pure) return -1;
    switch (n.run) {
    case RUN_CONSTANT: return n.value.IsReal() ? 1 : -1;
    case RUN_LOCAL:
    case RUN_ARGUMENT:
    case RUN_SELF:
    case RUN_SELF_ONLY:
    case RUN_GLOBAL: return 1;
    case RUN_VARIABLE: {
      if (!StoredElement(n)) return -1;
      int32_t need = 1;
      for (int32_t i = 1; i < n.itemnumb; ++i) {
        const int32_t sub = Need(n.children[i]);
        if (sub < 0) return -1;
        need = std::max(need, i - 1 + sub);
      }
      return need;
    }
    case RUN_UNARY: return Need(n.children[0]);
    default: break;
    }
    if (n.run < RUN_BINARY || n.run > RUN_OR) return -1;
    const auto [first, second] = Operands(n);
    const int32_t left = Need(*first);
    if (left < 0) return -1;
    if (IsRealConstant(*second)) return left;
    const int32_t right = Need(*second);
    return right < 0 ? -1 : std::max(left, 1 + right);
  }
  // The operands of a binary node in the order they are computed: + and * take a constant left
  // operand as the right one, which gives the same bits and reads nothing else.
  static std::pair<const RToken*, const RToken*> Operands(const RToken& n) {
    const RToken* left = &n.children[0];
    const RToken* right = &n.children[1];
    if ((n.ind == OP_PLUS || n.ind == OP_TIMES) && IsRealConstant(*left) && !IsRealConstant(*right))
      std::swap(left, right);
    return {left, right};
  }
  bool Fits(const RToken& n, int32_t dest) {
    const int32_t need = Need(n);
    if (need < 0 || dest + need > kMachineTemps) return false;
    return true;
  }

  static bool IsCall(const RToken& n) { return n.run >= RUN_CALL_BUILTIN && n.run <= RUN_CALL_EXTENSION; }
  bool HasCall(const RToken& n) const { return c_calls[size_t(&n - c_code.i_token.data())]; }
  // Value temporaries an expression with calls takes: its calls and the operators joining them
  // run here, anything else as one evaluation of the tree walker. -1 when it has no call.
  int32_t ValueNeed(const RToken& n) const {
    if (IsCall(n)) return 1;
    if (n.run >= RUN_BINARY && n.run <= RUN_OR && HasCall(n)) {
      const int32_t left = ValueNeed(n.children[0]), right = ValueNeed(n.children[1]);
      return std::max(left < 0 ? 1 : left, 1 + (right < 0 ? 1 : right));
    }
    return HasCall(n) ? 1 : -1;
  }
  bool ValuesFit(const RToken& n) {
    const int32_t need = ValueNeed(n);
    if (need < 0 || need > kMachineValues) return false;
    c_machine->m_values = std::max(c_machine->m_values, need);
    return true;
  }
  void Values(const RToken& n, int32_t v) {
    if (n.run >= RUN_BINARY && n.run <= RUN_OR && HasCall(n)) {
      Values(n.children[0], v);
      Values(n.children[1], v + 1);
      RInstruction& in = Emit(MI_VALUE_BINARY);
      in.m_node = &n;
      in.m_a = uint8_t(v);
      in.m_b = uint8_t(v + 1);
      return;
    }
    if (n.run == RUN_CALL_SCRIPT && RealArguments(n)) {
      // The arguments are computed here; one that leaves the real path makes the tree walker
      // evaluate them all and call, which reads but changes nothing twice.
      const int32_t entry = int32_t(c_cold.size());
      RInstruction& slow = c_cold.emplace_back();
      slow.m_op = MI_CALL;
      slow.m_node = &n;
      slow.m_a = uint8_t(v);
      c_cold.emplace_back().m_op = MI_JUMP;
      c_off = -(entry + 2);
      for (int32_t i = 0; i < n.itemnumb; ++i) Real(n.children[i], c_base + i);
      RInstruction& in = Emit(MI_CALL_REALS);
      in.m_node = &n;
      in.m_slot = CallCache();
      in.m_a = uint8_t(v);
      in.m_b = uint8_t(c_base);
      c_off = -1;
      c_cold[size_t(entry) + 1].m_target = Here();
      return;
    }
    RInstruction& in = Emit(IsCall(n) ? MI_CALL : MI_VALUE);
    in.m_node = &n;
    in.m_a = uint8_t(v);
  }
  // Temporaries from its destination on that an expression of script calls and operators over
  // pure operands takes as reals, or -1 when it has no call or parts of another kind.
  int32_t CallsNeed(const RToken& n) const {
    if (!HasCall(n)) return Need(n);
    if (n.run == RUN_CALL_SCRIPT) {
      int32_t need = 1;
      for (int32_t i = 0; i < n.itemnumb; ++i) {
        const int32_t sub = Need(n.children[i]);
        if (sub < 0) return -1;
        need = std::max(need, i + sub);
      }
      return need;
    }
    if (n.run < RUN_BINARY || n.run > RUN_OR) return -1;
    const int32_t left = CallsNeed(n.children[0]), right = CallsNeed(n.children[1]);
    return left < 0 || right < 0 ? -1 : std::max(left, 1 + right);
  }
  bool CallsFit(const RToken& n) {
    const int32_t need = CallsNeed(n);
    return HasCall(n) && need >= 0 && c_base + need <= kMachineTemps && ValuesFit(n);
  }
  // The value form of n into the cold code from value temporary v on, as Values lays it out, with
  // where each part begins and ends; calls evaluate their arguments in the tree walker.
  void ColdValues(const RToken& n, int32_t v) {
    const int32_t begin = int32_t(c_cold.size());
    const bool binary = n.run >= RUN_BINARY && n.run <= RUN_OR && HasCall(n);
    if (binary) {
      ColdValues(n.children[0], v);
      ColdValues(n.children[1], v + 1);
    }
    RInstruction& in = c_cold.emplace_back();
    in.m_op = binary ? MI_VALUE_BINARY : IsCall(n) ? MI_CALL : MI_VALUE;
    in.m_node = &n;
    in.m_a = uint8_t(v);
    in.m_b = uint8_t(v + 1);
    c_spans.push_back({&n, begin, int32_t(c_cold.size())});
  }
  const RSpan& Span(const RToken& n) const {
    return *std::find_if(c_spans.begin(), c_spans.end(), [&n](const RSpan& s) { return s.s_node == &n; });
  }
  // Where a step of the real form goes when it cannot go on: the temporaries of the parts done
  // become values 0 to count - 1, and the value form goes on at its cold index `at`.
  int32_t Resume(int32_t count, int32_t at) {
    RInstruction& in = c_cold.emplace_back();
    in.m_op = MI_VALUE_TEMPS;
    in.m_b = uint8_t(c_base);
    in.m_c = uint8_t(count);
    in.m_target = -(at + 2);
    return -(int32_t(c_cold.size()) - 1 + 2);
  }
  // n, which CallsFit, as reals into temporary c_base + j, the results of calls included. Its value
  // form must be in the cold code: a string returned, or any step that leaves the real path, goes on
  // there, so that no call runs twice.
  void RealCalls(const RToken& n, int32_t j) {
    const int32_t d = c_base + j;
    if (!HasCall(n)) {
      c_off = Resume(j, Span(n).s_begin);
      Real(n, d);
      return;
    }
    if (n.run == RUN_CALL_SCRIPT) {
      c_off = Resume(j, Span(n).s_begin);
      for (int32_t i = 0; i < n.itemnumb; ++i) Real(n.children[i], d + i);
      c_off = Resume(j, Span(n).s_end);
      RInstruction& in = Emit(MI_CALL_REALS_T);
      in.m_node = &n;
      in.m_slot = CallCache();
      in.m_a = in.m_b = uint8_t(d);
      in.m_c = uint8_t(j);
      return;
    }
    const RToken& right = n.children[1];
    RealCalls(n.children[0], j);
    if (IsRealConstant(right)) {
      c_off = Resume(j + 1, Span(right).s_begin);
      Binary(n.ind, d, -1).m_k = right.value.Real();
      return;
    }
    RealCalls(right, j + 1);
    c_off = Resume(j + 2, Span(n).s_end - 1);
    Binary(n.ind, d, d + 1);
  }
  // An expression with calls returned, or stored into the local `target`: its value form goes to
  // the cold code first, then its real form to the hot code.
  void WithCalls(const RToken& n, const RToken* target) {
    c_spans.clear();
    ColdValues(n, 0);
    RInstruction& end = c_cold.emplace_back();
    end.m_op = target ? MI_VALUE_LOCAL : MI_VALUE_RETURN;
    const auto back = c_cold.size();
    if (target) {
      end.m_node = target;
      end.m_slot = target->slot;
      c_cold.emplace_back().m_op = MI_JUMP;
    }
    RealCalls(n, 0);
    c_off = -1;
    RInstruction& in = Emit(target ? MI_STORE_LOCAL : MI_RETURN);
    in.m_a = uint8_t(c_base);
    if (!target) return;
    in.m_node = target;
    in.m_slot = target->slot;
    c_cold[back].m_target = Here();
  }
  // Arguments() that are all computed as reals here, each in its temporary from the base on.
  bool RealArguments(const RToken& n) {
    for (int32_t i = 0; i < n.itemnumb; ++i)
      if (!Fits(n.children[i], c_base + i)) return false;
    return true;
  }

  // Emits n, which Fits, into temporary d.
  void Real(const RToken& n, int32_t d) {
    const auto a = uint8_t(d);
    switch (n.run) {
    case RUN_CONSTANT: {
      RInstruction& in = Emit(MI_CONST);
      in.m_a = a;
      in.m_k = n.value.Real();
      return;
    }
    case RUN_LOCAL: {
      RInstruction& in = Emit(MI_LOCAL);
      in.m_a = a;
      in.m_slot = n.slot;
      return;
    }
    case RUN_ARGUMENT: {
      RInstruction& in = Emit(MI_ARGUMENT);
      in.m_a = a;
      in.m_slot = n.slot;
      return;
    }
    case RUN_SELF:
    case RUN_SELF_ONLY:
    case RUN_GLOBAL: {
      RInstruction& in = Emit(n.run == RUN_SELF ? MI_SELF : MI_CELL);
      in.m_a = a;
      in.m_node = &n;
      return;
    }
    case RUN_VARIABLE: {
      if (LocalIndices(n)) {
        RInstruction& in = Emit(MI_ELEMENT_L);
        in.m_target = Cache();
        in.m_a = a;
        in.m_b = n.itemnumb > 1 ? uint8_t(n.children[1].slot) : kNoTemp;
        in.m_c = n.itemnumb > 2 ? uint8_t(n.children[2].slot) : kNoTemp;
        in.m_node = &n;
        return;
      }
      Indices(n, d);
      RInstruction& in = Emit(MI_ELEMENT);
      in.m_target = Cache();
      in.m_a = a;
      in.m_b = n.itemnumb > 1 ? a : kNoTemp;
      in.m_c = n.itemnumb > 2 ? uint8_t(d + 1) : kNoTemp;
      in.m_node = &n;
      return;
    }
    case RUN_UNARY: {
      Real(n.children[0], d);
      RInstruction& in = Emit(MI_UNARY);
      in.m_a = in.m_b = a;
      in.m_slot = n.ind;
      return;
    }
    default: break;
    }
    const auto [first, second] = Operands(n);
    const RToken& left = *first;
    const RToken& right = *second;
    if ((n.ind == OP_DIV || n.ind == OP_MOD) && WholeDivisor(right)) {
      const bool local = left.run == RUN_LOCAL;
      if (!local) Real(left, d);
      RInstruction& in =
          Emit(n.ind == OP_DIV ? (local ? MI_DIV_LKI : MI_DIV_KI) : (local ? MI_MOD_LKI : MI_MOD_KI));
      const RDivisor divisor = MakeDivisor(int32_t(right.value.Real()));
      in.m_a = in.m_b = a;
      in.m_slot = left.slot;
      in.m_target = int32_t(right.value.Real());
      in.m_magic = divisor.d_magic;
      in.m_c = divisor.d_shift;
      return;
    }
    if (left.run == RUN_LOCAL && IsRealConstant(right)) {
      uint8_t code = 0;
      switch (n.ind) {
      case OP_PLUS: code = MI_ADD_LK; break;
      case OP_MINUS: code = MI_SUBTRACT_LK; break;
      case OP_TIMES: code = WholeConstant(right) ? MI_MULTIPLY_LKW : MI_MULTIPLY_LK; break;
      case OP_DIV: code = MI_DIV_LK; break;
      case OP_MOD: code = MI_MOD_LK; break;
      default: break;
      }
      if (code) {
        RInstruction& in = Emit(code);
        in.m_a = a;
        in.m_slot = left.slot;
        in.m_k = right.value.Real();
        return;
      }
    }
    if (left.run == RUN_ARGUMENT && IsRealConstant(right) && (n.ind == OP_PLUS || n.ind == OP_MINUS)) {
      RInstruction& in = Emit(n.ind == OP_PLUS ? MI_ADD_AK : MI_SUBTRACT_AK);
      in.m_a = a;
      in.m_slot = left.slot;
      in.m_k = right.value.Real();
      return;
    }
    if ((n.ind == OP_PLUS || n.ind == OP_MINUS || n.ind == OP_TIMES) && !IsRealConstant(right) &&
        (left.run == RUN_LOCAL || right.run == RUN_LOCAL)) {
      // A local operand is read by the operation itself; reads change nothing, so the other
      // operand may come first.
      const bool first = left.run == RUN_LOCAL;
      Real(first ? right : left, d);
      uint8_t code;
      switch (n.ind) {
      case OP_PLUS: code = first ? MI_ADD_L : MI_ADD_TL; break;
      case OP_MINUS: code = first ? MI_SUBTRACT_L : MI_SUBTRACT_TL; break;
      default: code = first ? MI_MULTIPLY_L : MI_MULTIPLY_TL; break;
      }
      RInstruction& in = Emit(code);
      in.m_a = a;
      in.m_slot = (first ? left : right).slot;
      return;
    }
    Real(left, d);
    if (IsRealConstant(right)) {
      RInstruction& in = Binary(n.ind, d, -1);
      in.m_k = right.value.Real();
      if (in.m_op == MI_MULTIPLY_K && WholeConstant(right)) in.m_op = MI_MULTIPLY_KW;
      return;
    }
    Real(right, d + 1);
    Binary(n.ind, d, d + 1);
  }
  // The place of a script call instruction's callee.
  int32_t CallCache() {
    c_machine->m_calls.emplace_back();
    return int32_t(c_machine->m_calls.size()) - 1;
  }
  // A place for a run to keep the variable an element instruction found; kMachineCaches, a place
  // never filled, when all are taken.
  int32_t Cache() {
    if (c_machine->m_caches == kMachineCaches) return kMachineCaches;
    return c_machine->m_caches++;
  }
  // Indices that are all locals in the first slots, read in place.
  static bool LocalIndices(const RToken& n) {
    for (int32_t i = 1; i < n.itemnumb; ++i)
      if (n.children[i].run != RUN_LOCAL || n.children[i].slot >= kNoTemp) return false;
    return true;
  }
  // The indices of an element into temporaries d and d + 1.
  void Indices(const RToken& n, int32_t d) {
    for (int32_t i = 1; i < n.itemnumb; ++i) Real(n.children[i], d + i - 1);
  }
  // a = a op c, or a = a op k when c is -1.
  RInstruction& Binary(int32_t op, int32_t a, int32_t c) {
    const bool k = c < 0;
    uint8_t code;
    switch (op) {
    case OP_PLUS: code = k ? MI_ADD_K : MI_ADD; break;
    case OP_MINUS: code = k ? MI_SUBTRACT_K : MI_SUBTRACT; break;
    case OP_TIMES: code = k ? MI_MULTIPLY_K : MI_MULTIPLY; break;
    case OP_DIVIDE: code = k ? MI_DIVIDE_K : MI_DIVIDE; break;
    case OP_DIV: code = k ? MI_DIV_K : MI_DIV; break;
    case OP_MOD: code = k ? MI_MOD_K : MI_MOD; break;
    default: code = k ? MI_OPERATOR_K : MI_OPERATOR; break;
    }
    RInstruction& in = Emit(code);
    in.m_a = in.m_b = uint8_t(a);
    in.m_c = k ? kNoTemp : uint8_t(c);
    in.m_slot = op;
    return in;
  }

  // Jumps to label when the truth of cond is `when`; message 0 "Expression expected", 1 "Boolean
  // expression expected".
  void Condition(const RToken& cond, bool when, RLabel& label, uint8_t message) {
    const RToken* left = nullptr;
    const RToken* right = nullptr;
    const int32_t mask = cond.kind == NODE_BINARY ? CompareMask(cond.ind) : 0;
    if (mask && cond.run >= RUN_LESS && cond.run <= RUN_GREATER) {
      left = &cond.children[0];
      right = &cond.children[1];
    }
    if (!Fits(cond, c_base)) {
      RInstruction& in = Emit(MI_CONDITION);
      in.m_node = &cond;
      in.m_a = message;
      const int32_t at = Last();
      Use(&label, false, at, when);
      // The other outcome goes on after it.
      (when ? c_hot[size_t(at)].m_target : c_hot[size_t(at)].m_off) = Here();
      return;
    }
    // The tree walker decides when the real path is left.
    const int32_t entry = int32_t(c_cold.size());
    RInstruction& cold = c_cold.emplace_back();
    cold.m_op = MI_CONDITION;
    cold.m_node = &cond;
    cold.m_a = message;
    c_off = -(entry + 2);
    if (left && (left->run == RUN_LOCAL || left->run == RUN_ARGUMENT) && left->slot < kNoTemp &&
        IsRealConstant(*right)) {
      RInstruction& in = Emit(left->run == RUN_LOCAL ? MI_JUMP_COMPARE_LK : MI_JUMP_COMPARE_AK);
      in.m_b = uint8_t(left->slot);
      in.m_k = right->value.Real();
      in.m_slot = cond.ind;
      in.m_a = uint8_t((when ? mask : 7 & ~mask) | (when ? 8 : 0));
    } else if (left) {
      Real(*left, c_base);
      const bool k = IsRealConstant(*right);
      if (!k) Real(*right, c_base + 1);
      RInstruction& in = Emit(k ? MI_JUMP_COMPARE_K : MI_JUMP_COMPARE);
      in.m_b = uint8_t(c_base);
      in.m_c = k ? kNoTemp : uint8_t(c_base + 1);
      if (k) in.m_k = right->value.Real();
      in.m_slot = cond.ind;
      in.m_a = uint8_t((when ? mask : 7 & ~mask) | (when ? 8 : 0));
    } else {
      Real(cond, c_base);
      RInstruction& in = Emit(MI_JUMP_FALSE);
      in.m_b = uint8_t(c_base);
      in.m_a = when ? 1 : 0;
    }
    c_off = -1;
    Use(&label, false, Last(), false);
    // The cold decision: false to target, true to off.
    Use(&label, true, entry, when);
    (when ? c_cold[size_t(entry)].m_target : c_cold[size_t(entry)].m_off) = Here();
  }

  void Statement(const RToken& n) {
    switch (n.run) {
    case RUN_BLOCK:
      for (int32_t i = 0; i < n.itemnumb; ++i) Statement(n.children[i]);
      return;
    case RUN_VAR: return;
    case RUN_ASSIGN_LOCAL:
    case RUN_ADD_LOCAL:
    case RUN_SUBTRACT_LOCAL:
    case RUN_COMPOUND_LOCAL:
    case RUN_ASSIGN:
    case RUN_COMPOUND:
      if (Assignment(n)) return;
      break;
    case RUN_IF: If(n); return;
    case RUN_WHILE: While(n); return;
    case RUN_DO: Do(n); return;
    case RUN_FOR:
      if (For(n)) return;
      break;
    case RUN_REPEAT: Repeat(n); return;
    case RUN_WITH: With(n); return;
    case RUN_SWITCH:
      if (Switch(n)) return;
      break;
    case RUN_EXIT: Emit(MI_END).m_slot = EXEC_EXIT; return;
    case RUN_BREAK: JumpOrEnd(Break(), EXEC_BREAK); return;
    case RUN_CONTINUE: JumpOrEnd(Continue(), EXEC_CONTINUE); return;
    case RUN_RETURN:
      if (Fits(n.children[0], c_base)) {
        BeginNative(n);
        Real(n.children[0], c_base);
        Emit(MI_RETURN).m_a = uint8_t(c_base);
        EndNative();
        return;
      }
      if (CallsFit(n.children[0])) {
        WithCalls(n.children[0], nullptr);
        return;
      }
      if (ValuesFit(n.children[0])) {
        Values(n.children[0], 0);
        Emit(MI_VALUE_RETURN).m_a = 0;
        return;
      }
      break;
    default: break;
    }
    Tree(n, false);
  }

  // A jump to label, or without one the end of the run with the code, for the tree walker to take.
  void JumpOrEnd(RLabel* label, int32_t code) {
    if (!label) {
      Emit(MI_END).m_slot = code;
      return;
    }
    Emit(MI_JUMP);
    Use(label, false, Last(), false);
  }

  bool Assignment(const RToken& n) {
    const RToken& target = n.children[0];
    const RToken& expr = n.children[1];
    if (n.run == RUN_ASSIGN_LOCAL && !expr.pure && CallsFit(expr)) {
      WithCalls(expr, &target);
      return true;
    }
    // An expression with calls stored into or added to a local, computed on value temporaries.
    if ((n.run == RUN_ASSIGN_LOCAL || n.run == RUN_ADD_LOCAL) && !expr.pure && ValuesFit(expr)) {
      Values(expr, 0);
      const bool store = n.run == RUN_ASSIGN_LOCAL;
      RInstruction& in = Emit(store ? MI_VALUE_LOCAL : MI_LOCAL_ADD_V);
      in.m_node = store ? &target : &n;
      in.m_slot = target.slot;
      return true;
    }
    const bool compound = n.ind != SYM_ASSIGN;
    const int32_t d = c_base;
    uint8_t store;
    int32_t indices = 0; // temporaries the target's indices take before the value
    switch (target.run) {
    case RUN_LOCAL: store = MI_STORE_LOCAL; break;
    case RUN_SELF:
    case RUN_SELF_ONLY:
    case RUN_GLOBAL: store = MI_STORE_CELL; break;
    case RUN_VARIABLE:
      if (!StoredElement(target) || Need(target) < 0) return false;
      store = MI_STORE_ELEMENT;
      indices = target.itemnumb - 1;
      if (!Fits(target, d)) return false;
      break;
    default: return false;
    }
    // A text appended to a local: t += "text", or t = t + "text", which gives the same.
    auto text = [](const RToken& k) { return k.run == RUN_CONSTANT && k.value.IsString(); };
    const RToken* appended = nullptr;
    if (target.run == RUN_LOCAL && n.ind == SYM_ADD_ASSIGN && text(expr)) appended = &expr;
    if (target.run == RUN_LOCAL && n.ind == SYM_ASSIGN && expr.run == RUN_ADD &&
        expr.children[0].run == RUN_LOCAL && expr.children[0].slot == target.slot && text(expr.children[1]))
      appended = &expr.children[1];
    if (appended) {
      BeginNative(n);
      RInstruction& in = Emit(MI_LOCAL_APPEND_K);
      in.m_slot = target.slot;
      in.m_node = appended;
      EndNative();
      return true;
    }
    if (target.run == RUN_LOCAL && (n.ind == SYM_ADD_ASSIGN || n.ind == SYM_SUB_ASSIGN) &&
        IsRealConstant(expr)) {
      // x - k is x + -k to the bit.
      BeginNative(n);
      RInstruction& in = Emit(MI_LOCAL_ADD_K);
      in.m_slot = target.slot;
      in.m_k = n.ind == SYM_ADD_ASSIGN ? expr.value.Real() : -expr.value.Real();
      EndNative();
      return true;
    }
    if (target.run == RUN_LOCAL && n.ind == SYM_ADD_ASSIGN && expr.run == RUN_LOCAL && expr.slot < kNoTemp) {
      BeginNative(n);
      RInstruction& in = Emit(MI_LOCAL_ADD_LOCAL);
      in.m_slot = target.slot;
      in.m_b = uint8_t(expr.slot);
      EndNative();
      return true;
    }
    if (target.run == RUN_LOCAL && (n.ind == SYM_ADD_ASSIGN || n.ind == SYM_SUB_ASSIGN) && Fits(expr, d)) {
      BeginNative(n);
      Real(expr, d);
      RInstruction& in = Emit(n.ind == SYM_ADD_ASSIGN ? MI_LOCAL_ADD : MI_LOCAL_SUBTRACT);
      in.m_a = uint8_t(d);
      in.m_slot = target.slot;
      EndNative();
      return true;
    }
    const bool constant = IsRealConstant(expr) && (n.ind == SYM_ADD_ASSIGN || n.ind == SYM_SUB_ASSIGN);
    if (store == MI_STORE_CELL && (constant || n.ind == SYM_ADD_ASSIGN) && Fits(expr, d)) {
      BeginNative(n);
      if (constant) { // x - k is x + -k to the bit
        RInstruction& k = Emit(MI_CONST);
        k.m_a = uint8_t(d);
        k.m_k = n.ind == SYM_ADD_ASSIGN ? expr.value.Real() : -expr.value.Real();
      } else {
        Real(expr, d);
      }
      RInstruction& in = Emit(MI_CELL_ADD);
      in.m_a = uint8_t(d);
      in.m_node = &target;
      EndNative();
      return true;
    }
    if (compound && store == MI_STORE_CELL && Fits(expr, d)) {
      BeginNative(n);
      Real(expr, d);
      RInstruction& in = Emit(MI_COMBINE_CELL);
      in.m_a = uint8_t(d);
      in.m_node = &target;
      in.m_slot = CompoundOperator(n.ind);
      EndNative();
      return true;
    }
    const int32_t v = d + indices; // the value (a compound's old value first)
    if (!compound || !IsRealConstant(expr)) {
      if (!Fits(expr, compound ? v + 1 : v)) return false;
    } else if (v + 1 > kMachineTemps) {
      return false;
    }
    BeginNative(n);
    if (store == MI_STORE_ELEMENT) Indices(target, d);
    auto element = [&](RInstruction& in) {
      in.m_target = Cache();
      in.m_b = indices > 0 ? uint8_t(d) : kNoTemp;
      in.m_c = indices > 1 ? uint8_t(d + 1) : kNoTemp;
      in.m_node = &target;
    };
    if (compound) {
      // The old value, then the operand.
      if (store == MI_STORE_ELEMENT) {
        RInstruction& in = Emit(MI_ELEMENT);
        in.m_a = uint8_t(v);
        element(in);
      } else {
        Real(target, v);
      }
      const int32_t op = CompoundOperator(n.ind);
      if (IsRealConstant(expr)) {
        Binary(op, v, -1).m_k = expr.value.Real();
      } else {
        Real(expr, v + 1);
        Binary(op, v, v + 1);
      }
    } else {
      Real(expr, v);
      if (RInstruction& last = c_hot.back();
          store == MI_STORE_LOCAL && last.m_op == MI_MOD_KI && last.m_a == v) {
        last.m_op = MI_MOD_KI_LOCAL;
        last.m_slot = target.slot;
      }
    }
    RInstruction& in = Emit(store);
    in.m_a = uint8_t(v);
    in.m_node = &target;
    in.m_slot = target.slot;
    if (store == MI_STORE_ELEMENT) element(in);
    EndNative();
    return true;
  }

  // A statement of a loop body or a branch, with its own temporaries from base on.
  void Nested(const RToken& n, int32_t base) {
    const int32_t saved = c_base;
    c_base = base;
    Statement(n);
    c_base = saved;
  }

  void If(const RToken& n) {
    RLabel otherwise, end;
    Condition(n.children[0], false, otherwise, 0);
    Nested(n.children[1], c_base);
    if (n.itemnumb > 2) {
      Emit(MI_JUMP);
      Use(&end, false, Last(), false);
      Bind(otherwise);
      Nested(n.children[2], c_base);
    } else {
      Bind(otherwise);
    }
    Bind(end);
  }

  void Loop(const RToken& body, RLabel& brk, RLabel& cont, int32_t base) {
    c_contexts.push_back({&brk, &cont});
    Nested(body, base);
    c_contexts.pop_back();
  }

  // The condition is tested after the body, entered once from the top.
  void While(const RToken& n) {
    RLabel body, test, end;
    Emit(MI_JUMP);
    Use(&test, false, Last(), false);
    Bind(body);
    Loop(n.children[1], end, test, c_base);
    Bind(test);
    Condition(n.children[0], true, body, 1);
    Bind(end);
  }

  void Do(const RToken& n) {
    RLabel body, test, end;
    Bind(body);
    Loop(n.children[0], end, test, c_base);
    Bind(test);
    Condition(n.children[1], false, body, 1);
    Bind(end);
  }

  // Only loops whose start and step are assignments, which end normally or with an error, so
  // that their codes need no passing on.
  bool For(const RToken& n) {
    const RToken& init = n.children[0];
    const RToken& step = n.children[2];
    auto assignment = [](const RToken& s) { return s.kind == NODE_ASSIGN; };
    if (!assignment(init) || !assignment(step)) return false;
    RLabel body, next, test, end;
    Statement(init);
    Emit(MI_JUMP);
    Use(&test, false, Last(), false);
    Bind(body);
    Loop(n.children[3], end, next, c_base);
    Bind(next);
    if (const int32_t unit = CountedStep(step, n.children[1])) {
      // The step and the test in one: on to the body, or past the test that follows, which
      // decides alone when the comparison needs the operator's own rule.
      const RToken& cond = n.children[1];
      BeginNative(step);
      RInstruction& in = Emit(unit > 0 && cond.ind == OP_LESS ? MI_FOR_LESS : MI_FOR_NEXT);
      in.m_b = uint8_t(step.children[0].slot);
      in.m_c = unit > 0 ? 0 : 1;
      in.m_k = cond.children[1].value.Real();
      in.m_slot = cond.ind;
      in.m_a = uint8_t(CompareMask(cond.ind) | 8);
      Use(&body, false, Last(), false);
      EndNative();
    } else {
      Statement(step);
    }
    Bind(test);
    Condition(n.children[1], true, body, 0);
    Bind(end);
    return true;
  }

  // 1 or -1 for a step that adds that to a local which the condition compares with a constant, so
  // that the test is one instruction; else 0.
  static int32_t CountedStep(const RToken& step, const RToken& cond) {
    if ((step.run != RUN_ADD_LOCAL && step.run != RUN_SUBTRACT_LOCAL) || !IsRealConstant(step.children[1]))
      return 0;
    const RToken& local = step.children[0];
    if (local.slot >= kNoTemp || cond.kind != NODE_BINARY || !CompareMask(cond.ind) || cond.run < RUN_LESS ||
        cond.run > RUN_GREATER)
      return 0;
    const RToken& left = cond.children[0];
    if (left.run != RUN_LOCAL || left.slot != local.slot || !IsRealConstant(cond.children[1])) return 0;
    double unit = step.children[1].value.Real();
    if (step.run == RUN_SUBTRACT_LOCAL) unit = -unit;
    return unit == 1 ? 1 : unit == -1 ? -1 : 0;
  }

  // The body follows, skipped here; for each instance it runs with temporaries of its own, and its
  // break and continue end that run with their codes, which the with decides on.
  void With(const RToken& n) {
    Emit(MI_WITH).m_node = &n;
    const int32_t with = Last();
    Use(Break(), false, with, false);
    Use(Continue(), false, with, true);
    RLabel after;
    Emit(MI_JUMP);
    Use(&after, false, Last(), false);
    c_hot[size_t(with)].m_slot = Here();
    c_contexts.push_back({nullptr, nullptr});
    Nested(n.children[1], 0);
    c_contexts.pop_back();
    Emit(MI_END).m_slot = EXEC_NORMAL;
    Bind(after);
  }

  void Repeat(const RToken& n) {
    if (c_base + 2 > kMachineTemps) {
      Tree(n, false);
      return;
    }
    RLabel next, end;
    RInstruction& start = Emit(MI_REPEAT_START);
    start.m_node = &n.children[0];
    start.m_a = uint8_t(c_base);
    start.m_b = uint8_t(c_base + 1);
    Bind(next);
    RInstruction& test = Emit(MI_REPEAT_NEXT);
    test.m_a = uint8_t(c_base);
    test.m_b = uint8_t(c_base + 1);
    Use(&end, false, Last(), false);
    Loop(n.children[1], end, next, c_base + 2);
    Emit(MI_JUMP);
    Use(&next, false, Last(), false);
    Bind(end);
  }

  // Only switches on a real expression with constant labels.
  bool Switch(const RToken& n) {
    for (int32_t i = 1; i < n.itemnumb; ++i)
      if (n.children[i].kind == NODE_CASE && n.children[i].children[0].run != RUN_CONSTANT) return false;
    if (!Fits(n.children[0], c_base)) return false;
    const auto table = int32_t(c_machine->m_cases.size());
    c_machine->m_cases.emplace_back();
    BeginNative(n);
    Real(n.children[0], c_base);
    RInstruction& in = Emit(MI_SWITCH);
    in.m_a = uint8_t(c_base);
    in.m_slot = table;
    const int32_t jump = Last(), entry = c_entry;
    EndNative();
    RLabel end;
    Use(&end, false, jump, false);
    c_contexts.push_back({&end, nullptr});
    for (int32_t i = 1; i < n.itemnumb; ++i) {
      const RToken& s = n.children[i];
      if (s.kind == NODE_DEFAULT || s.kind == NODE_CASE) {
        RCaseEntry entry;
        entry.ce_default = s.kind == NODE_DEFAULT;
        if (!entry.ce_default) {
          const RValue& label = s.children[0].value;
          entry.ce_real = label.IsReal();
          entry.ce_label = label.IsReal() ? label.Real() : 0;
        }
        entry.ce_target = Here();
        c_machine->m_cases[size_t(table)].push_back(entry);
        continue;
      }
      Nested(s, c_base);
    }
    c_contexts.pop_back();
    Bind(end);
    // The tree walker runs the whole switch when its value leaves the real path.
    c_cold[size_t(entry) + 1].m_target = end.l_at;
    return true;
  }

  const CCode& c_code;
  std::vector<bool> c_calls; // by node: it or a node below it is a call
  RMachine* c_machine = nullptr;
  std::vector<RInstruction> c_hot, c_cold;
  std::vector<RContext> c_contexts;
  int32_t c_base = 0;         // the first temporary free for the statement being compiled
  int32_t c_off = -1;         // where steps that leave the real path go now (cold, encoded)
  int32_t c_entry = 0;        // the cold entry of the native statement being compiled
  std::vector<RSpan> c_spans; // the parts of the value form of the expression being compiled
};

} // namespace

// The multiplier of the smallest shift that is exact for every 31-bit dividend: with
// l = ceil(log2 d), m = floor(2^(31 + l) / d) + 1 lies within 2^(31 + l) / d + 2^l / d, which keeps
// (n * m) >> (31 + l) equal to n / d for all n below 2^31, and n * m below 2^64.
RDivisor MakeDivisor(int32_t d) {
  const auto u = static_cast<uint32_t>(d);
  const int l = u <= 1 ? 0 : 32 - std::countl_zero(u - 1);
  RDivisor divisor;
  divisor.d_shift = uint8_t(31 + l);
  divisor.d_magic = (uint64_t(1) << divisor.d_shift) / u + 1;
  return divisor;
}

std::shared_ptr<const RMachine> CompileMachine(const CCode& code) {
  if (!code.i_compiled || code.i_kind != CCode::kCode || code.i_token.empty() || code.Root().run != RUN_BLOCK)
    return nullptr;
  return CMachineCompiler(code).Compile();
}

} // namespace vl
