#pragma once
// Whether some program has a file open for writing right now. A list file
// that is not whole is still being written while a writer holds it, however
// long the writer pauses between its pieces; once none does, what is there is
// all there will be.
#include <string>
#include <vector>

namespace platform {

enum class OpenWriters {
  None,     // nobody holds the file open for writing (or it is not there)
  Some,     // a process (this one included) holds it open for writing
  Unknown,  // the system does not tell (no /proc, no access to look)
};

// Looks now. On Linux each look walks every open descriptor of every
// process (a millisecond or a few): ask for all of a save's files at once.
OpenWriters WritersOf(const std::string& path);
// The same for several files, in one look.
std::vector<OpenWriters> WritersOfEach(const std::vector<std::string>& paths);

// Windows tells of writers only through an open that refuses to share
// writing, which keeps another program's write out for the moment the look
// takes. There a look is made only where a read needs the answer (a file
// that is not whole); a replacement's own sharing refusal tells of writers
// otherwise.
#ifdef _WIN32
inline constexpr bool kLookingKeepsWritersOut = true;
#else
inline constexpr bool kLookingKeepsWritersOut = false;
#endif

}  // namespace platform
