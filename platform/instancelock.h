#pragma once
#include <string>

namespace platform {

// Takes the system-wide lock of that name for the rest of the process's life.
// True when this process now holds it; false when another process holds it or
// it cannot be made. The system drops it when the process ends, even by a
// crash. (Windows: a named mutex; elsewhere flock on a per-user file in
// $PALVANE_LOCK_DIR, $XDG_RUNTIME_DIR or the temporary folder.)
bool HoldInstanceLock(const std::string& name);

}  // namespace platform
