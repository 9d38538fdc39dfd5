#pragma once
// Whether some program has a file open for writing right now. A list file
// that is not whole is still being written while a writer holds it, however
// long the writer pauses between its pieces; once none does, what is there is
// all there will be.
#include <string>

namespace platform {

enum class OpenWriters {
  None,     // nobody holds the file open for writing (or it is not there)
  Some,     // a process (this one included) holds it open for writing
  Unknown,  // the system does not tell (no /proc, no access to look)
};

// Looks now; cheap enough to ask before and after every replacement.
OpenWriters WritersOf(const std::string& path);

}  // namespace platform
