/*
 * Checks what a scan of chat log text tells about the players named in its listings: when and
 * where each was last seen, and the level, class, race and guild last shown. The tests build log
 * text from stamped lines, scan it through ScanChatText with a SightingsRequest, and compare the
 * resulting LogSightings, sorted by name. The scans run on the calling thread or on two threads,
 * with sightings put together during the scan or afterwards through the request's pending part. A
 * reading can resume an earlier one when it is given that one's readTo, inListing and
 * openListingStart. The last test covers SeenPlayers, the lookup by name, on its own.
 */
#include "gamefiles/sightings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "gamefiles/chatlog.h"
#include "gamefiles/seenplayers.h"
#include "gamefiles/sightingline.h"
#include "gamefiles/sightingsread.h"

namespace gamefiles {
// Failures show a sighting's fields.
void PrintTo(const Sighting& s, std::ostream* out) {
  *out << "{" << s.name << " seen " << s.lastSeen << " at " << s.lastOffset << " in '" << s.zone
       << "'";
  if (s.hasFields) {
    *out << ", shown " << s.fieldsSeen << " at " << s.fieldsOffset << ": " << s.fields.level << " "
         << s.fields.playerClass << " " << s.fields.race << " <" << s.fields.guild << ">";
  }
  *out << ", " << s.listings << " listings}";
}
}  // namespace gamefiles

