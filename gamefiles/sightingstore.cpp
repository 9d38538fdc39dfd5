#include "gamefiles/sightingstore.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <string_view>
#include <utility>

#include "gamefiles/utcstamp.h"
#include "platform/asciicase.h"
#include "platform/datafiles.h"

namespace gamefiles {
namespace {

namespace data = platform::data;

// A log's rows (sightings) are keyed by log and player, so that an update,
// which is of one log, writes to that log's pages only and goes through them
// in order; `players` holds what a player's rows over a server's logs give
// together, kept up to date by each update, so that PlayersOf reads one row
// per player. Texts are BLOBs of their exact bytes; offsets and sizes are
// stored as signed 64-bit numbers, which hold any a file reaches.
constexpr const char* kSchema[] = {
    "CREATE TABLE servers(id INTEGER PRIMARY KEY, name BLOB NOT NULL UNIQUE)",
    "CREATE TABLE logs(id INTEGER PRIMARY KEY, server INTEGER NOT NULL, path BLOB NOT NULL,"
    " character BLOB NOT NULL, size INTEGER NOT NULL, identity BLOB NOT NULL,"
    " headDigest BLOB NOT NULL, readTo INTEGER NOT NULL, inListing INTEGER NOT NULL,"
    " openListingStart INTEGER NOT NULL, UNIQUE(server, path))",
    "CREATE TABLE sightings(log INTEGER NOT NULL, key BLOB NOT NULL, name BLOB NOT NULL,"
    " lastSeen INTEGER NOT NULL, lastOffset INTEGER NOT NULL, zone BLOB NOT NULL,"
    " hasFields INTEGER NOT NULL, fieldsSeen INTEGER NOT NULL, level BLOB NOT NULL,"
    " class BLOB NOT NULL, race BLOB NOT NULL, guild BLOB NOT NULL,"
    " listings INTEGER NOT NULL, PRIMARY KEY(log, key)) WITHOUT ROWID",
    // `log`: the log of the latest sighting, whose character saw it;
    // `fieldsLog`: the log of the latest fields (0 when none).
    "CREATE TABLE players(server INTEGER NOT NULL, key BLOB NOT NULL, log INTEGER NOT NULL,"
    " name BLOB NOT NULL, lastSeen INTEGER NOT NULL, zone BLOB NOT NULL,"
    " hasFields INTEGER NOT NULL, fieldsLog INTEGER NOT NULL, fieldsSeen INTEGER NOT NULL,"
    " level BLOB NOT NULL, class BLOB NOT NULL, race BLOB NOT NULL, guild BLOB NOT NULL,"
    " listings INTEGER NOT NULL, PRIMARY KEY(server, key)) WITHOUT ROWID",
};

// How long an update waits for another copy of the program's.
constexpr int kBusyMilliseconds = 5000;

// Thrown inside the store when SQLite finds the file damaged; never leaves it.
struct Damaged {};

bool IsDamage(int rc) {
  const int primary = rc & 0xFF;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string Folder(const std::string& path) {
  const size_t sep = path.find_last_of(data::Separator() == '\\' ? "\\/" : "/");
  return sep == std::string::npos ? std::string() : path.substr(0, sep);
}

std::string Key(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = platform::ascii::Fold(c);
  return key;
}

std::int64_t Signed(std::uint64_t n) { return static_cast<std::int64_t>(n); }
std::uint64_t Unsigned(std::int64_t n) { return static_cast<std::uint64_t>(n); }

}  // namespace

// A prepared statement of the store, reset when done with; a failure throws
// Damaged or SightingStoreError.
class SightingStore::Statement {
 public:
  Statement(SightingStore& store, const char* sql) : store_(store), stmt_(store.Prepared(sql)) {}
  ~Statement() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bytes(int index, std::string_view bytes) {
    // A zero-length value is an empty BLOB only with a pointer that is not null.
    Check(sqlite3_bind_blob64(stmt_, index, bytes.empty() ? "" : bytes.data(), bytes.size(),
                              SQLITE_STATIC));
    return *this;
  }
  Statement& Int(int index, std::int64_t value) {
    Check(sqlite3_bind_int64(stmt_, index, value));
    return *this;
  }
  // True for a row, false once done.
  bool Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Check(rc);
    return false;
  }
  void Run() {
    while (Step()) {
    }
  }

