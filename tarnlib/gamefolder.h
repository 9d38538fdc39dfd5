#pragma once
// Finding the game folder: the command line, the product family's registry
// key, the game installer's entry (off Windows also the game under Wine and
// Steam, wineprefixes.h), then the user's pick.
#include <functional>
#include <string>

namespace tarn {

// The path with one trailing separator ensured; the empty text gives the
// separator alone.
std::string IncludeTrailingBackslash(const std::string& path);

// True unless the folder holds a file "EverQuest.exe" and a file
// "eqclient.ini" (names on disk in any letter case).
bool IsGameFolderInvalid(const std::string& folder);

enum SearchWarning { kNoWarning = 0, kTestFolderMissing = 2, kGivenFolderMissing = 3 };

struct GameFolderSearch {
  std::string folder;  // as found: may be empty or invalid
  SearchWarning warning = kNoWarning;
};

// The search, reading StartMode and CommandArgs. `pickFolder` shows the
// folder picker and gives the chosen folder, or empty on Cancel; a picked
// folder is stored as "EverQuestPath" untested.
GameFolderSearch LocateGameFolder(const std::function<std::string()>& pickFolder);

}  // namespace tarn
