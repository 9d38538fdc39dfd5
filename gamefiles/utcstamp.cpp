/*
 * Clamps a count of seconds since 1970 and prints its UTC calendar fields zero-padded, so each
 * stamp is 19 characters long.
 */
#include "gamefiles/utcstamp.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace gamefiles {

std::string UtcStamp(std::int64_t utcSeconds) {
  const std::int64_t kLast = 253402300799;  // 9999-12-31 23:59:59
  // Clamping keeps the year at four digits: -5 becomes 0 and gives 1970-01-01 00-00-00.
  const std::time_t time =
      static_cast<std::time_t>(std::clamp<std::int64_t>(utcSeconds, 0, kLast));
  std::tm parts{};
#ifdef _WIN32
  const bool ok = gmtime_s(&parts, &time) == 0;
#else
  const bool ok = gmtime_r(&time, &parts) != nullptr;
#endif
  if (!ok) return "1970-01-01 00-00-00";
  char text[80];  // room for any int, so the compiler sees nothing cut
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d-%02d-%02d", parts.tm_year + 1900,
                parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
  return text;
}

}  // namespace gamefiles
