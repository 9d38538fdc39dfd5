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

// The first 8 bytes of a collation key as a number that orders like them
// (keys hold no zero bytes, so padding with zeros keeps the order).
uint64_t KeyPrefix(std::string_view key) {
  uint64_t prefix = 0;
  for (size_t i = 0; i < 8; ++i)
    prefix = (prefix << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
  return prefix;
}

}  // namespace

bool NameList::KeyBefore(uint64_t prefixA, const std::string& keyA,
                         uint64_t prefixB, const std::string& keyB) const {
  if (prefixA != prefixB) return prefixA < prefixB;
  return keyA < keyB;
}

int NameList::InsertionPoint(std::string_view key) const {
  // The first place whose key is not below the new one, found by halving the
  // shown order. An edited name may stand out of order; the search then still
  // gives a place next to names that sort near the new one.
  const uint64_t prefix = KeyPrefix(key);
  size_t low = 0, count = order_.size();
  while (count > 0) {
    const size_t half = count / 2, mid = low + half;
    const bool below = prefix_[mid] != prefix ? prefix_[mid] < prefix
                                              : std::string_view(store_[order_[mid]].key) < key;
    if (below) {
      low = mid + 1;
      count -= half + 1;
    } else {
      count = half;
    }
  }
  return static_cast<int>(low);
}

int NameList::IndexOf(std::string_view name) const {
  const std::string key = platform::CollationKey(name);
  // Most look-ups are for names the list does not hold: the hash answers
  // those without touching the items.
  if (!keys_.Contains(key, KeyOf())) return -1;

  // Held: in a list in order the halving search finds it; after an edit it may
  // stand elsewhere, so fall back to looking at every item.
  const int probe = InsertionPoint(key);
  if (probe < Count() && ItemAt(probe).key == key) return probe;
  for (int i = 0; i < Count(); ++i) {
    if (ItemAt(i).key == key) return i;
  }
  return -1;
}

bool NameList::Contains(std::string_view name) const {
  return keys_.Contains(platform::CollationKey(name), KeyOf());
}

NameList::Placement NameList::PlaceOf(std::string_view name) const {
  Placement place;
  if (!Admissible(name)) return place;
  place.key = platform::CollationKey(name);
  if (!keys_.Contains(place.key, KeyOf())) place.index = InsertionPoint(place.key);
  return place;
}

int NameList::Add(std::string name) {
  Placement place = PlaceOf(name);
  return Insert(std::move(place), std::move(name));
}

int NameList::Insert(Placement place, std::string name) {
  if (place.index < 0 || place.index > Count()) return -1;
  Unpack();
  const uint32_t at = static_cast<uint32_t>(store_.size());
  order_.insert(order_.begin() + place.index, at);
  prefix_.insert(prefix_.begin() + place.index, KeyPrefix(place.key));
  store_.push_back(Item{std::move(name), std::move(place.key)});
  keys_.Insert(at, KeyOf());
  return place.index;
}

size_t NameList::AddMany(std::vector<std::string> names) {
  // Grow the key set once for a batch, and geometrically: reserving just
  // enough for each batch would rebuild it for every batch.
  keys_.Reserve(keys_.Size() + names.size());
  const uint32_t first = static_cast<uint32_t>(store_.size());
  for (std::string& name : names) {
    if (!Admissible(name)) continue;
    std::string key = platform::CollationKey(name);
    // Inserting into keys_ at once also drops later repeats within the batch,
    // so the first form of a name wins, as it does when names come one by one.
    store_.push_back(Item{std::move(name), std::move(key)});
    if (!keys_.Insert(static_cast<uint32_t>(store_.size() - 1), KeyOf())) store_.pop_back();
  }
  const uint32_t last = static_cast<uint32_t>(store_.size());
  if (first == last) return 0;
  Unpack();

  struct Fresh {
    uint64_t prefix;
    uint32_t at;
  };
  std::vector<Fresh> batch;
  batch.reserve(last - first);
  for (uint32_t i = first; i < last; ++i) batch.push_back({KeyPrefix(store_[i].key), i});
  std::sort(batch.begin(), batch.end(), [this](const Fresh& a, const Fresh& b) {
    return KeyBefore(a.prefix, store_[a.at].key, b.prefix, store_[b.at].key);
  });

  // Merge from the back into the grown order. Each new name's place is found
  // by halving the held names before it, and the held names after it move up
  // as one block: comparisons grow with the batch, and names before the first
  // new place do not move at all.
  size_t heldEnd = order_.size();
  order_.resize(heldEnd + batch.size());
  prefix_.resize(order_.size());
  size_t out = order_.size();
  for (auto fresh = batch.end(); fresh != batch.begin();) {
    --fresh;
    const std::string& key = store_[fresh->at].key;
    size_t low = 0, count = heldEnd;
    while (count > 0) {
      const size_t half = count / 2, mid = low + half;
      if (KeyBefore(prefix_[mid], store_[order_[mid]].key, fresh->prefix, key)) {
        low = mid + 1;
        count -= half + 1;
      } else {
        count = half;
      }
    }
    const size_t moving = heldEnd - low;
    std::move_backward(order_.begin() + low, order_.begin() + heldEnd, order_.begin() + out);
    std::move_backward(prefix_.begin() + low, prefix_.begin() + heldEnd, prefix_.begin() + out);
    out -= moving;
    heldEnd = low;
    --out;
    order_[out] = fresh->at;
    prefix_[out] = fresh->prefix;
  }
  return batch.size();
}

