#pragma once
// Keeping a server's sightings up to date: each of its characters' chat logs
// is read on from where its last reading stopped, and a build's reading of a
// whole log is stored as it stands.
#include <functional>
#include <string>
#include <vector>

#include "gamefiles/chatlog.h"
#include "gamefiles/sightings.h"
#include "gamefiles/sightingstore.h"
#include "platform/filelook.h"

namespace gamefiles {

struct CharacterLog {
  std::string character;
  std::string path;
};

enum class UpdateEnd { Done, Stopped };

// Reads what each log gained since the store last saw it. `callbacks` give
// the window its turns and the stop flag (their names callback is not used);
// `reading` is told each log that has something to read, before it is read.
// Throws SightingStoreError when the store cannot be written.
UpdateEnd UpdateSightings(SightingStore& store, const std::string& server,
                          const std::vector<CharacterLog>& logs, ScanCallbacks callbacks,
                          const std::function<void(const std::string& path)>& reading);

// Stores the reading of a whole log, begun at its start after the look
// `before`. A store found damaged meanwhile is left to the next update.
void StoreWholeReading(SightingStore& store, const std::string& server, const CharacterLog& log,
                       const platform::FileLook& before, const LogSightings& read);

}  // namespace gamefiles
