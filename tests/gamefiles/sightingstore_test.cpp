#include "gamefiles/sightingstore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "platform/datafiles.h"
#include "support/testenv.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using gamefiles::kNoTime;
using gamefiles::LogProgress;
using gamefiles::LogSightings;
using gamefiles::PlayerSeen;
using gamefiles::ReadStart;
using gamefiles::Sighting;
using gamefiles::SightingStore;
using Outcome = SightingStore::UpdateOutcome;

const char kSep = platform::data::Separator();
const ReadStart kFromStart{};

Sighting Seen(const std::string& name, gamefiles::LogTime time, std::uint64_t offset,
              const std::string& zone = "", std::uint64_t listings = 1) {
  Sighting s;
  s.name = name;
  s.lastSeen = time;
  s.lastOffset = offset;
  s.zone = zone;
  s.listings = listings;
  return s;
}

Sighting WithFields(Sighting s, gamefiles::LogTime time, const std::string& level,
                    const std::string& guild = "") {
  s.hasFields = true;
  s.fieldsSeen = time;
  s.fieldsOffset = s.lastOffset;
  s.fields = {level, "Warrior", "Barbarian", guild};
  return s;
}

LogSightings Reading(std::vector<Sighting> players, std::uint64_t readTo) {
  LogSightings read;
  read.players = std::move(players);
  read.readTo = readTo;
  return read;
}

LogProgress Progress(std::uint64_t readTo, bool inListing = false,
                     std::uint64_t openListingStart = 0) {
  return {readTo + 10, "8:1234", "12:00aa00bb00cc00dd", readTo, inListing, openListingStart};
}

ReadStart From(std::uint64_t offset) { return {false, offset, false, 0}; }

// The players of a server in byte order of their names.
std::vector<PlayerSeen> Sorted(std::vector<PlayerSeen> players) {
  std::sort(players.begin(), players.end(),
            [](const PlayerSeen& a, const PlayerSeen& b) { return a.name < b.name; });
  return players;
}

const PlayerSeen* Find(const std::vector<PlayerSeen>& players, const std::string& name) {
  for (const PlayerSeen& p : players)
    if (p.name == name) return &p;
  return nullptr;
}

std::string ReadBytes(const std::string& path) { return testenv::ReadFile(path); }

// Overwrites bytes of a file in place, leaving the rest.
void Patch(const std::string& path, std::uint64_t offset, const std::string& bytes) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(static_cast<std::streamoff>(offset));
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string FileNamed(const std::string& folder, const std::string& start) {
  for (const std::string& name : platform::data::Files(folder))
    if (name.compare(0, start.size(), start) == 0) return name;
  return {};
}

class SightingStoreTest : public ::testing::Test {
 protected:
  testenv::TempDir tmp_;
  // In a folder not made yet: the store makes it.
  std::string folder_ = tmp_.path() + "data";
  std::string path_ = folder_ + kSep + "sightings.db";

  std::unique_ptr<SightingStore> OpenStore() {
    SightingStore::OpenResult opened = SightingStore::Open(path_);
    EXPECT_TRUE(opened.store) << opened.note;
    EXPECT_EQ(opened.note, "");
    return std::move(opened.store);
  }
  // A store of `players` players seen in one log, closed again.
  void MakeStore(int players) {
    std::vector<Sighting> seen;
    for (int i = 0; i < players; ++i)
      seen.push_back(WithFields(Seen("Player" + std::to_string(i), 1000 + i, 100 * i, "Qeynos"),
                                1000 + i, "50", "Guild of the long name " + std::to_string(i)));
    ASSERT_EQ(OpenStore()->Update("zeta", "Miri", "log1", kFromStart, Progress(5000),
                                  Reading(seen, 5000)),
              Outcome::Stored);
  }
};

