// Conversions with the system's ANSI code page, for the game's texts, and
// with UTF-8, for file names (which reach the system through its "W"
// functions).
#include <windows.h>

#include <climits>
#include <string>

#include "platform/codepage.h"
#include "platform/error.h"

namespace platform {
namespace {

int Length(size_t size) {
  if (size > static_cast<size_t>(INT_MAX)) throw PlatformError("Text too long");
  return static_cast<int>(size);
}

std::u16string ToUtf16(std::string_view bytes, UINT codePage) {
  if (bytes.empty()) return {};
  const int n = Length(bytes.size());
  int needed = MultiByteToWideChar(codePage, 0, bytes.data(), n, nullptr, 0);
  if (needed <= 0) return {};
  std::u16string out(static_cast<size_t>(needed), u'\0');
  needed = MultiByteToWideChar(codePage, 0, bytes.data(), n,
                               reinterpret_cast<wchar_t*>(out.data()), needed);
  out.resize(needed > 0 ? static_cast<size_t>(needed) : 0);
  return out;
}

std::string FromUtf16(std::u16string_view text) {
  if (text.empty()) return {};
  const int n = Length(text.size());
  const auto* src = reinterpret_cast<const wchar_t*>(text.data());
  // No best fit: a character the code page lacks becomes '?', never a
  // look-alike letter that would make another name.
  // (A system set to UTF-8 as its ANSI code page holds every character and
  // takes neither the flag nor a default character.)
  const bool utf8 = GetACP() == CP_UTF8;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* fallback = utf8 ? nullptr : "?";
  int needed = WideCharToMultiByte(CP_ACP, flags, src, n, nullptr, 0, fallback, nullptr);
  if (needed <= 0) return {};
  std::string out(static_cast<size_t>(needed), '\0');
  needed = WideCharToMultiByte(CP_ACP, flags, src, n, out.data(), needed, fallback, nullptr);
  out.resize(needed > 0 ? static_cast<size_t>(needed) : 0);
  return out;
}

}  // namespace

std::u16string CodePageToUtf16(std::string_view bytes) { return ToUtf16(bytes, CP_ACP); }
std::string Utf16ToCodePage(std::u16string_view text) { return FromUtf16(text); }

std::u16string FileNameToUtf16(std::string_view bytes) { return ToUtf16(bytes, CP_UTF8); }

std::string Utf16ToFileName(std::u16string_view text) {
  if (text.empty()) return {};
  const int n = Length(text.size());
  const auto* src = reinterpret_cast<const wchar_t*>(text.data());
  int needed = WideCharToMultiByte(CP_UTF8, 0, src, n, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::string out(static_cast<size_t>(needed), '\0');
  needed = WideCharToMultiByte(CP_UTF8, 0, src, n, out.data(), needed, nullptr, nullptr);
  out.resize(needed > 0 ? static_cast<size_t>(needed) : 0);
  return out;
}

}  // namespace platform
