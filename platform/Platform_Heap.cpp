// The counting allocator: every operator new and delete of the program goes through here, so that
// the memory budget sees what a game makes (arrays, strings, instances, data structures,
// resources) without each of them counting for itself. Linked only into vlrun.
#include "platform/Platform_Memory.h"

#include <cstddef>

namespace {

void* TakeOrThrow(size_t n, size_t align) {
  void* p = vl::TakeMemory(n, align);
  if (!p) throw vl::EOutOfMemory();
  return p;
}

} // namespace

void* operator new(size_t n) {
  return TakeOrThrow(n, 0);
}
void* operator new[](size_t n) {
  return TakeOrThrow(n, 0);
}
void* operator new(size_t n, std::align_val_t a) {
  return TakeOrThrow(n, size_t(a));
}
void* operator new[](size_t n, std::align_val_t a) {
  return TakeOrThrow(n, size_t(a));
}
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  return vl::TakeMemory(n, 0);
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
  return vl::TakeMemory(n, 0);
}
void* operator new(size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return vl::TakeMemory(n, size_t(a));
}
void* operator new[](size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return vl::TakeMemory(n, size_t(a));
}

void operator delete(void* p) noexcept {
  vl::GiveMemory(p);
}
void operator delete[](void* p) noexcept {
  vl::GiveMemory(p);
}
void operator delete(void* p, size_t) noexcept {
  vl::GiveMemory(p);
}
void operator delete[](void* p, size_t) noexcept {
  vl::GiveMemory(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  vl::GiveMemory(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  vl::GiveMemory(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept {
  vl::GiveMemory(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept {
  vl::GiveMemory(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  vl::GiveMemory(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  vl::GiveMemory(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  vl::GiveMemory(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  vl::GiveMemory(p);
}
