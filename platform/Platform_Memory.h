#pragma once
// The memory budget of a game: what the heap holds for the process (counted by the allocator that
// vlrun links, `Platform_Heap`) and what the render device holds in textures, against a limit that
// ends the game before the machine runs short.

#include <cstddef>
#include <cstdint>
#include <new>

namespace vl {

// Thrown on the game's thread by the allocation or texture that would pass the budget.
class EOutOfMemory : public std::bad_alloc {
public:
  const char* what() const noexcept override { return "the memory budget is used up"; }
};

// The smaller of 4 GB and three quarters of the physical memory.
int64_t DefaultMemoryBudget();
// 0: no budget.
void SetMemoryBudget(int64_t bytes);
int64_t MemoryBudget();
// From now on, allocations and charges made by the calling thread beyond the budget throw
// EOutOfMemory. Other threads (sound, the driver's) are counted but never refused.
void EnforceMemoryBudgetHere();
// Bytes counted: the heap's (0 without the counting allocator) and the charged ones.
int64_t MemoryInUse();
// Once the budget was passed, or the system refused an allocation of the game's thread; enforcement
// then stops, so that the game can be ended cleanly.
bool MemoryExhausted();
// Memory the heap does not see, such as textures (negative to give it back).
void ChargeMemory(int64_t bytes);

// A limit on the address space a little above the budget, as a backstop for what the count does
// not see (libraries' own allocations); none in builds with sanitizers, which reserve terabytes.
void LimitAddressSpace(int64_t budget);
// Lifts that limit while a program is started, so that it does not inherit it.
class TAddressLimitLifted {
public:
  TAddressLimitLifted();
  ~TAddressLimitLifted();
  TAddressLimitLifted(const TAddressLimitLifted&) = delete;
  TAddressLimitLifted& operator=(const TAddressLimitLifted&) = delete;

private:
  bool al_lifted = false;
};

// Counted allocation, for the counting allocator and for blocks that grow in place (strings):
// null when the budget or the system refuses.
void* TakeMemory(size_t bytes, size_t align = 0);
void* RetakeMemory(void* block, size_t bytes);
void GiveMemory(void* block);

} // namespace vl
