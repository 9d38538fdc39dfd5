#pragma once
// The system's own words for an error code, as a user is shown them.
#include <string>

namespace platform {

// POSIX: strerror of an errno value. Windows: FormatMessageA of a
// GetLastError value, without the trailing period and line break.
std::string SystemErrorText(unsigned long code);

}  // namespace platform
