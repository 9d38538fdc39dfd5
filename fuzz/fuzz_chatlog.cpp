// The chat-log scanner against a plain model of its rules: the text ends at
// the first Ctrl-Z, lines end at CR, LF or CR LF, each line's name comes from
// the one-line rule or, inside a who-listing, from a listing's entry, and
// each name is reported once, in the order first seen, on the calling thread
// or by one thread or several. The one-line rule itself (NameInLine) is
// checked against the same rule written plainly with string searches, and
// the scan runs with every line-end search.
//
// Starting threads costs far more than scanning a short input, so most
// inputs are scanned on the calling thread (the same blocks and the same
// merge) and one in 256 by threads as well (a threaded scan waits for its
// threads to be scheduled, milliseconds on a busy machine).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "gamefiles/chatlog.h"
#include "gamefiles/lineend.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "chat-log invariant broken: %s\n", what);
    abort();
  }
}

// The message from character 28; it yields the text between the first "] "
// and the first " (" within the 255 characters after it, when the message
// begins with "[" and that text is not empty.
std::optional<std::string_view> PlainName(std::string_view line) {
  if (line.size() < 28 || line[27] != '[') return std::nullopt;
  const std::string_view message = line.substr(27);
  const size_t closer = message.find("] ");
  if (closer == std::string_view::npos) return std::nullopt;
  const std::string_view rest = message.substr(closer + 2, 255);
  const size_t open = rest.find(" (");
  if (open == std::string_view::npos || open == 0) return std::nullopt;
  return rest.substr(0, open);
}

// A listing's entry: marks (blanks, upper-case letters, tags in angle
// brackets), "[", the first "] " after it, then the word up to a blank or
// the line's end, within 255 characters and not empty.
std::optional<std::string_view> PlainEntry(std::string_view line) {
  if (line.size() < 28) return std::nullopt;
  const std::string_view message = line.substr(27);
  size_t i = 0;
  while (i < message.size() && message[i] != '[') {
    const char c = message[i];
    if (c == '<') {
      i = message.find('>', i + 1);
      if (i == std::string_view::npos) return std::nullopt;
    } else if (c != ' ' && !(c >= 'A' && c <= 'Z')) {
      return std::nullopt;
    }
    ++i;
  }
  if (i == message.size()) return std::nullopt;
  const size_t closer = message.find("] ", i + 1);
  if (closer == std::string_view::npos) return std::nullopt;
  const std::string_view rest = message.substr(closer + 2);
  const size_t blank = rest.substr(0, 255).find(' ');
  if (blank == std::string_view::npos && rest.size() > 255) return std::nullopt;
  const std::string_view word = rest.substr(0, blank);
  if (word.empty()) return std::nullopt;
  return word;
}

// A listing's first line, and its last: "There are " or "There is ", a
// count (digits or "no") and " player" within the first 255 characters.
bool StartsListing(std::string_view line) {
  return line.size() >= 27 &&
         (line.substr(27) == "Players on EverQuest:" || line.substr(27) == "Players in EverQuest:");
}

bool EndsListing(std::string_view line) {
  if (line.size() < 28) return false;
  const std::string_view head = line.substr(27, 255);
  for (const std::string_view start : {"There are ", "There is "}) {
    if (head.substr(0, start.size()) != start) continue;
    const std::string_view count = head.substr(start.size());
    size_t digits = count.find_first_not_of("0123456789");
    if (digits == std::string_view::npos) digits = count.size();
    if (digits == 0 && count.substr(0, 2) == "no") digits = 2;
    return digits > 0 && count.substr(digits, 7) == " player";
  }
  return false;
}

// `threads` 0: on the calling thread.
std::vector<std::string> Scan(std::string_view text,
                              const gamefiles::LineEndSearch& search, unsigned threads) {
  std::vector<std::string> names;
  gamefiles::ScanCallbacks callbacks;
  callbacks.onNames = [&](std::vector<std::string> found) {
    names.insert(names.end(), found.begin(), found.end());
  };
  callbacks.threads = threads;
  callbacks.onCallingThread = threads == 0;
  const auto result = gamefiles::ScanChatText(text, callbacks, search);
  Check(result == gamefiles::ScanResult::Finished, "a scan did not finish");
  return names;
}

std::vector<std::string> Model(std::string_view text) {
  text = text.substr(0, text.find('\x1a'));
  std::vector<std::string> names;
  std::set<std::string> seen;
  bool inListing = false;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    std::string_view line = text.substr(pos, end == std::string_view::npos
                                                 ? std::string_view::npos
                                                 : end - pos);
    const auto name = gamefiles::NameInLine(line);
    Check(name == PlainName(line), "NameInLine and the plain rule disagree");
    if (name) {
      Check(!name->empty() && name->size() < 255, "a name out of bounds");
      if (seen.emplace(*name).second) names.emplace_back(*name);
    } else if (inListing) {
      if (const auto entry = PlainEntry(line)) {
        Check(entry->size() <= 255, "an entry's name out of bounds");
        if (seen.emplace(*entry).second) names.emplace_back(*entry);
      }
    }
    if (StartsListing(line)) inListing = true;
    if (EndsListing(line)) inListing = false;
    if (end == std::string_view::npos) break;
    pos = end + 1;
    if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
  }
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> model = Model(text);
  // Decided by the input's bytes, so that a crash found on the threaded
  // path reproduces, and by all of them, so that an input kept for what the
  // threads reached does not make its mutations threaded too.
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
  const bool threaded = hash % 256 == 0;
  for (const gamefiles::LineEndSearch& search : gamefiles::LineEndSearches()) {
    const std::vector<std::string> scanned = Scan(text, search, 0);
    Check(scanned == model, "the scan and the line rule disagree");
    // One thread, then more threads than most texts have blocks; the order
    // of the names does not depend on the search, so one search is enough.
    if (threaded && &search == &gamefiles::LineEndSearches()[0]) {
      Check(Scan(text, search, 1) == model, "a scan by one thread disagrees");
      Check(Scan(text, search, 3) == model, "a scan by three threads disagrees");
    }

    if (text.find_first_of(std::string_view("\r\n\x1a", 3)) ==
        std::string_view::npos) {
      const auto name = gamefiles::NameInLine(text);
      Check(scanned.size() == (name ? 1u : 0u) && (!name || scanned[0] == *name),
            "one line: the scan and NameInLine disagree");
    }
  }

  // A stop flag set before the first line ends the scan before any name.
  bool stop = true;
  gamefiles::ScanCallbacks stopped;
  size_t count = 0;
  stopped.onNames = [&](std::vector<std::string> names) { count += names.size(); };
  stopped.stopRequested = &stop;
  stopped.onCallingThread = !threaded;
  (void)gamefiles::ScanChatText(text, stopped);
  Check(count == 0, "a stopped scan reported a name");
  return 0;
}
