#include "platform/threads.h"

#include <sys/resource.h>

#include <algorithm>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace platform {

unsigned UsableProcessors() {
#ifdef __linux__
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    return std::max(1, CPU_COUNT(&set));
  }
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

void GiveWayToTheWindow() {
#ifdef __linux__
  // On Linux the nice value belongs to the thread (who 0: the caller). Ten
  // steps give it a tenth of the window thread's weight; under a desktop
  // session's own scheduling group that costs the program nothing against
  // other programs. Elsewhere it would lower the whole process, window
  // included: nothing is changed there.
  (void)setpriority(PRIO_PROCESS, 0, 10);
#endif
}

}  // namespace platform