namespace {

using gamefiles::kNoTime;
using gamefiles::LogSightings;
using gamefiles::LogTime;
using gamefiles::PlayerFields;
using gamefiles::ScanCallbacks;
using gamefiles::ScanResult;
using gamefiles::Sighting;
using gamefiles::SightingsRequest;
using gamefiles::TimeOfDate;

// Expected times are seconds added to the value TimeOfDate gives for the day, so At(5, 20, 15, 12)
// is that value plus 72912.
LogTime At(int day, int hour, int minute, int second) {
  return TimeOfDate(2004, 1, day) + hour * 3600 + minute * 60 + second;
}

// A line stamped on 2004-01-`day` at 20:15:`second`.
std::string Line(int day, int second, const std::string& message) {
  char stamp[64];
  // The weekday is "Mon" for every day, so the expected times rest on the day number alone.
  std::snprintf(stamp, sizeof stamp, "[Mon Jan %02d 20:15:%02d 2004] ", day, second);
  return stamp + message + "\r\n";
}

// All lines of one listing share a stamp. The count line comes last and is the only one that names
// `zone`, so an entry's zone is known only once the listing is closed.
std::string Listing(int day, int second, const std::vector<std::string>& entries,
                    const std::string& zone = "The Plane of Knowledge") {
  std::string text = Line(day, second, "Players on EverQuest:") +
                     Line(day, second, "---------------------------");
  for (const std::string& entry : entries) text += Line(day, second, entry);
  return text + Line(day, second, "There are " + std::to_string(entries.size()) +
                                      " players in " + zone + ".");
}

// Reads `text` from `request.from` on, with `threads` scanning threads (0:
// on the calling thread).
LogSightings Read(std::string_view text, unsigned threads = 0, SightingsRequest request = {}) {
  ScanCallbacks callbacks;
  callbacks.threads = threads;
  callbacks.onCallingThread = threads == 0;
  // The scan writes its result through this pointer. `request` is this function's own copy, so the
  // caller's request stays as it was and can be used for another reading.
  callbacks.sightings = &request;
  EXPECT_EQ(gamefiles::ScanChatText(text, callbacks), ScanResult::Finished);
  // In the order a merge of readings leaves them.
  std::sort(request.result.players.begin(), request.result.players.end(),
            [](const Sighting& a, const Sighting& b) { return a.name < b.name; });
  return request.result;
}

// The same, the sightings put together after the scan, as a build does.
LogSightings ReadLater(std::string_view text, unsigned threads = 0,
                       SightingsRequest request = {}) {
  request.later = true;
  ScanCallbacks callbacks;
  callbacks.threads = threads;
  callbacks.onCallingThread = threads == 0;
  callbacks.sightings = &request;
  EXPECT_EQ(gamefiles::ScanChatText(text, callbacks), ScanResult::Finished);
  // With `later` set the scan must leave the result empty; the sightings come only from Assemble
  // on the pending part.
  EXPECT_TRUE(request.result.players.empty());
  if (!request.pending) return {};
  LogSightings read = request.pending->Assemble(threads > 0);
  std::sort(read.players.begin(), read.players.end(),
            [](const Sighting& a, const Sighting& b) { return a.name < b.name; });
  return read;
}

// The pointer leads into `read.players`, so `read` must outlive it; callers keep the reading in a
// named variable. Null when the name is absent.
const Sighting* Find(const LogSightings& read, const std::string& name) {
  for (const Sighting& s : read.players) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

// Each shape of entry a listing holds, with what it tells.
TEST(Sightings, EachEntryShapeTellsWhatItShows) {
  struct Case {
    std::string entry;
    std::string name;
    bool hasFields;
    PlayerFields fields;
    std::string zone;
  };
  // The inner parentheses of "Lord Protector (Warrior)" belong to the class, not the race. An
  // anonymous entry counts as having no fields even when it shows a guild, and a ZONE: in the
  // entry wins over the zone of the count line.
  const Case cases[] = {
      {"[60 Warrior] Keltharn (Barbarian) <Tarnished Legion>", "Keltharn", true,
       {"60", "Warrior", "Barbarian", "Tarnished Legion"}, "The Plane of Knowledge"},
      {"[65 Lord Protector (Warrior)] Arn (Dwarf)", "Arn", true,
       {"65", "Lord Protector (Warrior)", "Dwarf", ""}, "The Plane of Knowledge"},
      {"[ANONYMOUS] Mirel", "Mirel", false, {}, "The Plane of Knowledge"},
      {"[ANONYMOUS] Sova  <Tarnished Legion>", "Sova", false, {}, "The Plane of Knowledge"},
      {" AFK [12 Cleric] Ianthe (Erudite)", "Ianthe", true, {"12", "Cleric", "Erudite", ""},
       "The Plane of Knowledge"},
      {"[30 Bard] Dunfel (Half Elf) <Gor> LFG", "Dunfel", true, {"30", "Bard", "Half Elf", "Gor"},
       "The Plane of Knowledge"},
      {"<LINKDEAD>[7 Rogue] Quaxi (Gnome)", "Quaxi", true, {"7", "Rogue", "Gnome", ""},
       "The Plane of Knowledge"},
      {"[50 Druid] Velis (Wood Elf) ZONE: gfaydark LFG", "Velis", true,
       {"50", "Druid", "Wood Elf", ""}, "gfaydark"},
  };
  for (const Case& c : cases) {
    const std::string text = Listing(5, 12, {c.entry});
    for (unsigned threads : {0u, 2u}) {
      const LogSightings read = Read(text, threads);
      ASSERT_EQ(read.players.size(), 1u) << c.entry;
      const Sighting& s = read.players[0];
      EXPECT_EQ(s.name, c.name) << c.entry;
      EXPECT_EQ(s.lastSeen, At(5, 20, 15, 12)) << c.entry;
      EXPECT_EQ(s.zone, c.zone) << c.entry;
      EXPECT_EQ(s.hasFields, c.hasFields) << c.entry;
      EXPECT_EQ(s.fields, c.fields) << c.entry;
      EXPECT_EQ(s.listings, 1u) << c.entry;
    }
    // The text ends with a whole line, so the reading must reach its very end.
    EXPECT_EQ(Read(text).readTo, text.size());
  }
}

TEST(Sightings, ALaterAnonymousSightingMovesTheTimeAndKeepsTheFields) {
  // The chat line of day 6 names Arn outside a listing and must not count: the two listings alone
  // give his count of 2. His last time comes from day 7, his fields still from day 5.
  const std::string text =
      Listing(5, 1, {"[60 Warrior] Arn (Dwarf) <Gor>", "[20 Monk] Bo (Human)"}, "Lower Guk") +
      Line(6, 0, "Arn says, 'brb'") +
      Listing(7, 2, {"[ANONYMOUS] Arn  <Gor>"}, "EverQuest");
  const LogSightings read = Read(text);
  const Sighting* arn = Find(read, "Arn");
  ASSERT_TRUE(arn);
  EXPECT_EQ(arn->lastSeen, At(7, 20, 15, 2));
  EXPECT_EQ(arn->zone, "");  // the whole world is no zone
  EXPECT_TRUE(arn->hasFields);
  EXPECT_EQ(arn->fieldsSeen, At(5, 20, 15, 1));
  EXPECT_EQ(arn->fields, (PlayerFields{"60", "Warrior", "Dwarf", "Gor"}));
  EXPECT_EQ(arn->listings, 2u);
  ASSERT_TRUE(Find(read, "Bo"));
  EXPECT_EQ(Find(read, "Bo")->zone, "Lower Guk");
}

TEST(Sightings, AListingTheLogEndsInHasNoZoneAndStaysOpen) {
  const std::string head = Listing(5, 1, {"[1 Bard] Cy (Gnome)"});
  // There is no count line here, so Di gets no zone. The open listing starts at its header line,
  // right after `head`, while readTo goes past Di's entry; a later reading needs both.
  const std::string open = Line(5, 9, "Players on EverQuest:") + Line(5, 9, "[2 Monk] Di (Human)");
  const LogSightings read = Read(head + open);
  ASSERT_TRUE(Find(read, "Di"));
  EXPECT_EQ(Find(read, "Di")->zone, "");
  EXPECT_TRUE(read.inListing);
  EXPECT_EQ(read.openListingStart, head.size());
  EXPECT_EQ(read.readTo, head.size() + open.size());
}

TEST(Sightings, StampsThatCannotBeReadGiveNoTime) {
  for (const std::string stamp :
       {"[Mon Foo 05 20:15:12 2004] ", "[Mon Jan 32 20:15:12 2004] ", "[Mon Jan 05 25:15:12 2004] ",
        "[Mon Jan 05 20:15:12 20x4] ", "Mon Jan 05 20:15:12 2004 | "}) {
    // The header's stamp is good, so the listing opens. The entry's bad stamp must cost only its
    // time: it does not borrow the header's, and the level is still read.
    const std::string text = "[Mon Jan 05 20:15:12 2004] Players on EverQuest:\r\n" + stamp +
                             "[60 Warrior] Arn (Dwarf)\r\n";
    const LogSightings read = Read(text);
    ASSERT_EQ(read.players.size(), 1u) << stamp;
    EXPECT_EQ(read.players[0].lastSeen, kNoTime) << stamp;
    EXPECT_EQ(read.players[0].fieldsSeen, kNoTime) << stamp;
    EXPECT_EQ(read.players[0].fields.level, "60") << stamp;
  }
  // A day padded with a space reads like one padded with a zero.
  EXPECT_EQ(gamefiles::StampTime("[Mon Jan  5 20:15:12 2004]"), At(5, 20, 15, 12));
  EXPECT_EQ(gamefiles::DateText(At(5, 20, 15, 12)), "2004-01-05");
  EXPECT_EQ(gamefiles::DateTimeText(At(5, 20, 15, 12)), "2004-01-05 20:15");
}

// A log read in pieces as it grew (cut anywhere, mid-line included) tells
// exactly what one reading of the whole log tells.
TEST(Sightings, ReadingsOfAGrowingLogAddUpToOneReading) {
  // The fixed seed makes the same log and cuts on each run, so a failure can be repeated.
  std::mt19937 rng(29);
  const char* names[] = {"Arn", "Bo", "Cy", "Di", "Ea", "Fi"};
  std::string text;
  for (int i = 0; i < 120; ++i) {
    std::vector<std::string> entries;
    // The bound is drawn anew on each pass: the first entry is certain, a third needs a draw of 2
    // or more, and a sixth is impossible. A name may come up twice in one listing.
    for (int k = 0; k < 1 + static_cast<int>(rng() % 5); ++k) {
      const std::string name = names[rng() % 6];
      std::string entry = "[ANONYMOUS] " + name;
      if (rng() % 3 != 0) {
        entry = std::to_string(1 + rng() % 60);
        entry.insert(0, 1, '[');
        entry += " Monk] " + name + " (Human)" + (rng() % 4 ? "" : " ZONE: qeynos");
      }
      entries.push_back(entry);
    }
    // Listing times rise by a second within a day: i = 75 gives day 2, second 15.
    text += Listing(1 + i / 60, i % 60, entries, rng() % 2 ? "Lower Guk" : "EverQuest");
    text += Line(3, 0, "You say, 'hi'");
  }
  for (unsigned threads : {0u, 2u}) {
    const LogSightings whole = Read(text, threads);
    for (int trial = 0; trial < 30; ++trial) {
      // Cuts may be equal or 0, which gives pieces with nothing new to read. They are sorted
      // because the log only grows.
      std::vector<std::size_t> cuts = {rng() % text.size(), rng() % text.size()};
      std::sort(cuts.begin(), cuts.end());
      LogSightings kept;
      SightingsRequest request;
      for (std::size_t cut : cuts) {
        // The next piece starts where the last reading stopped, which need not be the cut. The
        // text still begins at 0, so offsets stay those of the whole log.
        request.from = kept.readTo;
        request.inListing = kept.inListing;
        request.openListingStart = kept.openListingStart;
        // Put together at once or after the scan, by turns.
        const std::string_view seen = std::string_view(text).substr(0, cut);
        const LogSightings piece =
            trial % 2 ? ReadLater(seen, threads, request) : Read(seen, threads, request);
        gamefiles::MergeReadings(kept, piece);
      }
      request.from = kept.readTo;
      request.inListing = kept.inListing;
      request.openListingStart = kept.openListingStart;
      // The last reading sees the whole text and takes up whatever the cuts left unfinished.
      gamefiles::MergeReadings(kept, Read(text, threads, request));
      // The comparison goes by position, so both sides must be in name order.
      ASSERT_EQ(kept.players, whole.players) << "cuts " << cuts[0] << " " << cuts[1];
      ASSERT_EQ(kept.readTo, whole.readTo);
    }
  }
}

// The window's players of a server: found in any letter case of A to Z; of
// a name given twice the later stands; the names not seen since a time.
TEST(Sightings, SeenPlayersAreFoundInAnyCaseAndTellWhoWasNotSeen) {
  // Five players give a count of 4, since "Arn" and "ARN" are one name and the later entry, of day
  // 9, stands.
  std::vector<gamefiles::PlayerSeen> given(5);
  given[4].name = "Ab";
  given[0].name = "Arn";
  given[0].lastSeen = At(5, 0, 0, 0);
  given[1].name = "bo";
  given[1].lastSeen = kNoTime;
  given[2].name = "ARN";
  given[2].lastSeen = At(9, 0, 0, 0);
  given[3].name = "Cy";
  given[3].lastSeen = At(2, 0, 0, 0);
  gamefiles::SeenPlayers seen;
  seen.Assign(given);
  EXPECT_EQ(seen.Count(), 4u);
  EXPECT_TRUE(seen.Find("AB"));
  ASSERT_TRUE(seen.Find("arn"));
  EXPECT_EQ(seen.Find("arn")->name, "ARN");
  ASSERT_TRUE(seen.Find("BO"));
  EXPECT_FALSE(seen.Find("Dee"));
  // The result holds positions in the list asked about. Cy (day 2) is before day 4, Bo has no
  // known time and Dee is unknown, so 0, 2 and 3; Arn was seen on day 9.
  EXPECT_EQ(seen.NotSeenSince({"Cy", "Arn", "Bo", "Dee"}, At(4, 0, 0, 0)),
            (std::vector<int>{0, 2, 3}));
  seen.Clear();
  EXPECT_FALSE(seen.Find("Arn"));
}

}  // namespace
