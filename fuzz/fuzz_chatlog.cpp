// The chat-log scanner against a plain model of its rules: the text ends at
// the first Ctrl-Z, lines end at CR, LF or CR LF, each line's name comes from
// NameInLine, and each name is reported once, in the order first seen. A
// single line gives exactly what NameInLine gives.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "gamefiles/chatlog.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "chat-log invariant broken: %s\n", what);
    abort();
  }
}

std::vector<std::string> Scan(std::string_view text) {
  std::vector<std::string> names;
  gamefiles::ScanCallbacks callbacks;
  callbacks.onName = [&](std::string_view name) { names.emplace_back(name); };
  const auto result = gamefiles::ScanChatText(text, callbacks);
  Check(result == gamefiles::ScanResult::Finished, "a scan did not finish");
  return names;
}

std::vector<std::string> Model(std::string_view text) {
  text = text.substr(0, text.find('\x1a'));
  std::vector<std::string> names;
  std::set<std::string> seen;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    std::string_view line = text.substr(pos, end == std::string_view::npos
                                                 ? std::string_view::npos
                                                 : end - pos);
    if (auto name = gamefiles::NameInLine(line)) {
      Check(!name->empty() && name->size() < 255, "a name out of bounds");
      if (seen.emplace(*name).second) names.emplace_back(*name);
    }
    if (end == std::string_view::npos) break;
    pos = end + 1;
    if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
  }
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> scanned = Scan(text);
  Check(scanned == Model(text), "the scan and the line rule disagree");

  if (text.find_first_of(std::string_view("\r\n\x1a", 3)) ==
      std::string_view::npos) {
    const auto name = gamefiles::NameInLine(text);
    Check(scanned.size() == (name ? 1u : 0u) && (!name || scanned[0] == *name),
          "one line: the scan and NameInLine disagree");
  }

  // A stop flag set before the first line ends the scan before any name.
  bool stop = true;
  gamefiles::ScanCallbacks stopped;
  size_t count = 0;
  stopped.onName = [&](std::string_view) { ++count; };
  stopped.stopRequested = &stop;
  (void)gamefiles::ScanChatText(text, stopped);
  Check(count == 0, "a stopped scan reported a name");
  return 0;
}
