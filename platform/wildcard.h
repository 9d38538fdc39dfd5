#pragma once
// File-name rules shared by the file listings of every system: names compare
// ignoring ASCII letter case, the way the game's own (Windows) file system
// does, and a pattern knows one wildcard, '*'.
#include <algorithm>
#include <string>
#include <string_view>

#include "platform/asciicase.h"

namespace platform::filename {

using ascii::EqualIgnoringCase;

inline unsigned char Fold(char c) { return static_cast<unsigned char>(ascii::Fold(c)); }

// Ascending ignoring ASCII case; names equal that way are ordered by their
// bytes, so the order is total and the same on every run.
inline bool LessIgnoringCase(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = Fold(a[i]), y = Fold(b[i]);
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

// '*' matches any run, the empty one included; everything else matches itself
// ignoring ASCII case. Only the last '*' seen is ever backtracked to: the
// parts between stars are matched leftmost, which is enough for a match to be
// found if there is one, so the work stays within name x pattern steps.
inline bool Matches(std::string_view name, std::string_view pattern) {
  size_t n = 0, p = 0;
  size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && Fold(pattern[p]) == Fold(name[n])) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace platform::filename
