// The single-instance lock as a named mutex. Nothing waits on it: its
// existence is the lock, and the system removes it when the last handle goes,
// that is when the holding process ends, however it ends.
#include <windows.h>

#include <string>

#include "platform/instancelock.h"

namespace platform {

bool HoldInstanceLock(const std::string& name) {
  // An empty name would make an unnamed mutex, which no one else can see.
  if (name.empty()) return false;
  if (HANDLE other = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name.c_str())) {
    CloseHandle(other);
    return false;
  }
  HANDLE mine = CreateMutexA(nullptr, FALSE, name.c_str());
  if (!mine) return false;
  // Two copies started at the same moment may both have found nothing to
  // open; the one whose creation found the mutex made is the second.
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mine);
    return false;
  }
  // The handle is deliberately never closed: it is the lock.
  return true;
}

}  // namespace platform
