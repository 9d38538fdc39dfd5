#pragma once
// Names in the game's files, the registry and file names compare ignoring
// the letter case of A to Z only, the same on every system and code page.
#include <string>
#include <string_view>

namespace platform::ascii {

inline char Fold(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

inline bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
  if (part.size() > text.size()) return false;
  for (size_t i = 0; i + part.size() <= text.size(); ++i)
    if (EqualIgnoringCase(text.substr(i, part.size()), part)) return true;
  return false;
}

inline std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = Fold(c);
  return lower;
}

// Blanks around INI and registry names and values.
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace platform::ascii
