/*
 * Script builtins that create stored time lines, empty them and edit their moments, each found by
 * index in TimeLines(). Name, existence and deletion come from the shared resource templates. A
 * moment's code is compiled as soon as it is added.
 */
#include "world/Function_TimeLine.h"

#include "script/Builtin.h"
#include "script/Builtin_Resource.h"
#include "world/TimeLine_Class.h"

#include <string>

namespace vl {

namespace {

void timeline_add(RCall& c) {
  // The index of the new time line is the return value.
  c.Return(double(TimeLines().Add()));
}

void timeline_clear(RCall& c) {
  if (CTimeLine* timeline = TimeLines().Get(c.Whole(0))) timeline->Clear();
}

void timeline_moment_clear(RCall& c) {
  // Removes the moment at step argument 1; an unknown time line index does nothing.
  if (CTimeLine* timeline = TimeLines().Get(c.Whole(0))) timeline->DeleteMoment(c.Whole(1));
}

// The action compiles as part of the code that adds it: a compile error names that code's event.
void timeline_moment_add(RCall& c) {
  CTimeLine* timeline = TimeLines().Get(c.Whole(0));
  if (!timeline) return;
  // AddMoment gives the moment for that step, and the new code action goes into its event.
  CEvent& event = *timeline->AddMoment(c.Whole(1)).m_event;
  // A code argument that is not a string adds an empty action instead of failing.
  event.AddCodeAction(c.Arg(2).IsString() ? std::string(c.Str(2)) : std::string());
  // The action just added is the last one in e_actions, so it is the one compiled.
  event.e_actions.back().Compile();
}

const RBuiltin kTimeLineFunctions[] = {
    {"timeline_add", Builtin<timeline_add>, ""},
    {"timeline_name", Builtin<ResourceName<TimeLines>>, "ind:resource"},
    {"timeline_exists", Builtin<ResourceExists<TimeLines>>, "ind:resource"},
    {"timeline_get_name", Builtin<ResourceName<TimeLines>>, "ind:resource"},
    {"timeline_delete", Builtin<ResourceDelete<TimeLines, "timeline">>, "ind:resource"},
    {"timeline_clear", Builtin<timeline_clear>, "ind:resource"},
    {"timeline_moment_clear", Builtin<timeline_moment_clear>, "ind:resource, step"},
    {"timeline_moment_add", Builtin<timeline_moment_add>, "ind:resource, step, code:string"},
};

} // namespace

void Register_Function_TimeLine() {
  RegisterBuiltins(kTimeLineFunctions);
}

} // namespace vl
