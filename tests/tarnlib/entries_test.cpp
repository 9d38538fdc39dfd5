/*
 * Checks how entries such as zeta_Soandso and zeta: All Characters are split into server code and
 * character, and how the smaller text and number readers treat odd input. The entry tests and the
 * before-and-after tests show the same rules: a missing separator gives back the whole text, one
 * blank after the separator is dropped, and the part after it is cut to 255 characters. Larger
 * tests walk a table and print the failing row. No state is shared, so the order of the tests does
 * not matter.
 */
#include "tarnlib/entries.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using tarn::CharacterOfEntry;
using tarn::ServerOfEntry;

TEST(Entries, ServerAndCharacterOfEntry) {
  struct Case {
    const char* entry;
    const char* server;
    const char* character;
  };
  // Without a ':' the first '_' splits, so my_srv_Soandso is server my with character srv_Soandso.
  // An entry with neither sign serves as its own server and its own character.
  const Case cases[] = {
      {"zeta_Soandso", "zeta", "Soandso"},
      {"zeta: All Characters", "zeta", "All Characters"},
      {"zeta_ Soandso", "zeta", "Soandso"},
      {"zeta_  Soandso", "zeta", " Soandso"},  // only one blank is skipped
      {"zeta_Soa_ndso", "zeta", "Soa_ndso"},
      {"zeta", "zeta", "zeta"},
      {"", "", ""},
      {"my_srv_Soandso", "my", "srv_Soandso"},
      // ':' decides the kind even when '_' comes first.
      {"my_srv: All Characters", "my_srv", "All Characters"},
      {"_Soandso", "", "Soandso"},
      {"zeta_", "zeta", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ServerOfEntry(c.entry), c.server) << c.entry;
    EXPECT_EQ(CharacterOfEntry(c.entry), c.character) << c.entry;
  }
}

TEST(Entries, IsServerEntryTestsForColonOnly) {
  EXPECT_TRUE(tarn::IsServerEntry("zeta: All Characters"));
  EXPECT_TRUE(tarn::IsServerEntry("zeta:x"));
  EXPECT_FALSE(tarn::IsServerEntry("zeta_Soandso"));
  EXPECT_FALSE(tarn::IsServerEntry(""));
}

TEST(Entries, SameServerComparesCodesIgnoringCase) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"zeta_Soandso", "zeta: All Characters", true},
      {"zeta_Soandso", "zeta_Miri", true},
      // One server entry stands for both spellings, so both are its characters.
      {"zeta_Soandso", "Zeta_Miri", true},
      {"ZETA: All Characters", "zeta_Miri", true},
      {"zeta_Soandso", "kael_Soandso", false},
      {"zeta_Soandso", "zetax_Soandso", false},
      {"zeta_Soandso", "zet_Soandso", false},
  };
  // Each pair is tried in both orders, as the answer must not depend on which entry comes first.
  // The zetax and zet rows rule out a match on a mere prefix.
  for (const auto& c : cases) {
    EXPECT_EQ(tarn::SameServer(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(tarn::SameServer(c.b, c.a), c.same) << c.b << " / " << c.a;
  }
}

TEST(Entries, TextBeforeAndAfter) {
  EXPECT_EQ(tarn::TextBefore("a=b=c", "="), "a");
  EXPECT_EQ(tarn::TextBefore("=b", "="), "");
  EXPECT_EQ(tarn::TextBefore("abc", "="), "abc");
  EXPECT_EQ(tarn::TextAfter("a=b=c", "="), "b=c");
  EXPECT_EQ(tarn::TextAfter("a=", "="), "");
  // The blank after the separator is skipped even when nothing follows it, so the result is empty.
  EXPECT_EQ(tarn::TextAfter("a= ", "="), "");
  EXPECT_EQ(tarn::TextAfter("abc", "="), "abc");
}

TEST(Entries, TextAfterCutsTo255ButNotTheWholeText) {
  const std::string tail(300, 'n');
  EXPECT_EQ(tarn::TextAfter("zeta_" + tail, "_"), std::string(255, 'n'));
  // The blank goes before the cut: of the 301 characters after '_', one is skipped and 255 of the
  // 300 left are kept. Cutting first would leave only 254.
  EXPECT_EQ(tarn::TextAfter("zeta_ " + tail, "_"), std::string(255, 'n'));
  // Without the separator the text comes back whole.
  EXPECT_EQ(tarn::TextAfter(tail, "_"), tail);
  EXPECT_EQ(CharacterOfEntry("zeta_" + tail), std::string(255, 'n'));
}

TEST(ReadInteger, Table) {
  struct Case {
    const char* text;
    int value;
  };
  // Decimal text must fit -2147483647 to 2147483647, while '$' starts hexadecimal text that fills
  // all 32 bits, so $FFFFFFFF is -1. Leading zeros do not count towards overflow. Failure gives 0,
  // which a caller cannot tell from a stored 0.
  const Case cases[] = {
      {"", 0},
      {"0", 0},
      {"42", 42},
      {"007", 7},
      {"   42", 42},
      {"+42", 42},
      {"-42", -42},
      {"  -7", -7},
      {"2147483647", INT_MAX},
      {"-2147483647", -INT_MAX},
      {"+0002147483647", INT_MAX},
      // Outside the symmetric range, even INT_MIN itself.
      {"-2147483648", 0},
      {"2147483648", 0},
      {"99999999999999999999999", 0},
      {"$1F", 31},
      {"$1f", 31},
      {"  $a", 10},
      {"$7FFFFFFF", INT_MAX},
      {"$80000000", INT_MIN},
      {"$FFFFFFFF", -1},
      {"$000000001", 1},
      {"$100000000", 0},
      // Anything that is not a whole number.
      {" ", 0},
      {"42 ", 0},
      {"7x", 0},
      {"x7", 0},
      {"- 42", 0},
      {"+", 0},
      {"-", 0},
      {"1.0", 0},
      {"1e3", 0},
      {"0x1F", 0},
      {"$", 0},
      {"$ 1", 0},
      {"$1G", 0},
      {"-$1", 0},
      {"+$1", 0},
      {"$-1", 0},
      {"1 2", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(tarn::ReadInteger(c.text), c.value) << '"' << c.text << '"';
}

TEST(AtLeastOne, RaisesToOne) {
  EXPECT_EQ(tarn::AtLeastOne(INT_MIN), 1);
  EXPECT_EQ(tarn::AtLeastOne(-8), 1);
  EXPECT_EQ(tarn::AtLeastOne(0), 1);
  EXPECT_EQ(tarn::AtLeastOne(1), 1);
  EXPECT_EQ(tarn::AtLeastOne(250), 250);
}

}  // namespace
