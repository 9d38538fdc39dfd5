#include "platform/collation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child_process.h"

namespace {

using platform::CollationKey;
using platform::CompareNames;

int Sign(int v) { return (v > 0) - (v < 0); }
int KeyOrder(const std::string& a, const std::string& b) {
  return Sign(CollationKey(a).compare(CollationKey(b)));
}

// Names are bytes in Windows-1252: \xC9 is É, \xE9 é, \xD6 Ö, \xF6 ö.
TEST(Collation, LetterCaseIsIgnored) {
  const std::pair<std::string, std::string> same[] = {
      {"arn", "ARN"},
      {"Soandso", "sOANDSO"},
      {"\xC9lan", "\xE9LAN"},
      {"M\xD6LLER", "m\xF6ller"},
      {"", ""},
  };
  for (const auto& [a, b] : same) {
    EXPECT_EQ(CompareNames(a, b), 0) << a << " / " << b;
    EXPECT_EQ(CollationKey(a), CollationKey(b)) << a << " / " << b;
  }
}

TEST(Collation, AccentsAreNotIgnored) {
  EXPECT_NE(CompareNames("Elan", "\xC9lan"), 0);
  EXPECT_NE(CollationKey("Elan"), CollationKey("\xC9lan"));
  EXPECT_NE(CompareNames("muller", "m\xFCller"), 0);
}

// Letters and digits only: systems agree on these, so the same table holds
// on Windows.
TEST(Collation, OrdersAlphabeticallyIgnoringCase) {
  const std::vector<std::string> sorted = {
      "10", "9x", "a", "Arn", "arnold", "B", "bob", "Elan", "\xC9lan", "Emil",
      "Keltharn", "Mia", "Miri", "Zed", "zeta",
  };
  for (size_t i = 0; i + 1 < sorted.size(); ++i) {
    EXPECT_LT(CompareNames(sorted[i], sorted[i + 1]), 0) << sorted[i] << " < " << sorted[i + 1];
    EXPECT_GT(CompareNames(sorted[i + 1], sorted[i]), 0) << sorted[i + 1] << " > " << sorted[i];
    EXPECT_LT(CollationKey(sorted[i]), CollationKey(sorted[i + 1])) << sorted[i];
  }
}

// Whatever a system does with punctuation, blanks and symbols, the keys must
// order exactly as the comparison does.
TEST(Collation, KeysOrderAsTheComparisonDoes) {
  std::vector<std::string> names = {
      "", " ", "a", "A", "a b", "ab", "a-b", "a'b", "a_b", "a.b", "ab ",
      "\xC9lan", "Elan", "\x80", "?", "*", "Zed", "zed", "\xFF", "ss", "\xDF",
      std::string("a\0b", 3), "Keltharn", "KELTHARN", "Kel tharn",
  };
  for (int b = 1; b < 256; ++b) names.push_back(std::string(1, static_cast<char>(b)));
  for (const auto& a : names)
    for (const auto& b : names)
      ASSERT_EQ(KeyOrder(a, b), Sign(CompareNames(a, b))) << '"' << a << "\" vs \"" << b << '"';
}

TEST(Collation, LongNamesGetWholeKeys) {
  const std::string lower(2000, 'a'), upper(2000, 'A');
  EXPECT_EQ(CollationKey(lower), CollationKey(upper));
  EXPECT_LT(CollationKey(lower), CollationKey(lower + "b"));
  EXPECT_LT(CollationKey(lower + "b"), CollationKey(upper + "C"));
  EXPECT_LT(CompareNames(upper + "b", lower + "C"), 0);
}

#ifndef _WIN32
// The locale comes from the environment when the collator is first used, so
// each locale is tried in a fresh process.

bool CaseBlindAlphabetical() {
  return CompareNames("abc", "ABC") == 0 && CompareNames("a", "B") < 0 &&
         CompareNames("B", "c") < 0 && CollationKey("Zed") == CollationKey("zED") &&
         CollationKey("a") < CollationKey("B");
}
// Swedish puts ä after z; most locales (and ICU's root) put it beside a.
bool SwedishOrder() { return CompareNames("\xE4r", "zed") > 0; }

const childproc::Role kCaseBlind("collation-case-blind", CaseBlindAlphabetical);
const childproc::Role kSwedish("collation-swedish", SwedishOrder);

struct LocaleCase {
  const char* lcAll;
  const char* lcCollate;
  const char* lang;
  bool swedish;
};

childproc::Env LocaleEnv(const LocaleCase& c) {
  auto value = [](const char* v) {
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  return {{"LC_ALL", value(c.lcAll)}, {"LC_COLLATE", value(c.lcCollate)}, {"LANG", value(c.lang)}};
}

TEST(Collation, LocaleFromTheEnvironment) {
  const LocaleCase cases[] = {
      {"C", nullptr, nullptr, false},
      {"POSIX", nullptr, nullptr, false},
      {nullptr, nullptr, "C.UTF-8", false},
      {nullptr, nullptr, nullptr, false},
      {"", "", "", false},
      {"xx_YY.UTF-8", nullptr, nullptr, false},          // unknown: root order
      {"sv_SE.UTF-8", nullptr, "C", true},                 // LC_ALL first
      {"", "sv_SE.UTF-8", "C", true},                      // then LC_COLLATE
      {nullptr, "C", "sv_SE.UTF-8", false},
      {nullptr, nullptr, "sv_SE.ISO-8859-1@euro", true},   // then LANG
      {"de_DE.UTF-8@euro", nullptr, nullptr, false},
  };
  for (const LocaleCase& c : cases) {
    SCOPED_TRACE(std::string("LC_ALL=") + (c.lcAll ? c.lcAll : "(unset)") +
                 " LC_COLLATE=" + (c.lcCollate ? c.lcCollate : "(unset)") +
                 " LANG=" + (c.lang ? c.lang : "(unset)"));
    EXPECT_EQ(childproc::RunSelf("collation-case-blind", LocaleEnv(c)), childproc::kTrue);
    EXPECT_EQ(childproc::RunSelf("collation-swedish", LocaleEnv(c)),
              c.swedish ? childproc::kTrue : childproc::kFalse);
  }
}
#endif

}  // namespace
