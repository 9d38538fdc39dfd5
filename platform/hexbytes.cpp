/*
 * Turns comma-separated hex text into raw bytes: wrapping and blanks are stripped first, then the
 * rest is split at commas, and one bad item discards the whole result.
 */
#include "platform/hexbytes.h"

#include "platform/asciicase.h"

namespace platform {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = ascii::Fold(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::string> DecodeHexBytes(std::string_view text) {
  std::string compact;
  for (char c : text)
    if (!ascii::IsBlank(c) && c != '\\' && c != '\r' && c != '\n') compact += c;
  if (!compact.empty() && compact.back() == ',') compact.pop_back();
  std::string out;
  if (compact.empty()) return out;
  size_t pos = 0;
  for (;;) {
    size_t comma = compact.find(',', pos);
    std::string_view item = std::string_view(compact).substr(
        pos, comma == std::string::npos ? std::string::npos : comma - pos);
    // A leading comma or two in a row make an empty item.
    if (item.empty() || item.size() > 2) return std::nullopt;
    int v = 0;
    for (char d : item) {
      int h = HexDigit(d);
      if (h < 0) return std::nullopt;
      // High digit first: "6c" gives 6 * 16 + 12 = 108.
      v = v * 16 + h;
    }
    out += static_cast<char>(v);
    if (comma == std::string::npos) return out;
    pos = comma + 1;
  }
}

}  // namespace platform
