#include "gamefiles/seennames.h"

#include <cstring>

namespace gamefiles {

namespace {

constexpr unsigned kFirstBits = 10;

}  // namespace

SeenNames::SeenNames()
    : slots_(2 * (std::size_t{1} << kFirstBits), 0), bits_(kFirstBits) {}

bool SeenNames::Insert(const Key& key) {
  std::size_t at = Home(key.hash);
  for (;; at = Next(at)) {
    const std::uint64_t word0 = slots_[2 * at];
    if (word0 == 0) break;  // names are never empty, so held slots never are
    if (word0 != key.word0) continue;
    const std::uint64_t word1 = slots_[2 * at + 1];
    if (key.Inline() ? word1 == key.word1 : LongName(word1) == key.name) {
      return false;
    }
  }
  std::uint64_t word1 = key.word1;
  if (!key.Inline()) {
    word1 = longNames_.size();
    longNames_.push_back(static_cast<char>(key.name.size()));
    longNames_.append(key.name);
  }
  slots_[2 * at] = key.word0;
  slots_[2 * at + 1] = word1;
  if (++count_ * 2 > Capacity()) Grow();
  return true;
}

std::uint64_t SeenNames::HashBytes(std::string_view name) {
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

std::string_view SeenNames::LongName(std::uint64_t place) const {
  const auto length = static_cast<unsigned char>(longNames_[place]);
  return std::string_view(longNames_.data() + place + 1, length);
}

void SeenNames::Grow() {
  std::vector<std::uint64_t> old(slots_.size() * 2, 0);
  old.swap(slots_);
  ++bits_;
  for (std::size_t i = 0; i < old.size(); i += 2) {
    if (old[i] == 0) continue;
    const bool isInline = (old[i] & 0xFF) != 0xFF;
    const std::uint64_t hash = isInline ? InlineHash(old[i], old[i + 1])
                                        : HashBytes(LongName(old[i + 1]));
    std::size_t at = Home(hash);
    while (slots_[2 * at] != 0) at = Next(at);
    slots_[2 * at] = old[i];
    slots_[2 * at + 1] = old[i + 1];
  }
}

}  // namespace gamefiles
