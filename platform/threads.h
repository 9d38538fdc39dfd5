#pragma once
// Threads that work beside the window's thread.

namespace platform {

// The processors this process may run on (at least 1): fewer than the
// machine has when it is bound to some, as `taskset` does.
unsigned UsableProcessors();

// Lets the calling thread give way to the window's thread: when both want a
// processor, the window's gets it first, so that a build on every core
// leaves the window answering. The thread still takes any processor time
// the window leaves. Best effort: where the system refuses, nothing changes.
void GiveWayToTheWindow();

}  // namespace platform
