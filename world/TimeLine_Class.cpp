/*
 * Loads, compiles and searches the moments of a time line, each a step number paired with an
 * event. AddMoment inserts each new step at its place in step order, or returns the moment already
 * there, and the binary searches in Find, FindLarger and FindSmaller rely on that order.
 * LoadFromStream appends moments in the order the stream gives them. Compile marks the current
 * event as a time line event and sets its number to each moment's step before compiling that
 * moment.
 */
#include "world/TimeLine_Class.h"

#include "data/Support_Stream.h"
#include "world/World_Report.h"
#include "world/World_State.h"

#include <algorithm>

namespace vl {

namespace {

// Comparator for lower_bound: the moment goes before the position when its step is smaller.
bool StepBelow(const CTimeLine::RMoment& moment, double position) {
  return moment.m_step < position;
}

// Comparator for upper_bound, which passes the searched value first and the element second.
bool PositionBelow(double position, const CTimeLine::RMoment& moment) {
  return position < moment.m_step;
}

} // namespace

bool CTimeLine::LoadFromStream(CStream& stream) {
  Clear();
  if (stream.ReadInteger() != kVersion) return false;
  // One moment at a time: a damaged count ends in a read error, not in a huge table.
  for (int32_t i = 0, count = stream.ReadInteger(); i < count; ++i) {
    RMoment& moment = s_moments.emplace_back();
    moment.m_step = stream.ReadInteger();
    moment.m_event->LoadFromStream(stream);
  }
  return true;
}

bool CTimeLine::Compile() {
  RCurrentEvent& current = CurrentEvent();
  current.event_type = kTimeLineEvent;
  for (RMoment& moment : s_moments) {
    current.event_number = moment.m_step;
    if (!moment.m_event->Compile()) return false;
  }
  return true;
}

// FindLarger lands on the first step not below step, so only an exact match there counts.
int32_t CTimeLine::Find(int32_t step) const {
  const int32_t at = FindLarger(step);
  return at >= 0 && at < Count() && s_moments[size_t(at)].m_step == step ? at : -1;
}

// The index of the first moment whose step is at least position, Count() when every step is
// smaller, and -1 when there are no moments; with steps 10, 20 and 30, position 15 gives 1 and
// position 35 gives 3.
int32_t CTimeLine::FindLarger(double position) const {
  if (s_moments.empty()) return -1;
  return int32_t(std::lower_bound(s_moments.begin(), s_moments.end(), position, StepBelow) -
                 s_moments.begin());
}

// The index of the last moment whose step is at most position; with steps 10, 20 and 30, position
// 25 gives 1, and position 5 gives -1, as an empty time line does.
int32_t CTimeLine::FindSmaller(double position) const {
  if (s_moments.empty()) return -1;
  return int32_t(std::upper_bound(s_moments.begin(), s_moments.end(), position, PositionBelow) -
                 s_moments.begin()) -
         1;
}

CTimeLine::RMoment& CTimeLine::AddMoment(int32_t step) {
  // A step already present returns its moment, so no step ever gets two moments.
  auto at = std::lower_bound(s_moments.begin(), s_moments.end(), double(step), StepBelow);
  if (at != s_moments.end() && at->m_step == step) return *at;
  return *s_moments.insert(at, RMoment{.m_step = step});
}

void CTimeLine::DeleteMoment(int32_t step) {
  if (const int32_t at = Find(step); at >= 0) s_moments.erase(s_moments.begin() + at);
}

bool CTimeLineTable::CompileAll() {
  for (int32_t i = 0; i < Count(); ++i) {
    if (!t_items[size_t(i)]) continue;
    CurrentEvent().event_object = i;
    if (!t_items[size_t(i)]->Compile()) return false;
  }
  return true;
}

CTimeLineTable& TimeLines() {
  return WorldState().ws_timelines.Get();
}

} // namespace vl
