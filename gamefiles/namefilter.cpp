#include "gamefiles/namefilter.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <utility>

#include "gamefiles/namelist.h"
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

FilterPass::FilterPass(const NameList& list, NameFilter filter, const std::vector<int>* among)
    : list_(&list), filter_(std::move(filter)), all_(among == nullptr) {
  if (among) among_ = *among;
}

FilterPass FilterPass::Narrowed(NameFilter narrower) const {
  FilterPass pass(*list_, std::move(narrower));
  // The names found lie before those not looked at yet: together, ascending.
  pass.all_ = false;
  pass.among_ = found_;
  if (all_) {
    for (size_t i = next_; i < static_cast<size_t>(list_->Count()); ++i)
      pass.among_.push_back(static_cast<int>(i));
  } else {
    pass.among_.insert(pass.among_.end(), among_.begin() + static_cast<std::ptrdiff_t>(next_),
                       among_.end());
  }
  return pass;
}

bool FilterPass::Step(size_t count) {
  // The names are read packed, which after a change of the list takes a
  // pass over them first, a part at a time as well.
  if (!list_->PackSome(count)) return false;
  const NameList::Packed& names = list_->Pack();
  const size_t total = all_ ? static_cast<size_t>(list_->Count()) : among_.size();
  const size_t end = std::min(total, next_ + std::min(count, total - next_));
  for (; next_ < end; ++next_) {
    const int index = all_ ? static_cast<int>(next_) : among_[next_];
    if (filter_.Matches(names.At(index))) found_.push_back(index);
  }
  return next_ == total;
}

}  // namespace gamefiles