bool NameList::Replace(int index, std::string name) {
  if (index < 0 || index >= Count() || !Admissible(name)) return false;
  std::string key = platform::CollationKey(name);
  Item& item = store_[order_[index]];
  // The edit dialog refuses a name held elsewhere; were one to arrive, two
  // items would share a key and removing one would lose the other's.
  if (key != item.key && keys_.Contains(key, KeyOf())) return false;
  keys_.Erase(item.key, KeyOf());
  Unpack();
  prefix_[index] = KeyPrefix(key);
  item.name = std::move(name);
  item.key = std::move(key);
  keys_.Insert(order_[index], KeyOf());
  return true;
}

void NameList::Remove(int index) {
  if (index < 0 || index >= Count()) return;
  Unpack();
  Item& item = store_[order_[index]];
  keys_.Erase(item.key, KeyOf());
  item = Item{};
  order_.erase(order_.begin() + index);
  prefix_.erase(prefix_.begin() + index);
  if (++dead_ > store_.size() / 2) DropDeadItems();
}

void NameList::DropDeadItems() {
  std::deque<Item> kept;
  for (uint32_t& at : order_) {
    kept.push_back(std::move(store_[at]));
    at = static_cast<uint32_t>(kept.size() - 1);
  }
  store_.swap(kept);
  dead_ = 0;
  keys_.Clear();
  keys_.Reserve(order_.size());
  for (uint32_t at : order_) keys_.Insert(at, KeyOf());
}

void NameList::Clear() {
  Unpack();
  store_.clear();
  order_.clear();
  prefix_.clear();
  dead_ = 0;
  keys_.Clear();
}

std::vector<std::string> NameList::Names() const {
  std::vector<std::string> names;
  names.reserve(order_.size());
  for (uint32_t at : order_) names.push_back(store_[at].name);
  return names;
}

bool NameList::PackSome(size_t count) const {
  if (packedValid_) return true;
  // First the items in the order they are stored, which is memory's: each
  // one's place among the bytes of that order. Then the names in the list's
  // order, from those bytes, which lie close together.
  Packed& p = packed_;
  const size_t items = store_.size();
  if (p.done_ == 0) {
    p.stored_.clear();
    p.storedAt_.resize(items + 1);
  }
  for (; count > 0 && p.done_ < items; --count, ++p.done_) {
    p.storedAt_[p.done_] = p.stored_.size();
    p.stored_ += store_[p.done_].name;
  }
  if (p.done_ == items) {
    p.storedAt_[items] = p.stored_.size();
    p.bytes_.clear();
    p.bytes_.reserve(p.stored_.size());
    p.ends_.assign(1, 0);
    p.ends_.reserve(order_.size() + 1);
  }
  for (; count > 0 && p.done_ < items + order_.size(); --count, ++p.done_) {
    const uint32_t at = order_[p.done_ - items];
    p.bytes_.append(p.stored_, p.storedAt_[at], p.storedAt_[at + 1] - p.storedAt_[at]);
    p.ends_.push_back(p.bytes_.size());
  }
  packedValid_ = p.done_ == items + order_.size();
  return packedValid_;
}

const NameList::Packed& NameList::Pack() const {
  PackSome(static_cast<size_t>(-1));
  return packed_;
}

}  // namespace gamefiles
