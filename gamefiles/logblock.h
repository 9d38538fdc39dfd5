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

// Scans the blocks of one text for one thread, given in ascending order.
class BlockScan {
 public:
  virtual ~BlockScan() = default;
  // Scans block `index`. `cancelled` may end the work early (the result is
  // not used then).
  virtual BlockNames Scan(std::uint64_t index, const std::atomic<bool>& cancelled) = 0;
};

// Scans a chat log's blocks of `blockSize` bytes (at least 64); one per
// thread.
class BlockScanner : public BlockScan {
 public:
  BlockScanner(const LogSource& source, const LineEndSearch& lineEnds, std::size_t blockSize);

  // Bytes from index * blockSize on. `cancelled` ends a line read on past
  // the block.
  BlockNames Scan(std::uint64_t index, const std::atomic<bool>& cancelled) override;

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
  void Take(const wholine::Reading& line) {
    switch (line.kind) {
      case wholine::Kind::Name:
        Found(line.name);
        break;
      case wholine::Kind::Entry:
        // Entries are looked for only where a listing may stand.
        if (listing_ == Listing::Inside) {
          Found(line.name);
        } else {
          FoundIfInListing(line.name);
        }
        break;
      case wholine::Kind::ListingStart:
        listing_ = Listing::Inside;
        out_.listing = ListingAfter::Inside;
        break;
      case wholine::Kind::ListingEnd:
        listing_ = Listing::Outside;
        out_.listing = ListingAfter::Outside;
        break;
      case wholine::Kind::Nothing:
        break;
    }
  }
  bool MayBeInListing() const { return listing_ != Listing::Outside; }
  void FoundIfInListing(std::string_view name);

  // Names are looked up a few lines late: each found name's slot is fetched
  // from memory while the next lines are scanned. Without this the scan took
  // about 12% longer on a 256 MiB generated log and 17% on a 1 GiB one
  // (bench/run_scan.sh, one thread).
  void Found(std::string_view name) {
    const SeenNames::Key key = SeenNames::KeyOf(name);
    seen_.Prefetch(key);
    if (pendingCount_ == kLookAhead) ReportOldest();
    pending_[(pendingFirst_ + pendingCount_) % kLookAhead] = key;
    ++pendingCount_;
  }

  static constexpr std::size_t kLookAhead = 8;

  const LogSource& source_;
  const LineEndSearch& lineEnds_;
  const std::size_t blockSize_;
  const platform::ReadBuffer buffer_;
  std::uint32_t ends_[kLineEndGroup];
  WhoLine line_;
  Listing listing_ = Listing::Unknown;
  BlockNames out_;
  // Names seen in this scanner's earlier blocks: a name is handed on only
  // the first time, so the threads share the look-ups.
  SeenNames seen_;
  SeenNames::Key pending_[kLookAhead];  // a ring of names not yet looked up
  std::size_t pendingFirst_ = 0;
  std::size_t pendingCount_ = 0;
};

}  // namespace gamefiles
