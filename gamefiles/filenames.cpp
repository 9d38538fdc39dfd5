#include "gamefiles/filenames.h"

#include <string>

#include "platform/asciicase.h"
#include "platform/wildcard.h"
#include "tarnlib/cut.h"
#include "tarnlib/entries.h"

namespace gamefiles {

std::string EntryFromUiFileName(std::string_view fileName) {
  const std::size_t p = fileName.find('_');
  if (p == std::string_view::npos) return {};

  // "UI" in any letter case, ASCII letters only, as the game does.
  if (!platform::ascii::EqualIgnoringCase(fileName.substr(0, p), "UI")) return {};

  // The game and the old tool cut these names; the cuts decide which ".ini"
  // ends an overlong name, so they are kept.
  std::string_view rest = fileName.substr(p + 1, tarn::kMaxCut);
  const std::size_t q = rest.find('_');
  // Names from the listing always hold the second "_"; without it the name
  // part comes out empty and no entry results.
  std::string_view name;
  if (q != std::string_view::npos) {
    name = rest.substr(0, q);
    rest = rest.substr(q + 1, tarn::kMaxCut);
  }

  // The extension is matched in lower case only, like the game's own lookup.
  const std::size_t r = rest.find(".ini");
  if (r == std::string_view::npos) return {};
  const std::string_view server = rest.substr(0, r);

  // A server code that reads as a number other than 0 is not a server.
  if (name.empty() || server.empty() || tarn::ReadInteger(server) != 0) {
    return {};
  }
  std::string entry(server);
  entry += '_';
  entry += name;
  return entry;
}

std::string ListFileName(std::string_view entry) {
  return tarn::CharacterOfEntry(entry) + "_" + tarn::ServerOfEntry(entry) +
         ".ini";
}

std::string LogFileName(std::string_view entry) {
  return "eqlog_" + tarn::CharacterOfEntry(entry) + "_" +
         tarn::ServerOfEntry(entry) + ".txt";
}

std::string KnownPlayersFileName(std::string_view entry) {
  return "PLVN_" + tarn::ServerOfEntry(entry) + ".lst";
}

bool IsChatLogName(std::string_view fileName) {
  return platform::filename::Matches(fileName, "eqlog_*_*.txt");
}

bool IsListFileName(std::string_view fileName) {
  return platform::filename::Matches(fileName, "*_*.ini");
}

}  // namespace gamefiles
