#pragma once
// The text of a Wine prefix's registry (system.reg), read for the game
// installer's entry. Compiled off Windows only (wineregistry_posix.cpp).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarn::wine {

// The string value `name` of the key `keyPath` ("Software\\...", relative
// to HKEY_LOCAL_MACHINE) in the text of a Wine system.reg. Nothing when the
// text is not such a file or the key or value is missing, is not a string or
// is cut off. Key and value names match ignoring case.
std::optional<std::string> ReadRegistryString(std::string_view systemReg,
                                              std::string_view keyPath,
                                              std::string_view name);

// The same for each of `keys`, in one pass over the text.
std::vector<std::optional<std::string>> ReadRegistryStrings(
    std::string_view systemReg, const std::vector<std::string_view>& keys,
    std::string_view name);

// True when the system.reg text is that of a 64-bit prefix (#arch=win64).
bool Is64BitRegistry(std::string_view systemReg);

}  // namespace tarn::wine
