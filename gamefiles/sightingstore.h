#pragma once
// The sightings of every chat log, kept between runs in one SQLite database
// in the program's data folder (DefaultPath), so that each log is read on
// from where the last reading stopped instead of from its start.
//
// Per log of a server (its path, exactly as given): how far it was read
// (LogProgress), whose log it is, and one row per player it showed, merged
// from every reading of it. A log read again from its start has its rows
// dropped and built anew, so the rows always are what one reading of the
// whole log gives. Names, zones, fields, servers and paths are kept as
// their exact bytes. Players are one player whatever the letter case of A
// to Z in their names; the latest spelling is kept.
//
// The database is a cache of the logs: one that is damaged, or of a newer
// layout than this program's, is moved aside and an empty one made; one of
// an older layout of this program's is emptied and made anew. The logs are
// then read again from their start. Each update is one SQLite
// transaction, so a crash or another copy of the program never leaves one
// half-written; a second copy waits for the first one's update (a few
// seconds at most) instead of failing. SQLite's rollback journal, not its
// write-ahead log: updates are few (one per log read), and the journal
// needs no shared memory beside the file, which not every file system a
// profile folder is on (a network drive, Wine's) gives.
//
// A store is used by one thread at a time.
//
// Reading a log on:
//   const platform::FileLook look = platform::LookAtFile(logPath);
//   const ReadStart start = NextReading(look, store.ProgressOf(server, logPath));
//   LogSightings read = ...the log read from start.offset...;
//   store.Update(server, character, logPath, start, ProgressAfter(look, read), read);
//
// Failures that are not damage (a folder that cannot be written, a full
// disk, another program holding the database too long) throw
// SightingStoreError with words for the user; the store stays usable and
// what it held is unchanged.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gamefiles/logprogress.h"
#include "gamefiles/sightings.h"
#include "platform/error.h"

struct sqlite3;
struct sqlite3_stmt;

namespace gamefiles {

class SightingStoreError : public platform::PlatformError {
 public:
  using platform::PlatformError::PlatformError;
};

class SightingStore {
 public:
  // The layout this program writes (PRAGMA user_version).
  static constexpr int kLayout = 2;

  // <data folder>/sightings.db (platform::data::DataRoot); empty when the
  // data folder cannot be found.
  static std::string DefaultPath();

  struct OpenResult {
    std::unique_ptr<SightingStore> store;  // null when none could be opened or made
    // For the status line: a database moved aside ("The sightings database
    // was damaged: moved aside to ... and built again from the logs"), or,
    // without a store, why none could be opened.
    std::string note;
  };
  // Opens the database at `path` (UTF-8), making it and its folder when
  // missing. Never throws.
  static OpenResult Open(const std::string& path);

  ~SightingStore();
  SightingStore(const SightingStore&) = delete;
  SightingStore& operator=(const SightingStore&) = delete;

  // How far the log was read; nullopt for a log not stored.
  std::optional<LogProgress> ProgressOf(const std::string& server, const std::string& logPath);

  enum class UpdateOutcome {
    Stored,
    // Not stored: the log's stored progress is no longer where the reading
    // began (another copy of the program stored a reading meanwhile). Look
    // again and read on from there.
    Stale,
    // Not stored: the database was found damaged and built again empty
    // (TakeNote says so); every log must be read again from its start.
    Rebuilt,
  };
  // Stores one reading of the log `logPath` of `character` on `server`,
  // which began at `start` (NextReading) and gave `read`; `after` is what to
  // store as its progress (ProgressAfter). From the start, the log's rows
  // are replaced by the reading's; else each sighting is later in the log
  // than the stored ones and merges into its player's row: name, time,
  // place and zone replaced, fields replaced when it has them, listings
  // added. A `read.zoneOfEarlierListing` first gives its zone to the rows of
  // the stored open listing that have none. One transaction.
  UpdateOutcome Update(const std::string& server, const std::string& character,
                       const std::string& logPath, const ReadStart& start,
                       const LogProgress& after, const LogSightings& read);

  // One entry per player over every log of the server, in no set order:
  // the latest sighting by time (a time beats none), with its zone and the
  // character whose log it was in; the latest fields by their time; the
  // listings of all logs summed. Of sightings at the same time, the one of
  // the log first stored last wins. One row per player is read: what the
  // logs give together is kept up to date by each update.
  std::vector<PlayerSeen> PlayersOf(const std::string& server);

  // Drops a log that is gone, with its sightings.
  void ForgetLog(const std::string& server, const std::string& logPath);

  // The note of a damage met since the last call (the database moved aside
  // and built again: every log must be read again from its start), then
  // empty.
  std::string TakeNote();

  const std::string& Path() const { return path_; }

 private:
  class Statement;
  enum class Shape { Ready, Empty, Older, Damaged, Newer, Other };  // what the file at hand is
  explicit SightingStore(std::string path);
  Shape Connect();
  void Reopen(std::string* note);
  void MakeTables();
  std::string MoveAside(const char* kind, const std::string& what);
  void Close();
  void Rollback();
  [[noreturn]] void Fail(int rc);
  void Exec(const char* sql);
  sqlite3_stmt* Prepared(const char* sql);
  std::optional<std::int64_t> ServerId(const std::string& server, bool make);
  std::int64_t TextId(std::string_view text);
  std::int64_t OtherLogs(std::int64_t serverId, std::int64_t logId);
  struct DroppedRow {
    std::string key;
    std::int64_t listings = 0;
  };
  std::vector<DroppedRow> DropRows(std::int64_t logId);
  class Touch;  // the players whose log's rows an update changes
  void Merge(std::int64_t serverId, std::int64_t logId, bool fromStart, Touch& touch);
  template <typename Result, typename Work>
  Result Guarded(Result whenRebuilt, Work work);

  std::string path_;
  sqlite3* db_ = nullptr;
  std::vector<std::pair<const char*, sqlite3_stmt*>> statements_;
  std::string note_;
};

}  // namespace gamefiles
