#include "gamefiles/textdecoder.h"

#include <algorithm>

#include "platform/codepage.h"

namespace gamefiles {

namespace {

struct Mark {
  TextEncoding encoding;
  std::string_view bytes;
};

// UTF-32's marks first: the little-endian one begins with UTF-16's.
constexpr Mark kMarks[] = {
    {TextEncoding::Utf32LE, std::string_view("\xFF\xFE\0\0", 4)},
    {TextEncoding::Utf32BE, std::string_view("\0\0\xFE\xFF", 4)},
    {TextEncoding::Utf8, "\xEF\xBB\xBF"},
    {TextEncoding::Utf16LE, "\xFF\xFE"},
    {TextEncoding::Utf16BE, "\xFE\xFF"},
};

constexpr char16_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

void AppendCodePoint(char32_t c, std::u16string& units) {
  if (c < 0x10000) {
    units.push_back(static_cast<char16_t>(c));
  } else {
    c -= 0x10000;
    units.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    units.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

// Each decoder takes the characters of `in` up to one that its end cuts off
// and gives the bytes it used. A sequence the encoding does not allow becomes
// U+FFFD and clears `valid`.

// UTF-8 as Unicode allows it: no overlong forms, no surrogates, nothing past
// U+10FFFF. A bad sequence costs its first byte; decoding goes on after it.
std::size_t DecodeUtf8(std::string_view in, std::u16string& units, bool& valid) {
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  const std::size_t n = in.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char lead = p[i];
    if (lead < 0x80) {
      units.push_back(lead);
      ++i;
      continue;
    }
    std::size_t length = 0;
    char32_t c = 0;
    // The range of the second byte narrows where a form would be overlong,
    // a surrogate or too large.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      c = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      c = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    }
    std::size_t k = 1;
    for (; k < length && i + k < n; ++k) {
      const unsigned char next = p[i + k];
      if (next < low || next > high) break;
      c = (c << 6) | (next & 0x3F);
      low = 0x80;
      high = 0xBF;
    }
    if (length > 0 && k == length) {
      AppendCodePoint(c, units);
      i += length;
    } else if (length > 0 && i + k == n) {
      return i;  // the next piece goes on with it
    } else {
      units.push_back(kReplacement);
      valid = false;
      ++i;
    }
  }
  return n;
}

// UTF-16 unit by unit, as Windows writes it: an unpaired surrogate stays.
std::size_t DecodeUtf16(std::string_view in, bool bigEndian, std::u16string& units) {
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  std::size_t i = 0;
  for (; i + 2 <= in.size(); i += 2) {
    const unsigned first = p[i], second = p[i + 1];
    units.push_back(static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first));
  }
  return i;
}

std::size_t DecodeUtf32(std::string_view in, bool bigEndian, std::u16string& units, bool& valid) {
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  std::size_t i = 0;
  for (; i + 4 <= in.size(); i += 4) {
    char32_t c = 0;
    for (std::size_t k = 0; k < 4; ++k) c = c << 8 | p[i + (bigEndian ? k : 3 - k)];
    if (c > 0x10FFFF) {
      units.push_back(kReplacement);
      valid = false;
    } else {
      AppendCodePoint(c, units);
    }
  }
  return i;
}

}  // namespace

TextDecoder::TextDecoder(std::string_view start) {
  for (const Mark& mark : kMarks) {
    if (start.substr(0, mark.bytes.size()) == mark.bytes) {
      encoding_ = mark.encoding;
      markLeft_ = mark.bytes.size();
      return;
    }
  }
}

bool TextDecoder::Decode(std::string_view piece, std::string& out) {
  const std::size_t skip = std::min(markLeft_, piece.size());
  piece.remove_prefix(skip);
  markLeft_ -= skip;
  if (encoding_ == TextEncoding::CodePage) {
    out.append(piece);
    return piece.find('\0') == std::string_view::npos;
  }
  std::string joined;
  if (!pending_.empty()) {
    joined = std::move(pending_);
    joined.append(piece);
    piece = joined;
  }
  bool valid = true;
  std::size_t used = 0;
  switch (encoding_) {
    case TextEncoding::Utf8:
      used = DecodeUtf8(piece, units_, valid);
      break;
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE:
      used = DecodeUtf16(piece, encoding_ == TextEncoding::Utf16BE, units_);
      break;
    case TextEncoding::Utf32LE:
    case TextEncoding::Utf32BE:
      used = DecodeUtf32(piece, encoding_ == TextEncoding::Utf32BE, units_, valid);
      break;
    case TextEncoding::CodePage:
      break;
  }
  pending_.assign(piece.substr(used));
  Emit(out, false);
  return valid;
}

void TextDecoder::Finish(std::string& out) {
  pending_.clear();
  Emit(out, true);
}

void TextDecoder::Emit(std::string& out, bool last) {
  std::size_t count = units_.size();
  if (!last && count > 0 && IsHighSurrogate(units_[count - 1])) --count;
  out += platform::Utf16ToCodePage(std::u16string_view(units_).substr(0, count));
  units_.erase(0, count);
}

std::optional<std::string> TextOfBytes(std::string_view bytes) {
  TextDecoder decoder(bytes);
  std::string text;
  if (!decoder.Decode(bytes, text)) return std::nullopt;
  decoder.Finish(text);
  return text;
}

}  // namespace gamefiles
