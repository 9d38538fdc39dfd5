#pragma once
// The server-name table: server codes to display names, kept in the registry
// and refreshed from the server data file, Tarnwell.ini, when that file
// carries a newer version.
#include <string>
#include <string_view>

namespace tarn {

// The server data file of a program in programDir (which ends in a path
// separator): Tarnwell.ini beside the program; off Windows, when there is none
// there, the installed one in ../share/palvane/ from the program's folder.
std::string ServerDataFile(const std::string& programDir);

// programDir ends in a path separator.
void SyncServerNames(const std::string& programDir);

// "Server " + code, or the display name registered for the entry's server.
std::string ServerDisplayName(std::string_view entry);

}  // namespace tarn
