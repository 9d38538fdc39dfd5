#include "gamefiles/sightingstore.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <new>
#include <string_view>
#include <unordered_map>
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
// per player. Names, servers and paths are BLOBs of their exact bytes; the
// texts of the rows (zones, levels, classes, races, guilds), few and each in
// many rows, are ids in `texts` (0: none), and a name is stored empty when
// it is its key with a capital first letter (as most are written), so that
// the rows are small: an update writes, and an Open checks, fewer pages.
// Offsets and sizes are stored as signed 64-bit numbers, which hold any a
// file reaches.
constexpr const char* kSchema[] = {
    "CREATE TABLE servers(id INTEGER PRIMARY KEY, name BLOB NOT NULL UNIQUE)",
    "CREATE TABLE logs(id INTEGER PRIMARY KEY, server INTEGER NOT NULL, path BLOB NOT NULL,"
    " character BLOB NOT NULL, size INTEGER NOT NULL, identity BLOB NOT NULL,"
    " headDigest BLOB NOT NULL, readTo INTEGER NOT NULL, inListing INTEGER NOT NULL,"
    " openListingStart INTEGER NOT NULL, UNIQUE(server, path))",
    "CREATE TABLE texts(id INTEGER PRIMARY KEY, text BLOB NOT NULL UNIQUE)",
    // Without fields: fieldsSeen, level, class, race and guild 0.
    "CREATE TABLE sightings(log INTEGER NOT NULL, key BLOB NOT NULL, name BLOB NOT NULL,"
    " lastSeen INTEGER NOT NULL, lastOffset INTEGER NOT NULL, zone INTEGER NOT NULL,"
    " hasFields INTEGER NOT NULL, fieldsSeen INTEGER NOT NULL, level INTEGER NOT NULL,"
    " class INTEGER NOT NULL, race INTEGER NOT NULL, guild INTEGER NOT NULL,"
    " listings INTEGER NOT NULL, PRIMARY KEY(log, key)) WITHOUT ROWID",
    // `log`: the log of the latest sighting, whose character saw it;
    // `fieldsLog`: the log of the latest fields (0 when none).
    "CREATE TABLE players(server INTEGER NOT NULL, key BLOB NOT NULL, log INTEGER NOT NULL,"
    " name BLOB NOT NULL, lastSeen INTEGER NOT NULL, zone INTEGER NOT NULL,"
    " hasFields INTEGER NOT NULL, fieldsLog INTEGER NOT NULL, fieldsSeen INTEGER NOT NULL,"
    " level INTEGER NOT NULL, class INTEGER NOT NULL, race INTEGER NOT NULL,"
    " guild INTEGER NOT NULL, listings INTEGER NOT NULL, PRIMARY KEY(server, key))"
    " WITHOUT ROWID",
};

// Pages larger than SQLite's usual 4 KiB: an update writes rows all over a
// log's and its players', which then take fewer pages to journal and write.
constexpr const char* kPageSize = "PRAGMA page_size = 16384";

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

