// The memory services that depend on the operating system: block sizes, the machine's memory and
// the address-space limit behind the budget.
#include "platform/Platform_Memory.h"

#include "platform/host/Platform_Host.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

namespace vl {

namespace {

// Room in the address space above the budget for code, stacks, the driver's mappings and the
// allocator's reserved arenas.
constexpr int64_t kAddressReserve = int64_t(4) << 30;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

rlim_t g_addressLimit = RLIM_INFINITY;
rlim_t g_addressBefore = RLIM_INFINITY;

} // namespace

size_t HeapBlockSize(void* block) {
  return malloc_usable_size(block);
}

int64_t PhysicalMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
  return pages > 0 && size > 0 ? int64_t(pages) * size : 0;
}

void LimitAddressSpace(int64_t budget) {
  if (kSanitized || budget <= 0) return;
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0) return;
  const rlim_t wanted = rlim_t(budget + kAddressReserve);
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur <= wanted) return; // already tighter
  g_addressBefore = limit.rlim_cur;
  limit.rlim_cur = wanted;
  if (setrlimit(RLIMIT_AS, &limit) == 0) g_addressLimit = wanted;
}

TAddressLimitLifted::TAddressLimitLifted() {
  if (g_addressLimit == RLIM_INFINITY) return;
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0) return;
  limit.rlim_cur = g_addressBefore;
  al_lifted = setrlimit(RLIMIT_AS, &limit) == 0;
}

TAddressLimitLifted::~TAddressLimitLifted() {
  if (!al_lifted) return;
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0) return;
  limit.rlim_cur = g_addressLimit;
  setrlimit(RLIMIT_AS, &limit);
}

} // namespace vl
