#include "gamefiles/seenplayers.h"

#include <utility>

#include "platform/asciicase.h"

namespace gamefiles {

void SeenPlayers::Assign(std::vector<PlayerSeen> players) {
  byName_.clear();
  byName_.reserve(players.size());
  for (PlayerSeen& player : players) {
    std::string key = platform::ascii::Lower(player.name);
    byName_.insert_or_assign(std::move(key), std::move(player));
  }
}

const PlayerSeen* SeenPlayers::Find(std::string_view name) const {
  const auto found = byName_.find(platform::ascii::Lower(name));
  return found == byName_.end() ? nullptr : &found->second;
}

std::vector<int> SeenPlayers::NotSeenSince(const std::vector<std::string>& names,
                                           LogTime since) const {
  std::vector<int> stale;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const PlayerSeen* seen = Find(names[i]);
    if (!seen || seen->lastSeen == kNoTime || seen->lastSeen < since) {
      stale.push_back(static_cast<int>(i));
    }
  }
  return stale;
}

}  // namespace gamefiles