TEST_F(SightingStoreTest, KeepsWhatEachLogShowedAndHowFarItWasRead) {
  auto store = OpenStore();
  EXPECT_EQ(store->ProgressOf("zeta", "log1"), std::nullopt);
  EXPECT_TRUE(store->PlayersOf("zeta").empty());
  // Bytes of the code page, a NUL among them, come back exactly.
  const std::string zone("Fr\xE9" "eport\0West", 12);
  const LogProgress after = Progress(900, true, 850);
  ASSERT_EQ(store->Update("zeta", "Miri", "log1", kFromStart, after,
                          Reading({WithFields(Seen("Arvan", 50, 400, zone, 2), 40, "60",
                                              std::string("Knights\0of \xC6", 12)),
                                   Seen("bolo", kNoTime, 500)},
                                  900)),
            Outcome::Stored);
  store.reset();

  store = OpenStore();
  EXPECT_EQ(store->ProgressOf("zeta", "log1"), after);
  EXPECT_EQ(store->ProgressOf("zeta", "log2"), std::nullopt);
  EXPECT_EQ(store->ProgressOf("beta", "log1"), std::nullopt);
  const auto players = Sorted(store->PlayersOf("zeta"));
  ASSERT_EQ(players.size(), 2u);
  const PlayerSeen& arvan = players[0];
  EXPECT_EQ(arvan.name, "Arvan");
  EXPECT_EQ(arvan.lastSeen, 50);
  EXPECT_EQ(arvan.zone, zone);
  EXPECT_EQ(arvan.character, "Miri");
  EXPECT_TRUE(arvan.hasFields);
  EXPECT_EQ(arvan.fieldsSeen, 40);
  EXPECT_EQ(arvan.fields, (gamefiles::PlayerFields{"60", "Warrior", "Barbarian",
                                                   std::string("Knights\0of \xC6", 12)}));
  EXPECT_EQ(arvan.listings, 2u);
  EXPECT_EQ(players[1].name, "bolo");
  EXPECT_EQ(players[1].lastSeen, kNoTime);
  EXPECT_FALSE(players[1].hasFields);
  EXPECT_TRUE(store->PlayersOf("beta").empty());
}

// A profile folder may hold any character.
TEST_F(SightingStoreTest, OpensInAFolderWithAnyCharacterInItsPath) {
  const std::string folder = tmp_.path() + "Zo\xC3\xAB \xE6\x97\xA5\xE6\x9C\xAC";
  const std::string path = folder + kSep + "sightings.db";
  ASSERT_EQ(SightingStore::Open(path).store->Update("zeta", "Miri", "log1", kFromStart,
                                                    Progress(10), Reading({}, 10)),
            Outcome::Stored);
  EXPECT_EQ(platform::data::Files(folder), std::vector<std::string>{"sightings.db"});
  EXPECT_EQ(SightingStore::Open(path).store->ProgressOf("zeta", "log1"), Progress(10));
}

TEST_F(SightingStoreTest, AReadingOnMergesIntoTheLogsRows) {
  auto store = OpenStore();
  ASSERT_EQ(store->Update("zeta", "Miri", "log1", kFromStart, Progress(1000, true, 900),
                          Reading({WithFields(Seen("Arvan", 50, 400, "Qeynos"), 50, "60", "Old"),
                                   Seen("Bolo", 60, 950), Seen("Cara", 60, 960, "Halas")},
                                  1000)),
            Outcome::Stored);
  // A reading that did not begin where the stored one stopped is refused.
  EXPECT_EQ(store->Update("zeta", "Miri", "log1", From(999), Progress(2000),
                          Reading({Seen("Dain", 70, 1500)}, 2000)),
            Outcome::Stale);
  EXPECT_EQ(store->Update("zeta", "Miri", "log2", From(10), Progress(2000), Reading({}, 2000)),
            Outcome::Stale);
  EXPECT_EQ(store->ProgressOf("zeta", "log1"), Progress(1000, true, 900));

  // The open listing's count line gives the zone to its entries that had
  // none (Bolo), not to those of earlier listings (Arvan's zone stays) nor
  // to one that named its own (Cara).
  LogSightings read = Reading({Seen("ARVAN", 80, 1200, "Halas", 3), Seen("Dain", 70, 1100)}, 2000);
  read.zoneOfEarlierListing = "Kithicor";
  ASSERT_EQ(store->Update("zeta", "Miri", "log1", From(1000), Progress(2000), read),
            Outcome::Stored);
  EXPECT_EQ(store->ProgressOf("zeta", "log1"), Progress(2000));
  auto players = store->PlayersOf("zeta");
  ASSERT_EQ(players.size(), 4u);
  const PlayerSeen* arvan = Find(players, "ARVAN");  // the latest spelling
  ASSERT_TRUE(arvan);
  EXPECT_EQ(arvan->lastSeen, 80);
  EXPECT_EQ(arvan->zone, "Halas");
  EXPECT_EQ(arvan->listings, 4u);
  EXPECT_TRUE(arvan->hasFields);  // kept from the earlier reading
  EXPECT_EQ(arvan->fields.guild, "Old");
  EXPECT_EQ(Find(players, "Bolo")->zone, "Kithicor");
  EXPECT_EQ(Find(players, "Cara")->zone, "Halas");
  EXPECT_EQ(Find(players, "Dain")->zone, "");

  // Fields seen later replace the stored ones.
  ASSERT_EQ(store->Update("zeta", "Miri", "log1", From(2000), Progress(3000),
                          Reading({WithFields(Seen("Arvan", 90, 2500), 90, "61", "New")}, 3000)),
            Outcome::Stored);
  arvan = Find(players = store->PlayersOf("zeta"), "Arvan");
  ASSERT_TRUE(arvan);
  EXPECT_EQ(arvan->fields.level, "61");
  EXPECT_EQ(arvan->fields.guild, "New");
  EXPECT_EQ(arvan->fieldsSeen, 90);
  EXPECT_EQ(arvan->listings, 5u);

  // A reading that wrote a name two ways: the later sighting merges into
  // the earlier one as into a stored row, in whatever order the reading
  // gives them.
  ASSERT_EQ(store->Update("zeta", "Miri", "log1", From(3000), Progress(4000),
                          Reading({Seen("ERYN", 96, 3200, "Misty", 2),
                                   WithFields(Seen("Eryn", 95, 3100), 95, "10")},
                                  4000)),
            Outcome::Stored);
  const PlayerSeen* eryn = Find(players = store->PlayersOf("zeta"), "ERYN");
  ASSERT_TRUE(eryn);
  EXPECT_EQ(eryn->lastSeen, 96);
  EXPECT_EQ(eryn->zone, "Misty");
  EXPECT_EQ(eryn->fields.level, "10");
  EXPECT_EQ(eryn->listings, 3u);
  EXPECT_FALSE(Find(players, "Eryn"));
}

