#pragma once
// What the platform's portable code asks of the operating system beneath it. Each host folder
// (posix/, none/) implements these beside the services the interfaces in platform/ declare.

#include <cstddef>
#include <cstdint>

namespace vl {

// The bytes a block from malloc really holds.
size_t HeapBlockSize(void* block);
// The machine's physical memory in bytes; 0 when unknown.
int64_t PhysicalMemory();

} // namespace vl
