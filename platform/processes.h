#pragma once
// Whether a program is running on this machine, by the name of its program
// file.
#include <string_view>
#include <vector>

namespace platform {

// True when a running process's program file is named one of `names`
// (base names, compared ignoring ASCII letter case). Windows asks the
// system's process list. Elsewhere each process in /proc counts by its
// command name (which is how Wine names a Windows program's process) and by
// the base name, after the last '\' or '/', of the first word of its command
// line.
bool IsProgramRunning(const std::vector<std::string_view>& names);

}  // namespace platform
