#pragma once
// The instruction form of a program: the checked tree flattened into one array that a single
// dispatch loop runs. Real arithmetic on locals, self's variables, arguments and constants, with the
// branches and loops around it, runs here on unboxed reals; every other statement, and any step
// that leaves the real path (a string, a missing variable, a division by zero), is handed to the tree
// walker for the statement it belongs to, which repeats its reads and reports as it always does.

#include <cstdint>
#if defined(__x86_64__) || defined(_M_X64)
#include <emmintrin.h>
#endif
#include <memory>
#include <string_view>
#include <vector>

namespace vl {

class CCode;
struct RToken;

enum : uint8_t {
  // Loads into temporary a; a missing or non-real value leaves the real path (to `off`).
  MI_CONST,     // k
  MI_LOCAL,     // the declared local in slot
  MI_ARGUMENT,  // argument slot
  MI_SELF,      // node: an unqualified user variable
  MI_CELL,      // node: self.name or global.name
  MI_ELEMENT,   // node: an array element, indices in temporaries b and c (c = kNoTemp: none)
  MI_ELEMENT_L, // the same with the indices in the locals of slots b and c
  // a = b op c, and a = b op k; ops of their own kind leave the real path only on division by 0.
  MI_ADD,
  MI_SUBTRACT,
  MI_MULTIPLY,
  MI_DIVIDE,
  MI_DIV,
  MI_MOD,
  MI_OPERATOR, // any other binary operator, its code in slot
  MI_ADD_K,
  MI_SUBTRACT_K,
  MI_MULTIPLY_K,
  MI_DIVIDE_K,
  MI_DIV_K,
  MI_MOD_K,
  MI_OPERATOR_K,
  MI_MULTIPLY_KW, // by a whole k
  // a = the local in slot op k.
  MI_ADD_LK,
  MI_SUBTRACT_LK,
  MI_MULTIPLY_LK,
  MI_MULTIPLY_LKW, // by a whole k
  MI_DIV_LK,
  MI_MOD_LK,
  // a = the argument in slot op k.
  MI_ADD_AK,
  MI_SUBTRACT_AK,
  // a = the local in slot op a, and a = a op the local in slot.
  MI_ADD_L,
  MI_SUBTRACT_L,
  MI_MULTIPLY_L,
  MI_ADD_TL,
  MI_SUBTRACT_TL,
  MI_MULTIPLY_TL,
  // div and mod by a whole constant from 1 below 2^31 (in target, its divisor form in magic and c).
  MI_DIV_KI,
  MI_MOD_KI,
  MI_DIV_LKI, // of the local in slot
  MI_MOD_LKI,
  // MI_MOD_KI followed by the MI_STORE_LOCAL of its result into slot: it stores a result into a local
  // already holding a real itself and goes on past the store, saving the hop through the temporary.
  MI_MOD_KI_LOCAL,
  MI_UNARY, // a = op b, the operator code in slot
  // Jumps to target when the condition is false: temporary b, or b compared with c or k by the
  // operator in slot.
  MI_JUMP,
  MI_JUMP_FALSE,
  MI_JUMP_COMPARE,
  MI_JUMP_COMPARE_K,
  MI_JUMP_COMPARE_LK, // the local in slot b compared with k
  MI_JUMP_COMPARE_AK, // the argument in slot b compared with k
  // The local in slot b counted by 1 (c = 0) or -1 (c = 1), then compared with k as the jump above;
  // when false, past the next instruction.
  MI_FOR_NEXT,
  MI_FOR_LESS, // the same counted by 1 and compared by <, the usual loop, with its test spelt out
  // Stores temporary a; the value also becomes the run's result.
  MI_STORE_LOCAL, // into the local of node (slot)
  MI_LOCAL_ADD_K, // the written real local in slot += k
  MI_LOCAL_ADD,   // the written real local in slot += temporary a
  MI_LOCAL_SUBTRACT,
  MI_LOCAL_APPEND_K,  // the written string local in slot += the string constant node
  MI_LOCAL_ADD_V,     // the local in slot += value a, node being the assignment
  MI_LOCAL_ADD_LOCAL, // the written local in slot += the written local in b, reals or texts
  MI_STORE_CELL,      // node: an existing stored simple variable
  MI_COMBINE_CELL,    // node: the same holding a real, combined with temporary a by the operator in slot
  MI_CELL_ADD,        // node: the same += temporary a
  MI_STORE_ELEMENT,   // node: an array element of a stored variable, indices in b and c
  MI_RETURN,          // temporary a is the result, and the run ends
  // Expressions with calls, on value temporaries (strings too), with the tree walker's rules:
  MI_VALUE,      // value a = node evaluated by the tree walker
  MI_CALL,       // value a = the call of node
  MI_CALL_REALS, // value a = the script call of node with the arguments in temporaries from b on
  // Temporary a = the same call's result; one that is no real goes to value c, and to off.
  MI_CALL_REALS_T,
  MI_VALUE_BINARY, // value a = value a op value b, node being the operator's
  MI_VALUE_RETURN, // value a is the result, and the run ends
  MI_VALUE_LOCAL,  // the local of node (slot) = value a, which becomes the result
  MI_VALUE_TEMPS,  // values from 0 = the c temporaries from b on; then to target
  // Loops and switches.
  MI_REPEAT_START, // node: the count, evaluated in general; counter in a, times in b
  MI_REPEAT_NEXT,  // counter a below times b: count it and go on, else jump to target
  MI_SWITCH,       // temporary a against the labels of case list slot; jumps to the chosen entry
  // The tree walker: node run as a statement; a break goes to target, a continue to off (-1: the
  // code is passed on).
  MI_STATEMENT,
  // A with statement (node): its body, from instruction slot, runs as a run of its own for each
  // instance, up to its MI_END; break and continue go on as for MI_STATEMENT.
  MI_WITH,
  // node run as a condition (message kind in a): false to target, true to off.
  MI_CONDITION,
  MI_END, // the run ends with the completion code in slot
};

constexpr uint8_t kNoTemp = 255;

struct RInstruction {
  // Where the dispatch loop runs the instruction, set from m_op when the program first runs: one
  // load, not two, finds the next instruction's code.
  mutable const void* m_handler = nullptr;
  uint8_t m_op = MI_END;
  uint8_t m_a = 0, m_b = 0, m_c = kNoTemp;
  int32_t m_target = -1; // jump target
  int32_t m_off = -1;    // where a step that leaves the real path goes
  int32_t m_slot = 0;
  union {
    double m_k = 0;
    const RToken* m_node;
    uint64_t m_magic;
  };
};

// l truncated toward zero, and INT64_MIN for NaN and magnitudes from 2^63 on: defined for every l,
// as the processor's conversion is, where a plain cast is not.
[[gnu::always_inline]] inline int64_t TruncateOrMin(double l) {
#if defined(__x86_64__) || defined(_M_X64)
  return _mm_cvttsd_si64(_mm_set_sd(l));
#else
  return l > -0x1p63 && l < 0x1p63 ? static_cast<int64_t>(l) : INT64_MIN;
#endif
}

// A whole divisor from 1 below 2^31 as a multiplier and shift: whole dividends from 0 below 2^31
// then divide by a multiplication and give the quotient that integer division gives.
struct RDivisor {
  uint64_t d_magic = 0;
  uint8_t d_shift = 0;
};
RDivisor MakeDivisor(int32_t d);
// The quotient of l by the divisor when l is a whole number from 0 below 2^31; false for any other l.
[[gnu::always_inline]] inline bool DivideWhole(double l, uint64_t magic, uint8_t shift, double& quotient) {
  // One unsigned comparison rejects NaN, negatives and l from 2^31 on, and a fraction does not
  // convert back. -0 divides as 0.
  const int64_t n = TruncateOrMin(l);
  if (static_cast<uint64_t>(n) >= 0x80000000u || static_cast<double>(n) != l) return false;
  // The quotient lies below 2^31: converted as signed, it needs no test of the top bit.
  quotient = static_cast<double>(static_cast<int64_t>((static_cast<uint64_t>(n) * magic) >> shift));
  return true;
}

// The product of l and a whole k when l is whole too and the product lies below 2^53 in magnitude:
// it is then exact, the bits the extended rule gives. False for any other l.
[[gnu::always_inline]] inline bool MultiplyWhole(double l, double k, double& product) {
  const double p = l * k;
  // A whole exact product that rounds below 2^53 is itself below it, and exact in double.
  if (!(p > -0x1p53 && p < 0x1p53) || static_cast<double>(TruncateOrMin(l)) != l) return false;
  product = p;
  return true;
}

// One entry of a switch, in the order of the code: a default, or a constant label.
struct RCaseEntry {
  bool ce_default = false;
  double ce_label = 0;
  bool ce_real = true; // a string label never equals a real
  int32_t ce_target = 0;
};

// The script a call instruction found, kept for the outermost run that found it: scripts are only
// added, changed or removed between outermost runs.
struct RCallCache {
  uint64_t cc_run = 0;            // the outermost run; 0 for none
  const CCode* cc_code = nullptr; // null: the call takes the general path
  std::string_view cc_name;
};

struct RMachine {
  std::vector<RInstruction> m_code;
  mutable std::vector<RCallCache> m_calls; // one for each script call instruction (in slot)
  std::vector<std::vector<RCaseEntry>> m_cases;
  int32_t m_values = 0; // value temporaries
  int32_t m_caches = 0; // array variables whose look-up a run keeps (in target of their instructions)
  mutable bool m_threaded = false; // the handlers are set
};

// Temporaries a run keeps on the machine stack; a statement that would need more stays in the tree.
constexpr int32_t kMachineTemps = 48;
constexpr int32_t kMachineValues = 16;
constexpr int32_t kMachineCaches = 16;

// The machine form of a compiled program whose root is a block; null when nothing would run there.
std::shared_ptr<const RMachine> CompileMachine(const CCode& code);

} // namespace vl
