#pragma once
// One block of a chat log, scanned on its own so that several threads can
// share a log: the names of the lines that begin in the block. A line that
// begins in the block and runs on past its end is read on to its line end
// here; the next block leaves it alone. Whether a line begins at a block's
// first byte is told by the byte before it, so every block is read with the
// bytes just before it.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gamefiles/lineend.h"
#include "gamefiles/seennames.h"
#include "gamefiles/wholine.h"
#include "platform/files.h"

namespace gamefiles {

// Where a scan's bytes come from: a file, or a text in memory.
class LogSource {
 public:
  virtual ~LogSource() = default;
  // Copies up to `size` bytes from `offset`; fewer only at the end of the
  // text or where a read fails, whose system's words go to `error` (left
  // empty at the end). Called from several threads.
  virtual std::size_t ReadAt(std::uint64_t offset, char* to, std::size_t size,
                             std::string* error) const = 0;
};

// How a block leaves the who-listing state it was entered with: as it was
// (the block holds no listing's first or last line), or inside or outside a
// listing.
enum class ListingAfter : std::uint8_t { Unchanged, Inside, Outside };

// Where a who-listing line that gave a player stands: its offset in the text
// (shifted left by one) and, in the low bit, whether it showed the player
// openly; kNotWhole for a line that the end of the text cut off, which gives
// its name but is no sighting yet.
using LineAt = std::uint64_t;
constexpr LineAt kNotWhole = ~LineAt{0};
inline LineAt LineAtOf(std::uint64_t offset, bool shown) { return offset << 1 | (shown ? 1 : 0); }

struct BlockNames {
  // Names of the block's lines in the order of their lines, each only the
  // first time the scanner that read the block met it (a name of
  // `ifInListing` aside: those are handed on each time).
  std::vector<std::string> names;
  // The places in `names` of the names that only a listing's entry gives,
  // met before the block's first listing line: the scanner cannot know
  // whether they stand in a listing, which the text before the block
  // decides. Ascending.
  std::vector<std::size_t> ifInListing;
  // Kept only when sightings are kept: where each `ifInListing` name's line
  // stands; the offsets of the lines that begin and end listings, ascending;
  // the offset just after the block's last line end that ends a whole line
  // (0: none).
  std::vector<LineAt> ifInListingAt;
  std::vector<std::uint64_t> listingStarts;
  std::vector<std::uint64_t> listingEnds;
  std::uint64_t wholeTo = 0;
  ListingAfter listing = ListingAfter::Unchanged;
  bool hasLine = false;   // a line begins in the block
  bool endsText = false;  // the text ends in this block or in the line read on
  // A read failed in the block or in the line read on, which ends the text
  // there: the system's words. The line it cut off gives no name.
  std::string readError;
  // The first block of a text file shows that it is not text (a names
  // file's scan only); it gives nothing.
  bool notText = false;
};

// For each player, what one scanner's sightings hold: the latest line that
// showed them, the latest that showed them openly, and how many did, in two
// words (offsets below 2^48).
using SightingTable = NameTable<2>;
struct SeenLines {
  std::uint64_t latest = 0;
  bool hasShown = false;
  std::uint64_t shown = 0;
  std::uint64_t count = 0;
};
inline SeenLines SeenLinesOf(const std::uint64_t* v) {
  SeenLines seen;
  seen.latest = v[0] >> 16;
  seen.hasShown = (v[1] >> 16) != 0;
  seen.shown = seen.hasShown ? (v[1] >> 16) - 1 : 0;
  seen.count = (v[1] & 0xFFFF) << 16 | (v[0] & 0xFFFF);
  return seen;
}
inline void StoreSeenLines(std::uint64_t* v, const SeenLines& seen) {
  v[0] = seen.latest << 16 | (seen.count & 0xFFFF);
  v[1] = (seen.hasShown ? (seen.shown + 1) << 16 : 0) | (seen.count >> 16 & 0xFFFF);
}
// One more line, after those already held.
inline void RecordLine(std::uint64_t* v, LineAt at) {
  const std::uint64_t offset = at >> 1;
  const std::uint64_t count = ((v[1] & 0xFFFF) << 16 | (v[0] & 0xFFFF)) + 1;
  v[0] = offset << 16 | (count & 0xFFFF);
  v[1] = ((at & 1) ? (offset + 1) << 16 : v[1] & ~std::uint64_t{0xFFFF}) | (count >> 16 & 0xFFFF);
}

// Scans the blocks of one text for one thread, given in ascending order.
class BlockScan {
 public:
  virtual ~BlockScan() = default;
  // Scans block `index`. `cancelled` may end the work early (the result is
  // not used then).
  virtual BlockNames Scan(std::uint64_t index, const std::atomic<bool>& cancelled) = 0;
  // The sightings of the blocks scanned, for a scanner that keeps them,
  // taken out of it once the scan is over.
  virtual std::optional<SightingTable> TakeSightings() { return std::nullopt; }
};

// Scans a chat log's blocks of `blockSize` bytes (at least 64); one per
// thread.
class BlockScanner : public BlockScan {
 public:
  // `sightings`: where each player's lines stand is kept too.
  BlockScanner(const LogSource& source, const LineEndSearch& lineEnds, std::size_t blockSize,
               bool sightings = false);

