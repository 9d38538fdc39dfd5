#pragma once
#include <string>

namespace platform {

enum class InstanceLock {
  Held,         // this process now holds the lock for the rest of its life
  HeldByOther,  // another process holds it: this one is a second copy
  Unavailable,  // no lock could be made at all
};

// Takes the system-wide lock of that name for the rest of the process's life.
// The system drops it when the process ends, even by a crash. For
// Unavailable, `problem` says what was tried and why it failed.
//
// Windows: a named mutex. Elsewhere: flock on a file of that name in a folder
// only this user can write: $PALVANE_LOCK_DIR when set (tests), else
// $XDG_RUNTIME_DIR, else (also when that one cannot be used) the program's
// own 0700 folder "palvane" under $XDG_CACHE_HOME or ~/.cache. A lock file
// this user does not own is never used.
InstanceLock HoldInstanceLock(const std::string& name, std::string& problem);

}  // namespace platform
