#pragma once
// Recorded input: every input event a game receives, written as text with the step it reached, and
// fed back from such a file in place of (or beside) the devices. One event per line:
// "STEP kind fields...", "#" starts a comment (the format is described in docs/REPLAY.md).

#include "platform/Platform_Events.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace vl {

struct RReplayEvent {
  int64_t re_step = 1;   // the step the event is delivered before, counted from 1
  bool re_clear = false; // a "clear" line: the input was cleared here (re_event unused)
  REvent re_event;
};

// What a replay is delivered to: its events, and the clearing of the input where the recorded run
// cleared it.
class TReplayTarget : public TEventSink {
public:
  virtual void OnClear() = 0;
};

// The events of a replay text in file order; false on the first malformed line, with a message that
// names the line.
bool ParseReplay(std::string_view text, std::vector<RReplayEvent>& events, std::string& error);
// The most a replay file and one of its lines may hold: about a million events.
inline constexpr size_t kMaxReplayBytes = size_t(16) << 20;
inline constexpr size_t kMaxReplayLine = 4096;
// The line of an event (without its end); empty for events a replay does not hold (window changes,
// devices coming and going).
std::string ReplayLine(int64_t step, const REvent& event);
std::string ReplayLine(const RReplayEvent& event);

// The events of a replay being fed to the game, in order.
class CReplay {
public:
  // Reads and checks the whole file; false with a message naming the file and the line.
  bool Load(const std::string& file, std::string& error);
  void SetEvents(std::vector<RReplayEvent> events);
  bool Active() const { return m_active; }
  bool Finished() const { return m_next >= m_events.size(); }
  // Delivers the events of every step up to step, in file order.
  void DeliverUpTo(int64_t step, TReplayTarget& target);
  // Delivers the events of the next step that has any; false when none remain.
  bool DeliverNextStep(TReplayTarget& target);
  void Clear();

private:
  std::vector<RReplayEvent> m_events;
  size_t m_next = 0;
  bool m_active = false;
};

// Writes the events a game receives to a file, as they arrive.
class CRecorder {
public:
  CRecorder() = default;
  CRecorder(const CRecorder&) = delete;
  CRecorder& operator=(const CRecorder&) = delete;
  ~CRecorder() { Close(); }
  // False with the system's reason when the file cannot be written.
  bool Open(const std::string& file, std::string& error);
  bool Active() const { return m_file != nullptr; }
  void Write(int64_t step, const REvent& event);
  // The input was cleared: written as a "clear" line when events reached that step since the last
  // clearing (a room that starts after them clears them; a replay must too).
  void WriteClear(int64_t step);
  // False, with the system's reason, when a line could not be written (a full disk); the file is
  // closed either way.
  bool Close(std::string& error);
  void Close() {
    std::string ignored;
    Close(ignored);
  }

private:
  std::FILE* m_file = nullptr;
  int m_error = 0; // errno of the first write that failed
  int64_t m_laststep = 0;
  bool m_uncleared = false;
};

CReplay& Replay();
CRecorder& Recorder();

} // namespace vl
