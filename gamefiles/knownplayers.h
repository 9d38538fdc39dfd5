#pragma once
// The known-players file PLVN_{server}.lst written by a sibling tool: sections
// "PlayersKnownTo.<character>" (keys are player names) and
// "PlayerInfo.<player>" (GM, Class, Level, Race, Guild, LogDate).
#include <string>
#include <vector>

#include "platform/profile.h"

namespace gamefiles {

// The file read once, for the sections of several characters.
class KnownPlayers {
 public:
  explicit KnownPlayers(std::string path);  // missing or unreadable: empty
  const std::string& Path() const { return path_; }
  // The key names of "PlayersKnownTo." + character, in file order, whole.
  std::vector<std::string> PlayersKnownTo(const std::string& character) const;

 private:
  std::string path_;
  platform::ProfileText text_;
};

// One character's section of the file at `path`, read for it alone.
std::vector<std::string> PlayersKnownTo(const std::string& path,
                                        const std::string& character);

struct PlayerInfo {
  std::string name;  // "* GM * Name" when GM is set, else the name
  std::string playerClass, level, race, guild, logDate;  // "unknown" if absent
  bool recorded = false;  // the file has a record of the player
};
PlayerInfo ReadPlayerInfo(const std::string& path,
                          const std::string& playerName);

}  // namespace gamefiles