  std::int64_t IntAt(int column) const { return sqlite3_column_int64(stmt_, column); }
  std::string_view BytesAt(int column) const {
    const void* bytes = sqlite3_column_blob(stmt_, column);
    const int size = sqlite3_column_bytes(stmt_, column);
    return bytes ? std::string_view(static_cast<const char*>(bytes), static_cast<size_t>(size))
                 : std::string_view();
  }

 private:
  void Check(int rc) {
    if (rc != SQLITE_OK) store_.Fail(rc);
  }

  SightingStore& store_;
  sqlite3_stmt* stmt_;
};

std::string SightingStore::DefaultPath() {
  const std::string root = data::DataRoot();
  return root.empty() ? root : root + data::Separator() + "sightings.db";
}

SightingStore::SightingStore(std::string path) : path_(std::move(path)) {}

SightingStore::~SightingStore() { Close(); }

void SightingStore::Close() {
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  statements_.clear();
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

[[noreturn]] void SightingStore::Fail(int rc) {
  if (IsDamage(rc)) throw Damaged();
  const char* words = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
  // "database is locked" after the wait: another copy of the program.
  throw SightingStoreError("Unable to use the sightings database " + path_ + ": " + words);
}

void SightingStore::Exec(const char* sql) {
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) Fail(rc);
}

sqlite3_stmt* SightingStore::Prepared(const char* sql) {
  for (const auto& [text, stmt] : statements_)
    if (text == sql) return stmt;
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    Fail(rc);
  }
  statements_.emplace_back(sql, stmt);
  return stmt;
}

