#include "gamefiles/namelist.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "gamefiles/listchange.h"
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
  PackedReplace(place.index, 0, name);
  const uint32_t at = static_cast<uint32_t>(store_.size());
  order_.insert(order_.begin() + place.index, at);
  prefix_.insert(prefix_.begin() + place.index, KeyPrefix(place.key));
  if (journal_) journal_->Record({true, place.index, name});
  store_.push_back(Item{std::move(name), std::move(place.key)});
  keys_.Insert(at, KeyOf());
  return place.index;
}

int NameList::InsertAt(int index, std::string name) {
  Placement place = PlaceOf(name);
  if (place.index < 0) return -1;
  place.index = index;
  return Insert(std::move(place), std::move(name));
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
  const bool wasPacked = packedValid_;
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
  std::vector<size_t> placed;  // the new names' indexes, from the last
  if (wasPacked) placed.reserve(batch.size());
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
    if (wasPacked) placed.push_back(out);
  }
  if (wasPacked) PackMerged(placed);
  if (journal_) {
    // The new names where the merge put them, from the first.
    for (size_t i = 0; i < order_.size(); ++i)
      if (order_[i] >= first) journal_->Record({true, static_cast<int>(i), store_[order_[i]].name});
  }
  return batch.size();
}

void NameList::PackMerged(const std::vector<size_t>& placed) {
  // The packed names in order, with the new names at their places: runs of
  // packed names copied whole, which costs far less than packing every name
  // again from where each is stored.
  Packed& p = packed_;
  std::string bytes;
  std::vector<size_t> ends;
  bytes.reserve(p.bytes_.size() + placed.size() * 16);
  ends.reserve(order_.size() + 1);
  ends.push_back(0);
  size_t packed = 0;  // the next packed name to copy
  size_t next = 0;    // the list index it goes to
  const auto copyPacked = [&](size_t count) {
    const size_t from = p.ends_[packed];
    const size_t shift = bytes.size() - from;  // the new names before them
    bytes.append(p.bytes_, from, p.ends_[packed + count] - from);
    for (size_t k = packed + 1; k <= packed + count; ++k) ends.push_back(p.ends_[k] + shift);
    packed += count;
  };
  // `placed` holds the new names' indexes from the last to the first.
  for (auto at = placed.rbegin(); at != placed.rend(); ++at) {
    copyPacked(*at - next);
    bytes += store_[order_[*at]].name;
    ends.push_back(bytes.size());
    next = *at + 1;
  }
  copyPacked(p.ends_.size() - 1 - packed);
  p.bytes_.swap(bytes);
  p.ends_.swap(ends);
  p.ordered_ = order_.size();
  packedValid_ = true;
}

bool NameList::Replace(int index, std::string name) {
  if (index < 0 || index >= Count() || !Admissible(name)) return false;
  std::string key = platform::CollationKey(name);
  Item& item = store_[order_[index]];
  // The edit dialog refuses a name held elsewhere; were one to arrive, two
  // items would share a key and removing one would lose the other's.
  if (key != item.key && keys_.Contains(key, KeyOf())) return false;
  keys_.Erase(item.key, KeyOf());
  if (journal_) {
    journal_->Record({false, index, item.name});
    journal_->Record({true, index, name});
  }
  PackedReplace(index, 1, name);
  if (order_[index] < packed_.storedCount_) {
    // The edited name is stored anew, at the end.
    packed_.storedAt_[order_[index]] = {packed_.stored_.size(), name.size()};
    packed_.stored_ += name;
  }
  prefix_[index] = KeyPrefix(key);
  item.name = std::move(name);
  item.key = std::move(key);
  keys_.Insert(order_[index], KeyOf());
  return true;
}

void NameList::Remove(int index) {
  if (index < 0 || index >= Count()) return;
  PackedReplace(index, 1, {});
  Item& item = store_[order_[index]];
  if (journal_) journal_->Record({false, index, item.name});
  keys_.Erase(item.key, KeyOf());
  item = Item{};
  order_.erase(order_.begin() + index);
  prefix_.erase(prefix_.begin() + index);
  if (++dead_ > store_.size() / 2) DropDeadItems();
}

void NameList::DropDeadItems() {
  // The stored items move; the names in the list's order stay as they are.
  const bool packed = packedValid_;
  UnpackAll();
  if (packed) {
    packedValid_ = true;
    packed_.ordered_ = order_.size();
  }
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
  if (journal_)
    for (int i = Count(); i-- > 0;) journal_->Record({false, i, ItemAt(i).name});
  UnpackAll();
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
  // First the names stored since the last packing, in the order they are
  // stored, which is memory's. Then every name in the list's order, from
  // those bytes, which lie close together.
  Packed& p = packed_;
  const size_t items = store_.size();
  if (p.storedCount_ == 0) {
    // Packed whole: room for names of a usual length, and more as needed.
    p.stored_.reserve(items * 12);
    p.storedAt_.reserve(items);
  }
  for (; count > 0 && p.storedCount_ < items; --count, ++p.storedCount_) {
    const std::string& name = store_[p.storedCount_].name;
    p.storedAt_.push_back({p.stored_.size(), name.size()});
    p.stored_ += name;
  }
  if (p.storedCount_ < items) return false;
  if (p.ordered_ == 0) {
    p.bytes_.clear();
    p.bytes_.reserve(p.stored_.size());
    p.ends_.assign(1, 0);
    p.ends_.reserve(order_.size() + 1);
  }
  for (; count > 0 && p.ordered_ < order_.size(); --count, ++p.ordered_) {
    const Packed::Span& span = p.storedAt_[order_[p.ordered_]];
    p.bytes_.append(p.stored_, span.begin, span.size);
    p.ends_.push_back(p.bytes_.size());
  }
  packedValid_ = p.ordered_ == order_.size();
  return packedValid_;
}

void NameList::PackedReplace(int index, int count, std::string_view name) {
  if (!packedValid_) {
    // Order the names again from the start: the list's order changes under
    // the names ordered so far.
    Unpack();
    return;
  }
  // A name or two in a list of many: moving the bytes after them costs far
  // less than packing every name again.
  Packed& p = packed_;
  const std::size_t begin = p.ends_[index];
  const std::size_t end = p.ends_[index + count];
  p.bytes_.replace(begin, end - begin, name);
  if (count == 0) {
    p.ends_.insert(p.ends_.begin() + index, begin);
  } else if (name.empty()) {
    p.ends_.erase(p.ends_.begin() + index);
  }
  const std::ptrdiff_t moved =
      static_cast<std::ptrdiff_t>(name.size()) - static_cast<std::ptrdiff_t>(end - begin);
  const int first = name.empty() ? index : index + 1;
  for (auto i = p.ends_.begin() + first; i != p.ends_.end(); ++i) *i += moved;
  p.ordered_ = p.ends_.size() - 1;
}

const NameList::Packed& NameList::Pack() const {
  PackSome(static_cast<size_t>(-1));
  return packed_;
}

}  // namespace gamefiles
