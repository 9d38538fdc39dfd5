#pragma once
// A name list: player names in ascending locale order ignoring case, each name
// at most once ignoring case, stored untrimmed with its own letter case.
// A stored name keeps the collation key computed when it came in, so sorting
// and uniqueness never compute a held name's key again; a look-up computes
// the key of the name it is given. An edit leaves the new name at the old
// place, so the list can be out of order until it is next loaded: uniqueness
// never depends on the order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <deque>
#include <vector>

#include "gamefiles/keyindex.h"

namespace gamefiles {

class ListChange;

// A name may not hold a line break or NUL: written into a list file it would
// change the file's structure.
bool IsAcceptableName(std::string_view name);

class NameList {
 public:
  int Count() const { return static_cast<int>(order_.size()); }
  const std::string& At(int index) const { return store_[order_[index]].name; }

  // Index of the first name equal to `name` ignoring case, or -1.
  int IndexOf(std::string_view name) const;
  bool Contains(std::string_view name) const;

  // Where Add would insert a name of this collation key (a binary search
  // over the shown order).
  int InsertionPoint(std::string_view key) const;

  // What Add would do with a name: the index it would take, or -1 when the
  // name would not be added (empty, not acceptable, or held already). The
  // key comes along so that the add need not compute it again.
  struct Placement {
    int index = -1;
    std::string key;
  };
  Placement PlaceOf(std::string_view name) const;

  // Adds the name at its sorted place unless the list holds it (or it is
  // empty or not acceptable). Gives the new index, or -1 when nothing was
  // added.
  int Add(std::string name);

  // Adds the name where PlaceOf placed it; the list must not have changed in
  // between. Gives the placement's index.
  int Insert(Placement place, std::string name);

  // Adds many names in one merge; names already held, repeated or not
  // acceptable are skipped. Gives how many were added. The list must be in
  // order for the merge to keep it so (it is after every load).
  size_t AddMany(std::vector<std::string> names);

  // Puts the name in at the index without re-sorting (a removal taken
  // back). Gives the index, or -1 when nothing was added (empty, not
  // acceptable, held already, or the index outside the list).
  int InsertAt(int index, std::string name);

  // Puts the name at the index without re-sorting. False, and nothing
  // changed, when the name is empty, not acceptable or held at another index.
  bool Replace(int index, std::string name);
  void Remove(int index);
  void Clear();

  std::vector<std::string> Names() const;

  // Every change from now on is added to `change` as it is made (none for
  // nullptr): what a command did, kept without a copy of the list.
  void RecordInto(ListChange* change) { journal_ = change; }

  // The names packed one after another, for a look at many of them at a
  // time (a filter): several times faster on a large list than At, whose
  // names lie far apart in memory. Made after a change, in one pass over
  // memory that may be taken a part at a time; valid until the list next
  // changes.
  class Packed {
   public:
    std::string_view At(int index) const {
      return std::string_view(bytes_.data() + ends_[index], ends_[index + 1] - ends_[index]);
    }

   private:
    friend class NameList;
    std::string bytes_;          // the names in the list's order
    std::vector<size_t> ends_;   // where each begins, and where the last ends
    // The names in the order they are stored, and where each lies: kept
    // across adds, removals and edits, which leave the other names where
    // they are, so that packing again copies only the names added (an
    // edited name is added at the end).
    struct Span {
      size_t begin;
      size_t size;
    };
    std::string stored_;
    std::vector<Span> storedAt_;  // by stored item
    size_t storedCount_ = 0;      // stored items whose names are in stored_
    size_t ordered_ = 0;      // names put in the list's order so far
  };
  // Packs up to `count` more names; true once they are all packed.
  bool PackSome(size_t count) const;
  const Packed& Pack() const;

 private:
  struct Item {
    std::string name;
    std::string key;
  };
  // The items stay where they were stored; the shown order is a list of
  // their places, so an insert moves small numbers, not names. Beside each
  // place stands the first 8 bytes of its key: most comparisons end there,
  // without a visit to the item.
  const Item& ItemAt(int index) const { return store_[order_[index]]; }
  bool KeyBefore(uint64_t prefixA, const std::string& keyA, uint64_t prefixB,
                 const std::string& keyB) const;
  void DropDeadItems();

  auto KeyOf() const {
    return [this](uint32_t at) { return std::string_view(store_[at].key); };
  }

  std::deque<Item> store_;
  std::vector<uint32_t> order_;
  std::vector<uint64_t> prefix_;
  size_t dead_ = 0;  // stored items no longer shown
  KeyIndex keys_;
  // The packed names at [index, index + count) become `name` (none when
  // empty, which no list holds): edited in place while the names are
  // packed, else put in order again.
  void PackedReplace(int index, int count, std::string_view name);
  // A batch was merged in while the names were packed: the new names at
  // `placed` (list indexes, from the last to the first) are packed in place.
  void PackMerged(const std::vector<size_t>& placed);
  // The list's order changes: the names are put in order again.
  void Unpack() {
    packedValid_ = false;
    packed_.ordered_ = 0;
  }
  // Stored names change or move: they are all packed again.
  void UnpackAll() {
    Unpack();
    packed_.stored_.clear();
    packed_.storedAt_.clear();
    packed_.storedCount_ = 0;
  }

  mutable Packed packed_;
  mutable bool packedValid_ = false;
  ListChange* journal_ = nullptr;
};

}  // namespace gamefiles
