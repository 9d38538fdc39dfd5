// The sightings reader, whole and in pieces: a log read in one go tells
// exactly what readings of it as it grew tell together, wherever it was cut
// (mid-line, mid-listing, between a CR and its LF). The first two bytes of
// the input say where the cuts fall; the rest is the log.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "gamefiles/chatlog.h"
#include "gamefiles/sightings.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "sightings invariant broken: %s\n", what);
    abort();
  }
}

gamefiles::LogSightings Read(std::string_view text, const gamefiles::LogSightings& after) {
  gamefiles::SightingsRequest request;
  request.from = after.readTo;
  request.inListing = after.inListing;
  request.openListingStart = after.openListingStart;
  gamefiles::ScanCallbacks callbacks;
  callbacks.onCallingThread = true;
  callbacks.sightings = &request;
  Check(gamefiles::ScanChatText(text, callbacks) == gamefiles::ScanResult::Finished, "finished");
  Check(request.result.readTo <= text.size() && request.result.readTo >= request.from, "readTo");
  // In the order a merge of readings leaves them.
  std::sort(request.result.players.begin(), request.result.players.end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  return request.result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
  const size_t first = text.empty() ? 0 : data[0] * text.size() / 256;
  const size_t second = first + (text.size() - first) * data[1] / 256;

  const gamefiles::LogSightings whole = Read(text, {});
  gamefiles::LogSightings kept;
  for (const size_t cut : {first, second, text.size()}) {
    gamefiles::MergeReadings(kept, Read(text.substr(0, cut), kept));
  }
  Check(kept.players == whole.players, "pieces tell what the whole tells");
  Check(kept.readTo == whole.readTo && kept.inListing == whole.inListing, "where it stopped");
  for (const gamefiles::Sighting& s : whole.players) {
    Check(!s.name.empty() && s.listings > 0 && s.lastOffset < whole.readTo, "a sighting");
    Check(!s.hasFields || s.fieldsOffset <= s.lastOffset, "fields not after the latest");
  }
  return 0;
}
