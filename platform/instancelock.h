#pragma once
#include <string>
#include <vector>

namespace platform {

enum class InstanceLock {
  Held,         // this process now holds the lock for the rest of its life
  HeldByOther,  // another process holds it: this one is a second copy
  Unavailable,  // no lock could be made at all
};

// Takes the system-wide lock of that name for the rest of the process's life.
// The system drops it when the process ends, even by a crash. For
// Unavailable, `problem` says what was tried and why it failed. `places`,
// when given, gets where the lock lies: for Held each lock this process now
// holds, for HeldByOther the one found held (Linux: the lock files' paths;
// Windows: the mutex's name). The hand-over to a running copy is found there.
//
// Windows: a named mutex. Elsewhere: flock on a file of that name in a folder
// only this user can write: $PALVANE_LOCK_DIR alone when set (tests), else
// both the program's own 0700 folder ~/.cache/palvane (the home folder by
// platform::HomeFolder, whatever $XDG_CACHE_HOME says) and, when set,
// $XDG_RUNTIME_DIR (the file there with the sticky bit). A copy finds another
// when either place is held, so copies started with and without a runtime
// folder find each other; a lock in one place is enough to run. A lock file
// this user does not own is never used.
InstanceLock HoldInstanceLock(const std::string& name, std::string& problem,
                              std::vector<std::string>* places = nullptr);

}  // namespace platform
