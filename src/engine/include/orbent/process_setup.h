#pragma once

namespace orbent {

// Readies the process for the engine's jobs. Every program's main calls it
// first, before it starts a thread or opens a file (a toolkit such as Qt
// starts threads of its own, so before that too). Never throws.
//
// On Linux and other POSIX systems:
//  - a standard stream (descriptor 0, 1 or 2) that is closed is opened on
//    /dev/null, so that no file of a job can take its number and receive text
//    meant for the user;
//  - every signal whose default action ends the process (SIGINT, SIGTERM,
//    SIGHUP, SIGQUIT, SIGUSR1, the crash signals, the real-time ones, ...)
//    first removes the files of the jobs under way and then ends the process
//    with the same signal, as it would have ended without us. A signal the
//    parent made us ignore (nohup) stays ignored, and a handler installed
//    before this call stays;
//  - SIGXFSZ is ignored, so a file-size limit fails the write ("Disk full")
//    instead of ending the process.
// The engine installs the signal handlers on its first job in a program that
// did not call this (the test programs); only this call makes them sure to
// come before any thread, and only this call fills the standard streams.
//
// On Windows a missing standard stream (no handle, or a C run-time
// descriptor 0, 1 or 2 without one) is given the NUL device, so writing to it
// succeeds as on Linux; there are no signals to take (process_setup_win.cpp).
void PrepareProcess();

}  // namespace orbent
