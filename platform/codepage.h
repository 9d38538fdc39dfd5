#pragma once
// Texts from the game's files are bytes in the system code page (Windows: the
// ANSI code page; elsewhere Windows-1252, as the game writes them there too).
// File-system names and paths are UTF-8 on every system: Windows reaches
// them through its wide-character functions (platform/widepath.h), so a
// folder named in a script the code page lacks still works.
#include <string>
#include <string_view>

namespace platform {

std::u16string CodePageToUtf16(std::string_view bytes);
// Characters the code page cannot hold become '?'.
std::string Utf16ToCodePage(std::u16string_view text);

// Malformed UTF-8 and lone surrogates become U+FFFD.
std::u16string FileNameToUtf16(std::string_view bytes);
std::string Utf16ToFileName(std::u16string_view text);

}  // namespace platform
