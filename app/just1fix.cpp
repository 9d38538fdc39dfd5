#include "app/just1fix.h"

#include <cstdio>

#include "platform/instancelock.h"

bool AlreadyRunning(const std::string& name, std::vector<std::string>* places) {
  std::string problem;
  switch (platform::HoldInstanceLock(name, problem, places)) {
    case platform::InstanceLock::Held:
      return false;
    case platform::InstanceLock::HeldByOther:
      return true;
    case platform::InstanceLock::Unavailable:
      break;
  }
  // Refusing to start would look exactly like a second copy ending: run, and
  // tell why a second copy will not be stopped.
  std::fprintf(stderr,
               "palvane: cannot make the single-instance lock (%s); starting "
               "without it, so another copy could run at the same time.\n",
               problem.c_str());
  return false;
}
