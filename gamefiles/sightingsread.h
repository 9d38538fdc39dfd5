#pragma once
// The sightings of one reading of a log, put together after the pass: the
// scanners' tables give, for each player, where its lines stand; those few
// lines are read once here for their stamps, fields and zones.
#include <cstdint>
#include <vector>

#include "gamefiles/chatlog.h"
#include "gamefiles/logblock.h"
#include "gamefiles/sightings.h"

namespace gamefiles {

// What the calling thread gathers from the blocks, in file order.
struct SightingParts {
  // The entries that a block could not place, taken where a listing stood.
  SightingTable unsure;
  std::vector<std::uint64_t> starts;  // lines that begin listings
  std::vector<std::uint64_t> ends;    // count lines
  std::uint64_t wholeTo = 0;          // after the last whole line
  bool inListing = false;             // at the end of the blocks taken so far

  // `inListing`: the blocks before this one leave a listing open.
  void Take(const BlockNames& block, bool inListing);
};

// Offsets in `source` and the parts count from the reading's start;
// `request` tells where that is in the log. The players come in no set
// order. `threads`: a second thread may share the work.
LogSightings AssembleSightings(const LogSource& source,
                               const std::vector<const SightingTable*>& tables,
                               const SightingParts& parts, const SightingsRequest& request,
                               bool threads);

}  // namespace gamefiles
