#pragma once
// The raw names one scan has already reported. A who-listing line is far more
// often a repeat than a new name, so the test must be cheap: an
// open-addressed table of slots that hold short names whole (player names are
// short), so that a look-up touches one cache line. `kValues` words of the
// caller's beside each name (0: a set of names, 16-byte slots; 2: 32-byte
// slots, still one cache line each).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace gamefiles {

// A name made ready for a table, the same for tables of any kValues.
struct NameKey {
  std::string_view name;
  std::uint64_t hash;
  // A name of up to 15 bytes is held in the slot itself: its length in the
  // low byte and its bytes. A longer one holds 0xFF and a hash tag here.
  std::uint64_t word0;
  std::uint64_t word1;
  bool Inline() const { return (word0 & 0xFF) != 0xFF; }
};

template <std::size_t kValues>
class NameTable {
 public:
  NameTable();

  using Key = NameKey;
  // `name` is not empty and at most 255 bytes long.
  static Key KeyOf(std::string_view name);

  // Fetches the key's slot into the cache ahead of Insert.
  void Prefetch([[maybe_unused]] const Key& key) const {
#if defined(__GNUC__)
    __builtin_prefetch(&slots_[kStride * Home(key.hash)]);
#endif
  }

  // True when the name was not there before (it is then added).
  bool Insert(const Key& key) {
    bool added;
    Place(key, added);
    return added;
  }
  // The name's values (zero when it was just added); valid until the next
  // insertion.
  std::uint64_t* Values(const Key& key, bool& added) {
    return &slots_[kStride * Place(key, added) + 2];
  }

  // The name's values, or null when it is not held.
  const std::uint64_t* Find(const Key& key) const;

  std::size_t size() const { return count_; }
  // Calls `each(key, values)` for every name held, in no particular order;
  // `key.name` is valid only during the call.
  template <class Each>
  void ForEachKey(Each&& each) const {
    std::string name;
    for (std::size_t at = 0; at < slots_.size(); at += kStride) {
      const std::uint64_t word0 = slots_[at];
      if (word0 == 0) continue;
      const std::uint64_t word1 = slots_[at + 1];
      const bool isInline = (word0 & 0xFF) != 0xFF;
      const std::string_view longName = isInline ? std::string_view() : LongName(word1);
      const std::uint64_t hash = isInline ? InlineHash(word0, word1) : HashBytes(longName);
      if (isInline) NameIn(at, name);
      each(Key{isInline ? std::string_view(name) : longName, hash, word0, isInline ? word1 : 0},
           &slots_[at + 2]);
    }
  }

 private:
  static constexpr std::size_t kInlineLength = 15;
  static constexpr std::size_t kStride = 2 + kValues;

  std::size_t Place(const Key& key, bool& added);
  void NameIn(std::size_t at, std::string& name) const;

  // Multiplicative hashing: the table takes the top bits of the product,
  // which depend on every bit of the name's words.
  static std::uint64_t InlineHash(std::uint64_t word0, std::uint64_t word1) {
    return (word0 ^ (word1 * 0xC4CEB9FE1A85EC53ull)) * 0x9E3779B97F4A7C15ull;
  }
  static std::uint64_t HashBytes(std::string_view name);
  std::size_t Capacity() const { return slots_.size() / kStride; }
  std::size_t Home(std::uint64_t hash) const {
    return static_cast<std::size_t>(hash >> (64 - bits_));
  }
  std::size_t Next(std::size_t at) const { return (at + 1) & (Capacity() - 1); }
  std::string_view LongName(std::uint64_t place) const;
  void Grow();

  // kStride words per slot: the name's two, then the values; a slot whose
  // first word is 0 is free.
  std::vector<std::uint64_t> slots_;
  unsigned bits_;                     // the table has 2^bits_ slots
  std::string longNames_;  // names longer than a slot: a length byte, the bytes
  std::size_t count_ = 0;
};

using SeenNames = NameTable<0>;
extern template class NameTable<0>;
extern template class NameTable<2>;

// Called for every who-listing line, so the compiler may inline it there.
template <std::size_t kValues>
inline NameKey NameTable<kValues>::KeyOf(std::string_view name) {
  Key key{name, 0, 0, 0};
  const std::size_t n = name.size();
  const char* p = name.data();
  if (n <= kInlineLength) {
    // The length in the low byte, then the bytes: two loads that may
    // overlap cover every byte, and with the length they tell names apart.
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    if (n >= 8) {
      std::memcpy(&head, p, 8);
      std::memcpy(&tail, p + n - 8, 8);
    } else if (n >= 4) {
      std::uint32_t h, t;
      std::memcpy(&h, p, 4);
      std::memcpy(&t, p + n - 4, 4);
      head = h;
      tail = t;
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        head |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
      }
    }
    key.word0 = (head << 8) | n;
    key.word1 = tail;
    key.hash = InlineHash(key.word0, key.word1);
  } else {
    key.hash = HashBytes(name);
    key.word0 = (key.hash << 8) | 0xFF;
  }
  return key;
}

}  // namespace gamefiles
