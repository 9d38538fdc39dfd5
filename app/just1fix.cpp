#include "app/just1fix.h"

#include "platform/instancelock.h"

bool AlreadyRunning(const std::string& name) {
  return !platform::HoldInstanceLock(name);
}
