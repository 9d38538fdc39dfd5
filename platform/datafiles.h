#pragma once
// The program's own data folder (the backups of the lists it replaces), kept
// apart from the game's files. Paths here are UTF-8 on every system: a user's
// profile folder may hold any character, so Windows reaches it through the
// wide-character functions, while the game's files keep the code page.
#include <string>
#include <string_view>
#include <vector>

namespace platform::data {

// Where backups go: $PALVANE_DATA_DIR/backups when that is set, else
// %LOCALAPPDATA%\Palvane\Backups on Windows and $XDG_DATA_HOME/palvane/backups
// (~/.local/share/palvane/backups) elsewhere. Empty when none can be found.
std::string BackupRoot();

char Separator();

// Makes the folder and the folders above it; true when it exists afterwards.
bool MakeFolders(const std::string& path);
// Creates a new file holding exactly `bytes`, on the disk; false (and no
// file left behind) when that fails or the name is taken.
bool WriteNewFile(const std::string& path, std::string_view bytes);
bool ReadFile(const std::string& path, std::string& bytes);
// The names of the folder's plain files, or of its sub-folders.
std::vector<std::string> Files(const std::string& folder);
std::vector<std::string> Folders(const std::string& folder);
bool RemoveFile(const std::string& path);
// Removes an empty folder; false when it is not empty or cannot be removed.
bool RemoveFolder(const std::string& path);

// A name from the game folder (file-system encoding of the game's files) as
// UTF-8 for the data folder, and back.
std::string GameNameToUtf8(const std::string& name);
std::string Utf8ToGameName(const std::string& name);

}  // namespace platform::data
