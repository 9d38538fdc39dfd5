// Windows-1252 and UTF-8 conversions for systems without the Windows code
// page functions. Game files are written by a Windows program, so their bytes
// are Windows-1252 here too (one small table); file names are UTF-8,
// converted by ICU.
#include "platform/codepage.h"

#include <unicode/ustring.h>
#include <unicode/utypes.h>

#include <cstdint>

#include "platform/error.h"

namespace platform {
namespace {

// 0x80..0x9F as Windows maps them. The five bytes Windows leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same value,
// which is what Windows' own round trip does, so every byte survives.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char ByteOf(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == c) return static_cast<char>(0x80 + i);
  return '?';
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// ICU counts in 32-bit lengths.
int32_t Length(size_t size) {
  if (size > static_cast<size_t>(INT32_MAX)) throw PlatformError("Text too long");
  return static_cast<int32_t>(size);
}

constexpr UChar32 kReplacement = 0xFFFD;

// One of ICU's UTF-8 conversions into a buffer of `capacity` units, with
// U+FFFD for what cannot convert.
template <class Out, class In, class Convert>
Out Converted(In in, size_t capacity, Convert convert) {
  if (in.empty()) return {};
  Out out(capacity, typename Out::value_type{});
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  convert(out.data(), Length(out.size()), &length, in.data(), Length(in.size()), kReplacement,
          nullptr, &status);
  if (U_FAILURE(status)) throw PlatformError(u_errorName(status));
  out.resize(static_cast<size_t>(length));
  return out;
}

}  // namespace

std::u16string CodePageToUtf16(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    auto b = static_cast<unsigned char>(ch);
    out += (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : static_cast<char16_t>(b);
  }
  return out;
}

std::string Utf16ToCodePage(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    // A surrogate pair is one character, and none of them is in the code page.
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
      ++i;
    out += ByteOf(c);
  }
  return out;
}

// Malformed sequences become U+FFFD, one per maximal ill-formed part (the
// rule of the Unicode standard, which ICU and browsers follow), so a name
// that is not valid UTF-8 still converts and shows where it went wrong.
std::u16string FileNameToUtf16(std::string_view bytes) {
  // No UTF-8 sequence gives more UTF-16 units than it has bytes.
  return Converted<std::u16string>(bytes, bytes.size(), u_strFromUTF8WithSub);
}

// A lone surrogate has no UTF-8 form: it becomes U+FFFD.
std::string Utf16ToFileName(std::u16string_view text) {
  // At most 3 bytes a unit: a pair of units gives 4, U+FFFD 3.
  return Converted<std::string>(text, 3 * text.size(), u_strToUTF8WithSub);
}

}  // namespace platform
