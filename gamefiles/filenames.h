#pragma once
// Names of a character's files in the game folder, from its entry.
#include <string>
#include <string_view>

namespace gamefiles {

// "UI_Name_server.ini" gives "server_Name"; names that yield no character
// give the empty text.
std::string EntryFromUiFileName(std::string_view fileName);

// The listing pattern of the game's UI files.
inline constexpr const char* kUiFilePattern = "UI_*_*.ini";

std::string ListFileName(std::string_view entry);    // Name_server.ini
std::string LogFileName(std::string_view entry);     // eqlog_Name_server.txt
std::string KnownPlayersFileName(std::string_view entry);  // PLVN_server.lst

// Whether a file name, ignoring case, is that of a chat log (eqlog_*_*.txt)
// or could be that of a character list file (*_*.ini) of any character.
bool IsChatLogName(std::string_view fileName);
bool IsListFileName(std::string_view fileName);

}  // namespace gamefiles
