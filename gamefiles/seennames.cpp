/*
 * An open-addressed hash table of names with linear probing. Place and Find start at the slot that
 * the hash's top bits give and step on until they meet the name or a free slot; Place fills that
 * free slot and has Grow double the table once it is more than half full. Names too long for a
 * slot lie in longNames_, and the slot holds their place there. Names are not removed, so a free
 * slot proves that a name is absent.
 */
#include "gamefiles/seennames.h"

#include <algorithm>
#include <cstring>

namespace gamefiles {

namespace {

constexpr unsigned kFirstBits = 10;

}  // namespace

template <std::size_t kValues>
NameTable<kValues>::NameTable()
    : slots_(kStride * (std::size_t{1} << kFirstBits), 0), bits_(kFirstBits) {}

template <std::size_t kValues>
std::size_t NameTable<kValues>::Place(const Key& key, bool& added) {
  std::size_t at = Home(key.hash);
  for (;; at = Next(at)) {
    const std::uint64_t word0 = slots_[kStride * at];
    if (word0 == 0) break;  // names are never empty, so held slots never are
    // A cheap first test: the length and first bytes, or a long name's hash tag. Equal tags do not
    // prove equal long names, hence the full comparison below.
    if (word0 != key.word0) continue;
    const std::uint64_t word1 = slots_[kStride * at + 1];
    if (key.Inline() ? word1 == key.word1 : LongName(word1) == key.name) {
      added = false;
      return at;
    }
  }
  std::uint64_t word1 = key.word1;
  if (!key.Inline()) {
    word1 = longNames_.size();
    longNames_.push_back(static_cast<char>(key.name.size()));
    longNames_.append(key.name);
  }
  slots_[kStride * at] = key.word0;
  slots_[kStride * at + 1] = word1;
  added = true;
  // At 1024 slots the 513th name makes the table grow (1026 > 1024). The half left free is what
  // ends the probing loops.
  if (++count_ * 2 > Capacity()) {
    // The name's slot moves: find it again.
    Grow();
    // A long name's word1 is its own place in longNames_, so the two words suffice to tell the
    // slot.
    for (at = Home(key.hash); slots_[kStride * at] != key.word0 ||
                              slots_[kStride * at + 1] != word1;
         at = Next(at)) {
    }
  }
  return at;
}

template <std::size_t kValues>
const std::uint64_t* NameTable<kValues>::Find(const Key& key) const {
  for (std::size_t at = Home(key.hash);; at = Next(at)) {
    const std::uint64_t word0 = slots_[kStride * at];
    if (word0 == 0) return nullptr;
    if (word0 != key.word0) continue;
    const std::uint64_t word1 = slots_[kStride * at + 1];
    if (key.Inline() ? word1 == key.word1 : LongName(word1) == key.name)
      return &slots_[kStride * at + 2];
  }
}

template <std::size_t kValues>
void NameTable<kValues>::NameIn(std::size_t at, std::string& name) const {
  const std::uint64_t word0 = slots_[at];
  const std::uint64_t word1 = slots_[at + 1];
  if ((word0 & 0xFF) == 0xFF) {
    name = LongName(word1);
    return;
  }
  // The inverse of KeyOf: the head's bytes, and the tail's for the rest.
  const std::size_t n = word0 & 0xFF;
  const std::uint64_t head = word0 >> 8;
  name.resize(n);
  char* p = name.data();
  if (n >= 8) {
    // KeyOf kept the head's first 7 bytes only (the length took the 8th
    // place); the tail holds the last 8, which cover the rest.
    for (std::size_t i = 0; i < 7; ++i) p[i] = static_cast<char>(head >> (8 * i));
    // With 15 bytes the head gives bytes 0 to 6 and the tail 7 to 14.
    std::memcpy(p + n - 8, &word1, 8);
  } else if (n >= 4) {
    for (std::size_t i = 0; i < 4; ++i) p[i] = static_cast<char>(head >> (8 * i));
    const auto tail = static_cast<std::uint32_t>(word1);
    std::memcpy(p + n - 4, &tail, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<char>(head >> (8 * i));
  }
}

template <std::size_t kValues>
std::uint64_t NameTable<kValues>::HashBytes(std::string_view name) {
  std::uint64_t h = name.size();
  const char* p = name.data();
  std::size_t n = name.size();
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
  std::uint64_t last = 0;
  std::memcpy(&last, p, n);
  return InlineHash(h, last);
}

template <std::size_t kValues>
std::string_view NameTable<kValues>::LongName(std::uint64_t place) const {
  const auto length = static_cast<unsigned char>(longNames_[place]);
  return std::string_view(longNames_.data() + place + 1, length);
}

template <std::size_t kValues>
void NameTable<kValues>::Grow() {
  std::vector<std::uint64_t> old(slots_.size() * 2, 0);
  old.swap(slots_);
  ++bits_;
  for (std::size_t i = 0; i < old.size(); i += kStride) {
    if (old[i] == 0) continue;
    // Slots do not store the hash. A long name's has to come from its bytes again, since word0
    // lost the top 8 bits that Home needs.
    const bool isInline = (old[i] & 0xFF) != 0xFF;
    const std::uint64_t hash = isInline ? InlineHash(old[i], old[i + 1])
                                        : HashBytes(LongName(old[i + 1]));
    std::size_t at = Home(hash);
    while (slots_[kStride * at] != 0) at = Next(at);
    std::copy(old.begin() + i, old.begin() + i + kStride, slots_.begin() + kStride * at);
  }
}

// The members above are defined in this file, so another kValues needs its own line here to link.
template class NameTable<0>;
template class NameTable<2>;

}  // namespace gamefiles
