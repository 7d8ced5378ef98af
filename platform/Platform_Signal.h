#pragma once
// Ctrl-C and termination requests. While a watch is alive, the first SIGINT or SIGTERM calls
// `first` and every later one calls `again` with the signal number; both run on a thread of the
// watch's own, never inside a signal handler, so they may do ordinary work. Processes forked inside
// vlrun (a library's dialog, say) get the default handling back, so that a signal ends them.

#include <functional>
#include <memory>

namespace vl {

class TStopSignals {
public:
  TStopSignals(std::function<void()> first, std::function<void(int)> again);
  ~TStopSignals(); // restores the handlers there were before
  TStopSignals(const TStopSignals&) = delete;
  TStopSignals& operator=(const TStopSignals&) = delete;

private:
  struct RWatch;
  std::unique_ptr<RWatch> m_watch;
};

// While alive, a stop request also ends the processes this one started since (the dialogs SDL shows
// from a child process), so that the dialog gives its default answer and the run can end.
class TModalScope {
public:
  TModalScope();
  ~TModalScope();
  TModalScope(const TModalScope&) = delete;
  TModalScope& operator=(const TModalScope&) = delete;
};

} // namespace vl