  // Bytes from index * blockSize on. `cancelled` ends a line read on past
  // the block.
  BlockNames Scan(std::uint64_t index, const std::atomic<bool>& cancelled) override;
  std::optional<SightingTable> TakeSightings() override {
    if (!sightings_) return std::nullopt;
    return std::move(seen_);
  }

 private:
  void ReadOn(std::uint64_t offset, bool cr, const std::atomic<bool>& cancelled);
  BlockNames Done(bool endsText);
  // The text ends where a read failed (or, with no error, where it ended).
  BlockNames EndedBy(std::string readError);
  void ReportOldest();
  void ReportPending();

  // Whether the lines met so far stand in a who-listing: known from the
  // block's first listing line on.
  enum class Listing : std::uint8_t { Unknown, Inside, Outside };

  // What a line gives, by the rules of gamefiles/wholine.h. Here, so that
  // the scan's loop has it inline.
  // `offset`: where the line begins; `whole`: it has its line end.
  void Take(const wholine::Reading& line, std::uint64_t offset, bool whole) {
    const LineAt at = whole ? LineAtOf(offset, line.shown) : kNotWhole;
    switch (line.kind) {
      case wholine::Kind::Name:
        Found(line.name, at);
        break;
      case wholine::Kind::Entry:
        // Entries are looked for only where a listing may stand.
        if (listing_ == Listing::Inside) {
          Found(line.name, at);
        } else {
          FoundIfInListing(line.name, at);
        }
        break;
      // A listing's line that the text's end cut off changes nothing: no line
      // follows it, and a later reading meets it whole.
      case wholine::Kind::ListingStart:
        if (!whole) break;
        listing_ = Listing::Inside;
        out_.listing = ListingAfter::Inside;
        if (sightings_) out_.listingStarts.push_back(offset);
        break;
      case wholine::Kind::ListingEnd:
        if (!whole) break;
        listing_ = Listing::Outside;
        out_.listing = ListingAfter::Outside;
        if (sightings_) out_.listingEnds.push_back(offset);
        break;
      case wholine::Kind::Nothing:
        break;
    }
  }
  bool MayBeInListing() const { return listing_ != Listing::Outside; }
  void FoundIfInListing(std::string_view name, LineAt at);

  // Names are looked up a few lines late: each found name's slot is fetched
  // from memory while the next lines are scanned. Without this the scan took
  // about 12% longer on a 256 MiB generated log and 17% on a 1 GiB one
  // (bench/run_scan.sh, one thread).
  void Found(std::string_view name, LineAt at) {
    const NameKey key = SightingTable::KeyOf(name);
    if (sightings_) {
      seen_.Prefetch(key);
    } else {
      names_.Prefetch(key);
    }
    if (pendingCount_ == kLookAhead) ReportOldest();
    const std::size_t slot = (pendingFirst_ + pendingCount_) % kLookAhead;
    pending_[slot] = key;
    pendingAt_[slot] = at;
    ++pendingCount_;
  }

  static constexpr std::size_t kLookAhead = 8;

  const LogSource& source_;
  const LineEndSearch& lineEnds_;
  const std::size_t blockSize_;
  const bool sightings_;
  const platform::ReadBuffer buffer_;
  std::uint32_t ends_[kLineEndGroup];
  WhoLine line_;
  Listing listing_ = Listing::Unknown;
  BlockNames out_;
  // Names seen in this scanner's earlier blocks: a name is handed on only
  // the first time, so the threads share the look-ups. With sightings, in
  // `seen_` with where its lines stand; else in `names_`, whose slots are
  // half as large.
  SightingTable seen_;
  SeenNames names_;
  NameKey pending_[kLookAhead];  // a ring of names not yet looked up
  LineAt pendingAt_[kLookAhead];
  std::uint64_t lineOffset_ = 0;  // where the line read on past the block begins
  std::size_t pendingFirst_ = 0;
  std::size_t pendingCount_ = 0;
};

}  // namespace gamefiles
