/*
 * Turns the difference between two name lists into removals followed by insertions, and finds
 * where such a step applies in a given list. Between looks up the old place of each new name,
 * leaves a longest run of still rising places alone and makes steps for the rest. An index holds
 * for the list as the earlier steps left it, so steps must be applied in order, and Inverse
 * reverses that order as well as each step.
 */
#include "gamefiles/listchange.h"

#include <algorithm>
#include <unordered_map>

namespace gamefiles {

namespace {

// Which of `sequence` form a longest strictly rising run (not necessarily
// adjacent), by patience sorting: marks by position.
std::vector<bool> LongestRising(const std::vector<int>& sequence) {
  std::vector<int> tails;         // positions: the smallest tail of each run length
  std::vector<int> previous(sequence.size(), -1);
  for (size_t k = 0; k < sequence.size(); ++k) {
    // The values at `tails` rise, so a binary search finds the run to extend. lower_bound lets an
    // equal value replace a tail instead of lengthening the run, which keeps it strict. Old places
    // 2, 0, 1 set the tails to position 0, then 1, then 1 and 2; walking back from 2 marks
    // positions 1 and 2.
    const auto at = std::lower_bound(tails.begin(), tails.end(), sequence[k],
                                     [&](int position, int value) { return sequence[position] < value; });
    if (at != tails.begin()) previous[k] = *(at - 1);
    if (at == tails.end())
      tails.push_back(static_cast<int>(k));
    else
      *at = static_cast<int>(k);
  }
  std::vector<bool> marked(sequence.size(), false);
  for (int k = tails.empty() ? -1 : tails.back(); k >= 0; k = previous[k]) marked[k] = true;
  return marked;
}

}  // namespace

ListChange ListChange::Between(const std::vector<std::string>& before,
                               const std::vector<std::string>& after) {
  std::unordered_map<std::string, int> wasAt;
  wasAt.reserve(before.size());
  // emplace keeps the first place of a repeated name, so later copies in `before` are taken out.
  for (size_t i = 0; i < before.size(); ++i) wasAt.emplace(before[i], static_cast<int>(i));

  // The names in both, in their new order, by their old places: the longest
  // run of those that still rise stays where it is.
  std::vector<int> oldPlaces, newPlaces;
  for (size_t j = 0; j < after.size(); ++j) {
    const auto it = wasAt.find(after[j]);
    if (it == wasAt.end()) continue;
    oldPlaces.push_back(it->second);
    newPlaces.push_back(static_cast<int>(j));
  }
  const std::vector<bool> kept = LongestRising(oldPlaces);
  std::vector<bool> keptBefore(before.size(), false), keptAfter(after.size(), false);
  for (size_t k = 0; k < kept.size(); ++k) {
    if (!kept[k]) continue;
    keptBefore[static_cast<size_t>(oldPlaces[k])] = true;
    keptAfter[static_cast<size_t>(newPlaces[k])] = true;
  }

  ListChange change;
  // Taking out from the last leaves the lower indexes valid. From A B C to C A B, C goes out at 2
  // and in at 0.
  for (size_t i = before.size(); i-- > 0;)
    if (!keptBefore[i]) change.steps_.push_back({false, static_cast<int>(i), before[i]});
  for (size_t j = 0; j < after.size(); ++j)
    if (!keptAfter[j]) change.steps_.push_back({true, static_cast<int>(j), after[j]});
  return change;
}

std::vector<ListChange::Step> ListChange::Inverse() const {
  std::vector<Step> steps;
  steps.reserve(steps_.size());
  for (auto step = steps_.rbegin(); step != steps_.rend(); ++step)
    steps.push_back({!step->insert, step->index, step->name});
  return steps;
}

int StepIndex(const NameList& list, const ListChange::Step& step) {
  if (step.insert) {
    // Another letter case counts as held, so a re-spelling needs its removal step first.
    if (list.Contains(step.name)) return -1;
    return std::clamp(step.index, 0, list.Count());
  }
  if (step.index >= 0 && step.index < list.Count() && list.At(step.index) == step.name)
    return step.index;
  const int found = list.IndexOf(step.name);
  return found >= 0 && list.At(found) == step.name ? found : -1;
}

}  // namespace gamefiles
