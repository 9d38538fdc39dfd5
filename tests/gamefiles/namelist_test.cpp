#include "gamefiles/namelist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/collation.h"

namespace {

using gamefiles::NameList;
using Names = std::vector<std::string>;

NameList ListOf(const Names& names) {
  NameList list;
  for (const auto& n : names) list.Add(n);
  return list;
}

TEST(NameList, AddKeepsOrderIgnoringCaseAndFirstFormWins) {
  NameList list;
  EXPECT_EQ(list.Add("soandso"), 0);
  EXPECT_EQ(list.Add("Arn"), 0);
  EXPECT_EQ(list.Add("miri"), 1);
  EXPECT_EQ(list.Add("SOANDSO"), -1);
  EXPECT_EQ(list.Add("arn"), -1);
  EXPECT_EQ(list.Names(), (Names{"Arn", "miri", "soandso"}));
  EXPECT_EQ(list.IndexOf("MIRI"), 1);
  EXPECT_TRUE(list.Contains("ARN"));
  EXPECT_EQ(list.IndexOf("Zed"), -1);
  EXPECT_FALSE(list.Contains("Zed"));
}

TEST(NameList, NamesAreStoredAsGiven) {
  NameList list;
  list.Add(" Arn ");
  EXPECT_EQ(list.At(0), " Arn ");
  const int at = list.Add("\xC4rger");  // Windows-1252 bytes stay bytes
  ASSERT_NE(at, -1);
  EXPECT_EQ(list.At(at), "\xC4rger");
  EXPECT_EQ(list.IndexOf("\xC4rger"), at);
}

TEST(NameList, EmptyNamesAndNamesWithLineBreaksOrNulNeverEnter) {
  const Names bad = {"Ar\nn", "Ar\rn", std::string("Ar\0n", 4), "\r\n", ""};
  NameList list = ListOf({"Miri"});
  for (const auto& name : bad) {
    EXPECT_EQ(gamefiles::IsAcceptableName(name), name.empty());
    EXPECT_EQ(list.Add(name), -1);
  }
  EXPECT_EQ(list.AddMany(bad), 0u);
  list.Replace(0, "Mi\nri");
  list.Replace(0, "");
  EXPECT_EQ(list.Names(), (Names{"Miri"}));
  EXPECT_TRUE(gamefiles::IsAcceptableName("Mi ri\t*"));
}

TEST(NameList, ReplaceKeepsThePlaceAndTheKeys) {
  NameList list = ListOf({"Arn", "Miri", "Soandso"});
  list.Replace(0, "Zed");  // stays first until the next load
  EXPECT_EQ(list.Names(), (Names{"Zed", "Miri", "Soandso"}));
  EXPECT_EQ(list.IndexOf("zed"), 0);  // found although out of order
  EXPECT_FALSE(list.Contains("Arn"));
  EXPECT_EQ(list.Add("ZED"), -1);
  EXPECT_NE(list.Add("arn"), -1);

  list.Replace(list.IndexOf("Miri"), "MIRI");  // another case of itself
  EXPECT_NE(list.IndexOf("MIRI"), -1);
  EXPECT_EQ(list.At(list.IndexOf("miri")), "MIRI");

  // A name held at another index is refused (the edit dialog prevents it).
  const int at = list.IndexOf("Soandso");
  list.Replace(at, "zed");
  EXPECT_EQ(list.At(at), "Soandso");
}

TEST(NameList, RemoveAndClearForgetTheNames) {
  NameList list = ListOf({"Arn", "Miri"});
  list.Remove(0);
  EXPECT_EQ(list.Names(), (Names{"Miri"}));
  EXPECT_EQ(list.Add("ARN"), 0);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(list.Contains("Miri"));
  EXPECT_EQ(list.Add("miri"), 0);
}

TEST(NameList, AddManySkipsHeldAndRepeatedNamesFirstFormWins) {
  NameList list = ListOf({"Miri"});
  EXPECT_EQ(list.AddMany({"soandso", "MIRI", "Arn", "SOANDSO", "bad\n",
                          "arn", "Zed"}),
            3u);
  EXPECT_EQ(list.Names(), (Names{"Arn", "Miri", "soandso", "Zed"}));
  EXPECT_EQ(list.IndexOf("ZED"), 3);
  EXPECT_EQ(list.AddMany({}), 0u);
}

TEST(NameList, PlaceOfIsWhatAddDoes) {
  NameList list = ListOf({"Arn", "Miri", "Soandso"});
  EXPECT_EQ(list.PlaceOf("ned").index, 2);
  EXPECT_EQ(list.InsertionPoint(platform::CollationKey("ned")), 2);
  // Empty, held in another case, or holding a line break or NUL: no place.
  for (const std::string& refused : {std::string(), std::string("MIRI"),
                                     std::string("bad\nname"), std::string("nul\0x", 5)})
    EXPECT_EQ(list.PlaceOf(refused).index, -1) << refused;
  EXPECT_EQ(list.Add("ned"), 2);
  EXPECT_EQ(list.Names(), (Names{"Arn", "Miri", "ned", "Soandso"}));
}

// A list model announces the new row before the list changes: PlaceOf gives
// what Add then does, refusals included.
TEST(NameList, PlaceOfAgreesWithAdd) {
  NameList list = ListOf({"Arn", "Miri", "Soandso"});
  for (const std::string name : {"ned", "MIRI", "", "Bad\nName", "zed", "Aaron", "ZED"}) {
    NameList oneStep = list;
    const int added = oneStep.Add(name);
    NameList::Placement place = list.PlaceOf(name);
    EXPECT_EQ(place.index, added) << name;
    EXPECT_EQ(list.Insert(std::move(place), name), added) << name;
    EXPECT_EQ(list.Names(), oneStep.Names()) << name;
  }
  EXPECT_EQ(list.Names(), (Names{"Aaron", "Arn", "Miri", "ned", "Soandso", "zed"}));
}

// Many names of mixed case, added one by one and in batches, give one sorted
// list without two names equal ignoring case, holding the form of each name
// that reached the list first.
TEST(NameList, MixedAddsMatchASortedUniqueList) {
  std::mt19937 rng(7);
  const std::string letters = "abcdeABCDE";
  NameList list;
  std::vector<std::string> arrivals;  // in the order the list received them
  std::vector<std::string> batch;
  const auto flush = [&] {
    arrivals.insert(arrivals.end(), batch.begin(), batch.end());
    list.AddMany(batch);
    batch.clear();
  };
  for (int i = 0; i < 3000; ++i) {
    std::string name;
    const int length = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < length; ++k) name += letters[rng() % letters.size()];
    if (rng() % 3 == 0) {
      arrivals.push_back(name);
      list.Add(name);
    } else {
      batch.push_back(name);
      if (batch.size() == 50) flush();
    }
  }
  flush();

