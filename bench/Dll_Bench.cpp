// Calls into a game's library: a function of two reals called a million times through the library
// table (as extension functions and external_call reach it), against the same function called
// directly from C++ through its address.
#include "platform/Platform_Library.h"
#include "script/Dll_Function.h"

#include <array>
#include <benchmark/benchmark.h>
#include <string>

namespace {

constexpr int64_t kCalls = 1'000'000;

void BM_DirectCall(benchmark::State& state) {
  std::string error;
  void* library = vl::OpenLibraryFile(VL_BENCH_DLL, error);
  using TAdd = double (*)(double, double);
  TAdd add = nullptr;
  if (!library || !vl::BindSymbol(library, "add", add, error)) return state.SkipWithError(error.c_str());
  double a = 1, total = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    total += add(a, 2);
  }
  benchmark::DoNotOptimize(total);
  vl::CloseLibrary(library);
}
BENCHMARK(BM_DirectCall)->Iterations(kCalls);

void BM_CallDllFunction(benchmark::State& state) {
  const std::array<int32_t, 17> reals{};
  const int32_t id = vl::DefineDllFunction(VL_BENCH_DLL, "add", vl::kDllCdecl, vl::kDllReal, 2, reals.data());
  if (id < 0) return state.SkipWithError("the library did not load");
  const std::array<vl::RValue, 2> args{vl::RValue(1.0), vl::RValue(2.0)};
  vl::RValue result;
  for (auto _ : state) {
    vl::CallDllFunction(id, 2, args.data(), result);
    benchmark::DoNotOptimize(result);
  }
  vl::Dlls().Clear();
}
BENCHMARK(BM_CallDllFunction)->Iterations(kCalls);

} // namespace
