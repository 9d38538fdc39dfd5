#include "gamefiles/namemarker.h"

#include <string>

#include "tarnlib/cut.h"

namespace gamefiles {

// Import entries may be tagged by the tools that fill the list: "*tag* Name",
// "*tag*Name", "* Name" or "*Name". Untagged entries are names as they stand.
std::string RemoveNameMarker(std::string_view entry) {
  if (entry.empty() || entry.front() != '*') return std::string(entry);

  std::string_view rest = entry.substr(entry.size() >= 2 && entry[1] == ' '
                                           ? 2
                                           : 1);

  const std::size_t star = rest.find('*');
  if (star != std::string_view::npos) {
    // The closing "*" of a tag takes the blank after it along, but only when
    // that blank follows this very "*".
    const bool blankFollows = rest.find("* ") == star;
    rest = rest.substr(star + (blankFollows ? 2 : 1));
  }
  return std::string(rest.substr(0, tarn::kMaxCut));
}

}  // namespace gamefiles
