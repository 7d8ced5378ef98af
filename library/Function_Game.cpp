/*
 * Built-ins that run script text from a string or a file, report a built-in's table index, print
 * debug messages, and set the process priority, the window title and the clipboard text. Both
 * execute functions go through ExecuteText. It saves the sixteen argument slots and puts the
 * call's extra arguments in them. It then compiles and runs the text, reports any compile or run
 * error without aborting, and restores the slots. Register_Function_Game registers the two local
 * tables, with the external, variable and date families registered between and after them.
 */
#include "library/Function_Game.h"

#include "library/Function_Date.h"
#include "library/Function_External.h"
#include "library/Function_Variable.h"
#include "library/Library_State.h"
#include "platform/Platform.h"
#include "platform/Platform_Os.h"
#include "platform/Platform_Path.h"
#include "platform/Platform_Text.h"
#include "script/Builtin.h"
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Main.h"
#include "script/Support_Report.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <iterator>

namespace vl {

std::string DebugMessageText(const RValue& value) {
  if (value.IsString()) return std::string(value.Str());
  const double x = value.Real();
  if (std::isnan(x)) return "NAN";
  if (std::isinf(x)) return x > 0 ? "INF" : "-INF";
  // Negative zero compares equal to 0 and is replaced by +0.0, so it prints "0" rather than "-0".
  // A real that is not whole keeps two decimals: 3.14159 prints "3.14".
  if (x == std::nearbyint(x)) return fmt::format("{:.0f}", x == 0 ? 0.0 : x);
  return fmt::format("{:.2f}", x);
}

// Ends every line with a single CR, whether it was ended by CR, LF or CRLF, and adds a CR after a
// last line that has none. For example, "a\r\nb\nc" becomes "a\rb\rc\r", and empty text stays
// empty. The output is never more than one byte longer than the input, hence the reserve.
std::string JoinLinesWithCr(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 1);
  size_t i = 0;
  while (i < text.size()) {
    const size_t end = text.find_first_of("\r\n", i);
    if (end == std::string_view::npos) {
      out.append(text.substr(i)).push_back('\r');
      break;
    }
    out.append(text.substr(i, end - i)).push_back('\r');
    // A CR directly followed by an LF is one break, so both bytes are skipped and only one CR is
    // written.
    i = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return out;
}

namespace {

// Runs text as code with the extra arguments in the argument slots, which are given back as they
// were; argument_count stays the caller's. A compile error names what was executed.
void ExecuteText(CInstance* self, CInstance* other, const std::string& text, const RValue* extra,
                 int32_t count, const char* what, RValue& result) {
  constexpr int32_t kSlots = 16;
  std::array<RValue, kSlots> saved;
  for (int32_t i = 0; i < kSlots; ++i) saved[size_t(i)] = Arguments()[i];
  // Slots past count are reset to empty values so the caller's own arguments don't show through.
  // Extras beyond sixteen are dropped.
  for (int32_t i = 0; i < kSlots; ++i) ArgumentForWrite(i) = i < count ? extra[i] : RValue();
  CCode code(text, false);
  if (!code.Compile()) {
    // The false argument makes the report non-fatal, as show_error's abort flag does. The error is
    // then cleared so it doesn't carry back into the caller.
    ReportError(std::string("COMPILATION ERROR in ") + what + " to be executed\r" + ErrorText(), false);
    ClearError();
  } else if (!RunCode(self, other, code, result)) {
    ReportFunctionError(ErrorText());
    ClearError();
  }
  // This runs on every path, whether or not there was an error, so the caller reads its own
  // arguments again after the call.
  for (int32_t i = 0; i < kSlots; ++i) Arguments()[i] = std::move(saved[size_t(i)]);
}

void execute_string(RCall& c) {
  if (c.c_argc == 0) return;
  // The first argument is the code; the rest become the executed code's arguments. With no
  // arguments nothing runs and the result is left as it was.
  ExecuteText(c.c_self, c.c_other, std::string(c.Str(0)), c.c_args + 1, c.c_argc - 1, "string", c.c_result);
}

void execute_file(RCall& c) {
  if (c.c_argc == 0) return;
  const std::string path = MapPath(std::string(c.Str(0)));
  std::error_code ec;
  std::ifstream in;
  // Only a regular file is opened. A directory or a missing path leaves the stream closed and
  // raises the error below. The error_code overload keeps is_regular_file from throwing.
  if (std::filesystem::is_regular_file(path, ec)) in.open(path, std::ios::binary);
  if (!in.is_open()) return c.Error("Trying to execute non-existing file.");
  // The whole file is read as raw bytes, turned to text by TextFromFileBytes, and its line breaks
  // are made CRs before it runs.
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ExecuteText(c.c_self, c.c_other, JoinLinesWithCr(TextFromFileBytes(bytes)), c.c_args + 1, c.c_argc - 1,
              "file", c.c_result);
}

// Our table index stands for the handler's address: it names the same function to anything that
// asks for it again.
void get_function_address(RCall& c) {
  c.Return(double(FindBuiltinFunction(c.Str(0))));
}

// Each message is one line on standard output, flushed so that it survives whatever follows.
void show_debug_message(RCall& c) {
  const std::string text = DebugMessageText(c.Arg(0));
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  // A host callback, when one is set, also receives the text, without the newline.
  if (const auto keep = LibraryState().ls_host.lh_debugmessage) keep(text);
}

// Nice values stand in for the priority classes. The highest level is never real time: the main
// loop waits busily and would starve the machine.
void set_program_priority(RCall& c) {
  static constexpr int kNice[] = {19, 10, 5, 0, -5, -10, -15};
  const int32_t p = c.Whole(0);
  // p is a level from -3 to 3, read as kNice[p + 3]: 1 gives -5 and -3 gives 19. Any other value
  // gives nice 0.
  SetProcessNice(p >= -3 && p <= 3 ? kNice[p + 3] : 0);
}

void set_application_title(RCall& c) {
  // A non-string argument leaves the title as it was.
  if (c.Arg(0).IsString()) Dialogs().SetTitle(std::string(c.Str(0)));
}

void clipboard_has_text(RCall& c) {
  c.Return(Clipboard().HasText() ? 1.0 : 0.0);
}

void clipboard_get_text(RCall& c) {
  c.Return(Clipboard().GetText());
}

void clipboard_set_text(RCall& c) {
  Clipboard().SetText(std::string(c.Str(0)));
}

const RBuiltin kCodeFunctions[] = {
    {"execute_string", Builtin<execute_string>, "...:any"},
    {"execute_file", Builtin<execute_file>, "...:any"},
    {"get_function_address", Builtin<get_function_address>, "name:string"},
};

const RBuiltin kGameFunctions[] = {
    {"show_debug_message", Builtin<show_debug_message>, "value:any"},
    {"set_program_priority", Builtin<set_program_priority>, "p"},
    {"set_application_title", Builtin<set_application_title>, "text:string"},
    {"clipboard_has_text", Builtin<clipboard_has_text>, ""},
    {"clipboard_get_text", Builtin<clipboard_get_text>, ""},
    {"clipboard_set_text", Builtin<clipboard_set_text>, "text:string"},
};

} // namespace

void Register_Function_Game() {
  RegisterBuiltins(kCodeFunctions);
  Register_Function_External();
  Register_Function_Variable();
  RegisterBuiltins(kGameFunctions);
  Register_Function_Date();
}

} // namespace vl