TEST_F(SightingStoreTest, AReadingFromTheStartReplacesOnlyThatLogsRows) {
  auto store = OpenStore();
  ASSERT_EQ(store->Update("zeta", "Miri", "log1", kFromStart, Progress(100),
                          Reading({Seen("Arvan", 50, 10), Seen("Bolo", 50, 20)}, 100)),
            Outcome::Stored);
  ASSERT_EQ(store->Update("zeta", "Tavi", "log2", kFromStart, Progress(100),
                          Reading({Seen("Bolo", 40, 10)}, 100)),
            Outcome::Stored);
  ASSERT_EQ(store->Update("zeta", "Miri", "log1", kFromStart, Progress(30),
                          Reading({Seen("Cara", 20, 10)}, 30)),
            Outcome::Stored);
  const auto players = Sorted(store->PlayersOf("zeta"));
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(players[0].name, "Bolo");
  EXPECT_EQ(players[0].character, "Tavi");
  EXPECT_EQ(players[0].listings, 1u);
  EXPECT_EQ(players[1].name, "Cara");
  EXPECT_EQ(store->ProgressOf("zeta", "log1"), Progress(30));

  store->ForgetLog("zeta", "log2");
  store->ForgetLog("zeta", "no such log");
  EXPECT_EQ(store->ProgressOf("zeta", "log2"), std::nullopt);
  ASSERT_EQ(store->PlayersOf("zeta").size(), 1u);
}

TEST_F(SightingStoreTest, ThePlayersOfAServerCombineItsLogs) {
  auto store = OpenStore();
  // Miri's log: Arvan seen last at 100 with fields of 90; Bolo at no known
  // time; Eryn at 70.
  ASSERT_EQ(store->Update("zeta", "Miri", "a", kFromStart, Progress(10),
                          Reading({WithFields(Seen("Arvan", 100, 1, "Qeynos", 2), 90, "50"),
                                   Seen("Bolo", kNoTime, 2, "Halas"), Seen("Eryn", 70, 3, "Misty")},
                                  10)),
            Outcome::Stored);
  // Tavi's: Arvan earlier but with later fields; Bolo at a time, which beats
  // none; Eryn at the same time as in Miri's: the log first stored later wins.
  ASSERT_EQ(store->Update("zeta", "Tavi", "b", kFromStart, Progress(10),
                          Reading({WithFields(Seen("arvan", 95, 1, "Felwithe", 3), 95, "51"),
                                   Seen("BOLO", 5, 2, "Rivervale"), Seen("Eryn", 70, 3, "Surefall")},
                                  10)),
            Outcome::Stored);
  // Another server's log is another server's.
  ASSERT_EQ(store->Update("beta", "Miri", "a", kFromStart, Progress(10),
                          Reading({Seen("Arvan", 500, 1, "Oasis", 7)}, 10)),
            Outcome::Stored);
  const auto players = Sorted(store->PlayersOf("zeta"));
  ASSERT_EQ(players.size(), 3u);
  const PlayerSeen& arvan = players[0];
  EXPECT_EQ(arvan.name, "Arvan");
  EXPECT_EQ(arvan.lastSeen, 100);
  EXPECT_EQ(arvan.zone, "Qeynos");
  EXPECT_EQ(arvan.character, "Miri");
  EXPECT_EQ(arvan.fieldsSeen, 95);
  EXPECT_EQ(arvan.fields.level, "51");
  EXPECT_EQ(arvan.listings, 5u);
  EXPECT_EQ(players[1].name, "BOLO");
  EXPECT_EQ(players[1].lastSeen, 5);
  EXPECT_EQ(players[1].zone, "Rivervale");
  EXPECT_EQ(players[1].character, "Tavi");
  EXPECT_FALSE(players[1].hasFields);
  EXPECT_EQ(players[2].zone, "Surefall");
  EXPECT_EQ(players[2].character, "Tavi");
}

