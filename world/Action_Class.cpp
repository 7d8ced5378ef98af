/*
 * Loads a stored action from a stream and turns it into a form ready to run. LoadFromStream checks
 * the version, reads the fields in a fixed order and looks up the function id by name. Compile
 * comes after LoadFromStream or CreateCode. It rewrites variable and code kinds into normal
 * actions with a code string, compiles that string for code actions, and turns each argument into
 * either a constant value or compiled expression code, dropping the texts.
 */
#include "world/Action_Class.h"

#include "data/Support_Stream.h"
#include "script/Code_Error.h"
#include "script/Code_Names.h"
#include "world/World_Report.h"

#include <algorithm>

namespace vl {

namespace {

// Reads a stored count followed by that many items, keeping the first kActionArguments of them.
template <typename T, typename Read>
void ReadArgumentList(CStream& stream, std::array<T, kActionArguments>& into, Read read) {
  // Every stored item is read, even past kActionArguments, so the stream stays aligned for the
  // fields that follow; a count of zero or below reads nothing.
  const int32_t count = stream.ReadInteger();
  for (int32_t i = 0; i < count; ++i) {
    T value = read();
    if (i < kActionArguments) into[size_t(i)] = std::move(value);
  }
}

} // namespace

// The text sits in the first argument string, and Compile copies it into the code string because
// the kind is kCode.
CAction CAction::CreateCode(std::string_view text) {
  CAction action(kCode);
  action.act_exetype = kExeCode;
  action.act_argstring[0] = std::string(text);
  return action;
}

void CAction::Clear() {
  for (std::string& text : act_argstring) text.clear();
  for (auto& code : act_argcode) code.reset();
  // -1 marks that no function is known.
  act_functionid = -1;
}

bool CAction::LoadFromStream(CStream& stream) {
  Clear();
  // On a version mismatch nothing else is read and the action stays cleared.
  if (stream.ReadInteger() != kVersion) return false;
  act_libid = stream.ReadInteger();
  act_id = stream.ReadInteger();
  act_kind = stream.ReadInteger();
  act_userelative = stream.ReadBoolean();
  act_isquestion = stream.ReadBoolean();
  act_useapplyto = stream.ReadBoolean();
  act_exetype = stream.ReadInteger();
  const std::string function = stream.ReadString();
  act_codestring = stream.ReadString();
  // Clamped to 0..kActionArguments so that Compile's argument loop stays inside the arrays.
  act_argumentcount = std::clamp(stream.ReadInteger(), 0, kActionArguments);
  ReadArgumentList(stream, act_argtype, [&] { return stream.ReadInteger(); });
  act_who = stream.ReadInteger();
  act_relative = stream.ReadBoolean();
  ReadArgumentList(stream, act_argstring, [&] { return stream.ReadString(); });
  act_isnot = stream.ReadBoolean();

  // A function action whose name is not found only shows a message, and the load still succeeds.
  act_functionid = CodeNames().FindFunction(function);
  if (act_exetype == kExeFunction && act_functionid < 0)
    ShowLoadMessage("Failed to locate action function " + function);
  return true;
}

bool CAction::Compile() {
  if (act_kind == kVariable) {
    // For example, arguments "x" and "5" with relative set give "x += 5".
    act_codestring = act_argstring[0] + (act_relative ? " += " : " = ") + act_argstring[1];
    act_kind = kNormal;
    act_argumentcount = 0;
  } else if (act_kind == kCode) {
    act_codestring = act_argstring[0];
    act_kind = kNormal;
    act_argumentcount = 0;
  }

  // Dropped first, so that a failed compile leaves no code from an earlier run.
  act_codecode.reset();
  if (act_exetype == kExeCode) {
    auto code = std::make_unique<CCode>(act_codestring, false);
    if (!code->Compile()) {
      // The error text is read and then cleared, so the next compile starts with no pending error.
      ReportEventError("COMPILATION ERROR in code action\r" + ErrorText(), true);
      ClearError();
      return false;
    }
    act_codecode = std::move(code);
  }
  act_codestring.clear();
  for (auto& code : act_argcode) code.reset();

  for (int32_t i = 0; i < act_argumentcount; ++i) {
    int32_t& kind = act_argtype[size_t(i)];
    std::string& text = act_argstring[size_t(i)];
    // A leading quote makes an expression: "'hi'" is compiled, while hi becomes the string
    // constant "hi".
    if (kind == kArgStringOrExpression)
      kind = !text.empty() && (text[0] == '\'' || text[0] == '"') ? kArgExpression : kArgString;
    if (kind == kArgString || kind == kArgFont) {
      act_argvalue[size_t(i)] = RValue(std::string_view(text));
      kind = kArgConstant;
    } else {
      kind = kArgExpression;
      auto code = std::make_unique<CCode>(text, true);
      if (!code->Compile()) {
        ReportEventError("COMPILATION ERROR in argument " + std::to_string(i) + "\r" + ErrorText(), true);
        ClearError();
        return false;
      }
      // An expression that folds to a constant keeps only its value and no code.
      if (code->i_kind == CCode::kConstant) {
        act_argvalue[size_t(i)] = code->i_value;
        kind = kArgConstant;
      } else {
        act_argcode[size_t(i)] = std::move(code);
      }
    }
    // From here the argument lives only in act_argvalue or act_argcode.
    text.clear();
  }
  return true;
}

} // namespace vl
