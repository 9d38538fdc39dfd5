// The sightings database at the size of a busy server: 40,000 players, each
// seen in every one of 5 characters' logs (the most rows that many players
// give). Prints the time of storing one log's 40,000 sightings (a reading
// from the start, then a reading on that merges into every row), of opening
// the database (with its quick check), of PlayersOf (the median of several),
// and the database's size.
//
//   sightingstore_bench [FOLDER]   (default: a new folder in /tmp)
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "gamefiles/sightingstore.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;
// The labels passed to Print at the end spell out 40,000, so they have to change along with this
// number.
constexpr int kPlayers = 40000;
constexpr int kLogs = 5;

// Wall-clock and processor time: the machine may be shared, and the
// processor time shows the work itself.
struct Took {
  double wall = 0, cpu = 0;
  // Runs are ranked by processor time alone, so the wall time Print shows is that of the run with
  // the median processor time, not the median of the wall times.
  bool operator<(const Took& o) const { return cpu < o.cpu; }
};
double ProcessorMs() {
#ifdef _WIN32
  // std::clock counts wall time on Windows.
  FILETIME created, ended, kernel, user;
  // FILETIME counts in steps of 100 ns, split into two 32-bit halves. Joined and divided by 10000
  // they give milliseconds: 156250 steps are 15.625 ms.
  GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
  auto ms = [](const FILETIME& t) {
    return static_cast<double>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) |
                               t.dwLowDateTime) /
           10000.0;
  };
  return ms(kernel) + ms(user);
#else
  return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
#endif
}

// Runs from its construction. Stop only reads the clocks, so a timer is started again by assigning
// a new one to it.
struct Timer {
  Clock::time_point wall = Clock::now();
  double cpu = ProcessorMs();
  Took Stop() const {
    return {std::chrono::duration<double, std::milli>(Clock::now() - wall).count(),
            ProcessorMs() - cpu};
  }
};

// Takes its own copy to sort, so the caller's order stays. `times` must hold at least one entry;
// with five the median is index 2, with nine index 4.
void Print(const char* what, std::vector<Took> times) {
  std::sort(times.begin(), times.end());
  const Took& median = times[times.size() / 2];
  std::printf("%-44s median %7.1f ms processor (%.1f..%.1f), %7.1f ms wall\n", what, median.cpu,
              times.front().cpu, times.back().cpu, median.wall);
}

std::vector<std::string> DistinctNames(size_t count) {
  // The fixed seed gives the same names on every run, so runs can be compared.
  std::mt19937_64 rng(42);
  std::unordered_set<std::string> lower;
  std::vector<std::string> names;
  while (names.size() < count) {
    std::string name;
    const size_t length = 4 + rng() % 9;
    for (size_t i = 0; i < length; ++i) name += static_cast<char>('a' + rng() % 26);
    // The set gets the name while it is still all lower case, so no two names differ only in their
    // capital. A repeat is dropped and another drawn.
    if (!lower.insert(name).second) continue;
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    names.push_back(name);
  }
  return names;
}

// One reading of a log that shows every player, a third of them openly.
gamefiles::LogSightings Reading(const std::vector<std::string>& names, int log,
                                std::uint64_t from) {
  static const char* const kZones[] = {"The Plane of Knowledge", "East Commonlands",
                                       "The Overthere", "Greater Faydark", ""};
  static const char* const kClasses[] = {"Warrior", "Cleric", "Necromancer", "Enchanter",
                                         "Vindicator (Paladin)"};
  gamefiles::LogSightings read;
  // Each pairing of log and start gets its own seed, so readings differ from one another but
  // repeat from run to run: log 1 from 0 seeds with 7919, from 2,400,000 with 2,407,919.
  std::mt19937_64 rng(static_cast<unsigned>(log * 7919 + from));
  for (size_t i = 0; i < names.size(); ++i) {
    gamefiles::Sighting s;
    s.name = names[i];
    // Each player takes up 60 bytes of an imagined log. A reading on therefore has higher offsets
    // than the reading before it, while its times come from the same range and may be earlier.
    s.lastOffset = from + i * 60;
    s.lastSeen = 1797517805 + static_cast<gamefiles::LogTime>(rng() % 1000000);
    s.zone = kZones[rng() % 5];
    s.listings = 1 + rng() % 5;
    if (rng() % 3 == 0) {
      s.hasFields = true;
      s.fieldsSeen = s.lastSeen;
      s.fieldsOffset = s.lastOffset;
      s.fields = {std::to_string(1 + rng() % 65), kClasses[rng() % 5], "Barbarian",
                  rng() % 2 ? "Knights of the Long Table" : ""};
    }
    read.players.push_back(std::move(s));
  }
  // Just past the last player's 60 bytes: 2,400,000 for 40,000 names read from 0. The next reading
  // starts there.
  read.readTo = from + names.size() * 60;
  return read;
}

