/*
 * Counts the bytes the process holds and checks them against one budget. Heap blocks are counted
 * through TakeMemory, RetakeMemory and GiveMemory by the size the heap reports for each block, and
 * other memory is counted through ChargeMemory. Both totals add up to the amount in use. Only
 * threads that called EnforceMemoryBudgetHere are ever refused. The first refusal, or a failed
 * allocation on such a thread, sets the exhausted flag, and from then on nothing is refused until
 * SetMemoryBudget clears the flag.
 */
#include "platform/Platform_Memory.h"

#include "platform/host/Platform_Host.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>

namespace vl {

namespace {

std::atomic<int64_t> g_heap{0};
std::atomic<int64_t> g_charged{0};
std::atomic<int64_t> g_budget{0};
std::atomic<bool> g_exhausted{false};
thread_local bool t_enforced = false;

int64_t InUse() {
  return g_heap.load(std::memory_order_relaxed) + g_charged.load(std::memory_order_relaxed);
}

// Whether the calling thread may take bytes more.
bool MemoryAllows(size_t bytes) {
  // Bytes are compared only after checking that bytes is no larger than the budget, so the cast
  // and the subtraction cannot overflow. With a budget of 100, 90 in use and a request for 20: 90
  // <= 80 fails, so the request is refused and the flag is set.
  if (!t_enforced) return true;
  const int64_t budget = g_budget.load(std::memory_order_relaxed);
  if (budget <= 0 || g_exhausted.load(std::memory_order_relaxed)) return true;
  if (bytes <= size_t(budget) && InUse() <= budget - int64_t(bytes)) return true;
  g_exhausted = true;
  return false;
}

void CountHeap(int64_t bytes) {
  g_heap.fetch_add(bytes, std::memory_order_relaxed);
}

} // namespace

int64_t DefaultMemoryBudget() {
  const int64_t fourGb = int64_t(4) << 30;
  const int64_t physical = PhysicalMemory();
  // Dividing before multiplying keeps the value in range. With 8 GB physical this gives min(4 GB,
  // 6 GB) = 4 GB; with 4 GB physical it gives 3 GB.
  return physical > 0 ? std::min(fourGb, physical / 4 * 3) : fourGb;
}

void SetMemoryBudget(int64_t bytes) {
  g_budget = std::max<int64_t>(bytes, 0);
  g_exhausted = false;
}

int64_t MemoryBudget() {
  return g_budget;
}

void EnforceMemoryBudgetHere() {
  t_enforced = true;
}

int64_t MemoryInUse() {
  return InUse();
}

bool MemoryExhausted() {
  return g_exhausted.load(std::memory_order_relaxed);
}

void* TakeMemory(size_t bytes, size_t align) {
  if (bytes == 0) bytes = 1;
  if (!MemoryAllows(bytes)) return nullptr;
  // aligned_alloc needs a size that is a multiple of align, so bytes 100 with align 64 asks for
  // 128.
  void* block = align > alignof(std::max_align_t)
                    ? std::aligned_alloc(align, (bytes + align - 1) / align * align)
                    : std::malloc(bytes);
  if (block)
    CountHeap(int64_t(HeapBlockSize(block)));
  else if (t_enforced)
    g_exhausted = true; // the address-space limit, or the machine, refused before the budget did
  return block;
}

void* RetakeMemory(void* block, size_t bytes) {
  if (!block) return TakeMemory(bytes);
  const size_t before = HeapBlockSize(block);
  // Only growth is checked against the budget; a shrink is never refused.
  if (bytes > before && !MemoryAllows(bytes - before)) return nullptr;
  void* moved = std::realloc(block, bytes);
  if (moved)
    CountHeap(int64_t(HeapBlockSize(moved)) - int64_t(before));
  else if (t_enforced)
    g_exhausted = true;
  return moved;
}

void GiveMemory(void* block) {
  if (!block) return;
  CountHeap(-int64_t(HeapBlockSize(block)));
  std::free(block);
}

void ChargeMemory(int64_t bytes) {
  // A negative charge gives bytes back and is never refused.
  if (bytes > 0 && !MemoryAllows(size_t(bytes))) throw EOutOfMemory();
  g_charged.fetch_add(bytes, std::memory_order_relaxed);
}

} // namespace vl
