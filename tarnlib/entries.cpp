/*
 * Splits character entries into server and character, and reads numbers from text. The entry
 * functions cut at the first ':' when there is one and at the first '_' otherwise, so both halves
 * of an entry agree on the place. Failure has no signal of its own: a text without the separator
 * comes back whole, and an unreadable number is 0, just like a real "0".
 */
#include "tarnlib/entries.h"

#include <cstdint>

#include "platform/collation.h"
#include "tarnlib/cut.h"

namespace tarn {

std::string TextBefore(std::string_view text, std::string_view sep) {
  // An empty separator counts as not found; find would match it at position 0.
  std::size_t p = sep.empty() ? std::string_view::npos : text.find(sep);
  if (p == std::string_view::npos) return std::string(text);
  return std::string(text.substr(0, p));
}

std::string TextAfter(std::string_view text, std::string_view sep) {
  std::size_t p = sep.empty() ? std::string_view::npos : text.find(sep);
  // Uncut, however long: kMaxCut applies only after a separator was found.
  if (p == std::string_view::npos) return std::string(text);
  std::size_t from = p + sep.size();
  // "zeta_ Soandso" names Soandso: one blank after the separator is dropped.
  if (from < text.size() && text[from] == ' ') ++from;
  return std::string(text.substr(from, kMaxCut));
}

bool IsServerEntry(std::string_view entry) {
  return entry.find(':') != std::string_view::npos;
}

std::string ServerOfEntry(std::string_view entry) {
  return IsServerEntry(entry) ? TextBefore(entry, ":") : TextBefore(entry, "_");
}

std::string CharacterOfEntry(std::string_view entry) {
  return IsServerEntry(entry) ? TextAfter(entry, ":") : TextAfter(entry, "_");
}

bool SameServer(std::string_view a, std::string_view b) {
  return platform::CompareNames(ServerOfEntry(a), ServerOfEntry(b)) == 0;
}

int ReadInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i == text.size()) return 0;

  if (text[i] == '$') {
    ++i;
    if (i == text.size()) return 0;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
      char c = text[i];
      int digit;
      if (c >= '0' && c <= '9')
        digit = c - '0';
      else if (c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
      else
        return 0;
      // The limit is checked after every digit, so value stays below 2^36 here and a long run of
      // digits cannot wrap the 64 bits.
      value = value * 16 + static_cast<std::uint64_t>(digit);
      if (value > 0xFFFFFFFFu) return 0;
    }
    // Eight hex digits give the whole 32 bits: "$FFFFFFFF" is -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  }

  bool negative = false;
  if (text[i] == '+' || text[i] == '-') {
    negative = text[i] == '-';
    ++i;
  }
  // A sign alone is 0, and so is "+-5", as only one sign is skipped.
  if (i == text.size()) return 0;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
    // The range is symmetric: -2147483648 does not read either.
    if (value > 2147483647) return 0;
  }
  return static_cast<int>(negative ? -value : value);
}

int AtLeastOne(int value) { return value >= 1 ? value : 1; }

}  // namespace tarn
