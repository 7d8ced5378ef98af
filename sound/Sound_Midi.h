#pragma once
// MIDI files rendered by FluidSynth with a General MIDI SoundFont, one synthesizer per playing
// instance, driven by the samples it renders so that the result does not depend on any clock.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vl {

// When a MIDI file's ticks fall, from its tempo changes: its length, and the tick at a time.
struct RMidiTiming {
  int32_t mt_ticks = 0;                               // the last event's tick
  int32_t mt_division = 96;                           // ticks per quarter note
  std::vector<std::pair<int32_t, int32_t>> mt_tempos; // (tick, microseconds per quarter note), in order
  int64_t MicrosecondsAt(int32_t tick) const;
  int32_t TickAt(int64_t microseconds) const;
  int64_t LengthMicroseconds() const { return MicrosecondsAt(mt_ticks); }
};
// Nothing when the bytes are no standard MIDI file with ticks per quarter note; a file cut short
// counts as far as it reads.
std::optional<RMidiTiming> ReadMidiTiming(std::string_view bytes);

class CMidiRenderer {
public:
  // Null when no SoundFont is installed or the file is no MIDI file FluidSynth plays.
  static std::unique_ptr<CMidiRenderer> Create(std::string_view midi, bool loop, float tempo);
  ~CMidiRenderer();
  CMidiRenderer(const CMidiRenderer&) = delete;
  CMidiRenderer& operator=(const CMidiRenderer&) = delete;

  // Adds count stereo frames at the mix rate to out, scaled by gains left and right; false once
  // the file has ended (and the voices have died away).
  bool Mix(float* out, int32_t count, float left, float right);
  void SetTempo(float factor);
  // Goes on from the tick.
  void Seek(int32_t tick);

  // The SoundFont used: the one chosen, else the system's default General MIDI one, else the first
  // installed; empty when there is none.
  static const std::string& SoundFontPath();
  static void ChooseSoundFont(std::string path);

private:
  CMidiRenderer() = default;
  struct RState;
  std::unique_ptr<RState> m_state;
};

} // namespace vl
