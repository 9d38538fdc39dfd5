/*
 * Folds a later reading of a log into the kept one: the open listing's zone first, then each
 * player's sighting, then where the reading stopped.
 */
#include "gamefiles/sightings.h"

#include <algorithm>
#include <map>

namespace gamefiles {

void MergeReadings(LogSightings& kept, const LogSightings& later) {
  // Done before the merge brings in later entries, which may be of other listings. With
  // openListingStart 500, a zoneless entry at 620 takes the zone, one at 480 does not.
  if (!later.zoneOfEarlierListing.empty()) {
    for (Sighting& s : kept.players) {
      if (s.zone.empty() && s.lastOffset >= kept.openListingStart) s.zone = later.zoneOfEarlierListing;
    }
  }
  // Indices, since push_back below may move the sightings.
  std::map<std::string, std::size_t> at;
  for (std::size_t i = 0; i < kept.players.size(); ++i) at.emplace(kept.players[i].name, i);
  for (const Sighting& s : later.players) {
    const auto found = at.find(s.name);
    if (found == at.end()) {
      kept.players.push_back(s);
      continue;
    }
    Sighting& k = kept.players[found->second];
    // Summed before k is overwritten with the later sighting.
    const std::uint64_t listings = k.listings + s.listings;
    if (!s.hasFields) {
      Sighting fields = k;
      k = s;
      k.hasFields = fields.hasFields;
      k.fieldsSeen = fields.fieldsSeen;
      k.fieldsOffset = fields.fieldsOffset;
      k.fields = fields.fields;
    } else {
      k = s;
    }
    k.listings = listings;
  }
  std::sort(kept.players.begin(), kept.players.end(),
            [](const Sighting& a, const Sighting& b) { return a.name < b.name; });
  kept.readTo = later.readTo;
  kept.inListing = later.inListing;
  kept.openListingStart = later.openListingStart;
  kept.zoneOfEarlierListing.clear();
}

}  // namespace gamefiles
