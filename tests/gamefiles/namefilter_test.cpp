#include "gamefiles/namefilter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using gamefiles::NameFilter;

TEST(NameFilter, MatchesNamesHoldingTheTextIgnoringCaseAsTheListsDo) {
  const struct {
    const char* text;
    const char* name;
    bool matches;
  } cases[] = {
      {"", "Keltharn", true},
      {"kel", "Keltharn", true},
      {"KEL", "keltharn", true},
      {"ThAr", "Keltharn", true},  // inside
      {"arn", "Keltharn", true},   // at the end
      {"arnx", "Keltharn", false},
      {"keltharns", "Keltharn", false},  // longer than the name
      {"aab", "aaab", true},             // a partial match before the match
      {"x", "", false},
      {" ", "Use the map", true},
      {"e m", "Use the map", true},
      // Windows-1252 letters: É and é are one letter to the lists, é and e
      // are not.
      {"\xE9", "\xC9va", true},
      {"\xC9V", "\xE9va", true},
      {"e", "\xC9va", false},
      {"\xE9", "Eva", false},
      {"\x9A", "\x8A" "arn", true},  // š and Š
      {"\xFF", "\x9F", true},     // ÿ and Ÿ
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NameFilter(c.text).Matches(c.name), c.matches)
        << '"' << c.text << "\" in \"" << c.name << '"';
  }
}

TEST(NameFilter, ANarrowerFilterMatchesOnlyNamesTheWiderOneMatches) {
  const struct {
    const char* text;
    const char* wider;
    bool narrows;
  } cases[] = {
      {"kel", "", true},   {"kel", "ke", true},  {"kel", "EL", true},
      {"kel", "kel", true}, {"ke", "kel", false}, {"kel", "kx", false},
      {"", "k", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NameFilter(c.text).Narrows(NameFilter(c.wider)), c.narrows)
        << '"' << c.text << "\" within \"" << c.wider << '"';
  }
}

}  // namespace
