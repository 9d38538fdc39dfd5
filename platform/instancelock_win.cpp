// The single-instance lock as a named mutex. Nothing waits on it: its
// existence is the lock, and the system removes it when the last handle goes,
// that is when the holding process ends, however it ends.
#include <windows.h>

#include <string>

#include "platform/instancelock.h"

namespace platform {

InstanceLock HoldInstanceLock(const std::string& name, std::string& problem,
                              std::vector<std::string>* places) {
  problem.clear();
  if (places) places->clear();
  // An empty name would make an unnamed mutex, which no one else can see.
  if (name.empty()) {
    problem = "an empty name cannot name a lock";
    return InstanceLock::Unavailable;
  }
  if (places) places->push_back(name);
  if (HANDLE other = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name.c_str())) {
    CloseHandle(other);
    return InstanceLock::HeldByOther;
  }
  HANDLE mine = CreateMutexA(nullptr, FALSE, name.c_str());
  if (!mine) {
    const DWORD err = GetLastError();
    // The mutex exists but was made by a copy running with other rights.
    if (err == ERROR_ACCESS_DENIED) return InstanceLock::HeldByOther;
    problem = "mutex " + name + ": error " + std::to_string(err);
    if (places) places->clear();
    return InstanceLock::Unavailable;
  }
  // Two copies started at the same moment may both have found nothing to
  // open; the one whose creation found the mutex made is the second.
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mine);
    return InstanceLock::HeldByOther;
  }
  // The handle is deliberately never closed: it is the lock.
  return InstanceLock::Held;
}

}  // namespace platform
