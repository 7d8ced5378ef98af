/*
 * Turns recorded input events into text lines and back, and feeds or writes those lines during a
 * run. ParseReplay splits the text into lines, and ParseLine checks each line against the kKinds
 * table of words, event kinds and number ranges; EventOf then builds the event. ReplayLine goes
 * the other way from the same table, so a line CRecorder writes parses again. CReplay holds the
 * parsed events with a cursor, m_next, that only moves forward. CRecorder appends lines to an open
 * file and keeps the first write error until Close reports it.
 */
#include "runner/IO_Replay.h"

#include "runner/Runner_State.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

namespace vl {

namespace {

// A word of a line as a message quotes it: not more than its start.
std::string Shown(std::string_view word) {
  // A 50-character word comes back as its first 40 characters followed by "...", which keeps error
  // messages short.
  return word.size() <= 40 ? std::string(word) : std::string(word.substr(0, 40)) + "...";
}

// One kind of line: its word, the event it makes and the ranges of its numbers in order.
struct RLineKind {
  const char* lk_word;
  EEventKind lk_kind;
  int lk_fields;
  int64_t lk_min[3], lk_max[3];
};

constexpr int64_t kFar = 1000000; // pointer positions beyond any screen
// Both directions use this table: ParseLine finds a word here and ReplayLine writes lk_word back.
// A new kind also needs its fields placed in EventOf and in ReplayLine's switch. Entries of lk_min
// and lk_max past lk_fields are never read.
constexpr RLineKind kKinds[] = {
    {"key_down", EEventKind::KeyDown, 1, {1}, {255}},
    {"key_up", EEventKind::KeyUp, 1, {1}, {255}},
    {"char", EEventKind::Character, 1, {1}, {0x10FFFF}},
    {"mouse_move", EEventKind::MouseMove, 2, {-kFar, -kFar}, {kFar, kFar}},
    {"mouse_down", EEventKind::MouseDown, 1, {1}, {3}},
    {"mouse_up", EEventKind::MouseUp, 1, {1}, {3}},
    {"wheel_up", EEventKind::WheelUp, 0, {}, {}},
    {"wheel_down", EEventKind::WheelDown, 0, {}, {}},
    {"close", EEventKind::Close, 0, {}, {}},
    {"joy_axis", EEventKind::JoyAxis, 3, {1, 0, 0}, {2, 5, 65535}},
    {"joy_button_down", EEventKind::JoyButtonDown, 2, {1, 1}, {2, 32}},
    {"joy_button_up", EEventKind::JoyButtonUp, 2, {1, 1}, {2, 32}},
    {"joy_pov", EEventKind::JoyPov, 2, {1, 0}, {2, 65535}},
};

// Null for event kinds that have no line, such as window changes; ReplayLine then gives an empty
// line.
const RLineKind* KindOf(EEventKind kind) {
  for (const RLineKind& k : kKinds)
    if (k.lk_kind == kind) return &k;
  return nullptr;
}

// Only spaces and tabs separate words, and a run of them counts as one, so "3  key_down\t65" gives
// three words.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

bool Number(std::string_view word, int64_t& value) {
  const char* end = word.data() + word.size();
  auto [ptr, ec] = std::from_chars(word.data(), end, value);
  // The whole word must be a decimal integer. "12x" fails because ptr stops before the end, "+5"
  // fails because from_chars takes no plus sign, and a value beyond int64_t fails with
  // result_out_of_range.
  return ec == std::errc() && ptr == end;
}

// The fields were range-checked by ParseLine, so the narrowing casts keep their values. Wheel and
// close events carry no numbers and take the default branch.
REvent EventOf(EEventKind kind, const int64_t* f) {
  REvent e;
  e.ev_kind = kind;
  switch (kind) {
  case EEventKind::KeyDown:
  case EEventKind::KeyUp: e.ev_key = int32_t(f[0]); break;
  case EEventKind::Character: e.ev_character = uint32_t(f[0]); break;
  case EEventKind::MouseMove: e.ev_x = int32_t(f[0]), e.ev_y = int32_t(f[1]); break;
  case EEventKind::MouseDown:
  case EEventKind::MouseUp: e.ev_button = int32_t(f[0]); break;
  case EEventKind::JoyAxis:
    e.ev_joy = int32_t(f[0]), e.ev_axis = int32_t(f[1]), e.ev_value = int32_t(f[2]);
    break;
  case EEventKind::JoyButtonDown:
  case EEventKind::JoyButtonUp: e.ev_joy = int32_t(f[0]), e.ev_button = int32_t(f[1]); break;
  case EEventKind::JoyPov: e.ev_joy = int32_t(f[0]), e.ev_value = int32_t(f[1]); break;
  default: break;
  }
  return e;
}

// The line's problem, or empty when it holds an event (or nothing).
std::string ParseLine(std::string_view line, int64_t lastStep, bool& has, RReplayEvent& out) {
  has = false;
  // Everything from '#' on is dropped, so "5 key_down 65 # A" is a key event and a line holding
  // only a comment parses to nothing.
  if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
  const std::vector<std::string_view> words = Words(line);
  // A blank or comment-only line is no problem; has stays false and the caller skips it.
  if (words.empty()) return "";
  int64_t step = 0;
  if (!Number(words[0], step) || step < 1) return "expected a step number (1 or more) first";
  // Steps may repeat but never go back: after step 4, another step 4 is accepted and step 3 is
  // rejected.
  if (step < lastStep)
    return "step " + std::to_string(step) + " comes after step " + std::to_string(lastStep);
  if (words.size() < 2) return "expected an event after the step";
  // "clear" is checked before the table because it has no event kind in kKinds.
  if (words[1] == "clear") {
    if (words.size() != 2) return "clear takes 0 numbers";
    out.re_step = step;
    out.re_clear = has = true;
    return "";
  }
  const RLineKind* kind = nullptr;
  for (const RLineKind& k : kKinds)
    if (words[1] == k.lk_word) kind = &k;
  if (!kind) return "unknown event \"" + Shown(words[1]) + "\"";
  // "7 mouse_move 10" has one number where mouse_move needs two, giving "mouse_move takes 2
  // numbers".
  if (int(words.size()) - 2 != kind->lk_fields)
    return std::string(kind->lk_word) + " takes " + std::to_string(kind->lk_fields) + " number" +
           (kind->lk_fields == 1 ? "" : "s");
  int64_t fields[3] = {};
  for (int i = 0; i < kind->lk_fields; ++i) {
    if (!Number(words[size_t(i) + 2], fields[i]) || fields[i] < kind->lk_min[i] ||
        fields[i] > kind->lk_max[i])
      return std::string(kind->lk_word) + ": \"" + Shown(words[size_t(i) + 2]) + "\" is not a number from " +
             std::to_string(kind->lk_min[i]) + " to " + std::to_string(kind->lk_max[i]);
  }
  // Surrogate code points pass the 1..0x10FFFF range but are not characters; ReplayLine leaves
  // them out for the same reason.
  if (kind->lk_kind == EEventKind::Character && fields[0] >= 0xD800 && fields[0] <= 0xDFFF)
    return "char: " + std::to_string(fields[0]) + " is not a character";
  out.re_step = step;
  out.re_event = EventOf(kind->lk_kind, fields);
  has = true;
  return "";
}

} // namespace

bool ParseReplay(std::string_view text, std::vector<RReplayEvent>& events, std::string& error) {
  events.clear();
  // lastStep starts at 1 because step 1 is the lowest ParseLine accepts; number counts lines from
  // 1 for the messages.
  int64_t lastStep = 1, number = 0;
  while (!text.empty()) {
    ++number;
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline is still read, while a trailing newline ends the loop without
    // an extra empty line.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Lines ending in CRLF are read like LF lines, and the length limit is checked without the
    // '\r'.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > kMaxReplayLine) {
      error = "line " + std::to_string(number) + ": longer than " + std::to_string(kMaxReplayLine) +
              " characters";
      // On failure the list is emptied, so a caller never sees the events before the bad line.
      events.clear();
      return false;
    }
    bool has = false;
    RReplayEvent event;
    const std::string problem = ParseLine(line, lastStep, has, event);
    if (!problem.empty()) {
      error = "line " + std::to_string(number) + ": " + problem;
      events.clear();
      return false;
    }
    if (!has) continue;
    // Only event lines move lastStep; comment and blank lines leave it as it was.
    lastStep = event.re_step;
    events.push_back(event);
  }
  return true;
}

