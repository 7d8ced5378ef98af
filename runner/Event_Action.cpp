/*
 * Walks one event's action list by index. Run_Actions starts at 0, and Run_Action_At sends each
 * action to block, repeat, question or normal handling, each giving the next index or kEndMarker
 * to stop the event. Skip_Action computes the same next index without running anything, so that
 * questions and repeats can step over what they govern. A pending room change, where New_Room is
 * not kRoomNone, is checked after each step and ends the walk. Execute_Action and
 * Evaluate_Question run one action, either as code with its arguments in the shared argument slots
 * or as a call to a builtin, script or extension function.
 */
#include "runner/Event_Action.h"

#include "runner/Event_Main.h"
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Function.h"
#include "script/Code_Host.h"
#include "script/Code_Main.h"
#include "world/Event_Class.h"
#include "world/Object_Class.h"
#include "world/Room_Class.h"
#include "world/World_Report.h"
#include "world/World_Run.h"

#include <cmath>
#include <vector>

namespace vl {

namespace {

// A room change, including the fatal one set on too deep a nesting, ends the running event.
bool Pending() {
  return New_Room() != kRoomNone;
}

void SetCurrentAction(int32_t a) {
  CurrentEvent().event_action = a;
}

// The instances an object apply-to reaches: the object and its descendants as they are now (the
// actions may create or destroy instances).
CInstanceSnapshot ApplyTargets(int32_t object) {
  // Static, so that without a room the snapshot is made from an empty list that outlives the call.
  static const std::vector<CInstance*> none;
  CRoom* room = PlayState().ps_room;
  return CInstanceSnapshot(room ? room->ObjectListRecursive(object) : none);
}

// 0 or more names an object; -1 (self) and -2 (other) are handled before this is asked.
bool IsObjectTarget(int32_t who) {
  return who >= 0 && who < Objects().Count();
}

void EvaluateArgument(const CAction& action, int32_t i, CInstance* self, CInstance* other, RValue& into) {
  // Constant arguments, and arguments without code, use the stored value; the others run their
  // code each time, once for each instance.
  if (action.act_argtype[size_t(i)] == CAction::kArgConstant || !action.act_argcode[size_t(i)])
    into = action.act_argvalue[size_t(i)];
  else
    RunCodeReporting(self, other, *action.act_argcode[size_t(i)], into);
}

void SetRelative(const CAction& action) {
  // Relative holds only when the action offers it and it is set.
  PlayState().ps_argumentrelative = action.act_userelative && action.act_relative;
}

// Calls what a function action names. An action whose function could not be located calls nothing
// and gives the real 0.
void CallActionFunction(CInstance* self, CInstance* other, const CAction& action, RValue* args,
                        RValue& result) {
  const int32_t id = action.act_functionid, argc = action.act_argumentcount;
  result = RValue();
  bool ok = true;
  if (id >= kFirstExtensionFunction) {
    // Without a code host, an extension call does nothing and counts as a success.
    ok = !HasCodeHost() ||
         CodeHost().CallExtension(id - kFirstExtensionFunction, self, other, argc, args, result);
  } else if (id >= kFirstScriptFunction) {
    ok = CallScript(id - kFirstScriptFunction, self, other, result, true, args, argc);
  } else if (const RFunction* function = GetBuiltinFunction(id); function && function->f_routine) {
    // An event that performs itself through function actions alone never runs code, whose depth
    // check would stop it; this one does.
    if (!EnterNestedCall()) {
      ReportEventError("Actions are nested too deeply.", true);
      // A fatal room code stops everything above, since each run function checks Pending.
      New_Room() = kRoomFatal;
      return;
    }
    // The guard leaves the nesting level on every way out of the routine, including an exception.
    const struct RLeave {
      ~RLeave() { LeaveNestedCall(); }
    } leave;
    function->f_routine(self, other, argc, result, args);
  }
  // Only a failed call with an error pending is reported; a builtin leaves ok true.
  if (!ok && ErrorPending()) {
    ReportEventError(ErrorText(), false);
    ClearError();
  }
}

// The code of an action with arguments: they fill the first slots for the run, whose own values come
// back after it.
[[gnu::noinline]] void RunCodeWithArguments(CInstance* self, CInstance* other, const CAction& action,
                                            RValue& result) {
  const int32_t count = action.act_argumentcount;
  // saved holds the slots of an enclosing script or action, so they come back unchanged after this
  // run.
  RValue saved[kActionArguments];
  for (int32_t i = 0; i < count; ++i) saved[i] = Arguments()[i];
  // The slots are filled in order, so an argument's code that reads a lower slot sees this
  // action's new value.
  for (int32_t i = 0; i < count; ++i) EvaluateArgument(action, i, self, other, Arguments()[i]);
  RunCodeReporting(self, other, *action.act_codecode, result);
  for (int32_t i = 0; i < count; ++i) Arguments()[i] = std::move(saved[i]);
}

// Small enough to inline into the calls for every instance; actions with arguments run apart.
[[gnu::always_inline]] inline bool RunCodeAction(CInstance* self, CInstance* other, const CAction& action,
                                                 RValue& result) {
  if (action.act_exetype != CAction::kExeCode || !action.act_codecode) return false;
  RPlayState& play = PlayState();
  // Saved and restored around the run, so code that nests other actions gets its own flag back
  // afterwards.
  const bool savedRelative = play.ps_argumentrelative;
  play.ps_argumentrelative = action.act_userelative && action.act_relative;
  result = RValue();
  if (action.act_argumentcount == 0)
    RunCodeReporting(self, other, *action.act_codecode, result);
  else
    RunCodeWithArguments(self, other, action, result);
  play.ps_argumentrelative = savedRelative;
  return true;
}

bool IsTrue(const RValue& v) {
  // Only a real of 0.5 or more is true; a string or any other kind is false.
  return v.IsReal() && v.Real() >= 0.5;
}

// Skips whole inner blocks too, so that an end block closes its own begin block.
int32_t Skip_Block(const CEvent& event, int32_t i) {
  // Steps over whole actions from the one after the begin block. In begin, if, begin, x, end, end
  // the inner block is one step, so the loop stops at the outer end.
  int32_t at = i + 1;
  while (at < event.Number() && event.Action(at)->act_kind != CAction::kEndBlock) at = Skip_Action(event, at);
  // An unclosed block skips to the end of the event.
  return at < event.Number() ? at + 1 : kEndMarker;
}

int32_t Run_Normal(const CAction& action, int32_t a, CInstance* self, CInstance* other) {
  SetCurrentAction(a);
  if (action.act_kind == CAction::kExit) return kEndMarker;
  // Without apply-to, the action runs for self.
  const int32_t who = action.act_useapplyto ? action.act_who : -1;
  if (who == -1) {
    if (self) Execute_Action(self, other, action);
  } else if (who == -2) {
    if (other) Execute_Action(other, self, action);
  } else if (IsObjectTarget(who)) {
    for (CInstance* inst : ApplyTargets(who)) {
      if (inst->i_marked) continue;
      Execute_Action(inst, other, action);
      // A room change stops the loop over instances at once.
      if (Pending()) return kEndMarker;
    }
  }
  return Pending() ? kEndMarker : a + 1;
}

bool Answer(const CAction& action, CInstance* self, CInstance* other) {
  const int32_t who = action.act_useapplyto ? action.act_who : -1;
  // A question with nobody to ask, or naming no object, counts as true.
  if (who == -1) return self ? Evaluate_Question(self, other, action) : true;
  if (who == -2) return other ? Evaluate_Question(other, self, action) : true;
  if (!IsObjectTarget(who)) return true;
  // For an object, every unmarked instance must answer true; the first false stops asking.
  for (CInstance* inst : ApplyTargets(who))
    if (!inst->i_marked && !Evaluate_Question(inst, other, action)) return false;
  return true;
}

int32_t Run_Question(const CEvent& event, int32_t a, CInstance* self, CInstance* other) {
  SetCurrentAction(a);
  const bool b = Answer(*event.Action(a), self, other);
  // True runs the next action with what it governs; false skips it.
  int32_t next = b ? Run_Action_At(event, a + 1, self, other) : Skip_Action(event, a + 1);
  // An else right after is the other branch: after a true question its action is skipped, after a
  // false one it runs.
  if (next < event.Number() && !Pending() && event.Action(next)->act_kind == CAction::kElse)
    next = b ? Skip_Action(event, next + 1) : Run_Action_At(event, next + 1, self, other);
  return Pending() ? kEndMarker : next;
}

int32_t Run_Repeat(const CEvent& event, int32_t a, CInstance* self, CInstance* other) {
  SetCurrentAction(a);
  RValue value;
  if (event.Action(a)->act_argumentcount > 0) EvaluateArgument(*event.Action(a), 0, self, other, value);
  if (Pending()) return kEndMarker;
  // The first argument rounded to the nearest integer (2.5 gives 2 under the default rounding); no
  // argument or a non-real repeats 0 times.
  const double count = value.IsReal() ? std::nearbyint(value.Real()) : 0;
  for (double i = 0; i < count; ++i)
    if (Run_Action_At(event, a + 1, self, other) == kEndMarker || Pending()) return kEndMarker;
  // After the passes, the index past the governed action.
  return Skip_Action(event, a + 1);
}

int32_t Run_Block(const CEvent& event, int32_t a, CInstance* self, CInstance* other) {
  int32_t at = a + 1;
  // Nested blocks are consumed whole by Run_Action_At, so the end block found here is this block's
  // own.
  while (at < event.Number() && event.Action(at)->act_kind != CAction::kEndBlock) {
    at = Run_Action_At(event, at, self, other);
    if (at == kEndMarker || Pending()) return kEndMarker;
  }
  // With no end block, at is the list's size and at + 1 lies beyond it, which ends the caller's
  // walk.
  return at + 1;
}

// An event of one code action for self, the commonest kind of event, run as Run_Action_At runs it
// but without the walk of the general case; false, having done nothing, for any other event.
bool Run_SingleCode(const CEvent& event, CInstance* self, CInstance* other) {
  const CAction* action = SingleCodeAction(event);
  // True even when a room change is pending, so Run_Actions runs nothing further.
  if (!action || !self) return false;
  if (!Pending()) Run_CodeAction(*action, self, other);
  return true;
}

} // namespace

bool RunCodeReporting(CInstance* self, CInstance* other, const CCode& code, RValue& result) {
  // Self's variables are at hand here; the host need not look them up.
  if (self ? RunCode(self, other, self->i_vars, code, result) : RunCode(self, other, code, result))
    return true;
  // The error is reported against the current event and cleared, so later code starts free of it.
  ReportEventError(ErrorText(), false);
  ClearError();
  return false;
}

const CAction* SingleCodeAction(const CEvent& event) {
  // Only a lone action that is plain code for self qualifies: not a block, repeat, exit, question,
  // function, or apply-to other than self.
  if (event.e_actions.size() != 1) return nullptr;
  const CAction& action = event.e_actions.front();
  if (action.act_kind == CAction::kBeginBlock || action.act_kind == CAction::kRepeat ||
      action.act_kind == CAction::kExit || action.act_isquestion ||
      action.act_exetype == CAction::kExeFunction || (action.act_useapplyto && action.act_who != -1))
    return nullptr;
  return &action;
}

void Run_CodeAction(const CAction& action, CInstance* self, CInstance* other) {
  SetCurrentAction(0);
  RValue result;
  RunCodeAction(self, other, action, result);
}

void Run_Actions(const CEvent& event, CInstance* self, CInstance* other) {
  int32_t at = 0;
  // After the fast path, starting at 1 ends the loop of a one-action list at once.
  if (Run_SingleCode(event, self, other)) at = 1;
  for (; at < event.Number();) at = Run_Action_At(event, at, self, other);
}

int32_t Run_Action_At(const CEvent& event, int32_t a, CInstance* self, CInstance* other) {
  // An index outside the list, kEndMarker included, ends the event.
  if (a >= event.Number() || a < 0 || Pending()) return kEndMarker;
  const CAction& action = event.e_actions[size_t(a)];
  int32_t next;
  if (action.act_kind == CAction::kBeginBlock)
    next = Run_Block(event, a, self, other);
  else if (action.act_kind == CAction::kRepeat)
    next = Run_Repeat(event, a, self, other);
  else if (action.act_isquestion)
    next = Run_Question(event, a, self, other);
  else
    next = Run_Normal(action, a, self, other);
  return Pending() ? kEndMarker : next;
}

int32_t Skip_Action(const CEvent& event, int32_t i) {
  if (i >= event.Number() || i < 0) return kEndMarker;
  const CAction& action = *event.Action(i);
  if (action.act_kind == CAction::kBeginBlock) return Skip_Block(event, i);
  // A question or repeat governs the next action, so skipping it skips that too: if, begin, x, end
  // is skipped as four actions.
  if (action.act_isquestion || action.act_kind == CAction::kRepeat) return Skip_Action(event, i + 1);
  return i + 1;
}

void Execute_Action(CInstance* self, CInstance* other, const CAction& action) {
  RValue result;
  // RunCodeAction does nothing unless the action is code with compiled code.
  if (action.act_exetype != CAction::kExeFunction) {
    RunCodeAction(self, other, action, result);
    return;
  }
  SetRelative(action);
  RValue args[kMaxArguments]; // a function may read more than an action holds: those read 0
  for (int32_t i = 0; i < action.act_argumentcount; ++i) EvaluateArgument(action, i, self, other, args[i]);
  CallActionFunction(self, other, action, args, result);
}

bool Evaluate_Question(CInstance* self, CInstance* other, const CAction& action) {
  RValue result;
  if (action.act_exetype != CAction::kExeFunction)
    return RunCodeAction(self, other, action, result) && IsTrue(result) != action.act_isnot;
  SetRelative(action);
  RValue args[kMaxArguments]; // a function may read more than an action holds: those read 0
  for (int32_t i = 0; i < action.act_argumentcount; ++i) EvaluateArgument(action, i, self, other, args[i]);
  CallActionFunction(self, other, action, args, result);
  return IsTrue(result) != action.act_isnot;
}

} // namespace vl
