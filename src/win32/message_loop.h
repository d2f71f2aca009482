#pragma once

namespace orbent::win32 {

class TForm1;

// Runs the thread's message loop until `form`'s window has been destroyed,
// every message first offered to the window's dialog keys. Returns the exit
// code for the program.
int RunMessageLoop(TForm1& form);

// Delivers the messages waiting in the thread's queue the way the loop does,
// and returns when none is left.
void DeliverPendingMessages(TForm1& form);

}  // namespace orbent::win32
