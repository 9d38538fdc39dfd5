#include "gamefiles/knownplayers.h"

#include <optional>
#include <string>
#include <utility>

#include "platform/files.h"
#include "platform/profile.h"

namespace gamefiles {

namespace {

// The file is read once per object: a missing or unreadable file reads as an
// empty one, so it simply has no sections.
platform::ProfileText ReadProfile(const std::string& path) {
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) bytes.clear();
  return platform::ProfileText(std::move(bytes));
}

}  // namespace

KnownPlayers::KnownPlayers(std::string path) : path_(std::move(path)), text_(ReadProfile(path_)) {}

std::vector<std::string> KnownPlayers::PlayersKnownTo(const std::string& character) const {
  return text_.Keys("PlayersKnownTo." + character);
}

std::vector<std::string> PlayersKnownTo(const std::string& path,
                                        const std::string& character) {
  return KnownPlayers(path).PlayersKnownTo(character);
}

PlayerInfo ReadPlayerInfo(const std::string& path,
                          const std::string& playerName) {
  const platform::ProfileText text = ReadProfile(path);
  const std::string section = "PlayerInfo." + playerName;
  // "unknown" stands only for a missing key: a key written with an empty value
  // says the sibling tool knows the field is empty.
  PlayerInfo info;
  const auto field = [&](std::string_view key) {
    std::optional<std::string> value = text.Value(section, key);
    if (value) info.recorded = true;
    return value.value_or("unknown");
  };

  const std::optional<std::string> gmValue = text.Value(section, "GM");
  if (gmValue) info.recorded = true;
  const std::string gm = gmValue.value_or("");
  info.name = gm.empty() ? playerName : "* " + gm + " * " + playerName;
  info.playerClass = field("Class");
  info.level = field("Level");
  info.race = field("Race");
  info.guild = field("Guild");
  info.logDate = field("LogDate");
  return info;
}

}  // namespace gamefiles
