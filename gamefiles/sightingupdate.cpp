#include "gamefiles/sightingupdate.h"

#include "gamefiles/logprogress.h"

namespace gamefiles {

namespace {

bool Stopped(const ScanCallbacks& callbacks) {
  return callbacks.stopRequested && *callbacks.stopRequested;
}

}  // namespace

UpdateEnd UpdateSightings(SightingStore& store, const std::string& server,
                          const std::vector<CharacterLog>& logs, ScanCallbacks callbacks,
                          const std::function<void(const std::string& path)>& reading) {
  callbacks.onNames = nullptr;
  // A store built again meanwhile has forgotten every log: once more from
  // the first, all from their starts. Another copy of the program storing a
  // log meanwhile moves only that log's start: read it again from there.
  for (int round = 0; round < 3; ++round) {
    bool again = false;
    for (const CharacterLog& log : logs) {
      for (int tries = 0; tries < 3; ++tries) {
        if (Stopped(callbacks)) return UpdateEnd::Stopped;
        const platform::FileLook look = platform::LookAtFile(log.path);
        if (!look.exists) break;
        const ReadStart start = NextReading(look, store.ProgressOf(server, log.path));
        if (!start.fromStart && start.offset >= look.size) break;  // nothing new
        if (reading) reading(log.path);
        SightingsRequest request;
        request.from = start.offset;
        request.inListing = start.inListing;
        request.openListingStart = start.openListingStart;
        callbacks.sightings = &request;
        const ScanResult result = ScanChatLog(log.path, callbacks);
        if (result == ScanResult::Stopped) return UpdateEnd::Stopped;
        if (result != ScanResult::Finished) break;  // unreadable now: next time
        const SightingStore::UpdateOutcome outcome = store.Update(
            server, log.character, log.path, start, ProgressAfter(look, request.result),
            request.result);
        if (outcome == SightingStore::UpdateOutcome::Rebuilt) {
          again = true;
          break;
        }
        if (outcome == SightingStore::UpdateOutcome::Stored) break;
      }
      if (again) break;
    }
    if (!again) return UpdateEnd::Done;
  }
  return UpdateEnd::Done;
}

void StoreWholeReading(SightingStore& store, const std::string& server, const CharacterLog& log,
                       const platform::FileLook& before, const LogSightings& read) {
  store.Update(server, log.character, log.path, ReadStart{}, ProgressAfter(before, read), read);
}

}  // namespace gamefiles