// Returns an empty line for key, character and button values that ParseLine would reject, so the
// file the recorder writes loads again.
std::string ReplayLine(int64_t step, const REvent& e) {
  const RLineKind* kind = KindOf(e.ev_kind);
  if (!kind) return "";
  std::string line = std::to_string(step) + " " + kind->lk_word;
  auto add = [&](int64_t v) { line += " " + std::to_string(v); };
  switch (e.ev_kind) {
  case EEventKind::KeyDown:
  case EEventKind::KeyUp:
    if (e.ev_key < 1 || e.ev_key > 255) return "";
    add(e.ev_key);
    break;
  case EEventKind::Character:
    if (e.ev_character < 1 || e.ev_character > 0x10FFFF ||
        (e.ev_character >= 0xD800 && e.ev_character <= 0xDFFF))
      return "";
    add(e.ev_character);
    break;
  case EEventKind::MouseMove:
    // Positions beyond kFar are clamped rather than dropped: an x of 2000000 is written as
    // 1000000.
    add(std::clamp<int64_t>(e.ev_x, -kFar, kFar));
    add(std::clamp<int64_t>(e.ev_y, -kFar, kFar));
    break;
  case EEventKind::MouseDown:
  case EEventKind::MouseUp:
    if (e.ev_button < 1 || e.ev_button > 3) return "";
    add(e.ev_button);
    break;
  case EEventKind::JoyAxis: add(e.ev_joy), add(e.ev_axis), add(e.ev_value); break;
  case EEventKind::JoyButtonDown:
  case EEventKind::JoyButtonUp: add(e.ev_joy), add(e.ev_button); break;
  case EEventKind::JoyPov: add(e.ev_joy), add(e.ev_value); break;
  default: break;
  }
  return line;
}

