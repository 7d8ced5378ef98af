#pragma once
// One floor's state of the game being played. A game installs its own; before that and after it,
// the state outside any game (what tests and tools use) stands in, so the current state is never
// missing and is reached in one load.

namespace vl {

template <class T>
class CInstalledState {
public:
  T& Get() const { return *s_current; }
  // Null goes back to the state outside any game.
  void Install(T* state) { s_current = state ? state : &s_outside; }

private:
  T s_outside;
  T* s_current = &s_outside;
};

} // namespace vl
