#pragma once
// Character entries: "server_Name" for one character, "server: All Characters"
// for every character of a server. An entry is a server entry exactly when it
// contains ':'.
#include <string>
#include <string_view>

namespace tarn {

inline constexpr std::string_view kAllCharacters = ": All Characters";

std::string TextBefore(std::string_view text, std::string_view sep);
// After the first sep, one blank right after it skipped, at most 255 chars.
std::string TextAfter(std::string_view text, std::string_view sep);

std::string ServerOfEntry(std::string_view entry);
std::string CharacterOfEntry(std::string_view entry);
// Whether both entries name the same server: the codes compare equal
// ignoring letter case, as the selector's server entries are made (one for
// "zeta" and "Zeta" alike).
bool SameServer(std::string_view a, std::string_view b);
bool IsServerEntry(std::string_view entry);

// The one rule by which texts are read as numbers: optional leading blanks,
// then an optional sign and decimal digits within +-2147483647, or "$" and
// hexadecimal digits fitting 32 bits (taken as signed). Anything else is 0.
int ReadInteger(std::string_view text);

// The value when it is 1 or more, otherwise 1.
int AtLeastOne(int value);

}  // namespace tarn
