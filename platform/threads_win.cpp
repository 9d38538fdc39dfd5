#include "platform/threads.h"

#include <windows.h>

#include <bit>
#include <cstdint>

namespace platform {

unsigned UsableProcessors() {
  DWORD_PTR process = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0) return 1;
  return static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(process)));
}

void GiveWayToTheWindow() {
  // Nothing: Windows raises a thread's priority for a while when its wait
  // ends and favours the foreground window's thread, so the window's thread
  // already comes first. A lower priority here would instead let any
  // program at normal priority (the game itself) starve the build.
}

}  // namespace platform
