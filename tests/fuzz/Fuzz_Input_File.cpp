// Fuzzes the reader of recorded input. Any text must read without a crash, to events or to a message
// that names a line; the events it reads write back as lines that read again to the same events.
#include "runner/IO_Replay.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace vl;

bool Same(const REvent& a, const REvent& b) {
  return a.ev_kind == b.ev_kind && a.ev_key == b.ev_key && a.ev_character == b.ev_character &&
         a.ev_button == b.ev_button && a.ev_x == b.ev_x && a.ev_y == b.ev_y && a.ev_joy == b.ev_joy &&
         a.ev_axis == b.ev_axis && a.ev_value == b.ev_value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<RReplayEvent> events;
  std::string error;
  if (!ParseReplay(text, events, error)) {
    if (error.rfind("line ", 0) != 0 || !events.empty()) std::abort();
    return 0;
  }
  std::string written;
  for (const RReplayEvent& e : events) {
    const std::string line = ReplayLine(e);
    if (line.empty()) std::abort();
    written += line + "\n";
  }
  std::vector<RReplayEvent> again;
  if (!ParseReplay(written, again, error) || again.size() != events.size()) std::abort();
  for (size_t i = 0; i < events.size(); ++i)
    if (again[i].re_step != events[i].re_step || again[i].re_clear != events[i].re_clear ||
        (!events[i].re_clear && !Same(again[i].re_event, events[i].re_event)))
      std::abort();
  return 0;
}
