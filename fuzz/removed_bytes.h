#pragma once
// What a write took away from a file: the bytes of `before` between the
// longest common prefix and the longest common suffix of the two texts.
#include <cstddef>
#include <string>
#include <string_view>

struct RemovedBytes {
  size_t at;              // where they stood in `before`
  std::string_view text;  // the bytes themselves
};

inline RemovedBytes BytesRemoved(const std::string& before, const std::string& after) {
  size_t prefix = 0;
  while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
    ++prefix;
  size_t suffix = 0;
  while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
         before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
    ++suffix;
  return {prefix, std::string_view(before).substr(prefix, before.size() - prefix - suffix)};
}
