#include "runner/Event_Main.h"

#include "runner/Event_Action.h"
#include "runner/Runner_State.h"
#include "world/Object_Class.h"
#include "world/Room_Class.h"
#include "world/Run_Handle_Collision.h"
#include "world/TimeLine_Class.h"
#include "world/World_Report.h"
#include "world/World_Run.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace vl {

CEvent* Find_Event(int32_t object, int32_t type, int32_t number, int32_t* owner) {
  return Objects().FindEvent(object, type, number, owner);
}

namespace {

// Runs run() as the event of that object (or time line), type and number, the current-event record
// set for it and given back after.
template <typename F>
void AsEvent(RCurrentEvent& current, int32_t object, int32_t type, int32_t number, F&& run) {
  const RCurrentEvent saved = current;
  current.event_object = object;
  current.event_type = type;
  current.event_number = number;
  run();
  current = saved;
}

} // namespace

void Perform_Event(CInstance* inst, CInstance* other, int32_t type, int32_t number) {
  if (New_Room() != kRoomNone || !inst) return;
  Perform_Event_Object(inst, other, inst->i_objectindex, type, number);
}

void Perform_Event_Object(CInstance* inst, CInstance* other, int32_t object, int32_t type, int32_t number) {
  if (New_Room() != kRoomNone) return;
  int32_t owner = -1;
  if (const CEvent* event = Find_Event(object, type, number, &owner))
    Perform_Found(inst, other, *event, owner, type, number);
}

void Perform_Found(CInstance* inst, CInstance* other, const CEvent& event, int32_t owner, int32_t type,
                   int32_t number) {
  if (New_Room() != kRoomNone) return;
  AsEvent(CurrentEvent(), owner, type, number, [&] { Run_Actions(event, inst, other); });
}

void Perform_Moment(CInstance* inst, CInstance* other, int32_t timeline, int32_t moment) {
  if (New_Room() != kRoomNone) return;
  const CTimeLine* line = TimeLines().Get(timeline);
  if (!line || moment < 0 || moment >= line->Count()) return;
  const CTimeLine::RMoment& found = line->s_moments[size_t(moment)];
  // Held while it runs: its actions may delete the moment or the time line.
  const std::shared_ptr<CEvent> event = found.m_event;
  AsEvent(CurrentEvent(), timeline, kTimeLineEvent, found.m_step, [&] { Run_Actions(*event, inst, other); });
}

void Perform_Event_All(int32_t type, int32_t number) {
  CRoom* room = PlayState().ps_room;
  if (New_Room() != kRoomNone || !room) return;
  // Events may create or destroy instances; the instances present now are the ones visited.
  for (CInstance* inst : AllInstances())
    if (!inst->i_marked) Perform_Event_Object(inst, inst, inst->i_objectindex, type, number);
}

// For each event type and number, the objects that have the event themselves or through a parent.
struct REventLists {
  std::array<std::vector<std::vector<int32_t>>, kEventTypes> el_lists;
};

namespace {

std::array<std::vector<std::vector<int32_t>>, kEventTypes>& EventLists() {
  return RunnerState().ru_eventlists.Get().el_lists;
}

} // namespace

void Build_EventLists() {
  const CObjectTable& objects = Objects();
  for (int32_t type = 0; type < kEventTypes; ++type) {
    auto& lists = EventLists()[size_t(type)];
    lists.assign(size_t(kEventListBound[size_t(type)] + 1), {});
    for (int32_t number = 0; number < int32_t(lists.size()); ++number)
      for (int32_t o = 0; o < objects.Count(); ++o)
        if (const CObject* object = objects.Get(o); object && object->GetEventRecursive(type, number))
          lists[size_t(number)].push_back(o);
  }
  Build_CollisionPairs();
}

const std::vector<int32_t>& EventList(int32_t type, int32_t number) {
  static const std::vector<int32_t> none;
  const auto& lists = EventLists()[size_t(type)];
  return number >= 0 && number < int32_t(lists.size()) ? lists[size_t(number)] : none;
}

namespace {

// Buffers of finished snapshots; a few suffice, as passes nest only through events.
std::vector<std::vector<CInstance*>>& SpareBuffers() {
  return RunnerState().ru_sparebuffers;
}
constexpr size_t kSpareBuffers = 8;

std::vector<CInstance*> TakeBuffer() {
  if (SpareBuffers().empty()) return {};
  std::vector<CInstance*> buffer = std::move(SpareBuffers().back());
  SpareBuffers().pop_back();
  return buffer;
}

const std::vector<CInstance*> NoInstances;

} // namespace

CInstanceSnapshot::CInstanceSnapshot(const std::vector<CInstance*>& list) : s_items(TakeBuffer()) {
  s_items.assign(list.begin(), list.end());
}

CInstanceSnapshot::CInstanceSnapshot(const std::vector<std::unique_ptr<CInstance>>& list)
    : s_items(TakeBuffer()) {
  s_items.resize(list.size());
  std::transform(list.begin(), list.end(), s_items.begin(), [](const auto& inst) { return inst.get(); });
}

CInstanceSnapshot::~CInstanceSnapshot() {
  if (SpareBuffers().size() >= kSpareBuffers) return;
  s_items.clear();
  SpareBuffers().push_back(std::move(s_items));
}

CInstanceSnapshot InstancesOf(int32_t object) {
  CRoom* room = PlayState().ps_room;
  return CInstanceSnapshot(room ? room->ObjectList(object) : NoInstances);
}

CInstanceSnapshot AllInstances() {
  CRoom* room = PlayState().ps_room;
  return room ? CInstanceSnapshot(room->r_instance) : CInstanceSnapshot(NoInstances);
}

namespace {

// The first variables of an instance asked for earlier, which its event is likely to read.
void PrefetchVariables(const CInstance* inst) {
  const std::vector<RVariable>& vars = inst->i_vars.v_vars;
  const char* at = reinterpret_cast<const char*>(vars.data());
  const size_t bytes = std::min<size_t>(vars.size() * sizeof(RVariable), 256);
  for (size_t line = 0; line < bytes; line += 64) __builtin_prefetch(at + line);
}

} // namespace

// The instances of one object share the event, so it is looked up once per object.
void Dispatch(int32_t type, int32_t number) {
  ForEachListed(type, number, [&](int32_t object) {
    int32_t owner = -1;
    const CEvent* event = Find_Event(object, type, number, &owner);
    if (!event) return;
    const CInstanceSnapshot instances = InstancesOf(object);
    const CAction* single = SingleCodeAction(*event);
    const uint32_t changes = event->e_changes;
    RCurrentEvent& current = CurrentEvent();
    for (size_t k = 0; k < instances.size(); ++k) {
      if (k + kPrefetchAhead < instances.size()) PrefetchInstance(instances[k + kPrefetchAhead], 3);
      if (k + kPrefetchAhead / 2 < instances.size()) PrefetchVariables(instances[k + kPrefetchAhead / 2]);
      CInstance* inst = instances[k];
      if (inst->i_marked) continue;
      if (inst->i_objectindex != object) { // changed its object during the step: it reacts as its new object
        Perform_Event(inst, inst, type, number);
      } else if (!single || event->e_changes != changes) {
        // Also for an event whose list changed on the way: emptied as its object was deleted, or
        // grown.
        Perform_Found(inst, inst, *event, owner, type, number);
      } else if (New_Room() == kRoomNone) { // Perform_Found for an event of one code action
        AsEvent(current, owner, type, number, [&] { Run_CodeAction(*single, inst, inst); });
      }
    }
  });
}

} // namespace vl
