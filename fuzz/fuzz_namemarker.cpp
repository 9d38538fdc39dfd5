// Removing the name marker of an import entry: whatever the entry, the name
// is at most 255 bytes that run on from some place after the leading "*" to
// the entry's end or the cut, and an entry without a leading "*" is its own
// name.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "gamefiles/namemarker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view entry(reinterpret_cast<const char*>(data), size);
  const std::string name = gamefiles::RemoveNameMarker(entry);
  bool ok;
  if (entry.empty() || entry.front() != '*') {
    ok = name == entry;
  } else {
    ok = false;
    for (size_t from = 1; from <= entry.size() && !ok; ++from)
      ok = entry.substr(from, 255) == name;
  }
  if (!ok) {
    fprintf(stderr, "name marker: the name is not a piece of the entry\n");
    abort();
  }
  return 0;
}
