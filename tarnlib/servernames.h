#pragma once
// The server-name table: server codes to display names, kept in the registry
// and refreshed from Tarnwell.ini beside the program when that file carries a
// newer version.
#include <string>
#include <string_view>

namespace tarn {

// programDir ends in a path separator.
void SyncServerNames(const std::string& programDir);

// "Server " + code, or the display name registered for the entry's server.
std::string ServerDisplayName(std::string_view entry);

}  // namespace tarn