// Stores readings of logs as the program does and keeps each log's whole
// reading so far, which a fresh store is given at once to tell what the
// updates must have left.
class Replay {
 public:
  Replay(SightingStore& store, std::string freshPath)
      : store_(store), freshPath_(std::move(freshPath)) {}

  // Sightings get offsets in the order given. `leaveOpen`: the last one is
  // of a listing left open; `zoneOfEarlier`: this reading met the count
  // line of the listing the last one left open.
  void Read(const std::string& log, bool fromStart, std::vector<Sighting> players,
            bool leaveOpen = false, const std::string& zoneOfEarlier = "") {
    Log* stored = Find(log);
    const std::uint64_t from = fromStart || !stored ? 0 : stored->whole.readTo;
    LogSightings read = Reading(std::move(players), from + 1000);
    for (size_t i = 0; i < read.players.size(); ++i) {
      read.players[i].lastOffset = from + 10 * (i + 1);
      read.players[i].fieldsOffset = read.players[i].lastOffset;
    }
    read.inListing = leaveOpen && !read.players.empty();
    if (read.inListing) read.openListingStart = read.players.back().lastOffset;
    read.zoneOfEarlierListing = zoneOfEarlier;
    const ReadStart start = fromStart ? kFromStart : ReadStart{false, from, false, 0};
    ASSERT_EQ(store_.Update("zeta", "C" + log, log, start,
                            Progress(read.readTo, read.inListing, read.openListingStart), read),
              Outcome::Stored);
    if (!stored) stored = &logs_.emplace_back(Log{log, {}});
    if (fromStart) stored->whole = LogSightings();
    gamefiles::MergeReadings(stored->whole, read);
  }
  void Forget(const std::string& log) {
    store_.ForgetLog("zeta", log);
    std::erase_if(logs_, [&](const Log& l) { return l.name == log; });
  }
  bool LeftOpen(const std::string& log) {
    const Log* l = Find(log);
    return l && l->whole.inListing;
  }

  // The players of the store, and of a fresh store given each log's whole
  // reading in the order the logs were first stored.
  std::string Players() { return Text(store_.PlayersOf("zeta")); }
  std::string Fresh() {
    for (const char* suffix : {"", "-journal"}) platform::data::RemoveFile(freshPath_ + suffix);
    SightingStore::OpenResult fresh = SightingStore::Open(freshPath_);
    for (const Log& l : logs_)
      EXPECT_EQ(fresh.store->Update("zeta", "C" + l.name, l.name, kFromStart,
                                    Progress(l.whole.readTo), l.whole),
                Outcome::Stored);
    return Text(fresh.store->PlayersOf("zeta"));
  }

 private:
  struct Log {
    std::string name;
    LogSightings whole;
  };
  Log* Find(const std::string& log) {
    for (Log& l : logs_)
      if (l.name == log) return &l;
    return nullptr;
  }
  static std::string Text(std::vector<PlayerSeen> players) {
    std::string text;
    for (const PlayerSeen& p : Sorted(std::move(players))) {
      text += p.name + " " + (p.lastSeen == kNoTime ? "-" : std::to_string(p.lastSeen)) + " [" +
              p.zone + "] by " + p.character + "; ";
      if (p.hasFields)
        text += (p.fieldsSeen == kNoTime ? "-" : std::to_string(p.fieldsSeen)) + " " +
                p.fields.level + "/" + p.fields.playerClass + "/" + p.fields.race + "/" +
                p.fields.guild;
      else
        text += "no fields";
      text += "; " + std::to_string(p.listings) + " listings\n";
    }
    return text;
  }

  SightingStore& store_;
  std::string freshPath_;
  std::vector<Log> logs_;
};

