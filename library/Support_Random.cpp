/*
 * A linear congruential generator kept in the library state. Each draw multiplies the seed by
 * 134775813 and adds 1, wrapping modulo 2^32, and the other functions scale, set or reseed that
 * value. At game start a fixed start seed wins over a clock-based one.
 */
#include "library/Support_Random.h"

#include "library/Library_State.h"

#include <chrono>

namespace vl {

uint32_t RandomNext() {
  LibraryState().ls_seed = LibraryState().ls_seed * 134775813u + 1u;
  return LibraryState().ls_seed;
}

uint32_t Random(uint64_t n) {
  // Takes the high 32 bits of draw*n, giving a value in [0, n). For n = 10 and a draw of
  // 2147483648 the result is 5; n = 0 always gives 0.
  return static_cast<uint32_t>((static_cast<uint64_t>(RandomNext()) * n) >> 32);
}

double Random01() {
  return RandomNext() / 4294967296.0;
}

void SetRandomSeed(uint32_t seed) {
  LibraryState().ls_seed = seed;
}

uint32_t GetRandomSeed() {
  return LibraryState().ls_seed;
}

void RandomizeSeed() {
  // Only the low 32 bits of the clock's tick count are kept.
  LibraryState().ls_seed = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

void SetStartSeed(std::optional<uint32_t> seed) {
  LibraryState().ls_startseed = seed;
}

void SeedRandomAtGameStart() {
  if (LibraryState().ls_startseed)
    LibraryState().ls_seed = *LibraryState().ls_startseed;
  else
    RandomizeSeed();
}

} // namespace vl
