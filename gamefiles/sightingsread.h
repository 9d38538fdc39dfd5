#pragma once
// The sightings of one reading of a log, put together after the pass: the
// scanners' tables give, for each player, where its lines stand; those few
// lines are read once here for their stamps, fields and zones.
#include <cstdint>
#include <memory>
#include <vector>

#include "gamefiles/chatlog.h"
#include "gamefiles/logblock.h"
#include "gamefiles/sightings.h"

namespace gamefiles {

// What the calling thread gathers from the blocks, in file order.
struct SightingParts {
  // The entries that a block could not place, taken where a listing stood.
  SightingTable unsure;
  // The lines that begin listings, and the count lines, ascending: the
  // blocks' own lists as they came, put together only when the sightings
  // are (taking fresh memory can cost more than the scan's own work).
  std::vector<std::vector<std::uint64_t>> starts;
  std::vector<std::vector<std::uint64_t>> ends;
  std::uint64_t wholeTo = 0;  // after the last whole line
  bool inListing = false;     // at the end of the blocks taken so far

  // `inListing`: the blocks before this one leave a listing open. Takes the
  // block's lists of listing lines.
  void Take(BlockNames& block, bool inListing);
};

// What a scan found of a log's sightings, not yet put together: the
// scanners' tables and the parts, with the log (kept open) to read the few
// lines wanted from. Offsets in the source and the parts count from the
// reading's start, which `request` tells (its `from`, `inListing` and
// `openListingStart`).
class PendingSightings {
 public:
  PendingSightings(std::shared_ptr<const LogSource> source, std::vector<SightingTable> tables,
                   SightingParts parts, const SightingsRequest& request);

  // Reads the lines wanted and puts the sightings together, in no set
  // order. `threads`: a second thread may share the work. Any thread; one
  // at a time.
  LogSightings Assemble(bool threads) const;

 private:
  std::shared_ptr<const LogSource> source_;
  std::vector<SightingTable> tables_;
  SightingParts parts_;
  std::uint64_t from_;
  bool inListing_;
  std::uint64_t openListingStart_;
};

}  // namespace gamefiles
