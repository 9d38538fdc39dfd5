/*
 * Checks how NamesInText turns a text into names: it splits lines at LF, CR LF or a lone CR, trims
 * them, and takes from a who-listing line just the player's name. A table states the rules case by
 * case. The other tests carry an open listing from one call to the next and slide line ends over
 * the search's group boundaries.
 */
#include "gamefiles/nametext.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tarnlib/cut.h"

namespace {

using Names = std::vector<std::string>;

const std::string kStamp = "[Mon Jan 05 20:15:12 2004] ";

// An open listing changes what a line gives. Inside one, "[ANONYMOUS] Quietone" gives the name and
// chat gives nothing; after the "There are 3 players" line, "[ANONYMOUS] Quoted" is taken whole,
// as chat is.
TEST(NamesInText, Table) {
  // Length is judged after trimming: kMaxCut characters are kept, while one more drops the line
  // instead of shortening it.
  const std::string longest(tarn::kMaxCut, 'x');
  const struct {
    const char* what;
    std::string text;
    Names names;
  } cases[] = {
      {"empty text", "", {}},
      {"LF", "Arn\nBob\n", {"Arn", "Bob"}},
      {"CR LF", "Arn\r\nBob\r\n", {"Arn", "Bob"}},
      {"lone CR", "Arn\rBob", {"Arn", "Bob"}},
      {"mixed ends, no end after the last", "Arn\r\n\rBob\n\nCyra", {"Arn", "Bob", "Cyra"}},
      {"blanks around, not inside", "  Arn \t\n\tBig Bob  \n", {"Arn", "Big Bob"}},
      {"empty and blank lines", "\n \n\t\r\n", {}},
      {"repeats are kept for the list to judge", "Arn\narn\nArn", {"Arn", "arn", "Arn"}},
      {"letter case and other bytes kept", "mIRi\n\xe9lise\n", {"mIRi", "\xe9lise"}},
      {"who-listing line", kStamp + "[60 Warrior] Keltharn (Barbarian) <Guild>\r\nBob",
       {"Keltharn", "Bob"}},
      {"who-listing line with blanks around it", "  " + kStamp + "[ANONYMOUS] Miri (Elf)  ",
       {"Miri"}},
      {"who-listing name untrimmed, as the scanner takes it",
       kStamp + "[60 Warrior]  Keltharn (Barbarian)", {" Keltharn"}},
      {"other chat-log lines are taken whole", kStamp + "Keltharn says, 'hi'",
       {kStamp + "Keltharn says, 'hi'"}},
      {"a line of the cut's length", longest + "\nArn", {longest, "Arn"}},
      {"a longer line is skipped", longest + "x\nArn", {"Arn"}},
      {"blanks do not count to the cut", "  " + longest + "  ", {longest}},
      {"a long who-listing line still gives its name",
       kStamp + "[1 Bard] Zed (Gnome) " + std::string(300, 'g'), {"Zed"}},
      {"NUL cannot enter a list", std::string("Ar\0n\nBob", 8), {"Bob"}},
      {"Ctrl-Z ends the text", "Arn\nBob\x1a\nCyra", {"Arn", "Bob"}},
      {"a who-listing copied whole gives every player it shows, and only them",
       kStamp + "Players on EverQuest:\r\n" + kStamp + "---------------------------\r\n" +
           kStamp + "[65 Maestro (Bard)] Metalla (Gnome) <Unity>\r\n" + kStamp +
           "[ANONYMOUS] Quietone\r\n" + kStamp + "Bob tells you, 'hi'\r\n" + kStamp +
           " AFK [ANONYMOUS] Sleepyanon  <Guild>\r\n" + kStamp +
           "There are 3 players in The Plane of Knowledge.\r\n" + kStamp +
           "[ANONYMOUS] Quoted\r\nCyra",
       {"Metalla", "Quietone", "Sleepyanon", kStamp + "[ANONYMOUS] Quoted", "Cyra"}},
      {"a listing left open by the end of the text",
       kStamp + "Players in EverQuest:\n" + kStamp + "<LINKDEAD>[50 Cleric] Linkdeadra (Dwarf)",
       {"Linkdeadra"}},
  };
  for (const auto& c : cases) EXPECT_EQ(gamefiles::NamesInText(c.text), c.names) << c.what;
}

// A text read in parts hands the open listing on to the next part.
TEST(NamesInText, AListingAcrossParts) {
  // The flag goes in and out by reference. The first part holds just the header, so it gives no
  // name but leaves the flag true for the second, whose closing line clears it.
  bool inListing = false;
  EXPECT_EQ(gamefiles::NamesInText(kStamp + "Players on EverQuest:\n", inListing), Names{});
  EXPECT_TRUE(inListing);
  EXPECT_EQ(gamefiles::NamesInText(kStamp + "[ANONYMOUS] Anonymia  <Unity>\n" + kStamp +
                                       "There is 1 player in Norrath.\n",
                                   inListing),
            Names{"Anonymia"});
  EXPECT_FALSE(inListing);
}

// Line ends on both sides of the search's 4 KiB groups: blanks in front of
// the first name shift every line end through each place of a line.
TEST(NamesInText, LinesAcrossGroupBoundaries) {
  for (const std::string end : {"\n", "\r\n", "\r"}) {
    // A line is 8 characters plus its end, so these shifts cover a whole line length. With CR LF,
    // shift 7 puts a CR at offset 4095 and its LF at 4096.
    for (size_t shift = 0; shift <= 8 + end.size(); ++shift) {
      std::string text(shift, ' ');
      Names expected;
      for (int i = 0; text.size() < 3 * 4096; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Name%04d", i);
        expected.push_back(name);
        text += name + end;
      }
      EXPECT_EQ(gamefiles::NamesInText(text), expected)
          << "line end of " << end.size() << ", shift " << shift;
    }
  }
}

}  // namespace
