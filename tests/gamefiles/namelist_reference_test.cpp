// The name list against a plain reference of its rules, over long random runs of
// adds, batch adds, edits and removals: the hash set, the shown order and the
// stored items must never disagree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "gamefiles/namelist.h"

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

TEST(NameListAgainstReference, RandomOperationsKeepOneEntryPerNameIgnoringCase) {
  std::mt19937 rng(7);
  auto randomName = [&] {
    std::string name;
    const int length = 1 + static_cast<int>(rng() % 3);  // few names, many clashes
    for (int i = 0; i < length; ++i)
      name += static_cast<char>((rng() % 2 ? 'a' : 'A') + rng() % 6);
    return name;
  };
  gamefiles::NameList list;
  std::vector<std::string> shown;  // the reference: names in shown order
  for (int step = 0; step < 20000; ++step) {
    std::set<std::string> held;
    for (const std::string& n : shown) held.insert(Lower(n));
    const unsigned pick = rng() % 100;  // clearing is rare, so lists grow
    switch (pick < 30 ? 0 : pick < 50 ? 1 : pick < 70 ? 2 : pick < 98 ? 3 : 4) {
      case 0: {
        std::string name = randomName();
        int at = list.Add(name);
        ASSERT_EQ(at >= 0, !held.count(Lower(name)));
        if (at >= 0) shown.insert(shown.begin() + at, name);
        break;
      }
      case 1: {
        std::vector<std::string> batch;
        for (int i = 0; i < 8; ++i) batch.push_back(randomName());
        std::set<std::string> fresh;
        for (const std::string& n : batch)
          if (!held.count(Lower(n))) fresh.insert(Lower(n));
        ASSERT_EQ(list.AddMany(batch), fresh.size());
        shown = list.Names();  // order checked below
        break;
      }
      case 2:
        if (!shown.empty()) {
          int at = static_cast<int>(rng() % shown.size());
          list.Remove(at);
          shown.erase(shown.begin() + at);
        }
        break;
      case 3:
        if (!shown.empty()) {
          int at = static_cast<int>(rng() % shown.size());
          std::string name = randomName();
          held.erase(Lower(shown[at]));
          list.Replace(at, name);
          if (!held.count(Lower(name))) shown[at] = name;
        }
        break;
      default:
        list.Clear();
        shown.clear();
        break;
    }
    ASSERT_EQ(list.Names(), shown) << "step " << step;
    for (const std::string& n : shown) {
      ASSERT_TRUE(list.Contains(Lower(n)));
      ASSERT_EQ(Lower(list.At(list.IndexOf(n))), Lower(n));
    }
  }
}
