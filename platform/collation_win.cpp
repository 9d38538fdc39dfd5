// Name collation by the system: the user's default locale, letter case
// ignored. Keys are the system's sort keys, made for bytewise comparison.
#include <windows.h>

#include <climits>
#include <string>

#include "platform/collation.h"
#include "platform/error.h"

namespace platform {
namespace {

constexpr DWORD kFlags = NORM_IGNORECASE;

int Length(std::string_view s) {
  if (s.size() > static_cast<size_t>(INT_MAX)) throw PlatformError("Name too long");
  return static_cast<int>(s.size());
}

}  // namespace

std::string CollationKey(std::string_view name) {
  // A length of 0 is refused; the empty name goes as a terminated text, so
  // its key has the same frame as the key of a name of ignored characters.
  const char* source = name.empty() ? "" : name.data();
  const int length = name.empty() ? -1 : Length(name);
  int needed =
      LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | kFlags, source, length, nullptr, 0);
  if (needed <= 0) throw PlatformError("Cannot compute a collation key");
  std::string key(static_cast<size_t>(needed), '\0');
  needed = LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | kFlags, source, length,
                        key.data(), needed);
  if (needed <= 0) throw PlatformError("Cannot compute a collation key");
  key.resize(static_cast<size_t>(needed));
  // The key ends with a zero byte that adds nothing to the order.
  if (!key.empty() && key.back() == '\0') key.pop_back();
  return key;
}

int CompareNames(std::string_view a, std::string_view b) {
  // An empty view may carry no pointer at all.
  int r = CompareStringA(LOCALE_USER_DEFAULT, kFlags, a.empty() ? "" : a.data(), Length(a),
                         b.empty() ? "" : b.data(), Length(b));
  if (r == 0) throw PlatformError("Cannot compare names");
  return r == CSTR_LESS_THAN ? -1 : r == CSTR_GREATER_THAN ? 1 : 0;
}

}  // namespace platform
