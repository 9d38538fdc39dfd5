#pragma once
// Text routines of the product family keep at most this many characters of
// what they cut (a folder from the command line, a message, an entry's part,
// a name from a file or a log line). The game's files and the old tool cut at
// the same place, so which text survives depends on it.
#include <cstddef>

namespace tarn {

inline constexpr std::size_t kMaxCut = 255;

}  // namespace tarn
