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
  int64_t re_step = 1; // the step the event is delivered before, counted from 1
  REvent re_event;
};

// The events of a replay text in file order; false on the first malformed line, with a message that
// names the line.
bool ParseReplay(std::string_view text, std::vector<RReplayEvent>& events, std::string& error);
// The line of an event (without its end); empty for events a replay does not hold (window changes,
// devices coming and going).
std::string ReplayLine(int64_t step, const REvent& event);

// The events of a replay being fed to the game, in order.
class CReplay {
public:
  // Reads and checks the whole file; false with a message naming the file and the line.
  bool Load(const std::string& file, std::string& error);
  void SetEvents(std::vector<RReplayEvent> events);
  bool Active() const { return m_active; }
  bool Finished() const { return m_next >= m_events.size(); }
  // Delivers the events of every step up to step, in file order.
  void DeliverUpTo(int64_t step, TEventSink& sink);
  // Delivers the events of the next step that has any; false when none remain.
  bool DeliverNextStep(TEventSink& sink);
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
  void Close();

private:
  std::FILE* m_file = nullptr;
};

CReplay& Replay();
CRecorder& Recorder();

} // namespace vl
