#include "gamefiles/namefilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamefiles/namelist.h"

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

namespace {

using gamefiles::FilterPass;
using gamefiles::NameList;

std::vector<int> MatchingIndexes(const NameList& list, const char* text) {
  std::vector<int> found;
  for (int i = 0; i < list.Count(); ++i)
    if (NameFilter(text).Matches(list.At(i))) found.push_back(i);
  return found;
}

// A pass a few names at a time finds what a look at every name finds, also
// when a narrower filter takes over part-way, or it looks among a wider
// filter's names, and after the list changed.
TEST(FilterPass, FindsWhatALookAtEveryNameFinds) {
  NameList list;
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i) names.push_back("Name" + std::to_string(i * 7919 % 10007));
  list.AddMany(names);
  for (int round = 0; round < 3; ++round) {
    FilterPass wide(list, NameFilter("1"));
    // Part-way: some names found, most not looked at yet.
    while (wide.Found().size() < 50) ASSERT_FALSE(wide.Step(10));
    FilterPass narrow = wide.Narrowed(NameFilter("12"));
    while (!wide.Step(7)) {
    }
    EXPECT_EQ(wide.Found(), MatchingIndexes(list, "1"));
    FilterPass narrower = narrow.Narrowed(NameFilter("123"));
    while (!narrow.Step(13)) {
    }
    EXPECT_EQ(narrow.Found(), MatchingIndexes(list, "12"));
    FilterPass among(list, NameFilter("E12"), &wide.Found());
    while (!among.Step(5)) {
    }
    EXPECT_EQ(among.Found(), MatchingIndexes(list, "E12"));
    EXPECT_TRUE(narrower.Step(3000));
    EXPECT_EQ(narrower.Found(), MatchingIndexes(list, "123"));
    // The list changes between passes: names added, renamed and removed.
    list.Add("Name12x" + std::to_string(round));
    list.Replace(5, "Name123y" + std::to_string(round));
    list.Remove(100 + round);
  }
}

}  // namespace
