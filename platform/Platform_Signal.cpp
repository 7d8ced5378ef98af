/*
 * Turns SIGINT and SIGTERM into calls on a watch thread. The handler writes the signal number as
 * one byte into a pipe, and the thread reads those bytes, calling `first` for the first and
 * `again` for each later one. The destructor puts the old handlers back, then writes a zero byte
 * that ends the thread.
 */
#include "platform/Platform_Signal.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace vl {

namespace {

// The handler only writes the signal number into a pipe; the watch thread does the rest.
int SignalPipe = -1;

void OnSignal(int signal) {
  // errno is saved and restored because write may change it while the interrupted code still reads
  // it.
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signal);
  if (SignalPipe >= 0) (void)!write(SignalPipe, &byte, 1);
  errno = saved;
}

} // namespace

struct TStopSignals::RWatch {
  int pipe[2] = {-1, -1};
  struct sigaction oldint {
  }, oldterm{};
  std::thread thread;
};

TStopSignals::TStopSignals(std::function<void()> first, std::function<void(int)> again)
    : m_watch(std::make_unique<RWatch>()) {
  RWatch& w = *m_watch;
  // Without a pipe nothing is installed, and the destructor returns early because pipe[0] stays
  // -1.
  if (pipe2(w.pipe, O_CLOEXEC) != 0) return;
  SignalPipe = w.pipe[1];
  w.thread = std::thread([read = w.pipe[0], first = std::move(first), again = std::move(again)] {
    int count = 0;
    for (;;) {
      unsigned char byte = 0;
      const ssize_t got = ::read(read, &byte, 1);
      if (got < 0 && errno == EINTR) continue;
      // A zero byte, end of file or a read error ends the loop.
      if (got != 1 || byte == 0) return; // the watch ends
      if (count++ == 0)
        first();
      else
        again(byte);
    }
  });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &w.oldint);
  sigaction(SIGTERM, &action, &w.oldterm);
}

TStopSignals::~TStopSignals() {
  RWatch& w = *m_watch;
  if (w.pipe[0] < 0) return;
  sigaction(SIGINT, &w.oldint, nullptr);
  sigaction(SIGTERM, &w.oldterm, nullptr);
  const unsigned char end = 0;
  (void)!write(w.pipe[1], &end, 1);
  w.thread.join();
  SignalPipe = -1;
  close(w.pipe[0]);
  close(w.pipe[1]);
}

} // namespace vl
