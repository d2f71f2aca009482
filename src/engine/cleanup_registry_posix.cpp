// Removal of the job's files when a signal ends the process on POSIX
// systems.
//
// The slots follow the way LLVM's Unix Signals.inc keeps its files to
// remove: each slot is claimed and filled by one thread and published with a
// release store; the handler takes it with an acquire exchange, so it never
// reads a half-written name and never races a thread that gives the slot
// back. The handler makes only async-signal-safe calls.

#include "cleanup_registry_posix.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace orbent::platform {
namespace {

enum SlotState : int {
  kFree,
  kFilling,  // claimed by a thread that is writing the name
  kArmed,    // published: the handler removes it
  kTaken,    // the handler has it; the process is ending
};

struct CleanupSlot {
  std::atomic<int> state{kFree};
  pid_t owner = 0;  // a forked child must not remove its parent's files
  int dirfd = -1;
  int flags = 0;  // 0 for a file, AT_REMOVEDIR for a directory
  char name[PATH_MAX] = {};
};

static_assert(std::atomic<int>::is_always_lock_free,
              "the signal handler may only touch lock-free atomics");
static_assert(std::atomic<bool>::is_always_lock_free,
              "the signal handler may only touch lock-free atomics");

constexpr int kCleanupSlots = 8;
CleanupSlot g_cleanup[kCleanupSlots];

// Set by the first handler that runs; a second signal, in another thread,
// waits for that one to end the process.
std::atomic<bool> g_ending{false};

// The signals whose handler is ours. Written once, before any handler of
// ours is installed, and only read afterwards.
sigset_t g_handled;

// Every signal whose default action ends the process, but SIGKILL and SIGSTOP
// (which no handler sees) and SIGXFSZ (ignored instead); the real-time
// signals are added at run time.
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1,
    SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};

void RemoveJobFilesAndEnd(int signal_number) {
  if (g_ending.exchange(true, std::memory_order_acq_rel)) {
    // The first handler removes everything and then ends the whole process;
    // this thread must not end it sooner. Every signal is held here.
    for (;;) ::pause();
  }
  const pid_t self = ::getpid();
  bool taken[kCleanupSlots] = {};
  for (int i = 0; i < kCleanupSlots; ++i) {
    int armed = kArmed;
    taken[i] = g_cleanup[i].state.compare_exchange_strong(
                   armed, kTaken, std::memory_order_acquire, std::memory_order_relaxed) &&
               g_cleanup[i].owner == self;
  }
  // A directory can only go once it is empty.
  for (int flags : {0, AT_REMOVEDIR}) {
    for (int i = 0; i < kCleanupSlots; ++i) {
      const CleanupSlot& slot = g_cleanup[i];
      if (taken[i] && slot.flags == flags) ::unlinkat(slot.dirfd, slot.name, slot.flags);
    }
  }
  // The signal is held while its handler runs: raised again with the default
  // action, it ends the process as soon as the handler returns, the way it
  // would have ended it without us (the same status, a core dump where the
  // default makes one).
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(signal_number, &default_action, nullptr);
  ::raise(signal_number);
}

void TakeSignal(int signal_number) {
  if (sigismember(&g_handled, signal_number) == 1) return;
  struct sigaction current {};
  if (::sigaction(signal_number, nullptr, &current) != 0) return;
  // A signal the parent made us ignore (nohup) stays ignored, and a handler
  // someone else installed stays theirs.
  if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) return;
  struct sigaction ours {};
  ours.sa_handler = RemoveJobFilesAndEnd;
  // Nothing else may run in this thread while the files go.
  sigfillset(&ours.sa_mask);
  ours.sa_flags = SA_ONSTACK;  // where the thread has a stack for signals
  if (::sigaction(signal_number, &ours, nullptr) == 0)
    sigaddset(&g_handled, signal_number);
}

}  // namespace

void InstallSignalCleanup() {
  static std::once_flag once;
  std::call_once(once, [] {
    sigemptyset(&g_handled);
    for (int signal_number : kEndingSignals) TakeSignal(signal_number);
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
      TakeSignal(signal_number);
    }
    // A file-size limit shows as a failed write ("Disk full").
    struct sigaction file_size {};
    ::sigaction(SIGXFSZ, nullptr, &file_size);
    if ((file_size.sa_flags & SA_SIGINFO) == 0 && file_size.sa_handler == SIG_DFL) {
      ::signal(SIGXFSZ, SIG_IGN);
    }
  });
}

int RegisterCleanup(int dirfd, std::string_view name, int flags) {
  InstallSignalCleanup();
  if (name.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kCleanupSlots; ++i) {
    CleanupSlot& slot = g_cleanup[i];
    int expected = kFree;
    if (!slot.state.compare_exchange_strong(expected, kFilling, std::memory_order_acquire,
                                            std::memory_order_relaxed)) {
      continue;
    }
    slot.owner = ::getpid();
    slot.dirfd = dirfd;
    slot.flags = flags;
    std::memcpy(slot.name, name.data(), name.size());
    slot.name[name.size()] = '\0';
    slot.state.store(kArmed, std::memory_order_release);
    return i;
  }
  return -1;
}

void UnregisterCleanup(int& slot) {
  if (slot >= 0) {
    // A slot the handler has taken stays its own: the process is ending.
    int armed = kArmed;
    g_cleanup[slot].state.compare_exchange_strong(armed, kFree, std::memory_order_release,
                                                  std::memory_order_relaxed);
  }
  slot = -1;
}

SignalsHeld::SignalsHeld() {
  InstallSignalCleanup();
  ::pthread_sigmask(SIG_BLOCK, &g_handled, &saved_);
}

SignalsHeld::~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

}  // namespace orbent::platform
