#pragma once
// Bytes written as hex in registry text files, ours (REGEDIT4) and Wine's:
//
//   "Notes"=hex(1):6c,69,6e,65,0d,0a,00
//
// two hex digits a byte, separated by commas; a long value goes on over
// lines that end in a backslash.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The value of a hex digit (either case), -1 for any other character.
int HexDigit(char c);

// The bytes of `text`, everything after the type's colon up to the end of
// the value's last line; blanks, line ends, the backslashes that wrap lines
// and one comma at the end are ignored. Nothing when an item is not one or
// two hex digits.
std::optional<std::string> DecodeHexBytes(std::string_view text);

}  // namespace platform
