#pragma once
// Steam's own files, as read for the game: the library list
// (steamapps/libraryfolders.vdf) and the games' manifests
// (steamapps/appmanifest_<id>.acf). Any bytes are read without harm.
// Compiled off Windows only (steamfiles_posix.cpp).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarn::wine {

// The library folders named in a libraryfolders.vdf: the "path" entries
// (and, in the older layout, the numbered entries directly inside the outer
// block), as written.
std::vector<std::string> LibraryPaths(std::string_view vdf);

struct SteamGame {
  std::string appId;       // digits only
  std::string installDir;  // one folder name: never empty, ".", ".." or holding '/' or NUL
};

// The game an appmanifest describes, when it is EverQuest (by its name or its
// folder's) and names its app and folder in a form that stays inside the
// library: steamapps/common/<installDir>.
std::optional<SteamGame> EverQuestOfManifest(std::string_view acf);

// Games added to Steam by hand ("non-Steam games", such as the publisher's
// launcher run under Proton) have no manifest; their ids are those of 2^31
// and above, which Steam gives no game of its own.
bool IsHandAddedGameId(std::string_view id);

}  // namespace tarn::wine
