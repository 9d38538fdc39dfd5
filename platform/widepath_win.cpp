#include "platform/widepath.h"

#include "platform/codepage.h"

namespace platform {

// wchar_t is UTF-16 on Windows: the conversions of file names serve.
std::wstring WidePath(std::string_view path) {
  const std::u16string text = FileNameToUtf16(path);
  return std::wstring(text.begin(), text.end());
}

std::string PathFromWide(std::wstring_view path) {
  return Utf16ToFileName(
      std::u16string_view(reinterpret_cast<const char16_t*>(path.data()), path.size()));
}

}  // namespace platform