// A log's row that held a player's latest sighting or fields can become
// earlier, or go: the player's are then what the other logs give, as a
// fresh store of the logs' whole readings has them.
TEST_F(SightingStoreTest, ALogsRowThatHeldTheLatestGivesWayToTheOtherLogs) {
  struct Case {
    const char* what;
    std::function<void(Replay&)> steps;
    const char* players;  // what the store gives then
  } cases[] = {
      {"a later line stamped earlier, another log's time in between",
       [](Replay& r) {
         r.Read("a", true, {WithFields(Seen("Arvan", 100, 0, "Qeynos"), 100, "50")});
         r.Read("b", true, {WithFields(Seen("Arvan", 50, 0, "Halas"), 50, "49")});
         r.Read("a", false, {WithFields(Seen("Arvan", 30, 0, "Misty"), 30, "51")});
       },
       "Arvan 50 [Halas] by Cb; 50 49/Warrior/Barbarian/; 3 listings\n"},
      {"a later line whose stamp cannot be read",
       [](Replay& r) {
         r.Read("a", true, {Seen("Arvan", 100, 0, "Qeynos")});
         r.Read("b", true, {Seen("Arvan", 50, 0, "Halas")});
         r.Read("a", false, {Seen("Arvan", kNoTime, 0, "Misty")});
       },
       "Arvan 50 [Halas] by Cb; no fields; 3 listings\n"},
      {"the same time as another log's, which was first stored later",
       [](Replay& r) {
         r.Read("a", true, {Seen("Arvan", 100, 0, "Qeynos")});
         r.Read("b", true, {Seen("Arvan", 50, 0, "Halas")});
         r.Read("a", false, {Seen("Arvan", 50, 0, "Misty")});
       },
       "Arvan 50 [Halas] by Cb; no fields; 3 listings\n"},
      {"earlier, the other logs earlier still",
       [](Replay& r) {
         r.Read("a", true, {Seen("Arvan", 100, 0, "Qeynos")});
         r.Read("b", true, {Seen("Arvan", 50, 0, "Halas")});
         r.Read("a", false, {Seen("Arvan", 70, 0, "Misty")});
       },
       "Arvan 70 [Misty] by Ca; no fields; 3 listings\n"},
      {"a log read again from its start without the player",
       [](Replay& r) {
         r.Read("a", true, {WithFields(Seen("Arvan", 100, 0, "Qeynos", 4), 100, "50")});
         r.Read("b", true, {WithFields(Seen("arvan", 50, 0, "Halas"), 40, "49")});
         r.Read("a", true, {Seen("Bolo", 100, 0)});
       },
       "Bolo 100 [] by Ca; no fields; 1 listings\n"
       "arvan 50 [Halas] by Cb; 40 49/Warrior/Barbarian/; 1 listings\n"},
      {"a log read again from its start, the player earlier and without fields",
       [](Replay& r) {
         r.Read("a", true, {WithFields(Seen("Arvan", 100, 0, "Qeynos", 4), 100, "50")});
         r.Read("b", true, {WithFields(Seen("Arvan", 50, 0, "Halas"), 40, "49")});
         r.Read("a", true, {Seen("Arvan", 20, 0, "Misty", 2)});
       },
       "Arvan 50 [Halas] by Cb; 40 49/Warrior/Barbarian/; 3 listings\n"},
      {"a log read again from its start, the player later but without fields",
       [](Replay& r) {
         r.Read("a", true, {WithFields(Seen("Arvan", 100, 0, "Qeynos"), 100, "50")});
         r.Read("b", true, {WithFields(Seen("Arvan", 50, 0, "Halas"), 40, "49")});
         r.Read("a", true, {Seen("Arvan", 120, 0, "Misty")});
       },
       "Arvan 120 [Misty] by Ca; 40 49/Warrior/Barbarian/; 2 listings\n"},
      {"a log read again from its start, its fields earlier",
       [](Replay& r) {
         r.Read("a", true, {WithFields(Seen("Arvan", 100, 0, "Qeynos"), 100, "50")});
         r.Read("b", true, {WithFields(Seen("Arvan", 50, 0, "Halas"), 40, "49")});
         r.Read("a", true, {WithFields(Seen("Arvan", 120, 0, "Misty"), 30, "51")});
       },
       "Arvan 120 [Misty] by Ca; 40 49/Warrior/Barbarian/; 2 listings\n"},
      {"the only log of the player read again from its start without it",
       [](Replay& r) {
         r.Read("a", true, {Seen("Arvan", 100, 0, "Qeynos")});
         r.Read("a", true, {});
       },
       ""},
      {"the log forgotten",
       [](Replay& r) {
         r.Read("a", true, {WithFields(Seen("Arvan", 100, 0, "Qeynos"), 100, "50")});
         r.Read("b", true, {Seen("Arvan", 50, 0, "Halas")});
         r.Forget("a");
       },
       "Arvan 50 [Halas] by Cb; no fields; 1 listings\n"},
      {"a log forgotten, the one left read on, another stored",
       [](Replay& r) {
         r.Read("a", true, {Seen("Arvan", 50, 0, "Qeynos")});
         r.Read("b", true, {Seen("Arvan", 100, 0, "Halas"), Seen("Bolo", 100, 0)});
         r.Forget("b");
         r.Read("a", false, {Seen("Arvan", 60, 0, "Misty")});
         r.Read("c", true, {Seen("Cara", 70, 0)});
       },
       "Arvan 60 [Misty] by Ca; no fields; 2 listings\n"
       "Cara 70 [] by Cc; no fields; 1 listings\n"},
      // Not earlier: no other log's row is needed, but the zone is the one
      // the count line gave.
      {"the zone of the listing left open",
       [](Replay& r) {
         r.Read("b", true, {Seen("Arvan", 50, 0, "Halas")});
         r.Read("a", true, {Seen("Bolo", 100, 0), Seen("Arvan", 100, 0)}, true);
         r.Read("a", false, {Seen("Bolo", 110, 0, "Misty")}, false, "Kithicor");
       },
       "Arvan 100 [Kithicor] by Ca; no fields; 2 listings\n"
       "Bolo 110 [Misty] by Ca; no fields; 2 listings\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::data::RemoveFile(path_);
    auto store = OpenStore();
    Replay replay(*store, tmp_.file("fresh.db"));
    c.steps(replay);
    EXPECT_EQ(replay.Players(), c.players);
    EXPECT_EQ(replay.Fresh(), c.players);
  }
}

// Any sequence of readings leaves what a fresh store of the whole logs
// gives: times close together and missing, fields coming and going, logs
// read again from their start and forgotten.
TEST_F(SightingStoreTest, UpdatesLeaveWhatTheWholeLogsGive) {
  auto store = OpenStore();
  Replay replay(*store, tmp_.file("fresh.db"));
  std::mt19937 rng(20240611);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const char* const logs[] = {"a", "b", "c"};
  const char* const names[] = {"Arvan", "Bolo", "Cara", "Dain", "Eryn", "Fenn"};
  const char* const zones[] = {"", "Qeynos", "Halas"};
  const gamefiles::LogTime times[] = {kNoTime, 10, 11, 12};
  for (int step = 0; step < 120; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const int log = pick(3);
    if (pick(15) == 0) {
      replay.Forget(logs[log]);
    } else {
      std::vector<Sighting> players;
      for (int n = 0; n < 6; ++n) {
        if (pick(3) != 0) continue;
        // Each log writes a name its own way.
        std::string name = names[n];
        if (log == 1) name[0] = static_cast<char>(name[0] - 'A' + 'a');
        Sighting s = Seen(name, times[pick(4)], 0, zones[pick(3)], 1 + pick(3));
        if (pick(2)) s = WithFields(s, times[pick(4)], std::to_string(pick(3)), zones[pick(3)]);
        players.push_back(s);
      }
      const bool fromStart = pick(4) == 0 || !store->ProgressOf("zeta", logs[log]);
      const std::string zone = !fromStart && replay.LeftOpen(logs[log]) && pick(2) ? "Kithicor" : "";
      replay.Read(logs[log], fromStart, players, pick(4) == 0, zone);
    }
    ASSERT_EQ(replay.Players(), replay.Fresh());
  }
}

// A database of an older layout of this program's holds nothing that the
// logs do not give again: it is made anew in place, without a word.
TEST_F(SightingStoreTest, ADatabaseOfAnOlderLayoutIsMadeAnew) {
  platform::data::MakeFolders(folder_);
  sqlite3* old = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &old), SQLITE_OK);
  for (const char* sql : {
           "CREATE TABLE servers(id INTEGER PRIMARY KEY, name BLOB NOT NULL UNIQUE)",
           "CREATE TABLE logs(id INTEGER PRIMARY KEY, server INTEGER NOT NULL, path BLOB NOT NULL,"
           " character BLOB NOT NULL, size INTEGER NOT NULL, identity BLOB NOT NULL,"
           " headDigest BLOB NOT NULL, readTo INTEGER NOT NULL, inListing INTEGER NOT NULL,"
           " openListingStart INTEGER NOT NULL, UNIQUE(server, path))",
           "CREATE TABLE sightings(server INTEGER NOT NULL, key BLOB NOT NULL, log INTEGER NOT NULL,"
           " name BLOB NOT NULL, lastSeen INTEGER NOT NULL, PRIMARY KEY(server, key, log))"
           " WITHOUT ROWID",
           "CREATE TABLE players(server INTEGER NOT NULL, key BLOB NOT NULL, log INTEGER NOT NULL,"
           " name BLOB NOT NULL, PRIMARY KEY(server, key)) WITHOUT ROWID",
           "INSERT INTO servers VALUES(1, 'zeta')",
           "INSERT INTO logs VALUES(1, 1, 'log1', 'Miri', 5010, '8:1234', 'x', 5000, 0, 0)",
           "INSERT INTO sightings VALUES(1, 'arvan', 1, 'Arvan', 50)",
           "INSERT INTO players VALUES(1, 'arvan', 1, 'Arvan')",
           "PRAGMA user_version = 1",
       })
    ASSERT_EQ(sqlite3_exec(old, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  sqlite3_close(old);

  auto store = OpenStore();  // and no note
  EXPECT_EQ(platform::data::Files(folder_), std::vector<std::string>{"sightings.db"});
  EXPECT_EQ(store->ProgressOf("zeta", "log1"), std::nullopt);
  EXPECT_TRUE(store->PlayersOf("zeta").empty());
  ASSERT_EQ(store->Update("zeta", "Miri", "log1", kFromStart, Progress(10),
                          Reading({Seen("Bolo", 1, 1)}, 10)),
            Outcome::Stored);
  store.reset();
  store = OpenStore();
  EXPECT_EQ(store->ProgressOf("zeta", "log1"), Progress(10));
  ASSERT_EQ(store->PlayersOf("zeta").size(), 1u);
}

// A database that will not serve is moved aside and a new one made in its
// place, which a journal left beside the old one does not touch.
TEST_F(SightingStoreTest, ADamagedOrNewerDatabaseIsMovedAsideAndMadeAnew) {
  MakeStore(300);
  const std::string real = ReadBytes(path_);
  ASSERT_GT(real.size(), 8192u);
  std::string newer = real;
  newer[63] = SightingStore::kLayout + 1;  // the layout number (user_version), big-endian at 60
  struct Case {
    const char* what;
    std::string bytes;
    const char* aside;
    const char* words;
  } cases[] = {
      {"garbage", std::string(5000, '\x5A'), "sightings.db.damaged-", "was damaged"},
      {"a real one cut short", real.substr(0, real.size() / 2), "sightings.db.damaged-",
       "was damaged"},
      {"pages overwritten", real.substr(0, 4096) + std::string(real.size() - 4096, '\x01'),
       "sightings.db.damaged-", "was damaged"},
      {"a newer layout", newer, "sightings.db.newer-", "newer version"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testenv::WriteFile(path_, c.bytes);
    testenv::WriteFile(path_ + "-journal", "not a journal");
    SightingStore::OpenResult opened = SightingStore::Open(path_);
    ASSERT_TRUE(opened.store);
    const std::string aside = FileNamed(folder_, c.aside);
    ASSERT_NE(aside, "");
    EXPECT_NE(opened.note.find(c.words), std::string::npos) << opened.note;
    EXPECT_NE(opened.note.find("moved aside to " + folder_ + kSep + aside), std::string::npos)
        << opened.note;
    EXPECT_EQ(ReadBytes(folder_ + kSep + aside), c.bytes);
    // The journal went with it (or SQLite, finding it no journal, dropped it).
    EXPECT_FALSE(testenv::Exists(path_ + "-journal"));
    // The new one is empty and works.
    EXPECT_TRUE(opened.store->PlayersOf("zeta").empty());
    EXPECT_EQ(opened.store->Update("zeta", "Miri", "log1", kFromStart, Progress(10),
                                   Reading({Seen("Arvan", 1, 1)}, 10)),
              Outcome::Stored);
    opened.store.reset();
    platform::data::RemoveFile(folder_ + kSep + aside);
    platform::data::RemoveFile(folder_ + kSep + aside + "-journal");
  }
}

// Damage found during use: the same, and the caller is told that every log
// must be read again.
TEST_F(SightingStoreTest, DamageFoundMidWayRebuildsTheStore) {
  MakeStore(300);
  auto store = OpenStore();
  ASSERT_EQ(store->PlayersOf("zeta").size(), 300u);
  const std::string real = ReadBytes(path_);
  // Every page but the first, and the file's change counter so that the
  // store reads the pages again.
  Patch(path_, 4096, std::string(real.size() - 4096, '\x01'));
  Patch(path_, 24, "\x7F\x7F\x7F\x7F");
  EXPECT_TRUE(store->PlayersOf("zeta").empty());
  const std::string note = store->TakeNote();
  EXPECT_NE(note.find("was damaged: moved aside to"), std::string::npos) << note;
  EXPECT_EQ(store->TakeNote(), "");
  EXPECT_NE(FileNamed(folder_, "sightings.db.damaged-"), "");
  EXPECT_EQ(store->ProgressOf("zeta", "log1"), std::nullopt);
  EXPECT_EQ(store->Update("zeta", "Miri", "log1", kFromStart, Progress(10),
                          Reading({Seen("Arvan", 1, 1)}, 10)),
            Outcome::Stored);
  EXPECT_EQ(store->PlayersOf("zeta").size(), 1u);

  // An update that meets the damage stores nothing and says so.
  Patch(path_, 4096, std::string(ReadBytes(path_).size() - 4096, '\x02'));
  Patch(path_, 24, "\x6F\x6F\x6F\x6F");
  EXPECT_EQ(store->Update("zeta", "Miri", "log1", From(10), Progress(20),
                          Reading({Seen("Bolo", 2, 12)}, 20)),
            Outcome::Rebuilt);
  EXPECT_NE(store->TakeNote(), "");
  EXPECT_TRUE(store->PlayersOf("zeta").empty());
}

TEST_F(SightingStoreTest, AFolderThatCannotBeWrittenGivesAClearError) {
  // No folder can be made where a file is in the way.
  testenv::WriteFile(tmp_.file("file"), "x");
  SightingStore::OpenResult none = SightingStore::Open(tmp_.file("file") + kSep + "sightings.db");
  EXPECT_FALSE(none.store);
  EXPECT_NE(none.note.find("Unable to make the folder of the sightings database"),
            std::string::npos)
      << none.note;

  MakeStore(3);
  auto store = OpenStore();
#ifdef _WIN32
  const std::wstring wide(path_.begin(), path_.end());  // an ASCII path
  ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));
  HANDLE writer = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (writer != INVALID_HANDLE_VALUE) {
    // Wine lets root write a read-only file.
    CloseHandle(writer);
    SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
    GTEST_SKIP() << "this system lets a read-only file be written";
  }
  store = OpenStore();  // opened again: read-only now
#else
  if (!testenv::SetImmutable(path_, true) || !testenv::SetImmutable(folder_, true))
    GTEST_SKIP() << "no immutable flag on this file system";
#endif
  try {
    store->Update("zeta", "Miri", "log1", From(5000), Progress(6000),
                  Reading({Seen("Zed", 1, 5500)}, 6000));
    ADD_FAILURE() << "an update of a database that cannot be written was stored";
  } catch (const gamefiles::SightingStoreError& e) {
    EXPECT_NE(std::string(e.what()).find("Unable to use the sightings database " + path_ + ": "),
              std::string::npos)
        << e.what();
  }
  // What it held is still there.
  EXPECT_EQ(store->PlayersOf("zeta").size(), 3u);
  EXPECT_EQ(store->TakeNote(), "");
#ifdef _WIN32
  SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
#else
  testenv::SetImmutable(folder_, false);
  testenv::SetImmutable(path_, false);
#endif
}

