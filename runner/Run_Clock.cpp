/*
 * Keeps microsecond time relative to a base held in RunnerState. Timer_Reset moves the base and
 * Timer_Now reads against it. Timer_Wait waits out a delay while pumping input, Frame_Delay says
 * how long a step must still wait at a given speed, and RFrameCount counts steps per second.
 */
#include "runner/Run_Clock.h"

#include "platform/Platform.h"
#include "runner/IO_Main.h"
#include "runner/Runner_State.h"

#include <algorithm>

namespace vl {

namespace {

constexpr int64_t kSecond = 1000000;

} // namespace

void Timer_Reset() {
  RunnerState().ru_timerbase = Clock().Microseconds();
}

int64_t Timer_Now() {
  return Clock().Microseconds() - RunnerState().ru_timerbase;
}

void Timer_Wait(int64_t delay) {
  if (delay <= 0) return;
  TClock& clock = Clock();
  const int64_t start = Timer_Now(), target = start + delay;
  // Sleeps whole milliseconds and leaves at least one millisecond to the pumping loop: a delay of
  // 5500 sleeps 4000.
  if (delay >= 2000) clock.SleepMicroseconds((delay - 1000) / 1000 * 1000);
  // The loop also ends when the timer reads earlier than start.
  for (int64_t now = Timer_Now(); now < target && now >= start; now = Timer_Now()) {
    IO_Pump();
    // A virtual clock is moved to the target by sleeping the rest.
    if (clock.IsVirtual()) clock.SleepMicroseconds(target - now);
  }
}

int64_t Frame_Delay(int32_t speed, int64_t now, int64_t last) {
  // At speed 30 with 10000 µs already passed, the result is 33333 − 10000 = 23333. A speed of 0 or
  // less counts as 1, and the result is kept within 0 to one second.
  const int64_t delay = kSecond / std::max(speed, 1) - (now - last);
  return std::clamp<int64_t>(delay, 0, kSecond);
}

void RFrameCount::Reset(int64_t now) {
  fc_last = fc_secondstart = now;
  fc_counter = fc_fps = 0;
}

void RFrameCount::Advance(int64_t now, int64_t delay) {
  fc_last = now + delay;
  if (fc_last < fc_secondstart) fc_secondstart = fc_last;
  // When the end of this step enters a new whole second, fc_fps takes the count of the second
  // before it.
  if (fc_last / kSecond > fc_secondstart / kSecond) {
    fc_fps = fc_counter;
    fc_counter = 0;
    fc_secondstart = fc_last;
  }
  ++fc_counter;
}

} // namespace vl
