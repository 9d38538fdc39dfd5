#pragma once
// The only place where bytes become QString and back: texts from the game's
// files are in the system code page; file-system names, and the messages and
// system error words that go with them, are UTF-8 on every system.
#include <QString>

#include <string>
#include <string_view>

#include "platform/codepage.h"

inline QString FromCodePage(std::string_view bytes) {
  std::u16string u = platform::CodePageToUtf16(bytes);
  return QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size()));
}

inline std::string ToCodePage(const QString& text) {
  return platform::Utf16ToCodePage(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<size_t>(text.size())));
}

inline QString FromFileName(std::string_view bytes) {
  std::u16string u = platform::FileNameToUtf16(bytes);
  return QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size()));
}

inline std::string ToFileName(const QString& text) {
  return platform::Utf16ToFileName(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<size_t>(text.size())));
}