std::string ReplayLine(const RReplayEvent& event) {
  // A clear entry is written as "STEP clear", the form ParseLine reads back.
  return event.re_clear ? std::to_string(event.re_step) + " clear"
                        : ReplayLine(event.re_step, event.re_event);
}

// ---- Replaying ----------------------------------------------------------------------------------

bool CReplay::Load(const std::string& file, std::string& error) {
  // errno is zeroed so that the message gives the system's reason only when opening set one;
  // otherwise it says "cannot be read".
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file + ": " + (errno ? std::strerror(errno) : "cannot be read");
    return false;
  }
  // A pipe may be read (--replay <(...)), but no further than a replay can sensibly be long.
  std::string text(kMaxReplayBytes + 1, '\0');
  // Asking for one byte more than the limit tells a file that is too long from one exactly at the
  // limit without knowing its size; gcount gives how much actually came.
  in.read(text.data(), std::streamsize(text.size()));
  text.resize(size_t(in.gcount()));
  if (text.size() > kMaxReplayBytes) {
    // The shift turns the byte limit into megabytes: 16 for the limit set in the header.
    error = file + ": longer than " + std::to_string(kMaxReplayBytes >> 20) + " MB";
    return false;
  }
  std::vector<RReplayEvent> events;
  if (!ParseReplay(text, events, error)) {
    error = file + ": " + error;
    return false;
  }
  // The replay becomes active only after the whole file has parsed.
  SetEvents(std::move(events));
  return true;
}

void CReplay::SetEvents(std::vector<RReplayEvent> events) {
  m_events = std::move(events);
  m_next = 0;
  m_active = true;
}

void CReplay::DeliverUpTo(int64_t step, TReplayTarget& target) {
  // Delivers each event whose step is at most step. m_next moves past the event before it is
  // delivered, so a repeated call never delivers it twice.
  while (m_next < m_events.size() && m_events[m_next].re_step <= step) {
    const RReplayEvent& event = m_events[m_next++];
    if (event.re_clear)
      target.OnClear();
    else
      target.OnEvent(event.re_event);
  }
}

bool CReplay::DeliverNextStep(TReplayTarget& target) {
  if (Finished()) return false;
  // Delivers exactly the events that share the next event's step: if the next one is at step 9,
  // all the step-9 events go and the step-10 events stay.
  DeliverUpTo(m_events[m_next].re_step, target);
  return true;
}

// Back to an empty, inactive replay with the cursor at 0.
void CReplay::Clear() {
  *this = CReplay();
}

// ---- Recording ----------------------------------------------------------------------------------

bool CRecorder::Open(const std::string& file, std::string& error) {
  // Closing first means a second Open does not keep the earlier file open; errors from that close
  // are discarded.
  Close();
  errno = 0;
  m_file = std::fopen(file.c_str(), "wb");
  if (!m_file) {
    error = file + ": " + (errno ? std::strerror(errno) : "cannot be written");
    return false;
  }
  // Line by line, so that a run that crashes leaves every event that led there.
  std::setvbuf(m_file, nullptr, _IOLBF, BUFSIZ);
  m_error = 0;
  // The header begins with '#', so ParseReplay skips it. A failed write is noted in m_error, but
  // Open still returns true.
  if (std::fputs("# vlrun input recording: STEP event fields\n", m_file) < 0) m_error = errno;
  return true;
}

void CRecorder::Write(int64_t step, const REvent& event) {
  if (!m_file) return;
  const std::string line = ReplayLine(step, event);
  if (line.empty()) return;
  // Only the first failure's errno is kept.
  if ((std::fputs(line.c_str(), m_file) < 0 || std::fputc('\n', m_file) < 0) && !m_error) m_error = errno;
  // The step is marked as having events even when the write failed.
  m_laststep = step;
  m_uncleared = true;
}

void CRecorder::WriteClear(int64_t step) {
  // A clear is written only when an event was written at this same step since the last clear.
  // After events at step 5, WriteClear(5) writes "5 clear", while WriteClear(6) writes nothing and
  // only resets the flag.
  if (m_file && m_uncleared && m_laststep == step &&
      std::fprintf(m_file, "%lld clear\n", static_cast<long long>(step)) < 0 && !m_error)
    m_error = errno;
  m_uncleared = false;
}

bool CRecorder::Close(std::string& error) {
  if (!m_file) return true;
  // A failed fclose that leaves errno at zero is reported as EIO.
  if (std::fclose(m_file) != 0 && !m_error) m_error = errno ? errno : EIO;
  m_file = nullptr;
  m_uncleared = false;
  if (m_error) error = std::strerror(m_error);
  // True only when nothing failed; m_error is reset for the next file.
  return std::exchange(m_error, 0) == 0;
}

CReplay& Replay() {
  return RunnerState().ru_replay.Get();
}

CRecorder& Recorder() {
  return RunnerState().ru_recorder.Get();
}

} // namespace vl
