#include "gamefiles/seennames.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

namespace {

using gamefiles::SeenNames;

bool Insert(SeenNames& seen, const std::string& name) {
  return seen.Insert(SeenNames::KeyOf(name));
}

TEST(SeenNames, NamesThatDifferOnlyInLengthOrOneByte) {
  SeenNames seen;
  const std::string names[] = {
      "a", std::string("a\0", 2), std::string("\0a", 2), std::string(1, '\0'),
      std::string(15, 'n'), std::string(16, 'n'),  // held in the slot / not
      std::string(14, 'n') + "m", std::string(15, 'n') + "m",
      std::string(255, 'x'), std::string(254, 'x')};
  for (const std::string& name : names) EXPECT_TRUE(Insert(seen, name)) << name.size();
  for (const std::string& name : names) EXPECT_FALSE(Insert(seen, name)) << name.size();
}

// Many names of every length, from an alphabet small enough that repeats and
// near misses are common, while the table grows several times.
TEST(SeenNames, AgreesWithAPlainSet) {
  SeenNames seen;
  std::set<std::string> plain;
  std::mt19937 rng(15);
  const char letters[] = {'a', 'b', '\0', '\xff'};
  for (int i = 0; i < 60000; ++i) {
    const size_t length = rng() % 50 == 0 ? 1 + rng() % 255 : 1 + rng() % 24;
    std::string name(length, 'a');
    for (char& c : name) c = letters[rng() % (length < 8 ? 4 : 2)];
    const bool added = plain.insert(name).second;
    ASSERT_EQ(Insert(seen, name), added) << "name " << i << ", length " << length;
  }
  EXPECT_GT(plain.size(), 20000u);
}

}  // namespace
