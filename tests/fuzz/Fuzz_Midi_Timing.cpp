// Fuzzes reading a MIDI file's timing: any bytes give a timing whose times and ticks agree, or
// none.
#include "sound/Sound_Midi.h"

#include <cstdlib>
#include <optional>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vl;
  const std::optional<RMidiTiming> timing =
      ReadMidiTiming(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!timing) return 0;
  const int64_t length = timing->LengthMicroseconds();
  if (length < 0 || timing->mt_ticks < 0) std::abort();
  // Time and ticks agree both ways: the tick at a time is never later than the time.
  for (const int64_t us : {int64_t(0), length / 2, length})
    if (timing->TickAt(us) < 0 || timing->MicrosecondsAt(timing->TickAt(us)) > us) std::abort();
  return 0;
}
