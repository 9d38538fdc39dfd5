#include "platform/threads.h"

#include <sys/resource.h>

namespace platform {

void GiveWayToTheWindow() {
  // On Linux the nice value belongs to the thread (who 0: the caller). Ten
  // steps give it a tenth of the window thread's weight; under a desktop
  // session's own scheduling group that costs the program nothing against
  // other programs. Elsewhere it may lower the whole process, which only
  // slows a build.
  (void)setpriority(PRIO_PROCESS, 0, 10);
}

}  // namespace platform
