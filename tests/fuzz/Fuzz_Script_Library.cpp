// Fuzzes code against the real built-in library: any text either fails to compile or runs, in the
// instruction form and in the tree walker, to one outcome (the same in both) in a small room of two
// instances, with data structures, strings, files in a scratch folder and everything else the runner
// offers. Runs are bounded by a loop budget and a memory budget, in secure mode inside the scratch
// folder, which becomes the current folder (so the fuzzer is given its folders by absolute paths).
#include "data/Game_File.h"
#include "library/Support_Random.h"
#include "platform/Platform_Memory.h"
#include "platform/Platform_Path.h"
#include "runner/Run_Main.h"
#include "runner/Runner_Functions.h"
#include "runner/Runner_Load.h"
#include "runner/Runner_Wiring.h"
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Main.h"
#include "tests/support/Test_Platform.h"
#include "tests/support/Test_Support.h"
#include "world/Object_Class.h"
#include "world/Room_Class.h"
#include "world/World_Run.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

using namespace vl;

constexpr int64_t kLoops = 10000;
constexpr int64_t kMemory = int64_t(256) << 20;

struct RFuzzRoom {
  test::TScratchDir fr_work, fr_temp;
  test::TTestPlatform fr_platform;
};

RFuzzRoom& Setting() {
  static RFuzzRoom* room = [] {
    auto* r = new RFuzzRoom;
    test::ConfineToFolder(r->fr_work.Path());
    EnforceMemoryBudgetHere();
    RegisterBuiltinFunctions();
    Wire_Runner(r->fr_platform.Services());
    return r;
  }();
  return *room;
}

// The same room every time: objects "obj" and "other", one instance of each, the same seed, clock
// and empty folders.
void Begin(RFuzzRoom& r) {
  Reset_Runner();
  test::EmptyFolder(r.fr_work.Path());
  test::EmptyFolder(r.fr_temp.Path());
  r.fr_platform.messages.clear();
  r.fr_platform.errors.clear();
  r.fr_platform.clock = 0;
  r.fr_platform.errorAnswer = EErrorAnswer::Ignore;
  Runner().rn_options.ro_headless = true;
  Runner().rn_tempfolder = r.fr_temp.Path().string();
  GameData().gd_securemode = true;
  SetWriteRoots({r.fr_work.Path().string(), r.fr_temp.Path().string()});
  for (const char* name : {"obj", "other"}) Objects().t_names[size_t(Objects().Add())] = name;
  Rooms().Add();
  Rooms().t_order = {0};
  Rooms().Get(0)->AddInstance(0, 32, 32);
  Rooms().Get(0)->AddInstance(1, 64, 48);
  Objects().CompileAll();
  SetStartSeed(1);
  RunState().rs_running = true;
  Game_Start();
}

struct ROutcome {
  bool o_ran = false; // within both budgets
  bool o_ok = false;
  RValue o_result;
  std::string o_error;
};

ROutcome Run(RFuzzRoom& r, const CCode& code) {
  ROutcome outcome;
  Begin(r);
  const CRoom* room = PlayState().ps_room;
  CInstance* self = room && room->Number() > 0 ? room->Instance(0) : nullptr;
  CInstance* other = room && room->Number() > 1 ? room->Instance(1) : nullptr;
  if (!self || !other) std::abort();
  SetLoopBudget(kLoops);
  SetMemoryBudget(MemoryInUse() + kMemory);
  try {
    outcome.o_ok = RunCode(self, other, code, outcome.o_result);
    outcome.o_error = ErrorText();
    outcome.o_ran = !LoopBudgetSpent();
  } catch (const EOutOfMemory&) {
  }
  SetMemoryBudget(0);
  SetLoopBudget(-1);
  SetWriteRoots({});
  return outcome;
}

bool Same(const RValue& a, const RValue& b) {
  if (a.Kind() != b.Kind()) return false;
  if (a.IsString()) return a.Str() == b.Str();
  return std::bit_cast<uint64_t>(a.Real()) == std::bit_cast<uint64_t>(b.Real());
}

// Code that reads the system clock may see another time in its second run.
bool ReadsTheClock(std::string_view text) {
  for (std::string_view name : {"current", "timer", "date_", "fps"})
    if (text.find(name) != std::string_view::npos) return true;
  return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RFuzzRoom& r = Setting();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Begin(r); // the names the code compiles against
  CCode code(text, false);
  const bool compiled = code.Compile();
  if (compiled == ErrorPending()) std::abort(); // exactly one of a program and an error
  if (!compiled) return 0;
  const ROutcome machine = Run(r, code);
  if (!code.i_machine) return 0;
  auto form = std::move(code.i_machine);
  const ROutcome tree = Run(r, code);
  code.i_machine = std::move(form);
  // A failed run's result is replaced by its callers, so only the result of a success counts.
  if (machine.o_ran && tree.o_ran && !ReadsTheClock(text) &&
      (machine.o_ok != tree.o_ok || machine.o_error != tree.o_error ||
       (machine.o_ok && !Same(machine.o_result, tree.o_result)))) {
    std::abort();
  }
  Reset_Runner();
  return 0;
}
