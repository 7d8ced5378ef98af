// Fuzzes reading a MIDI file's timing: any bytes give a timing whose times and ticks are sane, or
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
  if (timing->TickAt(length) < 0 || timing->TickAt(0) != 0) std::abort();
  return 0;
}
