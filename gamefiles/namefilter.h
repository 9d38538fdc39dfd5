#pragma once
// The filter over a name list: a name matches when it holds the typed text,
// letter case ignored as the name lists ignore it. Names are bytes in the
// system code page, so the comparison goes byte by byte: each byte stands for
// the first byte that the lists' collation holds equal to it (a and A, é and
// É; é and e differ, as they do in the lists). An empty text matches every
// name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gamefiles {

class NameList;

class NameFilter {
 public:
  NameFilter();
  explicit NameFilter(std::string_view text);

  bool Empty() const { return folded_.empty(); }
  bool Matches(std::string_view name) const;
  // Whether every name this filter matches is matched by `wider` too (its
  // text stands inside this one's), so that only those need a look.
  bool Narrows(const NameFilter& wider) const;

 private:
  const unsigned char* fold_;  // each byte's stand-in
  std::string folded_;         // the text, each byte replaced by its stand-in
};

// A filter applied to a name list a part at a time, so that a window can
// answer its events in between. It reads the names packed
// (NameList::PackSome). The list must not change while a pass runs.
class FilterPass {
 public:
  // Over every name of `list`, or over the names at `among` (list indexes,
  // ascending) only: those a wider filter let through.
  FilterPass(const NameList& list, NameFilter filter, const std::vector<int>* among = nullptr);
  // A pass for a filter that narrows this one's, which takes over from it:
  // it looks again at the names found so far and goes on with the rest.
  FilterPass Narrowed(NameFilter narrower) const;

  const NameFilter& Filter() const { return filter_; }
  // Looks at up to `count` more names; true once it has looked at all.
  bool Step(size_t count);
  // The list indexes of the names that match, ascending (after the last
  // Step).
  const std::vector<int>& Found() const { return found_; }

 private:
  const NameList* list_;
  NameFilter filter_;
  bool all_;                 // every name, in order
  std::vector<int> among_;   // else these, ascending
  size_t next_ = 0;          // the next of them to look at
  std::vector<int> found_;
};

}  // namespace gamefiles
