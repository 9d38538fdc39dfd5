#include "platform/threads.h"

namespace platform {

void GiveWayToTheWindow() {
  // Nothing: Windows raises a thread's priority for a while when its wait
  // ends and favours the foreground window's thread, so the window's thread
  // already comes first. A lower priority here would instead let any
  // program at normal priority (the game itself) starve the build.
}

}  // namespace platform
