#pragma once
// What the who-listings of the chat logs tell of each player: when and where
// a player was last seen, and what the latest listing that showed them openly
// said. One log's reading gives a `LogSightings`; the store
// (gamefiles/sightingstore.h) keeps them per log and combines the logs of a
// server into one `PlayerSeen` per player.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace gamefiles {

// A time as a log's stamp writes it, the player's local time: seconds from
// 1970-01-01 00:00:00 of that clock, with no time zone.
using LogTime = std::int64_t;
constexpr LogTime kNoTime = std::numeric_limits<LogTime>::min();

// What a listing that showed a player openly said of them.
struct PlayerFields {
  std::string level;
  std::string playerClass;  // the class, or "Title (Class)"
  std::string race;
  std::string guild;
  bool operator==(const PlayerFields&) const = default;
};

// What one log tells of one player.
struct Sighting {
  std::string name;  // as the latest listing that showed the player wrote it
  // The latest listing line that showed the player: its stamp (kNoTime when
  // it cannot be read), where it stands in the log, and the zone of its
  // listing (empty when neither the count line nor the entry names one).
  LogTime lastSeen = kNoTime;
  std::uint64_t lastOffset = 0;
  std::string zone;
  // The latest line that showed the player openly (level and class), if
  // any: its stamp and what it said.
  bool hasFields = false;
  LogTime fieldsSeen = kNoTime;
  std::uint64_t fieldsOffset = 0;
  PlayerFields fields;
  std::uint64_t listings = 0;  // how many listing lines showed the player
  bool operator==(const Sighting&) const = default;
};

// What one reading of a log (from its start, or from where the last reading
// stopped) gives.
struct LogSightings {
  std::vector<Sighting> players;  // in no set order
  // Where the reading stopped: after its last whole line. The next reading
  // begins there.
  std::uint64_t readTo = 0;
  // Whether a listing stands open at `readTo` (its count line not yet
  // written), and where its first line began; the next reading takes that
  // listing's entries, and a count line it meets first gives the zone of the
  // entries already kept from that listing.
  bool inListing = false;
  std::uint64_t openListingStart = 0;
  // The zone of a listing left open by an earlier reading, when this reading
  // met its count line first (empty otherwise).
  std::string zoneOfEarlierListing;
};

// `kept` and then `later`, a reading that began where `kept` stopped, as one
// reading of both: the later sighting of each player wins, a later line that
// showed the player openly gives the fields, the listings add up.
void MergeReadings(LogSightings& kept, const LogSightings& later);

// What a server's logs together tell of one player: the latest sighting of
// all its logs (by time), the latest fields of all, and the listings summed.
struct PlayerSeen {
  std::string name;
  LogTime lastSeen = kNoTime;
  std::string zone;
  std::string character;  // whose log held the latest sighting
  bool hasFields = false;
  LogTime fieldsSeen = kNoTime;
  PlayerFields fields;
  std::uint64_t listings = 0;
};

}  // namespace gamefiles
