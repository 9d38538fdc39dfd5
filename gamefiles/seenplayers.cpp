/*
 * Keeps the players in the order given and finds them by binary search in a sorted index of
 * lower-case names with their places in players_. The index has to be rebuilt whenever the list
 * changes, as Assign does, or its places would point at other players. NotSeenSince looks its
 * names up through Find.
 */
#include "gamefiles/seenplayers.h"

#include <algorithm>
#include <utility>

#include "platform/asciicase.h"

namespace gamefiles {

void SeenPlayers::Assign(std::vector<PlayerSeen> players) {
  players_ = std::move(players);
  byName_.clear();
  byName_.reserve(players_.size());
  for (std::size_t i = 0; i < players_.size(); ++i)
    byName_.emplace_back(platform::ascii::Lower(players_[i].name), i);
  // Pairs sort by name, then by place, so of equal names the later given comes last: Bob, Al, bob
  // give (al,1), (bob,0), (bob,2), and (bob,0) is dropped below.
  std::sort(byName_.begin(), byName_.end());
  // Of equal names the last, the one given later, stands.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < byName_.size(); ++i) {
    if (i + 1 < byName_.size() && byName_[i + 1].first == byName_[i].first) continue;
    if (kept != i) byName_[kept] = std::move(byName_[i]);
    ++kept;
  }
  byName_.resize(kept);
}

const PlayerSeen* SeenPlayers::Find(std::string_view name) const {
  const std::string key = platform::ascii::Lower(name);
  const auto found = std::lower_bound(
      byName_.begin(), byName_.end(), key,
      [](const auto& entry, const std::string& k) { return entry.first < k; });
  return found != byName_.end() && found->first == key ? &players_[found->second] : nullptr;
}

std::vector<int> SeenPlayers::NotSeenSince(const std::vector<std::string>& names,
                                           LogTime since) const {
  std::vector<int> stale;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const PlayerSeen* seen = Find(names[i]);
    // A player seen exactly at `since` is not stale.
    if (!seen || seen->lastSeen == kNoTime || seen->lastSeen < since) {
      stale.push_back(static_cast<int>(i));
    }
  }
  return stale;
}

}  // namespace gamefiles
