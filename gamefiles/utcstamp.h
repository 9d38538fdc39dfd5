#pragma once
// Names of the files and folders the program keeps in its data folder carry
// the time they were made, in UTC, so that they sort by it.
#include <cstdint>
#include <string>

namespace gamefiles {

// "2026-12-17 14-30-05" for that time in UTC; a time before 1970 or past
// 9999 shows as the nearest one in that range, since the shape is fixed.
std::string UtcStamp(std::int64_t utcSeconds);

}  // namespace gamefiles
