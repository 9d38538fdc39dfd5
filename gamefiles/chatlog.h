#pragma once
// The chat-log scanner: one pass over a log of any size, yielding the names of
// the players in the game's who-listings (the rules: gamefiles/wholine.h). A
// line ends at CR, LF or CR LF; Ctrl-Z ends the file.
//
// The log is cut into blocks that threads scan side by side; the calling
// thread takes their names in file order, so a name is reported once, in the
// spelling of its first line in the file, exactly as one pass would. Whether
// a block's first lines stand in a listing is known only there: a block
// hands on the entries it could not place, and the calling thread takes them
// when the blocks before leave a listing open. The callbacks run on the
// calling thread only.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gamefiles/lineend.h"
#include "gamefiles/sightings.h"

namespace gamefiles {

// The name of a single line (without its line end) by the one-line rule, if
// it has one: a line alone stands in no listing.
std::optional<std::string_view> NameInLine(std::string_view line);

// ReadFailed: a read failed before the end of the file; the names of the
// lines before it were reported. NotText: a names file that is not text
// (ScanNameTextFile only).
enum class ScanResult { NotOpened, Finished, Stopped, ReadFailed, NotText };

class PendingSightings;

// What a scan keeps of each player's sightings besides the names, and where
// it begins: at the log's start, or where an earlier reading of it stopped.
struct SightingsRequest {
  std::uint64_t from = 0;
  // The earlier reading's end left a listing open, which began there.
  bool inListing = false;
  std::uint64_t openListingStart = 0;
  // Filled in when the scan finishes (not when it stops or fails)...
  LogSightings result;
  // ...unless `later`: the scan then leaves what it found in `pending`, to
  // be put together after the names are out, on any thread
  // (gamefiles/sightingsread.h), and `result` stays empty.
  bool later = false;
  std::shared_ptr<PendingSightings> pending;
};

struct ScanCallbacks {
  // Names not yet reported in this scan (raw bytes; repeats are dropped
  // before any collation work), in file order, in batches: before each
  // breath, at the end, and without `breathe` after each block that has
  // some.
  std::function<void(std::vector<std::string> names)> onNames;
  // Called every `breatheEvery` or a little later, so the window can handle
  // its events; also while a slow read or a very long line holds the scan.
  std::function<void()> breathe;
  std::chrono::milliseconds breatheEvery{15};
  // Tested after every callback: a set flag ends the scan there, and the
  // names reported are exactly those of the lines before some line of the
  // file. A text that ends before its first line finishes all the same.
  const bool* stopRequested = nullptr;
  // Threads that scan blocks beside the calling thread, which takes their
  // names in order; 0: one for each processor the program may use, at most
  // two (measured on two cores; on one, two threads only take turns).
  unsigned threads = 0;
  // Scans on the calling thread instead, block after block between the
  // callbacks, with no thread started (`threads` is not used): the same
  // blocks and the same merge, for a caller that runs many small scans.
  bool onCallingThread = false;
  // ReadFailed: the system's words for the failed read.
  std::string* readError = nullptr;
  // When given, the same pass keeps what the listings tell of each player
  // (ScanChatLog and ScanChatText only), and begins at `from`.
  SightingsRequest* sightings = nullptr;
};

// `lineEnds` is the fastest search unless a test picks another.
ScanResult ScanChatLog(const std::string& path, const ScanCallbacks& callbacks,
                       const LineEndSearch& lineEnds = LineEndSearches()[0]);

// The same scan over bytes in memory (for tests and fuzzing), in small blocks
// so that short texts cross block boundaries the way a long log does.
// Sightings left for later read `text` then: it must outlive them.
ScanResult ScanChatText(std::string_view text, const ScanCallbacks& callbacks,
                        const LineEndSearch& lineEnds = LineEndSearches()[0]);

// The scan for blocks of another kind (gamefiles/logblock.h): `newScan` makes
// the scanner of each of `threads` threads (one, for a scanner that must see
// every block in order); `callbacks.threads` is not used, but
// `callbacks.onCallingThread` is. With `sightingsSource` (the text the
// scanners read) the sightings the scanners keep are gathered into
// `callbacks.sightings`.
class BlockScan;
class LogSource;
ScanResult ScanBlocks(const std::function<std::unique_ptr<BlockScan>()>& newScan,
                      unsigned threads, const ScanCallbacks& callbacks,
                      std::shared_ptr<const LogSource> sightingsSource = nullptr);

}  // namespace gamefiles
