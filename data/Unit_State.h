#pragma once
// A unit's own part of a floor's game state, of a type that only the unit defines: the floor's
// state holds it without the type's definition, and the unit makes it when it is first used.

#include <memory>

namespace vl {

template <class T>
class CUnitState {
public:
  T& Get() {
    if (!u_state) u_state = TOwned(new T(), [](T* state) { delete state; });
    return *u_state;
  }
  // Starts again from a new T at the next Get.
  void Clear() { u_state.reset(); }

private:
  using TOwned = std::unique_ptr<T, void (*)(T*)>;
  TOwned u_state{nullptr, nullptr};
};

} // namespace vl