  std::vector<std::string> kept;
  std::unordered_set<std::string> keys;
  for (const auto& name : arrivals) {
    if (keys.insert(platform::CollationKey(name)).second) kept.push_back(name);
  }
  std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
    return platform::CompareNames(a, b) < 0;
  });
  EXPECT_EQ(list.Names(), kept);
  for (int i = 1; i < list.Count(); ++i) {
    ASSERT_LT(platform::CompareNames(list.At(i - 1), list.At(i)), 0);
  }
}

// The packed names (read by filters) are the list's names after any mix of
// changes, whether the packing was whole, part-way or not begun when the
// list changed: single adds, edits and removals patch packed names in place,
// batches and removals that compact the store pack again.
TEST(NameList, PackedNamesFollowEveryChange) {
  std::mt19937 rng(11);
  const std::string letters = "abcdeABCDE";
  const auto randomName = [&] {
    std::string name;
    const int length = 1 + static_cast<int>(rng() % 5);
    for (int k = 0; k < length; ++k) name += letters[rng() % letters.size()];
    return name;
  };
  NameList list;
  for (int step = 0; step < 4000; ++step) {
    const unsigned what = rng() % 16;
    if (what < 5) {
      list.Add(randomName());
    } else if (what < 7) {
      std::vector<std::string> batch;
      for (unsigned i = rng() % 30; i > 0; --i) batch.push_back(randomName());
      list.AddMany(batch);
    } else if (what < 9 && list.Count() > 0) {
      list.Replace(static_cast<int>(rng() % list.Count()), randomName());
    } else if (what < 13 && list.Count() > 0) {
      list.Remove(static_cast<int>(rng() % list.Count()));
    } else if (what == 13 && rng() % 20 == 0) {
      list.Clear();
    } else if (what == 14) {
      list.PackSome(rng() % 64);  // part-way
    } else {
      const NameList::Packed& packed = list.Pack();
      for (int i = 0; i < list.Count(); ++i) ASSERT_EQ(packed.At(i), list.At(i)) << step << " " << i;
    }
  }
}

}  // namespace