// Opens the file and tells what it holds; throws SightingStoreError when it
// cannot be opened at all.
SightingStore::Shape SightingStore::Connect() {
  Close();
  std::string why;
  if (!data::MakeFolders(Folder(path_), &why))
    throw SightingStoreError("Unable to make the folder of the sightings database " + path_ +
                             ": " + why);
  // One thread at a time uses a store: no locking of each call.
  const int rc = sqlite3_open_v2(path_.c_str(), &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
  if (rc != SQLITE_OK) {
    if (IsDamage(rc)) return Shape::Damaged;
    const std::string words = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    Close();
    throw SightingStoreError("Unable to open the sightings database " + path_ + ": " + words);
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyMilliseconds);
  // A reading updates rows all over a server's: a cache that holds them
  // spares reading them again.
  sqlite3_exec(db_, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
  try {
    std::int64_t layout = 0;
    {
      Statement version(*this, "PRAGMA user_version");
      if (version.Step()) layout = version.IntAt(0);
    }
    if (layout > kLayout) return Shape::Newer;
    {
      Statement check(*this, "PRAGMA quick_check");
      if (!check.Step() || check.BytesAt(0) != "ok") return Shape::Damaged;
    }
    if (layout == kLayout) return Shape::Ready;
    if (layout > 0) return Shape::Older;
    Statement objects(*this, "SELECT count(*) FROM sqlite_schema");
    return objects.Step() && objects.IntAt(0) == 0 && layout == 0 ? Shape::Empty : Shape::Other;
  } catch (const Damaged&) {
    return Shape::Damaged;
  }
}

// Makes the tables in an empty database, or in place of those of an older
// layout of this program's, which only held what the logs give again
// (another copy of the program may be making them at the same moment).
void SightingStore::MakeTables() {
  Exec("BEGIN IMMEDIATE");
  try {
    std::int64_t layout = 0;
    {
      Statement version(*this, "PRAGMA user_version");
      if (version.Step()) layout = version.IntAt(0);
    }
    if (layout < kLayout) {
      std::vector<std::string> tables;
      if (layout > 0) {
        Statement query(*this,
                        "SELECT name FROM sqlite_schema WHERE type = 'table'"
                        " AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
        while (query.Step()) tables.emplace_back(query.BytesAt(0));
      }
      for (const std::string& table : tables) {
        std::string quoted;
        for (char c : table) quoted += c == '"' ? "\"\"" : std::string(1, c);
        Exec(("DROP TABLE \"" + quoted + "\"").c_str());
      }
      for (const char* sql : kSchema) Exec(sql);
      Exec(("PRAGMA user_version = " + std::to_string(kLayout)).c_str());
    }
    Exec("COMMIT");
  } catch (...) {
    Rollback();
    throw;
  }
}

void SightingStore::Rollback() {
  if (db_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

// Moves the database (and its journal) aside under a name that tells why
// (`kind`) and when; returns the new name. `what` says why, for the user.
std::string SightingStore::MoveAside(const char* kind, const std::string& what) {
  Close();
  const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  const std::string base = path_ + "." + kind + "-" + UtcStamp(now);
  std::string aside = base;
  std::string error;
  for (int n = 2; !data::RenameFile(path_, aside, &error); ++n) {
    if (n > 20)  // not for a name taken
      throw SightingStoreError("The sightings database " + path_ + " " + what +
                               " and could not be moved aside: " + error);
    aside = base + " (" + std::to_string(n) + ")";
  }
  // A journal left beside the old file would be taken for the new one's.
  for (const char* suffix : {"-journal", "-wal", "-shm"})
    if (!data::RenameFile(path_ + suffix, aside + suffix)) data::RemoveFile(path_ + suffix);
  return aside;
}

SightingStore::OpenResult SightingStore::Open(const std::string& path) {
  OpenResult result;
  if (path.empty()) {
    result.note = "No data folder for the sightings database";
    return result;
  }
  std::unique_ptr<SightingStore> store(new SightingStore(path));
  try {
    store->Reopen(&result.note);
    result.store = std::move(store);
  } catch (const std::exception& e) {
    result.note = e.what();
  }
  return result;
}

// Connects, moving a database that will not serve aside and starting anew;
// `note` receives what was moved where.
void SightingStore::Reopen(std::string* note) {
  Shape shape = Connect();
  if (shape == Shape::Damaged || shape == Shape::Newer || shape == Shape::Other) {
    const char* kind = shape == Shape::Damaged ? "damaged" : shape == Shape::Newer ? "newer" : "other";
    const std::string what = shape == Shape::Damaged ? "was damaged"
                             : shape == Shape::Newer ? "is of a newer version of the program"
                                                     : "is not one of this program";
    const std::string aside = MoveAside(kind, what);
    *note = "The sightings database " + what + ": moved aside to " + aside +
            " and built again from the logs";
    shape = Connect();
    if (shape != Shape::Empty && shape != Shape::Ready)
      throw SightingStoreError("The sightings database " + path_ + " could not be made anew");
  }
  if (shape == Shape::Empty || shape == Shape::Older) MakeTables();
}

template <typename Result, typename Work>
Result SightingStore::Guarded(Result whenRebuilt, Work work) {
  if (!db_) throw SightingStoreError("The sightings database " + path_ + " is not open");
  try {
    return work();
  } catch (const Damaged&) {
    Rollback();
    std::string note;
    try {
      // Met mid-way: the file is damaged whatever a look at it says now.
      const std::string aside = MoveAside("damaged", "was damaged");
      note = "The sightings database was damaged: moved aside to " + aside +
             " and built again from the logs";
      Reopen(&note);
    } catch (const SightingStoreError&) {
      Close();
      throw;
    }
    note_ = note;
    return whenRebuilt;
  } catch (...) {
    Rollback();
    throw;
  }
}

std::string SightingStore::TakeNote() { return std::exchange(note_, std::string()); }

std::optional<LogProgress> SightingStore::ProgressOf(const std::string& server,
                                                     const std::string& logPath) {
  return Guarded(std::optional<LogProgress>(), [&]() -> std::optional<LogProgress> {
    Statement query(*this,
                    "SELECT logs.size, logs.identity, logs.headDigest, logs.readTo,"
                    " logs.inListing, logs.openListingStart FROM logs JOIN servers"
                    " ON servers.id = logs.server WHERE servers.name = ?1 AND logs.path = ?2");
    query.Bytes(1, server).Bytes(2, logPath);
    if (!query.Step()) return std::nullopt;
    return LogProgress{Unsigned(query.IntAt(0)), std::string(query.BytesAt(1)),
                       std::string(query.BytesAt(2)), Unsigned(query.IntAt(3)),
                       query.IntAt(4) != 0, Unsigned(query.IntAt(5))};
  });
}

namespace {

struct StoredLog {
  std::int64_t id = 0;
  std::uint64_t readTo = 0;
  bool inListing = false;
  std::uint64_t openListingStart = 0;
};

}  // namespace

std::optional<std::int64_t> SightingStore::ServerId(const std::string& server, bool make) {
  if (make) Statement(*this, "INSERT OR IGNORE INTO servers(name) VALUES(?1)").Bytes(1, server).Run();
  Statement query(*this, "SELECT id FROM servers WHERE name = ?1");
  query.Bytes(1, server);
  if (!query.Step()) return std::nullopt;
  return query.IntAt(0);
}

namespace {

// A sighting as the log's row of its player. A reading on merges into the
// row: each sighting is later in the log than the row.
constexpr const char* kMergeRow =
    "INSERT INTO sightings(log, key, name, lastSeen, lastOffset, zone, hasFields, fieldsSeen,"
    " level, class, race, guild, listings)"
    " VALUES(?1, ?2, ?3, ?4, ?5, ?6, 0, ?7, x'', x'', x'', x'', ?8)"
    " ON CONFLICT(log, key) DO UPDATE SET name = excluded.name, lastSeen = excluded.lastSeen,"
    " lastOffset = excluded.lastOffset, zone = excluded.zone,"
    " listings = listings + excluded.listings";
constexpr const char* kMergeRowWithFields =
    "INSERT INTO sightings(log, key, name, lastSeen, lastOffset, zone, hasFields, fieldsSeen,"
    " level, class, race, guild, listings)"
    " VALUES(?1, ?2, ?3, ?4, ?5, ?6, 1, ?7, ?9, ?10, ?11, ?12, ?8)"
    " ON CONFLICT(log, key) DO UPDATE SET name = excluded.name, lastSeen = excluded.lastSeen,"
    " lastOffset = excluded.lastOffset, zone = excluded.zone, hasFields = 1,"
    " fieldsSeen = excluded.fieldsSeen, level = excluded.level, class = excluded.class,"
    " race = excluded.race, guild = excluded.guild, listings = listings + excluded.listings";

// A log's row of a player changed to the sighting bound: what the player's
// rows give together changes with it without a look at the other rows, as
// long as that row was not the latest (or held the latest fields) and
// became earlier, or lost its fields. Then the update changes nothing (no
// row counted as changed), and the player is combined again from all its
// rows. ?13: the listings to add (the row's new ones less its old ones);
// ?14: whether the row's fields were replaced whole, so that a sighting
// without fields leaves the row none (a reading from the start).
//
// Latest: by time, then by log, as in Recombine.
#define PALVANE_LATER "(excluded.lastSeen, excluded.log) >= (lastSeen, log)"
constexpr const char* kMergePlayer =
    "INSERT INTO players(server, key, log, name, lastSeen, zone, hasFields, fieldsLog,"
    " fieldsSeen, level, class, race, guild, listings)"
    " VALUES(?1, ?2, ?3, ?4, ?5, ?6, 0, 0, ?7, x'', x'', x'', x'', ?13)"
    " ON CONFLICT(server, key) DO UPDATE SET"
    " log = iif(" PALVANE_LATER ", excluded.log, log),"
    " name = iif(" PALVANE_LATER ", excluded.name, name),"
    " zone = iif(" PALVANE_LATER ", excluded.zone, zone),"
    " lastSeen = iif(" PALVANE_LATER ", excluded.lastSeen, lastSeen),"
    " listings = listings + excluded.listings"
    " WHERE NOT (log = excluded.log AND excluded.lastSeen < lastSeen"
    " OR ?14 AND hasFields AND fieldsLog = excluded.log)";
#define PALVANE_FIELDS_LATER \
  "(NOT hasFields OR (excluded.fieldsSeen, excluded.log) >= (fieldsSeen, fieldsLog))"
constexpr const char* kMergePlayerWithFields =
    "INSERT INTO players(server, key, log, name, lastSeen, zone, hasFields, fieldsLog,"
    " fieldsSeen, level, class, race, guild, listings)"
    " VALUES(?1, ?2, ?3, ?4, ?5, ?6, 1, ?3, ?7, ?9, ?10, ?11, ?12, ?13)"
    " ON CONFLICT(server, key) DO UPDATE SET"
    " log = iif(" PALVANE_LATER ", excluded.log, log),"
    " name = iif(" PALVANE_LATER ", excluded.name, name),"
    " zone = iif(" PALVANE_LATER ", excluded.zone, zone),"
    " lastSeen = iif(" PALVANE_LATER ", excluded.lastSeen, lastSeen),"
    " fieldsLog = iif(" PALVANE_FIELDS_LATER ", excluded.log, fieldsLog),"
    " level = iif(" PALVANE_FIELDS_LATER ", excluded.level, level),"
    " class = iif(" PALVANE_FIELDS_LATER ", excluded.class, class),"
    " race = iif(" PALVANE_FIELDS_LATER ", excluded.race, race),"
    " guild = iif(" PALVANE_FIELDS_LATER ", excluded.guild, guild),"
    " fieldsSeen = iif(" PALVANE_FIELDS_LATER ", excluded.fieldsSeen, fieldsSeen),"
    " hasFields = 1, listings = listings + excluded.listings"
    " WHERE NOT (log = excluded.log AND excluded.lastSeen < lastSeen"
    " OR hasFields AND fieldsLog = excluded.log AND excluded.fieldsSeen < fieldsSeen)";
#undef PALVANE_LATER
#undef PALVANE_FIELDS_LATER

}  // namespace

// Reads a log's rows (their keys and listings, in key order) and drops them.
std::vector<SightingStore::DroppedRow> SightingStore::DropRows(std::int64_t logId) {
  std::vector<DroppedRow> rows;
  {
    Statement query(*this, "SELECT key, listings FROM sightings WHERE log = ?1");
    query.Int(1, logId);
    while (query.Step()) rows.push_back({std::string(query.BytesAt(0)), query.IntAt(1)});
  }
  Statement(*this, "DELETE FROM sightings WHERE log = ?1").Int(1, logId).Run();
  return rows;
}

// The player's row of the log was dropped: its listings leave the player's,
// unless the row held the latest sighting or fields, which then come from
// the others (`again`).
void SightingStore::Unmerge(std::int64_t serverId, std::int64_t logId, const DroppedRow& row,
                            std::vector<std::string>& again) {
  Statement update(*this,
                   "UPDATE players SET listings = listings - ?3 WHERE server = ?1 AND key = ?2"
                   " AND log <> ?4 AND NOT (hasFields AND fieldsLog = ?4)");
  update.Int(1, serverId).Bytes(2, row.key).Int(3, row.listings).Int(4, logId).Run();
  if (sqlite3_changes(db_) == 0) again.push_back(row.key);
}

// Stores the sighting as the log's row of the player and merges it into
// the player's; a player that must be combined again from all its rows
// goes to `again`. `oldListings`: those of the row the sighting replaces
// (a reading from the start), or 0.
void SightingStore::Merge(std::int64_t serverId, std::int64_t logId, const std::string& key,
                          const Sighting& s, std::int64_t oldListings, bool fromStart,
                          std::vector<std::string>& again) {
  {
    Statement row(*this, s.hasFields ? kMergeRowWithFields : kMergeRow);
    row.Int(1, logId)
        .Bytes(2, key)
        .Bytes(3, s.name)
        .Int(4, s.lastSeen)
        .Int(5, Signed(s.lastOffset))
        .Bytes(6, s.zone)
        .Int(7, s.hasFields ? s.fieldsSeen : kNoTime)
        .Int(8, Signed(s.listings));
    if (s.hasFields)
      row.Bytes(9, s.fields.level)
          .Bytes(10, s.fields.playerClass)
          .Bytes(11, s.fields.race)
          .Bytes(12, s.fields.guild);
    row.Run();
  }
  Statement player(*this, s.hasFields ? kMergePlayerWithFields : kMergePlayer);
  player.Int(1, serverId)
      .Bytes(2, key)
      .Int(3, logId)
      .Bytes(4, s.name)
      .Int(5, s.lastSeen)
      .Bytes(6, s.zone)
      .Int(7, s.hasFields ? s.fieldsSeen : kNoTime)
      .Int(13, Signed(s.listings) - oldListings);
  if (s.hasFields)
    player.Bytes(9, s.fields.level)
        .Bytes(10, s.fields.playerClass)
        .Bytes(11, s.fields.race)
        .Bytes(12, s.fields.guild);
  else
    player.Int(14, fromStart);
  player.Run();
  if (sqlite3_changes(db_) == 0) again.push_back(key);
}

SightingStore::UpdateOutcome SightingStore::Update(const std::string& server,
                                                   const std::string& character,
                                                   const std::string& logPath,
                                                   const ReadStart& start,
                                                   const LogProgress& after,
                                                   const LogSightings& read) {
  return Guarded(UpdateOutcome::Rebuilt, [&] {
    Exec("BEGIN IMMEDIATE");
    const std::int64_t serverId = *ServerId(server, true);
    std::optional<StoredLog> log;
    {
      Statement query(*this,
                      "SELECT id, readTo, inListing, openListingStart FROM logs"
                      " WHERE server = ?1 AND path = ?2");
      query.Int(1, serverId).Bytes(2, logPath);
      if (query.Step())
        log = StoredLog{query.IntAt(0), Unsigned(query.IntAt(1)), query.IntAt(2) != 0,
                        Unsigned(query.IntAt(3))};
    }
    if (!start.fromStart && (!log || log->readTo != start.offset)) {
      Rollback();
      return UpdateOutcome::Stale;
    }
    // The players to combine again from all their rows at the end.
    std::vector<std::string> again;
    std::vector<DroppedRow> dropped;
    if (log && start.fromStart) {
      dropped = DropRows(log->id);
    } else if (log && log->inListing && !read.zoneOfEarlierListing.empty()) {
      // The count line of the listing the last reading left open: its zone
      // for the entries kept from it, and for their players' when those
      // rows held the latest sighting (whose zone was then none too).
      std::vector<std::string> zoned;
      {
        Statement update(*this,
                         "UPDATE sightings SET zone = ?1 WHERE log = ?2 AND lastOffset >= ?3"
                         " AND length(zone) = 0 RETURNING key");
        update.Bytes(1, read.zoneOfEarlierListing).Int(2, log->id).Int(3, Signed(log->openListingStart));
        while (update.Step()) zoned.emplace_back(update.BytesAt(0));
      }
      for (const std::string& key : zoned)
        Statement(*this, "UPDATE players SET zone = ?1 WHERE server = ?2 AND key = ?3 AND log = ?4")
            .Bytes(1, read.zoneOfEarlierListing)
            .Int(2, serverId)
            .Bytes(3, key)
            .Int(4, log->id)
            .Run();
    }
    if (log) {
      Statement(*this,
                "UPDATE logs SET character = ?1, size = ?2, identity = ?3, headDigest = ?4,"
                " readTo = ?5, inListing = ?6, openListingStart = ?7 WHERE id = ?8")
          .Bytes(1, character)
          .Int(2, Signed(after.size))
          .Bytes(3, after.identity)
          .Bytes(4, after.headDigest)
          .Int(5, Signed(after.readTo))
          .Int(6, after.inListing)
          .Int(7, Signed(after.openListingStart))
          .Int(8, log->id)
          .Run();
    } else {
      Statement(*this,
                "INSERT INTO logs(server, path, character, size, identity, headDigest, readTo,"
                " inListing, openListingStart) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)")
          .Int(1, serverId)
          .Bytes(2, logPath)
          .Bytes(3, character)
          .Int(4, Signed(after.size))
          .Bytes(5, after.identity)
          .Bytes(6, after.headDigest)
          .Int(7, Signed(after.readTo))
          .Int(8, after.inListing)
          .Int(9, Signed(after.openListingStart))
          .Run();
      log = StoredLog{sqlite3_last_insert_rowid(db_)};
    }
    // In the order of the rows, so that each write goes where the last one
    // was; the dropped rows (in that order too) are met on the way.
    std::vector<std::pair<std::string, const Sighting*>> byKey;
    byKey.reserve(read.players.size());
    for (const Sighting& s : read.players) byKey.emplace_back(Key(s.name), &s);
    std::stable_sort(byKey.begin(), byKey.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    auto old = dropped.begin();
    for (const auto& [key, sighting] : byKey) {
      for (; old != dropped.end() && old->key < key; ++old) Unmerge(serverId, log->id, *old, again);
      std::int64_t oldListings = 0;
      if (old != dropped.end() && old->key == key) oldListings = (old++)->listings;
      Merge(serverId, log->id, key, *sighting, oldListings, start.fromStart, again);
    }
    for (; old != dropped.end(); ++old) Unmerge(serverId, log->id, *old, again);
    Recombine(serverId, std::move(again));
    Exec("COMMIT");
    return UpdateOutcome::Stored;
  });
}

namespace {

// What a player's rows give together: the latest sighting by time, then by
// log (a higher id: a log first stored later); the latest fields likewise;
// the listings summed.
struct Combined {
  std::int64_t log = 0;
  std::string name;
  LogTime lastSeen = kNoTime;
  std::string zone;
  bool hasFields = false;
  std::int64_t fieldsLog = 0;
  LogTime fieldsSeen = kNoTime;
  PlayerFields fields;
  std::uint64_t listings = 0;
};

}  // namespace

// Makes the players' rows again from their rows over the server's logs.
void SightingStore::Recombine(std::int64_t serverId, std::vector<std::string> keys) {
  if (keys.empty()) return;
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  for (const std::string& key : keys) {
    Combined c;
    bool any = false;
    {
      Statement rows(*this,
                     "SELECT s.log, s.name, s.lastSeen, s.zone, s.hasFields, s.fieldsSeen, s.level,"
                     " s.class, s.race, s.guild, s.listings FROM logs"
                     " JOIN sightings AS s ON s.log = logs.id AND s.key = ?2"
                     " WHERE logs.server = ?1");
      rows.Int(1, serverId).Bytes(2, key);
      while (rows.Step()) {
        const std::int64_t log = rows.IntAt(0);
        const LogTime seen = rows.IntAt(2);
        if (!any || std::make_pair(seen, log) > std::make_pair(c.lastSeen, c.log)) {
          c.log = log;
          c.name.assign(rows.BytesAt(1));
          c.lastSeen = seen;
          c.zone.assign(rows.BytesAt(3));
        }
        const LogTime fieldsSeen = rows.IntAt(5);
        if (rows.IntAt(4) != 0 &&
            (!c.hasFields ||
             std::make_pair(fieldsSeen, log) > std::make_pair(c.fieldsSeen, c.fieldsLog))) {
          c.hasFields = true;
          c.fieldsLog = log;
          c.fieldsSeen = fieldsSeen;
          c.fields = {std::string(rows.BytesAt(6)), std::string(rows.BytesAt(7)),
                      std::string(rows.BytesAt(8)), std::string(rows.BytesAt(9))};
        }
        c.listings += Unsigned(rows.IntAt(10));
        any = true;
      }
    }
    if (!any) {
      Statement(*this, "DELETE FROM players WHERE server = ?1 AND key = ?2")
          .Int(1, serverId)
          .Bytes(2, key)
          .Run();
      continue;
    }
    Statement(*this,
              "INSERT OR REPLACE INTO players(server, key, log, name, lastSeen, zone, hasFields,"
              " fieldsLog, fieldsSeen, level, class, race, guild, listings)"
              " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)")
        .Int(1, serverId)
        .Bytes(2, key)
        .Int(3, c.log)
        .Bytes(4, c.name)
        .Int(5, c.lastSeen)
        .Bytes(6, c.zone)
        .Int(7, c.hasFields)
        .Int(8, c.fieldsLog)
        .Int(9, c.fieldsSeen)
        .Bytes(10, c.fields.level)
        .Bytes(11, c.fields.playerClass)
        .Bytes(12, c.fields.race)
        .Bytes(13, c.fields.guild)
        .Int(14, Signed(c.listings))
        .Run();
  }
}

std::vector<PlayerSeen> SightingStore::PlayersOf(const std::string& server) {
  return Guarded(std::vector<PlayerSeen>(), [&] {
    std::vector<PlayerSeen> players;
    // One read transaction: the logs and the players as one update left them.
    Exec("BEGIN");
    const std::optional<std::int64_t> serverId = ServerId(server, false);
    if (!serverId) {
      Exec("COMMIT");
      return players;
    }
    std::vector<std::pair<std::int64_t, std::string>> characters;  // by log
    {
      Statement query(*this, "SELECT id, character FROM logs WHERE server = ?1 ORDER BY id");
      query.Int(1, *serverId);
      while (query.Step()) characters.emplace_back(query.IntAt(0), query.BytesAt(1));
    }
    Statement query(*this,
                    "SELECT log, name, lastSeen, zone, hasFields, fieldsSeen, level, class, race,"
                    " guild, listings FROM players WHERE server = ?1");
    query.Int(1, *serverId);
    while (query.Step()) {
      PlayerSeen& p = players.emplace_back();
      const std::int64_t log = query.IntAt(0);
      const auto character =
          std::lower_bound(characters.begin(), characters.end(), log,
                           [](const auto& entry, std::int64_t id) { return entry.first < id; });
      if (character != characters.end() && character->first == log)
        p.character = character->second;
      p.name.assign(query.BytesAt(1));
      p.lastSeen = query.IntAt(2);
      p.zone.assign(query.BytesAt(3));
      p.hasFields = query.IntAt(4) != 0;
      p.fieldsSeen = query.IntAt(5);
      if (p.hasFields)
        p.fields = {std::string(query.BytesAt(6)), std::string(query.BytesAt(7)),
                    std::string(query.BytesAt(8)), std::string(query.BytesAt(9))};
      p.listings = Unsigned(query.IntAt(10));
    }
    Exec("COMMIT");
    return players;
  });
}

void SightingStore::ForgetLog(const std::string& server, const std::string& logPath) {
  Guarded(0, [&] {
    Exec("BEGIN IMMEDIATE");
    if (const std::optional<std::int64_t> serverId = ServerId(server, false)) {
      std::optional<std::int64_t> id;
      {
        Statement query(*this, "SELECT id FROM logs WHERE server = ?1 AND path = ?2");
        query.Int(1, *serverId).Bytes(2, logPath);
        if (query.Step()) id = query.IntAt(0);
      }
      if (id) {
        std::vector<std::string> again;
        for (const DroppedRow& row : DropRows(*id)) Unmerge(*serverId, *id, row, again);
        Statement(*this, "DELETE FROM logs WHERE id = ?1").Int(1, *id).Run();
        Recombine(*serverId, std::move(again));
      }
    }
    Exec("COMMIT");
    return 0;
  });
}

}  // namespace gamefiles
