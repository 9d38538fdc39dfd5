#pragma once
// The program's own data folder (the backups of the lists it replaces, the
// sightings database), kept apart from the game's files. Paths here are
// UTF-8, as every path of the program, so a name from the game folder serves
// as it is.
#include <string>
#include <string_view>
#include <vector>

namespace platform::data {

// The data folder: $PALVANE_DATA_DIR when that is set, else
// %LOCALAPPDATA%\Palvane on Windows and $XDG_DATA_HOME/palvane
// (~/.local/share/palvane) elsewhere. Empty when none can be found.
std::string DataRoot();
// Where backups go: the folder "backups" in it ("Backups" in
// %LOCALAPPDATA%\Palvane, the name the earlier versions gave it).
std::string BackupRoot();

char Separator();

// Where a function below fails, `error` (when given) receives the system's
// words why ("No space left on device"); it is left alone on success.

// Makes the folder and the folders above it; true when it exists afterwards.
bool MakeFolders(const std::string& path, std::string* error = nullptr);
// Makes the folder `path` in an existing one; false when it cannot, and
// `exists` (when given) tells whether that is because something has the
// name already.
bool MakeNewFolder(const std::string& path, std::string* error = nullptr,
                   bool* exists = nullptr);
// Creates a new file holding exactly `bytes`, on the disk; false (and no
// file left behind) when that fails or the name is taken.
bool WriteNewFile(const std::string& path, std::string_view bytes,
                  std::string* error = nullptr);
bool ReadFile(const std::string& path, std::string& bytes);
// The names of the folder's plain files, or of its sub-folders; empty, with
// `error` set, when the folder cannot be listed.
std::vector<std::string> Files(const std::string& folder, std::string* error = nullptr);
std::vector<std::string> Folders(const std::string& folder, std::string* error = nullptr);
bool RemoveFile(const std::string& path);
// Gives a file a new name in the same file system; false (and nothing
// changed) when it cannot, or when `to` exists already.
bool RenameFile(const std::string& from, const std::string& to, std::string* error = nullptr);
// Removes an empty folder; false when it is not empty or cannot be removed.
bool RemoveFolder(const std::string& path);

}  // namespace platform::data
