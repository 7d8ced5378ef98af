/*
 * Holds each object's events by type and number and resolves which event an instance reacts to by
 * walking the parent chains that the table caches. SearchChain looks up (type, number) in the
 * object and then its ancestors, and for collision events retries with each ancestor of the other
 * object. The table throws its cached chains away on every change to slots or parents and builds
 * each again on first use. Delete and ClearEvent move objects and action lists aside into retired
 * storage, released only by FreeRetired.
 */
#include "world/Object_Class.h"

#include "data/Support_Stream.h"
#include "world/World_Report.h"
#include "world/World_State.h"

namespace vl {

namespace {

// Searches the object `first` (at index firstindex) and then the ancestors in `rest`: step 1 of the
// lookup for (type, number), and for collisions step 2 along the other object's ancestors.
CEvent* SearchChain(const CObject& first, int32_t firstindex, const std::vector<int32_t>& rest, int32_t type,
                    int32_t number, int32_t* owner) {
  const CObjectTable& table = Objects();
  // Tries one event number on first and then on each ancestor in order, writing the owning
  // object's index when owner is given.
  auto direct = [&](int32_t n) -> CEvent* {
    if (CEvent* event = first.GetEventDirect(type, n)) {
      if (owner) *owner = firstindex;
      return event;
    }
    for (int32_t index : rest) {
      const CObject* object = table.Get(index);
      if (object == &first) break; // a cycle back to the start: every object has been seen
      if (CEvent* event = object->GetEventDirect(type, n)) {
        if (owner) *owner = index;
        return event;
      }
    }
    return nullptr;
  };
  if (CEvent* event = direct(number)) return event;
  // Only collision events go on to step 2, and only when number names an existing object.
  if (type != ev_collision || !table.Exists(number)) return nullptr;
  const std::vector<int32_t>& others = table.Chain(number);
  // Starts at 1 because others[0] is the other object itself, already tried as number: colliding
  // with object 5 whose parent is 2 tries 5 along this chain, then 2.
  for (size_t i = 1; i < others.size(); ++i)
    if (CEvent* event = direct(others[i])) return event;
  return nullptr;
}

} // namespace

void CObject::Clear() {
  o_spriteindex = -1;
  o_solid = false;
  o_visible = true;
  o_depth = 0;
  o_persistent = false;
  o_parent = -1;
  o_mask = -1;
  for (auto& events : o_events) events.clear();
}

CEvent* CObject::CreateEvent(int32_t type, int32_t number) {
  // The map's operator[] makes a default event for a number not yet present, and returns the
  // existing one otherwise.
  if (type < 0 || type >= kEventTypes || number < 0) return nullptr;
  return &o_events[size_t(type)][number];
}

bool CObject::LoadFromStream(CStream& stream) {
  // Cleared first so a record of the wrong version leaves the object at its defaults.
  Clear();
  if (stream.ReadInteger() != kVersion) return false;
  o_spriteindex = stream.ReadInteger();
  o_solid = stream.ReadBoolean();
  o_visible = stream.ReadBoolean();
  o_depth = stream.ReadInteger();
  o_persistent = stream.ReadBoolean();
  o_parent = stream.ReadInteger();
  o_mask = stream.ReadInteger();
  // The highest event type in the record; for each type up to it, event numbers each followed by
  // their event, ended by -1.
  const int32_t last = stream.ReadInteger();
  for (int32_t type = 0; type <= last; ++type) {
    for (int32_t number = stream.ReadInteger(); number != -1; number = stream.ReadInteger()) {
      CEvent scratch; // events of unknown types are read past
      CEvent* event = CreateEvent(type, number);
      (event ? *event : scratch).LoadFromStream(stream);
    }
  }
  return true;
}

bool CObject::Compile() {
  RCurrentEvent& current = CurrentEvent();
  for (int32_t type = 0; type < kEventTypes; ++type)
    for (auto& [number, event] : o_events[size_t(type)]) {
      // Each event's Compile can read through CurrentEvent which type and number it belongs to.
      current.event_type = type;
      current.event_number = number;
      if (!event.Compile()) return false;
    }
  return true;
}

CEvent* CObject::GetEventDirect(int32_t type, int32_t number) const {
  if (type < 0 || type >= kEventTypes) return nullptr;
  const auto& events = o_events[size_t(type)];
  auto it = events.find(number);
  // An event with no actions counts as absent, so an emptied event lets the lookup fall through to
  // the ancestors.
  if (it == events.end() || it->second.Number() == 0) return nullptr;
  return const_cast<CEvent*>(&it->second);
}

bool CObject::HasEventDirect(int32_t type) const {
  if (type < 0 || type >= kEventTypes) return false;
  for (const auto& [number, event] : o_events[size_t(type)])
    if (event.Number() > 0) return true;
  return false;
}

CEvent* CObject::GetEventRecursive(int32_t type, int32_t number) const {
  // The chain starts at the parent because this object is searched first; -1 and a null owner
  // since no index is reported.
  return SearchChain(*this, -1, Objects().Chain(o_parent), type, number, nullptr);
}

bool CObject::HasEventRecursive(int32_t type) const {
  if (HasEventDirect(type)) return true;
  for (int32_t index : Objects().Chain(o_parent)) {
    const CObject* object = Objects().Get(index);
    if (object == this) break; // back at the start of a cycle
    if (object->HasEventDirect(type)) return true;
  }
  return false;
}

// The chain starts at the parent, so an object is its own descendant only when a parent cycle
// leads back to it.
bool CObject::IsDecendentOf(int32_t index) const {
  for (int32_t ancestor : Objects().Chain(o_parent))
    if (ancestor == index) return true;
  return false;
}

// ---- The object table ---------------------------------------------------------------------------

CObjectTable& Objects() {
  return WorldState().ws_objects.Get();
}

bool CObjectTable::LoadSection(CStream& stream) {
  // Loading may change slots and parents, so cached chains are dropped first.
  InvalidateChains();
  return CResourceTable::LoadSection(stream);
}

void CObjectTable::ClearAll() {
  CResourceTable::ClearAll();
  FreeRetired();
  InvalidateChains();
}

int32_t CObjectTable::Add() {
  InvalidateChains();
  return CResourceTable::Add();
}

void CObjectTable::Delete(int32_t index) {
  if (!Exists(index)) return;
  // The object is moved out of its slot into t_retired before the base Delete, so it stays
  // allocated while one of its events may still be running.
  std::unique_ptr<CObject>& object = t_items[size_t(index)];
  for (auto& events : object->o_events)
    for (auto& [number, event] : events) Retire(event);
  t_retired.push_back(std::move(object));
  CResourceTable::Delete(index);
  InvalidateChains();
}

void CObjectTable::ClearEvent(int32_t index, int32_t type, int32_t number) {
  if (CObject* object = Get(index); object && type >= 0 && type < kEventTypes) {
    auto& events = object->o_events[size_t(type)];
    if (auto it = events.find(number); it != events.end()) Retire(it->second);
  }
}

// Moving the list keeps its actions where they are; the event is left empty.
void CObjectTable::Retire(CEvent& event) {
  // An event without actions has nothing that must outlive it.
  if (event.e_actions.empty()) return;
  t_retiredactions.push_back(event.TakeActions());
}

void CObjectTable::FreeRetired() {
  t_retired.clear();
  t_retiredactions.clear();
}

void CObjectTable::SetParent(int32_t index, int32_t parent) {
  if (CObject* object = Get(index)) {
    object->o_parent = parent;
    InvalidateChains();
  }
}

bool CObjectTable::CompileAll() {
  for (int32_t i = 0; i < Count(); ++i) {
    if (!t_items[size_t(i)]) continue;
    CurrentEvent().event_object = i;
    if (!t_items[size_t(i)]->Compile()) return false;
  }
  return true;
}

const std::vector<int32_t>& CObjectTable::Chain(int32_t index) const {
  static const std::vector<int32_t> none;
  if (!Exists(index)) return none;
  // A size mismatch, as after Add, discards every cached chain at once.
  if (t_chains.size() != t_items.size()) t_chains.assign(t_items.size(), {});
  std::vector<int32_t>& chain = t_chains[size_t(index)];
  // An empty entry means not yet built; a built chain always holds at least the object itself.
  if (chain.empty()) {
    std::vector<bool> seen(t_items.size());
    // Stops at a missing parent (-1 or an empty slot) or at the first repeat: parents 3 to 1 to 3
    // give the chain [3, 1].
    for (int32_t at = index; Exists(at) && !seen[size_t(at)]; at = Get(at)->o_parent) {
      seen[size_t(at)] = true;
      chain.push_back(at);
    }
  }
  return chain;
}

CEvent* CObjectTable::FindEvent(int32_t object, int32_t type, int32_t number, int32_t* owner) const {
  const CObject* first = Get(object);
  if (!first) return nullptr;
  // As GetEventRecursive, but with the object's index so owner can name the object itself.
  return SearchChain(*first, object, Chain(first->o_parent), type, number, owner);
}

} // namespace vl