char Capital(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A name as stored: empty when it is its key with a capital first letter.
std::string_view StoredName(std::string_view name, std::string_view key) {
  const bool usual = name.size() == key.size() &&
                     (name.empty() || (name[0] == Capital(key[0]) && name.substr(1) == key.substr(1)));
  return usual ? std::string_view() : name;
}

std::string NameOf(std::string_view stored, std::string_view key) {
  if (!stored.empty()) return std::string(stored);
  std::string name(key);
  if (!name.empty()) name[0] = Capital(name[0]);
  return name;
}

std::int64_t Signed(std::uint64_t n) { return static_cast<std::int64_t>(n); }
std::uint64_t Unsigned(std::int64_t n) { return static_cast<std::uint64_t>(n); }

// What a log's row of a player holds, or what a player's rows over a
// server's logs give together: the latest sighting by time, then by log (a
// higher id: a log first stored later), its log and its name (as stored)
// and zone; the latest fields likewise; the listings summed. Texts are ids.
struct Combined {
  std::int64_t log = 0;
  std::string name;
  LogTime lastSeen = kNoTime;
  std::int64_t zone = 0;
  bool hasFields = false;
  std::int64_t fieldsLog = 0;
  LogTime fieldsSeen = kNoTime;
  std::int64_t level = 0, playerClass = 0, race = 0, guild = 0;
  std::int64_t listings = 0;

  // Takes in the sighting and fields of another of the player's rows (of
  // `rowLog`) where they are later. At the same time, the one of the log
  // first stored later is; any is later than none (log 0).
  void TakeLatest(std::int64_t rowLog, const Combined& row) {
    if (std::make_pair(row.lastSeen, rowLog) >= std::make_pair(lastSeen, log))
      TakeSighting(rowLog, row);
    if (row.hasFields && (!hasFields || std::make_pair(row.fieldsSeen, rowLog) >=
                                            std::make_pair(fieldsSeen, fieldsLog)))
      TakeFields(rowLog, row);
  }
  void TakeSighting(std::int64_t rowLog, const Combined& row) {
    log = rowLog;
    name = row.name;
    lastSeen = row.lastSeen;
    zone = row.zone;
  }
  void TakeFields(std::int64_t rowLog, const Combined& row) {
    hasFields = true;
    fieldsLog = rowLog;
    fieldsSeen = row.fieldsSeen;
    level = row.level;
    playerClass = row.playerClass;
    race = row.race;
    guild = row.guild;
  }
};

// A player whose log's row an update (or a log forgotten) changes, and the
// reading's sighting of it, which the log's row takes in: name, time, place
// and zone replaced, fields when it has them, its listings added.
struct Touched {
  std::string key;
  bool seen = false;  // by the reading; else only its row dropped
  std::string_view name;  // as stored (the reading's)
  LogTime lastSeen = kNoTime;
  std::int64_t lastOffset = 0;
  std::int64_t zone = 0;
  bool hasFields = false;
  LogTime fieldsSeen = kNoTime;
  std::int64_t level = 0, playerClass = 0, race = 0, guild = 0;
  std::int64_t listings = 0;
  // The listings of the log's row that a reading from the start dropped.
  std::int64_t oldListings = 0;
};

Combined SightingOf(const Touched& t) {
  Combined s;
  s.name = t.name;
  s.lastSeen = t.lastSeen;
  s.zone = t.zone;
  s.hasFields = t.hasFields;
  s.fieldsSeen = t.fieldsSeen;
  s.level = t.level;
  s.playerClass = t.playerClass;
  s.race = t.race;
  s.guild = t.guild;
  s.listings = t.listings;
  return s;
}

// A touched player's row, and what it is to be: made again from all the
// player's rows (`again`) when the log's row held its latest sighting or
// fields and they became earlier or went; none left (`gone`).
struct PlayerRow {
  bool had = false;
  bool again = false;
  bool gone = false;
  Combined row;
};

struct TouchedPlayers {
  std::vector<Touched> rows;  // in the order of the keys
  std::vector<PlayerRow> players;  // theirs, on a server of more than one log
};

// The statements of an update take the players it touches all at once from
// the table touched(?1), ?1 bound to them (Statement::Pointer), instead of
// one statement each.
namespace touched {

constexpr const char* kType = "palvane-touched-players";

enum Column {
  kKey, kSeen, kAgain, kGone,
  kName, kLastSeen, kLastOffset, kZone, kHasFields, kFieldsSeen, kLevel, kClass, kRace, kGuild,
  kListings,
  kPlayerLog, kPlayerName, kPlayerLastSeen, kPlayerZone, kPlayerHasFields, kPlayerFieldsLog,
  kPlayerFieldsSeen, kPlayerLevel, kPlayerClass, kPlayerRace, kPlayerGuild, kPlayerListings,
  kRows,
};

struct Cursor {
  sqlite3_vtab_cursor base{};  // first: SQLite's pointer is to it
  const TouchedPlayers* rows = nullptr;
  size_t at = 0;
};

int Connect(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** table, char**) {
  const int rc = sqlite3_declare_vtab(
      db, "CREATE TABLE x(key, seen, again, gone, name, lastSeen, lastOffset, zone, hasFields,"
          " fieldsSeen, level, class, race, guild, listings, playerLog, playerName,"
          " playerLastSeen, playerZone, playerHasFields, playerFieldsLog, playerFieldsSeen,"
          " playerLevel, playerClass, playerRace, playerGuild, playerListings, rows HIDDEN)");
  if (rc != SQLITE_OK) return rc;
  *table = static_cast<sqlite3_vtab*>(sqlite3_malloc(sizeof(sqlite3_vtab)));
  if (!*table) return SQLITE_NOMEM;
  **table = sqlite3_vtab{};
  return SQLITE_OK;
}

int Disconnect(sqlite3_vtab* table) {
  sqlite3_free(table);
  return SQLITE_OK;
}

// Only with its rows given: touched(?1).
int BestIndex(sqlite3_vtab*, sqlite3_index_info* info) {
  for (int i = 0; i < info->nConstraint; ++i) {
    const auto& c = info->aConstraint[i];
    if (c.iColumn == kRows && c.op == SQLITE_INDEX_CONSTRAINT_EQ && c.usable) {
      info->aConstraintUsage[i].argvIndex = 1;
      info->aConstraintUsage[i].omit = 1;
      info->idxNum = 1;
      info->estimatedCost = 1000;
      return SQLITE_OK;
    }
  }
  return SQLITE_CONSTRAINT;
}

int Open(sqlite3_vtab*, sqlite3_vtab_cursor** cursor) {
  Cursor* opened = new (std::nothrow) Cursor;
  if (!opened) return SQLITE_NOMEM;
  *cursor = &opened->base;
  return SQLITE_OK;
}

Cursor& CursorOf(sqlite3_vtab_cursor* base) { return *reinterpret_cast<Cursor*>(base); }

int Close(sqlite3_vtab_cursor* base) {
  delete &CursorOf(base);
  return SQLITE_OK;
}

int Filter(sqlite3_vtab_cursor* base, int idxNum, const char*, int argc, sqlite3_value** argv) {
  Cursor& cursor = CursorOf(base);
  cursor.rows = idxNum == 1 && argc == 1
                    ? static_cast<const TouchedPlayers*>(sqlite3_value_pointer(argv[0], kType))
                    : nullptr;
  cursor.at = 0;
  return SQLITE_OK;
}

int Next(sqlite3_vtab_cursor* base) {
  ++CursorOf(base).at;
  return SQLITE_OK;
}

int Eof(sqlite3_vtab_cursor* base) {
  const Cursor& cursor = CursorOf(base);
  return !cursor.rows || cursor.at >= cursor.rows->rows.size();
}

int ColumnOf(sqlite3_vtab_cursor* base, sqlite3_context* context, int column) {
  const Cursor& cursor = CursorOf(base);
  const Touched& t = cursor.rows->rows[cursor.at];
  static const PlayerRow none;
  const PlayerRow& player =
      cursor.at < cursor.rows->players.size() ? cursor.rows->players[cursor.at] : none;
  const Combined& p = player.row;
  const auto bytes = [context](std::string_view b) {
    // A zero-length value is an empty BLOB only with a pointer that is not null.
    sqlite3_result_blob64(context, b.empty() ? "" : b.data(), b.size(), SQLITE_STATIC);
  };
  const auto integer = [context](std::int64_t n) { sqlite3_result_int64(context, n); };
  switch (column) {
    case kKey: bytes(t.key); break;
    case kSeen: integer(t.seen); break;
    case kAgain: integer(player.again); break;
    case kGone: integer(player.gone); break;
    case kName: bytes(t.name); break;
    case kLastSeen: integer(t.lastSeen); break;
    case kLastOffset: integer(t.lastOffset); break;
    case kZone: integer(t.zone); break;
    case kHasFields: integer(t.hasFields); break;
    case kFieldsSeen: integer(t.hasFields ? t.fieldsSeen : 0); break;
    case kLevel: integer(t.level); break;
    case kClass: integer(t.playerClass); break;
    case kRace: integer(t.race); break;
    case kGuild: integer(t.guild); break;
    case kListings: integer(t.listings); break;
    case kPlayerLog: integer(p.log); break;
    case kPlayerName: bytes(p.name); break;
    case kPlayerLastSeen: integer(p.lastSeen); break;
    case kPlayerZone: integer(p.zone); break;
    case kPlayerHasFields: integer(p.hasFields); break;
    case kPlayerFieldsLog: integer(p.hasFields ? p.fieldsLog : 0); break;
    case kPlayerFieldsSeen: integer(p.hasFields ? p.fieldsSeen : 0); break;
    case kPlayerLevel: integer(p.level); break;
    case kPlayerClass: integer(p.playerClass); break;
    case kPlayerRace: integer(p.race); break;
    case kPlayerGuild: integer(p.guild); break;
    case kPlayerListings: integer(p.listings); break;
    default: sqlite3_result_null(context); break;
  }
  return SQLITE_OK;
}

int Rowid(sqlite3_vtab_cursor* base, sqlite3_int64* rowid) {
  *rowid = static_cast<sqlite3_int64>(CursorOf(base).at);
  return SQLITE_OK;
}

const sqlite3_module& Module() {
  static const sqlite3_module module = [] {
    sqlite3_module m{};
    // No xCreate: a table of every connection, never in the file.
    m.xConnect = Connect;
    m.xBestIndex = BestIndex;
    m.xDisconnect = Disconnect;
    m.xOpen = Open;
    m.xClose = Close;
    m.xFilter = Filter;
    m.xNext = Next;
    m.xEof = Eof;
    m.xColumn = ColumnOf;
    m.xRowid = Rowid;
    return m;
  }();
  return module;
}

}  // namespace touched

}  // namespace

