#include "gamefiles/namefilter.h"

#include <array>
#include <map>

#include "platform/collation.h"

namespace gamefiles {

namespace {

using Fold = std::array<unsigned char, 256>;

// Each byte's stand-in: the first byte whose collation key is its key. A byte
// the collation ignores altogether (its key is the empty text's) stands for
// itself only. Made once, on the first filter.
Fold MakeFold() {
  Fold fold{};
  const std::string ignored = platform::CollationKey("");
  std::map<std::string, unsigned char> first;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    fold[byte] = byte;
    if (byte == 0) continue;  // no name holds a NUL
    const std::string key = platform::CollationKey(std::string(1, static_cast<char>(byte)));
    if (key == ignored) continue;
    fold[byte] = first.emplace(key, byte).first->second;
  }
  return fold;
}

const unsigned char* TheFold() {
  static const Fold fold = MakeFold();
  return fold.data();
}

}  // namespace

NameFilter::NameFilter() : fold_(nullptr) {}

NameFilter::NameFilter(std::string_view text) : fold_(text.empty() ? nullptr : TheFold()) {
  folded_.reserve(text.size());
  for (const char c : text) folded_ += static_cast<char>(fold_[static_cast<unsigned char>(c)]);
}

bool NameFilter::Matches(std::string_view name) const {
  const std::size_t m = folded_.size();
  if (m == 0) return true;
  if (name.size() < m) return false;
  const auto* text = reinterpret_cast<const unsigned char*>(folded_.data());
  const auto* p = reinterpret_cast<const unsigned char*>(name.data());
  for (std::size_t i = 0; i + m <= name.size(); ++i) {
    if (fold_[p[i]] != text[0]) continue;
    std::size_t k = 1;
    while (k < m && fold_[p[i + k]] == text[k]) ++k;
    if (k == m) return true;
  }
  return false;
}

bool NameFilter::Narrows(const NameFilter& wider) const {
  return folded_.find(wider.folded_) != std::string::npos;
}

}  // namespace gamefiles
