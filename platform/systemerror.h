#pragma once
// The system's own words for an error code, as a user is shown them. They
// are UTF-8, as paths are, so that a message can hold both.
#include <string>

namespace platform {

// POSIX: strerror of an errno value. Windows: FormatMessageW of a
// GetLastError value, without the trailing period and line break.
std::string SystemErrorText(unsigned long code);

// The reason given for a file another program holds open in a way that stops
// this one (Windows refuses to read or replace a file in use).
inline constexpr char kInUseByAnotherProgram[] = "in use by another program";

// Why a file could not be read or written: kInUseByAnotherProgram for a
// sharing or lock violation (the system's own sentence for those reads as if
// the user had done something wrong), the system's words otherwise.
std::string FileErrorText(unsigned long code);

}  // namespace platform
