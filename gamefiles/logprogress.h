#pragma once
// How far a chat log has been read, and whether the next reading can go on
// from there: a log grows while the game writes it, but it may also be
// replaced by another file, cut shorter or written anew, and then only a
// reading from its start gives the right sightings.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "gamefiles/sightings.h"
#include "platform/filelook.h"

namespace gamefiles {

struct LogProgress {
  // The file as it was looked at before the reading (platform::FileLook).
  std::uint64_t size = 0;
  std::string identity;
  std::string headDigest;  // HeadDigest of its first bytes
  // Where the reading stopped, and the listing it left open (LogSightings).
  std::uint64_t readTo = 0;
  bool inListing = false;
  std::uint64_t openListingStart = 0;
  bool operator==(const LogProgress&) const = default;
};

// A digest of a file's first bytes that names how many it covers, so that a
// file that has grown since can be checked over the same bytes. Not proof
// against anyone: it tells a replaced log from the same one grown.
std::string HeadDigest(std::string_view head);

// Where the next reading of a log begins.
struct ReadStart {
  bool fromStart = true;
  std::uint64_t offset = 0;  // 0 from the start, else the stored readTo
  // The listing the last reading left open there, which this one carries on.
  bool inListing = false;
  std::uint64_t openListingStart = 0;
};

// From where the stored reading stopped when the file looked at now is the
// same file (same identity), not shorter than that, and its first bytes
// (as many as the stored digest covers) are unchanged; else from its start.
ReadStart NextReading(const platform::FileLook& now, const std::optional<LogProgress>& stored);

// What to store once the file looked at as `before` was read as `read`.
LogProgress ProgressAfter(const platform::FileLook& before, const LogSightings& read);

}  // namespace gamefiles
