#include "platform/Platform_Signal.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <set>
#include <thread>
#include <unistd.h>

namespace vl {

namespace {

// The handler only writes the signal number into a pipe; the watch thread does the rest.
int SignalPipe = -1;

pid_t Owner = 0; // the process whose watch the pipe belongs to

void DefaultHandling() {
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
}

void OnSignal(int signal) {
  const int saved = errno;
  // A child forked without the fork handlers (a raw clone) still ends as the signal says.
  if (getpid() != Owner) {
    DefaultHandling();
    raise(signal);
    return;
  }
  const unsigned char byte = static_cast<unsigned char>(signal);
  if (SignalPipe >= 0) (void)!write(SignalPipe, &byte, 1);
  errno = saved;
}

// The processes whose parent this process is, from /proc.
std::set<pid_t> Children() {
  std::set<pid_t> children;
  const pid_t self = getpid();
  DIR* proc = opendir("/proc");
  if (!proc) return children;
  while (const dirent* entry = readdir(proc)) {
    const pid_t pid = pid_t(std::atol(entry->d_name));
    if (pid <= 0) continue;
    char path[64], text[512];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) continue;
    text[n] = 0;
    // "pid (name) state ppid ...": the name may hold anything but ends at the last parenthesis.
    const char* close = nullptr;
    for (const char* c = text; *c; ++c)
      if (*c == ')') close = c;
    int parent = 0;
    char state = 0;
    if (close && std::sscanf(close + 1, " %c %d", &state, &parent) == 2 && parent == self)
      children.insert(pid);
  }
  closedir(proc);
  return children;
}

// The children there were when the modal scope began, while one is open.
struct RModal {
  std::mutex md_lock;
  int md_depth = 0;
  std::set<pid_t> md_before;
};

RModal& Modal() {
  static RModal modal;
  return modal;
}

void EndModalChildren() {
  RModal& m = Modal();
  std::lock_guard lock(m.md_lock);
  if (m.md_depth == 0) return;
  for (pid_t child : Children())
    if (!m.md_before.count(child)) kill(child, SIGTERM);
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
  if (pipe2(w.pipe, O_CLOEXEC) != 0) return;
  static const bool forkHandled = pthread_atfork(nullptr, nullptr, DefaultHandling) == 0;
  (void)forkHandled;
  Owner = getpid();
  SignalPipe = w.pipe[1];
  w.thread = std::thread([read = w.pipe[0], first = std::move(first), again = std::move(again)] {
    int count = 0;
    for (;;) {
      unsigned char byte = 0;
      const ssize_t got = ::read(read, &byte, 1);
      if (got < 0 && errno == EINTR) continue;
      if (got != 1 || byte == 0) return; // the watch ends
      EndModalChildren();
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

TModalScope::TModalScope() {
  RModal& m = Modal();
  std::lock_guard lock(m.md_lock);
  if (m.md_depth++ == 0) m.md_before = Children();
}

TModalScope::~TModalScope() {
  RModal& m = Modal();
  std::lock_guard lock(m.md_lock);
  --m.md_depth;
}

} // namespace vl
