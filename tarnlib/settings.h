#pragma once
// Every registry key and value the program keeps, and when each is touched.
#include <optional>
#include <string>

#include "tarnlib/version.h"

namespace tarn {

inline constexpr const char* kFamilyKey = "Software\\Kessadyne\\Tarnwell";
inline constexpr const char* kServerNamesKey = "Software\\Kessadyne\\Tarnwell\\Server Names";
inline constexpr const char* kProductKey = "Software\\Kessadyne\\Tarnwell\\PLVN";
inline constexpr const char* kSettingsKey = "Software\\Kessadyne\\Tarnwell\\PLVN\\Settings";
inline constexpr const char* kAppPathKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\PLVN.exe";
inline constexpr const char* kGameAppPathKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Everquest.exe";

inline constexpr const char* kProductName = "Palvane";
// kProductVersion and kProductBuild: tarnlib/version.h.

// Build options as stored in "BuildOptions".
enum BuildOption { kOtherFriends = 0, kOtherPlayers = 1, kAllOthers = 2 };

// At window creation: the product's own values (HKLM ...\PLVN).
void WriteProductKey();

// At window creation, after the product key: the stored top-left corner, or
// nothing when the window is to be centred (or the key cannot be opened: then
// `opened` is false and the window goes where the system puts it).
struct WindowPlacement {
  bool opened = false;
  std::optional<int> left;  // set and >= 1 when a position applies
  std::optional<int> top;
};
WindowPlacement ReadWindowPosition();

// At close: "Left" then "Top", each at least 1.
void WriteWindowPosition(int left, int top);

// At the first activation: the App Paths entry of the running program.
void RegisterAppPath(const std::string& exePath, const std::string& exeFolder);

struct StoredSettings {
  bool opened = false;
  std::string character;
  BuildOption buildOption = kOtherFriends;
  bool includeLog = false;
};
StoredSettings ReadSettings();

// On every selection change; false when the key could not be opened.
bool WriteCharacter(const std::string& entry);

// After every confirmed build.
void WriteBuildOptions(BuildOption buildOption, bool includeLog);

}  // namespace tarn
