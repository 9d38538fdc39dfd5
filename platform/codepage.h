#pragma once
// Texts from the game's files are bytes in the system code page (Windows: the
// ANSI code page; elsewhere Windows-1252, as the game writes them there too).
// File-system names are in the file system's encoding (UTF-8 off Windows).
#include <string>
#include <string_view>

namespace platform {

std::u16string CodePageToUtf16(std::string_view bytes);
// Characters the code page cannot hold become '?'.
std::string Utf16ToCodePage(std::u16string_view text);

std::u16string FileNameToUtf16(std::string_view bytes);
std::string Utf16ToFileName(std::u16string_view text);

}  // namespace platform