class SightingStore::Touch {
 public:
  TouchedPlayers players;
};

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
  // An object of this program's for a table of the store's own (`type`).
  Statement& Pointer(int index, void* pointer, const char* type) {
    Check(sqlite3_bind_pointer(stmt_, index, pointer, type, nullptr));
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
  if (sqlite3_create_module_v2(db_, "touched", &touched::Module(), nullptr, nullptr) != SQLITE_OK) {
    const std::string words = sqlite3_errmsg(db_);
    Close();
    throw SightingStoreError("Unable to open the sightings database " + path_ + ": " + words);
  }
  sqlite3_busy_timeout(db_, kBusyMilliseconds);
  // A reading updates rows all over a server's: a cache that holds them
  // spares reading them again.
  sqlite3_exec(db_, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
  // The journal of a statement that writes many rows, kept in memory.
  sqlite3_exec(db_, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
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
  Exec(kPageSize);  // for a file still empty, or the VACUUM below
  Exec("BEGIN IMMEDIATE");
  bool older = false;
  try {
    std::int64_t layout = 0;
    {
      Statement version(*this, "PRAGMA user_version");
      if (version.Step()) layout = version.IntAt(0);
    }
    older = layout > 0 && layout < kLayout;
    if (layout < kLayout) {
      std::vector<std::string> tables;
      if (older) {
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
  // The older tables' pages, free now, given back, and the pages made of
  // this layout's size. Not needed: when another copy of the program holds
  // the file, it is left as it is.
  if (older) sqlite3_exec(db_, "VACUUM", nullptr, nullptr, nullptr);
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

std::optional<std::int64_t> SightingStore::ServerId(const std::string& server, bool make) {
  if (make) Statement(*this, "INSERT OR IGNORE INTO servers(name) VALUES(?1)").Bytes(1, server).Run();
  Statement query(*this, "SELECT id FROM servers WHERE name = ?1");
  query.Bytes(1, server);
  if (!query.Step()) return std::nullopt;
  return query.IntAt(0);
}

// The id of a text in `texts`, made when missing; 0 for none.
std::int64_t SightingStore::TextId(std::string_view text) {
  if (text.empty()) return 0;
  {
    Statement query(*this, "SELECT id FROM texts WHERE text = ?1");
    query.Bytes(1, text);
    if (query.Step()) return query.IntAt(0);
  }
  Statement(*this, "INSERT INTO texts(text) VALUES(?1)").Bytes(1, text).Run();
  return sqlite3_last_insert_rowid(db_);
}

// How many logs of the server there are besides `logId`.
std::int64_t SightingStore::OtherLogs(std::int64_t serverId, std::int64_t logId) {
  Statement query(*this, "SELECT count(*) FROM logs WHERE server = ?1 AND id <> ?2");
  query.Int(1, serverId).Int(2, logId);
  return query.Step() ? query.IntAt(0) : 0;
}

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

namespace {

struct StoredLog {
  std::int64_t id = 0;
  std::uint64_t readTo = 0;
  bool inListing = false;
  std::uint64_t openListingStart = 0;
};

// The log's rows take in the reading's sightings (of players seen).
constexpr const char* kMergeRows =
    "INSERT INTO sightings(log, key, name, lastSeen, lastOffset, zone, hasFields, fieldsSeen,"
    " level, class, race, guild, listings)"
    " SELECT ?2, key, name, lastSeen, lastOffset, zone, hasFields, fieldsSeen, level, class,"
    " race, guild, listings FROM touched(?1) WHERE seen"
    " ON CONFLICT(log, key) DO UPDATE SET name = excluded.name, lastSeen = excluded.lastSeen,"
    " lastOffset = excluded.lastOffset, zone = excluded.zone,"
    " fieldsSeen = iif(excluded.hasFields, excluded.fieldsSeen, fieldsSeen),"
    " level = iif(excluded.hasFields, excluded.level, level),"
    " class = iif(excluded.hasFields, excluded.class, class),"
    " race = iif(excluded.hasFields, excluded.race, race),"
    " guild = iif(excluded.hasFields, excluded.guild, guild),"
    " hasFields = hasFields OR excluded.hasFields, listings = listings + excluded.listings";

}  // namespace

// Writes the reading's sightings into the log's rows, and makes each
// touched player's row what its rows over the server's logs give together
// now, on a server of more than one log. `fromStart`: the log's rows were
// dropped first (their players are touched too, those not seen among
// them), so that a sighting without fields leaves its row none.
void SightingStore::Merge(std::int64_t serverId, std::int64_t logId, bool fromStart,
                          Touch& touch) {
  TouchedPlayers& touched = touch.players;
  const std::vector<Touched>& rows = touched.rows;
  std::vector<PlayerRow>& players = touched.players;
  if (rows.empty()) return;
  players.assign(rows.size(), PlayerRow());
  const auto at = [&](std::int64_t rowid) -> PlayerRow& {
    if (rowid < 0 || static_cast<size_t>(rowid) >= players.size()) throw Damaged();
    return players[static_cast<size_t>(rowid)];
  };
  // What the players' rows hold now.
  {
    Statement query(*this,
                    "SELECT t.rowid, p.log, p.name, p.lastSeen, p.zone, p.hasFields, p.fieldsLog,"
                    " p.fieldsSeen, p.level, p.class, p.race, p.guild, p.listings"
                    " FROM touched(?1) AS t CROSS JOIN players AS p"
                    " ON p.server = ?2 AND p.key = t.key");
    query.Pointer(1, &touched, touched::kType).Int(2, serverId);
    while (query.Step()) {
      PlayerRow& player = at(query.IntAt(0));
      Combined& p = player.row;
      player.had = true;
      p.log = query.IntAt(1);
      p.name.assign(query.BytesAt(2));
      p.lastSeen = query.IntAt(3);
      p.zone = query.IntAt(4);
      p.hasFields = query.IntAt(5) != 0;
      p.fieldsLog = query.IntAt(6);
      p.fieldsSeen = p.hasFields ? query.IntAt(7) : kNoTime;
      p.level = query.IntAt(8);
      p.playerClass = query.IntAt(9);
      p.race = query.IntAt(10);
      p.guild = query.IntAt(11);
      p.listings = query.IntAt(12);
    }
  }
  // The player's row takes in the change of the log's row, unless that row
  // held its latest sighting or fields and they became earlier or went:
  // then they are the latest of the log's row as it is now and the other
  // logs' rows.
  bool seen = false, again = false, gone = false;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Touched& t = rows[i];
    PlayerRow& player = players[i];
    Combined& p = player.row;
    seen = seen || t.seen;
    const Combined s = t.seen ? SightingOf(t) : Combined();
    if (!player.had) {
      // No row of the player in any log before.
      if (t.seen) {
        p.TakeLatest(logId, s);
        p.listings = s.listings;
      } else {
        player.gone = gone = true;
      }
      continue;
    }
    p.listings += s.listings - t.oldListings;
    // The fields of the log's row: the sighting's, or still those it had
    // (unless replaced whole).
    const bool rowFields = t.seen && (s.hasFields || !fromStart);
    if (t.seen && std::make_pair(s.lastSeen, logId) >= std::make_pair(p.lastSeen, p.log))
      p.TakeSighting(logId, s);
    else if (p.log == logId)
      player.again = true;
    if (t.seen && s.hasFields) {
      if (!p.hasFields ||
          std::make_pair(s.fieldsSeen, logId) >= std::make_pair(p.fieldsSeen, p.fieldsLog))
        p.TakeFields(logId, s);
      else if (p.fieldsLog == logId)
        player.again = true;
    } else if (p.hasFields && p.fieldsLog == logId && !rowFields) {
      player.again = true;
    }
    if (!player.again) continue;
    again = true;
    Combined latest;
    if (t.seen) {
      latest.TakeSighting(logId, s);
      if (s.hasFields)
        latest.TakeFields(logId, s);
      else if (rowFields && p.hasFields && p.fieldsLog == logId)
        latest.TakeFields(logId, p);
      // Fields the log's row kept that were not the latest are older than
      // another log's, which the look below finds.
    }
    latest.listings = p.listings;
    p = std::move(latest);
  }
  if (again) {
    {
      Statement query(*this,
                      "SELECT t.rowid, s.log, s.name, s.lastSeen, s.zone, s.hasFields,"
                      " s.fieldsSeen, s.level, s.class, s.race, s.guild"
                      " FROM touched(?1) AS t CROSS JOIN logs AS l CROSS JOIN sightings AS s"
                      " ON s.log = l.id AND s.key = t.key"
                      " WHERE t.again AND l.server = ?2 AND l.id <> ?3");
      query.Pointer(1, &touched, touched::kType).Int(2, serverId).Int(3, logId);
      Combined row;
      while (query.Step()) {
        PlayerRow& player = at(query.IntAt(0));
        row.name.assign(query.BytesAt(2));
        row.lastSeen = query.IntAt(3);
        row.zone = query.IntAt(4);
        row.hasFields = query.IntAt(5) != 0;
        row.fieldsSeen = row.hasFields ? query.IntAt(6) : kNoTime;
        row.level = query.IntAt(7);
        row.playerClass = query.IntAt(8);
        row.race = query.IntAt(9);
        row.guild = query.IntAt(10);
        player.row.TakeLatest(query.IntAt(1), row);
      }
    }
    for (PlayerRow& player : players)
      if (player.again && player.row.log == 0) player.gone = gone = true;  // no row left
  }
  if (seen)
    Statement(*this, kMergeRows).Pointer(1, &touched, touched::kType).Int(2, logId).Run();
  Statement(*this,
            "INSERT OR REPLACE INTO players(server, key, log, name, lastSeen, zone, hasFields,"
            " fieldsLog, fieldsSeen, level, class, race, guild, listings)"
            " SELECT ?2, key, playerLog, playerName, playerLastSeen, playerZone, playerHasFields,"
            " playerFieldsLog, playerFieldsSeen, playerLevel, playerClass, playerRace,"
            " playerGuild, playerListings FROM touched(?1) WHERE NOT gone")
      .Pointer(1, &touched, touched::kType)
      .Int(2, serverId)
      .Run();
  if (gone)
    Statement(*this,
              "DELETE FROM players WHERE server = ?2"
              " AND key IN (SELECT key FROM touched(?1) WHERE gone)")
        .Pointer(1, &touched, touched::kType)
        .Int(2, serverId)
        .Run();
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
    // The players' rows are what the server's logs give together; with one
    // log they would be its rows again, and are not kept.
    const std::int64_t others = OtherLogs(serverId, log ? log->id : 0);
    if (!log && others == 1) {
      // A second log: the players' rows, which the first log's rows stood
      // for until now.
      Statement(*this,
                "INSERT OR REPLACE INTO players(server, key, log, name, lastSeen, zone,"
                " hasFields, fieldsLog, fieldsSeen, level, class, race, guild, listings)"
                " SELECT ?1, key, log, name, lastSeen, zone, hasFields, iif(hasFields, log, 0),"
                " fieldsSeen, level, class, race, guild, listings FROM sightings"
                " WHERE log = (SELECT id FROM logs WHERE server = ?1)")
          .Int(1, serverId)
          .Run();
    }
    std::vector<DroppedRow> dropped;
    if (log && start.fromStart) {
      if (others > 0)
        dropped = DropRows(log->id);
      else
        Statement(*this, "DELETE FROM sightings WHERE log = ?1").Int(1, log->id).Run();
    } else if (log && log->inListing && !read.zoneOfEarlierListing.empty()) {
      // The count line of the listing the last reading left open: its zone
      // for the entries kept from it, and for their players' when those
      // rows held the latest sighting (whose zone was then none too).
      const std::int64_t zone = TextId(read.zoneOfEarlierListing);
      std::vector<std::string> zoned;
      {
        Statement update(*this,
                         "UPDATE sightings SET zone = ?1 WHERE log = ?2 AND lastOffset >= ?3"
                         " AND zone = 0 RETURNING key");
        update.Int(1, zone).Int(2, log->id).Int(3, Signed(log->openListingStart));
        while (update.Step()) zoned.emplace_back(update.BytesAt(0));
      }
      for (const std::string& key : others > 0 ? zoned : std::vector<std::string>())
        Statement(*this, "UPDATE players SET zone = ?1 WHERE server = ?2 AND key = ?3 AND log = ?4")
            .Int(1, zone)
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

    // The sightings as the log's rows take them, in the order of the rows,
    // so that each write goes where the last one was.
    std::unordered_map<std::string_view, std::int64_t> textIds;
    const auto textId = [&](std::string_view text) -> std::int64_t {
      if (text.empty()) return 0;
      const auto [at, added] = textIds.try_emplace(text, 0);
      if (added) at->second = TextId(text);
      return at->second;
    };
    const size_t count = read.players.size();
    std::vector<std::string> keys(count);
    // Sorted by their first bytes as a number first, which tells most keys
    // apart without a look at the keys themselves; of the same key (a name
    // in other letter cases), in the order of their lines in the log.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> order(count);
    for (size_t i = 0; i < count; ++i) {
      keys[i] = Key(read.players[i].name);
      std::uint64_t head = 0;
      for (size_t b = 0; b < 8; ++b)
        head = head << 8 | (b < keys[i].size() ? static_cast<unsigned char>(keys[i][b]) : 0u);
      order[i] = {head, static_cast<std::uint32_t>(i)};
    }
    std::sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
      if (a.first != b.first) return a.first < b.first;
      const int c = keys[a.second].compare(keys[b.second]);
      if (c != 0) return c < 0;
      return std::make_pair(read.players[a.second].lastOffset, a.second) <
             std::make_pair(read.players[b.second].lastOffset, b.second);
    });
    Touch touch;
    std::vector<Touched>& touched = touch.players.rows;
    touched.reserve(count + dropped.size());
    auto old = dropped.begin();
    const auto drop = [&](DroppedRow& row) {
      Touched& t = touched.emplace_back();
      t.key = std::move(row.key);
      t.oldListings = row.listings;
    };
    for (const auto& [head, i] : order) {
      const Sighting& s = read.players[i];
      std::string& key = keys[i];
      if (!touched.empty() && touched.back().seen && touched.back().key == key) {
        // Another sighting of the same player (a name in other letter
        // cases): later in the reading, it merges as into a stored row.
        touched.back().listings += Signed(s.listings);
      } else {
        for (; old != dropped.end() && old->key < key; ++old) drop(*old);
        Touched& t = touched.emplace_back();
        t.seen = true;
        if (old != dropped.end() && old->key == key) t.oldListings = (old++)->listings;
        t.listings = Signed(s.listings);
        t.key = std::move(key);
      }
      Touched& t = touched.back();
      t.name = StoredName(s.name, t.key);
      t.lastSeen = s.lastSeen;
      t.lastOffset = Signed(s.lastOffset);
      t.zone = textId(s.zone);
      if (s.hasFields) {
        t.hasFields = true;
        t.fieldsSeen = s.fieldsSeen;
        t.level = textId(s.fields.level);
        t.playerClass = textId(s.fields.playerClass);
        t.race = textId(s.fields.race);
        t.guild = textId(s.fields.guild);
      }
    }
    for (; old != dropped.end(); ++old) drop(*old);
    if (others > 0)
      Merge(serverId, log->id, start.fromStart, touch);
    else
      Statement(*this, kMergeRows)
          .Pointer(1, &touch.players, touched::kType)
          .Int(2, log->id)
          .Run();
    Exec("COMMIT");
    return UpdateOutcome::Stored;
  });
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
    std::vector<std::pair<std::int64_t, std::string>> texts;  // by id
    {
      Statement query(*this, "SELECT id, text FROM texts ORDER BY id");
      while (query.Step()) texts.emplace_back(query.IntAt(0), query.BytesAt(1));
    }
    const auto text = [&](std::int64_t id) -> const std::string& {
      static const std::string none;
      if (id == 0) return none;
      const auto found =
          std::lower_bound(texts.begin(), texts.end(), id,
                           [](const auto& entry, std::int64_t wanted) { return entry.first < wanted; });
      if (found == texts.end() || found->first != id) throw Damaged();
      return found->second;
    };
    // Of one log, its rows; else the players' rows. Counted first: a
    // vector grown as they come would move them all again and again.
    const bool oneLog = characters.size() == 1;
    const std::int64_t logId = oneLog ? characters.front().first : 0;
    {
      Statement count(*this, oneLog ? "SELECT count(*) FROM sightings WHERE log = ?2"
                                    : "SELECT count(*) FROM players WHERE server = ?1");
      count.Int(1, *serverId);
      if (oneLog) count.Int(2, logId);
      if (count.Step() && count.IntAt(0) > 0) players.reserve(Unsigned(count.IntAt(0)));
    }
    Statement query(*this, oneLog ? "SELECT key, log, name, lastSeen, zone, hasFields, fieldsSeen,"
                                    " level, class, race, guild, listings FROM sightings"
                                    " WHERE log = ?2"
                                  : "SELECT key, log, name, lastSeen, zone, hasFields, fieldsSeen,"
                                    " level, class, race, guild, listings FROM players"
                                    " WHERE server = ?1");
    query.Int(1, *serverId);
    if (oneLog) query.Int(2, logId);
    while (query.Step()) {
      PlayerSeen& p = players.emplace_back();
      const std::int64_t log = query.IntAt(1);
      const auto character =
          std::lower_bound(characters.begin(), characters.end(), log,
                           [](const auto& entry, std::int64_t id) { return entry.first < id; });
      if (character != characters.end() && character->first == log)
        p.character = character->second;
      p.name = NameOf(query.BytesAt(2), query.BytesAt(0));
      p.lastSeen = query.IntAt(3);
      p.zone = text(query.IntAt(4));
      p.hasFields = query.IntAt(5) != 0;
      if (p.hasFields) {
        p.fieldsSeen = query.IntAt(6);
        p.fields = {text(query.IntAt(7)), text(query.IntAt(8)), text(query.IntAt(9)),
                    text(query.IntAt(10))};
      }
      p.listings = Unsigned(query.IntAt(11));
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
        const std::int64_t others = OtherLogs(*serverId, *id);
        Touch touch;
        if (others > 1) {
          for (DroppedRow& row : DropRows(*id)) {
            Touched& t = touch.players.rows.emplace_back();
            t.key = std::move(row.key);
            t.oldListings = row.listings;
          }
        } else {
          Statement(*this, "DELETE FROM sightings WHERE log = ?1").Int(1, *id).Run();
        }
        Statement(*this, "DELETE FROM logs WHERE id = ?1").Int(1, *id).Run();
        if (others > 1)
          Merge(*serverId, *id, true, touch);
        else  // one log left, or none: no players' rows
          Statement(*this, "DELETE FROM players WHERE server = ?1").Int(1, *serverId).Run();
      }
    }
    Exec("COMMIT");
    return 0;
  });
}

}  // namespace gamefiles
