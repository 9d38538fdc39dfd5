#pragma once
// The ending of a temporary file's name beside the file it will replace:
// ".<12 hex digits>.tmp", mixed from a seed the caller takes from its clock,
// its process and a counter; the caller retries when the name is taken.
#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

inline std::string TempNameSuffix(uint64_t seed) {
  uint64_t x = seed;
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDull;
  x ^= x >> 33;
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".%012llx.tmp",
                static_cast<unsigned long long>(x & 0xFFFFFFFFFFFFull));
  return suffix;
}

}  // namespace platform
