#pragma once
// Locale-aware comparison of player names ignoring letter case. Names are
// bytes in the system code page.
#include <string>
#include <string_view>

namespace platform {

// The name's collation key: two names are equal ignoring case exactly when
// their keys are equal, and keys compared bytewise order the names as the
// user's locale does. Compute it once per name.
std::string CollationKey(std::string_view name);

// <0, 0 or >0 as the two names compare (ignoring case).
int CompareNames(std::string_view a, std::string_view b);

}  // namespace platform
