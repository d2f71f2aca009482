#pragma once

// What the POSIX file layer removes when a signal ends the process. Private
// to the engine.
//
// A signal handler may only make async-signal-safe calls and may interrupt
// any thread at any point, so what it removes is kept in a few fixed slots (a
// directory descriptor and a name relative to it) that are published with
// lock-free atomics; the handler allocates nothing and takes no lock. A slot
// is registered before its file or directory is made, so that a signal in
// between finds at worst a name that does not exist yet. On a signal, the
// files go first and then the directories.

#include <signal.h>

#include <string_view>

namespace orbent::platform {

// Installs the handlers (see PrepareProcess in process_setup.h) once per
// process; later calls do nothing. Thread-safe.
void InstallSignalCleanup();

// Registers `name` inside the directory `dirfd` (AT_FDCWD for the current
// one) for removal by a signal: a file when `flags` is 0, a directory when
// it is AT_REMOVEDIR. Returns the slot, or -1 when no slot is free or the
// name is too long; the file is then still removed on every ordinary path,
// just not on a signal. `dirfd` must stay open until the slot is
// unregistered. Thread-safe; installs the handlers if need be.
int RegisterCleanup(int dirfd, std::string_view name, int flags);

// Gives the slot back (once the file is gone or kept for good) and sets it
// to -1. Thread-safe.
void UnregisterCleanup(int& slot);

// Holds back, in the calling thread, every signal whose handler removes
// files, for one scope: a step that makes a file and must unregister it
// again when the file turns out to be someone else's cannot be cut in two.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace orbent::platform