// Another program that holds the database longer than an update waits.
TEST_F(SightingStoreTest, ADatabaseHeldTooLongGivesAClearError) {
  MakeStore(3);
  auto store = OpenStore();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  const LogSightings read = Reading({Seen("Zed", 1, 5500)}, 6000);
  try {
    store->Update("zeta", "Miri", "log1", From(5000), Progress(6000), read);
    ADD_FAILURE() << "an update of a database held by another program was stored";
  } catch (const gamefiles::SightingStoreError& e) {
    EXPECT_NE(std::string(e.what()).find(path_ + ": database is locked"), std::string::npos)
        << e.what();
  }
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // Nothing was lost, and the reading can be stored now.
  EXPECT_EQ(store->PlayersOf("zeta").size(), 3u);
  EXPECT_EQ(store->Update("zeta", "Miri", "log1", From(5000), Progress(6000), read),
            Outcome::Stored);
  EXPECT_EQ(store->PlayersOf("zeta").size(), 4u);
}

// Two copies of the program storing at the same moment: the second waits for
// the first, and both readings are kept.
constexpr int kPlayersPerCopy = 20000;

bool StoreOneLog() {
  const char* path = std::getenv("SIGHTINGS_TEST_DB");
  const char* log = std::getenv("SIGHTINGS_TEST_LOG");
  if (!path || !log) return false;
  SightingStore::OpenResult opened = SightingStore::Open(path);
  if (!opened.store) return false;
  std::vector<Sighting> seen;
  for (int i = 0; i < kPlayersPerCopy; ++i)
    seen.push_back(Seen(std::string(log) + "x" + std::to_string(i), i, i));
  return opened.store->Update("zeta", log, log, kFromStart, Progress(100), Reading(seen, 100)) ==
         Outcome::Stored;
}
childproc::Role storeOneLog("sightings-store-one-log", StoreOneLog);

TEST_F(SightingStoreTest, TwoCopiesStoringAtOnceBothSucceed) {
  OpenStore();  // made first, so that both copies find the tables
  childproc::Env env{{"SIGHTINGS_TEST_DB", path_}};
  env.push_back({"SIGHTINGS_TEST_LOG", "Miri"});
  const childproc::Child first = childproc::StartSelf("sightings-store-one-log", env);
  env.back().second = "Tavi";
  const childproc::Child second = childproc::StartSelf("sightings-store-one-log", env);
  EXPECT_EQ(childproc::WaitChild(first), childproc::kTrue);
  EXPECT_EQ(childproc::WaitChild(second), childproc::kTrue);
  const auto players = OpenStore()->PlayersOf("zeta");
  EXPECT_EQ(players.size(), 2u * kPlayersPerCopy);
  EXPECT_TRUE(Find(players, "Mirix19999"));
  EXPECT_TRUE(Find(players, "Tavix19999"));
}

}  // namespace
