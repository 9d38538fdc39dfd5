#pragma once
// The filter over a name list: a name matches when it holds the typed text,
// letter case ignored as the name lists ignore it. Names are bytes in the
// system code page, so the comparison goes byte by byte: each byte stands for
// the first byte that the lists' collation holds equal to it (a and A, é and
// É; é and e differ, as they do in the lists). An empty text matches every
// name.
#include <string>
#include <string_view>

namespace gamefiles {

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

}  // namespace gamefiles
