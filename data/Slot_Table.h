#pragma once
// Records whose ids are slots: a new record takes the lowest free slot, and a destroyed one frees
// its slot for the next. The data structures, surfaces, models and particle types and systems are
// numbered so; DLL functions (appended, never reused) and players are not.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vl {

template <class T>
class CSlotTable {
public:
  // The new record's id.
  int32_t Create(std::unique_ptr<T> item) {
    while (t_free < t_slots.size() && t_slots[t_free]) ++t_free;
    if (t_free == t_slots.size()) t_slots.emplace_back();
    t_slots[t_free] = std::move(item);
    return static_cast<int32_t>(t_free++);
  }
  // The record of id, or null for an id out of range or free.
  T* Get(int32_t id) const {
    return id >= 0 && size_t(id) < t_slots.size() ? t_slots[size_t(id)].get() : nullptr;
  }
  void Destroy(int32_t id) {
    if (!Get(id)) return;
    t_slots[size_t(id)].reset();
    t_free = std::min(t_free, size_t(id));
  }
  void FreeAll() {
    t_slots.clear();
    t_free = 0;
  }
  // One past the highest slot ever taken since the last FreeAll.
  int32_t Extent() const { return int32_t(t_slots.size()); }

private:
  std::vector<std::unique_ptr<T>> t_slots;
  size_t t_free = 0; // no free slot below this one
};

} // namespace vl
