#pragma once
// The name list's set of collation keys: an open-addressing hash table of
// item numbers, so a key is stored once (in its item) and never copied. An
// insert stores an 8-byte slot; when the table would be more than half full
// it first doubles, which allocates and moves slots, not strings (Reserve
// grows it once ahead of a batch). The caller passes `keyOf`, giving the key
// of an item number.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace gamefiles {

class KeyIndex {
 public:
  size_t Size() const { return size_; }

  template <class KeyOf>
  bool Contains(std::string_view key, const KeyOf& keyOf) const {
    return Find(key, Hash(key), keyOf) != kNone;
  }

  // False (nothing changed) when an item with an equal key is held.
  template <class KeyOf>
  bool Insert(uint32_t item, const KeyOf& keyOf) {
    Reserve(size_ + 1);
    const std::string_view key = keyOf(item);
    const uint32_t hash = Hash(key);
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.item == kEmpty) {
        slot = Slot{hash, item};
        ++size_;
        return true;
      }
      if (slot.hash == hash && keyOf(slot.item) == key) return false;
    }
  }

  template <class KeyOf>
  void Erase(std::string_view key, const KeyOf& keyOf) {
    size_t hole = Find(key, Hash(key), keyOf);
    if (hole == kNone) return;
    // Close the gap by moving back later slots of the run whose home lies
    // at or before the hole, so every key stays reachable from its home.
    const size_t mask = slots_.size() - 1;
    for (size_t i = (hole + 1) & mask; slots_[i].item != kEmpty; i = (i + 1) & mask) {
      const size_t home = slots_[i].hash & mask;
      if (((i - home) & mask) >= ((i - hole) & mask)) {
        slots_[hole] = slots_[i];
        hole = i;
      }
    }
    slots_[hole] = Slot{};
    --size_;
  }

  // Item numbers changed (the list dropped its dead items): start afresh.
  void Clear() {
    slots_.clear();
    size_ = 0;
  }

  // Room for `count` keys without growing.
  void Reserve(size_t count) {
    size_t wanted = 16;
    while (wanted < 2 * count) wanted *= 2;  // at most half full
    if (wanted > slots_.size()) Grow(wanted);
  }

 private:
  struct Slot {
    uint32_t hash = 0;
    uint32_t item = kEmpty;
  };
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
  static constexpr size_t kNone = static_cast<size_t>(-1);

  static uint32_t Hash(std::string_view key) {
    return static_cast<uint32_t>(std::hash<std::string_view>{}(key));
  }

  template <class KeyOf>
  size_t Find(std::string_view key, uint32_t hash, const KeyOf& keyOf) const {
    if (slots_.empty()) return kNone;
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.item == kEmpty) return kNone;
      if (slot.hash == hash && keyOf(slot.item) == key) return i;
    }
  }

  void Grow(size_t slotCount) {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(slotCount, Slot{});
    const size_t mask = slotCount - 1;
    for (const Slot& slot : old) {
      if (slot.item == kEmpty) continue;
      size_t i = slot.hash & mask;
      while (slots_[i].item != kEmpty) i = (i + 1) & mask;
      slots_[i] = slot;
    }
  }

  std::vector<Slot> slots_;
  size_t size_ = 0;
};

}  // namespace gamefiles
