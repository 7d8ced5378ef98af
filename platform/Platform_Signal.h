#pragma once
// Ctrl-C and termination requests. While a watch is alive, the first SIGINT or SIGTERM calls
// `first` and every later one calls `again` with the signal number; both run on a thread of the
// watch's own, never inside a signal handler, so they may do ordinary work.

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

} // namespace vl
