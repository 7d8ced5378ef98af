#pragma once
// Performing events: finding the event along the parent chain, keeping the current-event record
// around it and running its action list; and the step's dispatch of one event to every instance
// that reacts to it. Every perform stops early while a room change is pending.

#include "world/Event_Class.h"
#include "world/Instance_Class.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace vl {

// Nothing when a room change is pending or there is no instance; else from the instance's object.
void Perform_Event(CInstance* inst, CInstance* other, int32_t type, int32_t number);
void Perform_Event_Object(CInstance* inst, CInstance* other, int32_t object, int32_t type, int32_t number);
// Runs an event already found for an object (owner: where it was found) as Perform_Event_Object
// would; for loops that perform one event for many instances of one object.
void Perform_Found(CInstance* inst, CInstance* other, const CEvent& event, int32_t owner, int32_t type,
                   int32_t number);
// The moment's event of a time line for inst, as Perform_Event_Object would run an object's event;
// the current event is (time line, time-line type, the moment's step). Nothing when a room change
// is pending or the time line has no such moment.
void Perform_Moment(CInstance* inst, CInstance* other, int32_t timeline, int32_t moment);
// For every unmarked instance of the room being played, in room order, as self and other.
void Perform_Event_All(int32_t type, int32_t number);
// The event an instance of object reacts to, and the object in the chain that owns it.
CEvent* Find_Event(int32_t object, int32_t type, int32_t number, int32_t* owner);

// Event numbers dispatched by the step for each type: 0 to this bound (-1: none).
constexpr std::array<int32_t, kEventTypes> kEventListBound = {0,   0,   12, 16,  -1,  128,
                                                              128, 128, 0,  128, 128, -1};
// Per event type and number, the objects that have the event themselves or by inheritance, and the
// collision pairs; built when the game starts.
void Build_EventLists();
const std::vector<int32_t>& EventList(int32_t type, int32_t number);
// A list of instances as it is now, for a pass whose events may add instances to the list or take
// them out of it. The buffers are kept for later passes, so that a pass allocates nothing once the
// room has reached its size.
class CInstanceSnapshot {
public:
  explicit CInstanceSnapshot(const std::vector<CInstance*>& list);
  explicit CInstanceSnapshot(const std::vector<std::unique_ptr<CInstance>>& list);
  ~CInstanceSnapshot();
  CInstanceSnapshot(const CInstanceSnapshot&) = delete;
  CInstanceSnapshot& operator=(const CInstanceSnapshot&) = delete;
  CInstance* const* begin() const { return s_items.data(); }
  CInstance* const* end() const { return s_items.data() + s_items.size(); }
  size_t size() const { return s_items.size(); }
  CInstance* operator[](size_t i) const { return s_items[i]; }

private:
  std::vector<CInstance*> s_items;
};
// Passes over thousands of instances find each one outside the cache: they ask for the first lines
// of an instance this many instances ahead of its turn: the two where the state every pass reads
// lies, and for events the third, with the head of the variable list.
constexpr size_t kPrefetchAhead = 4;
inline void PrefetchInstance(const CInstance* inst, size_t lines = 2) {
  const char* at = reinterpret_cast<const char*>(inst);
  for (size_t line = 0; line < lines; ++line) __builtin_prefetch(at + line * 64);
}
// The instances of object in the played room as they are now.
CInstanceSnapshot InstancesOf(int32_t object);
// Every active instance of the played room as it is now, in room order.
CInstanceSnapshot AllInstances();
// The event for every unmarked instance of every object in its list, each as self and other.
void Dispatch(int32_t type, int32_t number);
// Visits the objects of the list (type, number) in ascending order, each at most once, taking the
// next one from the list as it is then: events that visit runs may add or delete objects and events,
// which builds the lists anew.
template <typename Visit>
void ForEachListed(int32_t type, int32_t number, Visit visit) {
  for (int32_t last = -1;;) {
    const std::vector<int32_t>& list = EventList(type, number);
    const auto next = std::upper_bound(list.begin(), list.end(), last);
    if (next == list.end()) return;
    last = *next;
    visit(last);
  }
}
// The event for the unmarked instances of its list that pass test, each tested just before.
template <typename Test>
void DispatchWhere(int32_t type, int32_t number, Test test) {
  ForEachListed(type, number, [&](int32_t object) {
    for (CInstance* inst : InstancesOf(object))
      if (!inst->i_marked && test(*inst)) Perform_Event(inst, inst, type, number);
  });
}

} // namespace vl
