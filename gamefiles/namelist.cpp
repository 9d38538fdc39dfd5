#include "gamefiles/namelist.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/collation.h"

namespace gamefiles {

bool IsAcceptableName(std::string_view name) {
  return name.find_first_of(std::string_view("\r\n\0", 3)) ==
         std::string_view::npos;
}

namespace {

// The empty text names nobody: an empty slot of a list file, an empty key.
// Keeping it out here spares every caller the test.
bool Admissible(std::string_view name) {
  return !name.empty() && IsAcceptableName(name);
}

}  // namespace

int NameList::InsertionPoint(std::string_view key) const {
  // The first place whose key is not below the new one, found by halving the
  // shown order. An edited name may stand out of order; the search then still
  // gives a place next to names that sort near the new one.
  const auto it = std::lower_bound(
      items_.begin(), items_.end(), key,
      [](const Item& item, std::string_view k) { return item.key < k; });
  return static_cast<int>(it - items_.begin());
}

int NameList::IndexOf(std::string_view name) const {
  const std::string key = platform::CollationKey(name);
  // Most look-ups are for names the list does not hold: the hash answers
  // those without touching the items.
  if (keys_.find(key) == keys_.end()) return -1;

  // Held: in a list in order the halving search finds it; after an edit it may
  // stand elsewhere, so fall back to looking at every item.
  const int probe = InsertionPoint(key);
  if (probe < Count() && items_[probe].key == key) return probe;
  for (int i = 0; i < Count(); ++i) {
    if (items_[i].key == key) return i;
  }
  return -1;
}

bool NameList::Contains(std::string_view name) const {
  return keys_.find(platform::CollationKey(name)) != keys_.end();
}

int NameList::Add(std::string name) {
  if (!Admissible(name)) return -1;
  std::string key = platform::CollationKey(name);
  if (keys_.find(key) != keys_.end()) return -1;

  const int index = InsertionPoint(key);
  keys_.insert(key);
  items_.insert(items_.begin() + index, Item{std::move(name), std::move(key)});
  return index;
}

size_t NameList::AddMany(std::vector<std::string> names) {
  // Grow the key set once for a batch, and geometrically: reserving just
  // enough for each batch would rebuild it for every batch.
  const size_t wanted = keys_.size() + names.size();
  if (wanted > keys_.bucket_count() * keys_.max_load_factor()) {
    keys_.reserve(std::max(wanted, 2 * keys_.size()));
  }
  std::vector<Item> batch;
  batch.reserve(names.size());
  for (std::string& name : names) {
    if (!Admissible(name)) continue;
    std::string key = platform::CollationKey(name);
    // Inserting into keys_ at once also drops later repeats within the batch,
    // so the first form of a name wins, as it does when names come one by one.
    if (!keys_.insert(key).second) continue;
    batch.push_back(Item{std::move(name), std::move(key)});
  }
  if (batch.empty()) return 0;

  const auto byKey = [](const Item& a, const Item& b) { return a.key < b.key; };
  std::sort(batch.begin(), batch.end(), byKey);

  // Merge from the back into the grown vector. Each new name's place is found
  // by halving the held names before it, and the held names after it move up
  // as one block: comparisons grow with the batch, not with the list, and
  // names before the first new place do not move at all.
  const size_t held = items_.size();
  items_.resize(held + batch.size());
  const auto begin = items_.begin();
  auto heldEnd = begin + static_cast<std::ptrdiff_t>(held);
  auto out = items_.end();
  for (auto fresh = batch.end(); fresh != batch.begin();) {
    --fresh;
    const auto place = std::lower_bound(begin, heldEnd, *fresh, byKey);
    out = std::move_backward(place, heldEnd, out);
    heldEnd = place;
    *--out = std::move(*fresh);
  }
  return batch.size();
}

void NameList::Replace(int index, std::string name) {
  if (index < 0 || index >= Count() || !Admissible(name)) return;
  std::string key = platform::CollationKey(name);
  Item& item = items_[index];
  // The edit dialog refuses a name held elsewhere; were one to arrive, two
  // items would share a key and removing one would lose the other's.
  if (key != item.key && keys_.find(key) != keys_.end()) return;
  keys_.erase(item.key);
  keys_.insert(key);
  item.name = std::move(name);
  item.key = std::move(key);
}

void NameList::Remove(int index) {
  if (index < 0 || index >= Count()) return;
  keys_.erase(items_[index].key);
  items_.erase(items_.begin() + index);
}

void NameList::Clear() {
  items_.clear();
  keys_.clear();
}

std::vector<std::string> NameList::Names() const {
  std::vector<std::string> names;
  names.reserve(items_.size());
  for (const Item& item : items_) names.push_back(item.name);
  return names;
}

}  // namespace gamefiles
