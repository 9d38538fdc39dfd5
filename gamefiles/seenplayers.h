#pragma once
// What the chat logs of the selected server tell of its players, at hand for
// the window: found by name ignoring the letter case of A to Z, as the game
// treats player names.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gamefiles/sightings.h"

namespace gamefiles {

class SeenPlayers {
 public:
  // Of a name given twice (in any letter case), the later stands.
  void Assign(std::vector<PlayerSeen> players);
  void Clear() {
    players_.clear();
    byName_.clear();
  }
  std::size_t Count() const { return byName_.size(); }

  // Null for a player the logs never showed.
  const PlayerSeen* Find(std::string_view name) const;

  // Of `names`, the places of those not seen since `since`: never seen, or
  // seen last before it, or at a time the log's stamps do not tell.
  std::vector<int> NotSeenSince(const std::vector<std::string>& names, LogTime since) const;

 private:
  // The players as given, and an index of them sorted by their names in
  // lower case, one place a name: no memory a player beside the list
  // itself (tens of thousands are read each time the window needs them).
  std::vector<PlayerSeen> players_;
  std::vector<std::pair<std::string, std::size_t>> byName_;
};

}  // namespace gamefiles
