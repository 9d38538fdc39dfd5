#pragma once
// The chat-log scanner: one pass over a log of any size, yielding the names of
// the game's who-listing lines. A line ends at CR, LF or CR LF; Ctrl-Z ends
// the file. The first 27 characters of a line (the time stamp and a blank)
// are skipped; the message must begin with "[", hold "] ", and " (" must
// follow within the next 255 characters; the non-empty text between them is
// the name, untrimmed.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "gamefiles/lineend.h"

namespace gamefiles {

// The name of a single line (without its line end), if it has one.
std::optional<std::string_view> NameInLine(std::string_view line);

enum class ScanResult { NotOpened, Finished, Stopped };

struct ScanCallbacks {
  // A name not yet reported in this scan (raw bytes; repeats are dropped
  // before any collation work).
  std::function<void(std::string_view name)> onName;
  // Called every `breatheEvery` or a little later, so the window can handle
  // its events.
  std::function<void()> breathe;
  std::chrono::milliseconds breatheEvery{15};
  // Tested before every line; a set flag ends the scan.
  const bool* stopRequested = nullptr;
};

// `lineEnds` is the fastest search unless a test picks another.
ScanResult ScanChatLog(const std::string& path, const ScanCallbacks& callbacks,
                       const LineEndSearch& lineEnds = LineEndSearches()[0]);

// The same scan over bytes in memory (for tests and fuzzing).
ScanResult ScanChatText(std::string_view text, const ScanCallbacks& callbacks,
                        const LineEndSearch& lineEnds = LineEndSearches()[0]);

}  // namespace gamefiles