gamefiles::LogProgress After(const gamefiles::LogSightings& read) {
  return {read.readTo, "2049:1234567", "4096:0123456789abcdef", read.readTo, false, 0};
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const fs::path folder = argc > 1 ? fs::path(argv[1])
                                   : fs::temp_directory_path() / "palvane-sightingstore-bench";
  // Empties the folder, also one named on the command line, so that the readings from the start
  // meet no rows of an earlier run.
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string path = (folder / "sightings.db").string();
  const std::vector<std::string> names = DistinctNames(kPlayers);

  auto opened = gamefiles::SightingStore::Open(path);
  if (!opened.store) {
    std::fprintf(stderr, "sightingstore_bench: %s\n", opened.note.c_str());
    return 1;
  }
  auto& store = *opened.store;
  std::vector<Took> fresh, onward;
  for (int log = 0; log < kLogs; ++log) {
    const std::string logPath = "C:\\EverQuest\\Logs\\eqlog_Char" + std::to_string(log) +
                                "_zeta.txt";
    // Made before the timer starts, so that generating the sightings is not counted.
    const gamefiles::LogSightings first = Reading(names, log, 0);
    Timer timer;
    store.Update("zeta", "Char" + std::to_string(log), logPath, {}, After(first), first);
    fresh.push_back(timer.Stop());
    const gamefiles::LogSightings next = Reading(names, log, first.readTo);
    // Started afresh, because making `next` took time that is not part of the update.
    timer = Timer();
    const auto outcome = store.Update("zeta", "Char" + std::to_string(log), logPath,
                                      {false, first.readTo, false, 0}, After(next), next);
    onward.push_back(timer.Stop());
    // An update that stored nothing would give a meaningless time, so the run ends here instead of
    // reporting it.
    if (outcome != gamefiles::SightingStore::UpdateOutcome::Stored) {
      std::fprintf(stderr, "sightingstore_bench: a reading on was not stored\n");
      return 1;
    }
  }
  std::vector<Took> players;
  size_t count = 0;
  for (int i = 0; i < 9; ++i) {
    const Timer timer;
    count = store.PlayersOf("zeta").size();
    players.push_back(timer.Stop());
  }
  // Ends the first store before the opens are timed. `store` refers into it and must not be used
  // from here on.
  opened.store.reset();
  std::vector<Took> opens;
  for (int i = 0; i < 3; ++i) {
    const Timer timer;
    auto again = gamefiles::SightingStore::Open(path);
    // Stopped while `again` still lives, so its destruction at the end of the round is not
    // counted.
    opens.push_back(timer.Stop());
    if (!again.note.empty()) std::printf("%s\n", again.note.c_str());
  }
  // The row count is worked out from the constants, 40,000 times 5, not read from the database.
  std::printf("%d players, %d logs, %d rows\n", kPlayers, kLogs, kPlayers * kLogs);
  Print("Update of 40,000 sightings, from the start:", fresh);
  Print("Update of 40,000 sightings, read on:", onward);
  Print("PlayersOf, 40,000 players:", players);
  Print("Open, with its quick check:", opens);
  std::printf("database size: %.1f MiB\n",
              static_cast<double>(fs::file_size(path)) / (1024.0 * 1024.0));
  // Each player must come back once although five logs hold them; 200,000 entries, one per row,
  // would fail the run.
  return count == kPlayers ? 0 : 1;
}
