// Finding the game under Wine and Steam; wineprefixes.h lists the places.
// Only a handful of known folders are listed and no symbolic link inside a
// prefix is followed except the drive links in dosdevices/, so the search
// stays small however large the home folder is.
#include "tarnlib/wineprefixes.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/asciicase.h"
#include "platform/files.h"
#include "platform/homefolder.h"
#include "tarnlib/folders.h"
#include "tarnlib/gamefolder.h"
#include "tarnlib/settings.h"
#include "tarnlib/steamfiles.h"
#include "tarnlib/winepath.h"
#include "tarnlib/wineregistry.h"

namespace tarn::wine {
namespace {

using platform::ascii::ContainsIgnoringCase;
using platform::ascii::EqualIgnoringCase;

// ---------------------------------------------------------------- Steam
//
// A game runs from steamapps/common/<installdir>, under Proton with the
// prefix steamapps/compatdata/<appid>/pfx. So only the games whose manifest
// names EverQuest are looked at, never every game's folder and prefix: a
// player with a hundred Windows games has a hundred prefixes.

std::vector<std::string> SteamLibraries(const std::string& home) {
  static const char* const kSteamFolders[] = {
      "/.local/share/Steam",
      "/.steam/steam",
      "/.steam/debian-installation",
      "/.var/app/com.valvesoftware.Steam/.local/share/Steam",
  };
  std::vector<std::string> libraries;
  SeenFolders seen;
  auto add = [&](const std::string& path) {
    if (IsFolder(path) && seen.FirstTime(path)) libraries.push_back(WithoutTrailingSlashes(path));
  };
  if (!home.empty())
    for (const char* folder : kSteamFolders) add(home + folder);
  // The list grows while it is read: a library may name others.
  for (size_t i = 0; i < libraries.size(); ++i) {
    std::string vdf;
    if (!platform::ReadWholeFile(libraries[i] + "/steamapps/libraryfolders.vdf", vdf)) continue;
    for (const std::string& path : LibraryPaths(vdf))
      if (!path.empty() && path.front() == '/') add(path);
  }
  return libraries;
}

struct SteamPlaces {
  std::vector<std::string> gameFolders;  // steamapps/common/<installdir>
  std::vector<std::string> prefixes;     // steamapps/compatdata/<appid>/pfx
};

// Where EverQuest may lie in the Steam libraries: the folders its manifests
// name, its own Proton prefixes, and the prefixes of games added by hand.
SteamPlaces EverQuestInSteam(const std::vector<std::string>& libraries) {
  SteamPlaces places;
  std::vector<std::string> ids;
  for (const std::string& library : libraries) {
    const std::string steamapps = library + "/steamapps/";
    for (const std::string& name : platform::ListFiles(steamapps + "appmanifest_*.acf")) {
      std::string acf;
      if (!platform::ReadWholeFile(steamapps + name, acf)) continue;
      if (std::optional<SteamGame> game = EverQuestOfManifest(acf)) {
        places.gameFolders.push_back(steamapps + "common/" + game->installDir);
        ids.push_back(std::move(game->appId));
      }
    }
  }
  // A game's prefix lies in its own library; the others cost a look each.
  for (const std::string& library : libraries) {
    const std::string compat = library + "/steamapps/compatdata/";
    for (const std::string& id : ids) places.prefixes.push_back(compat + id + "/pfx");
    for (const std::string& id : SubFolders(compat, true))
      if (IsHandAddedGameId(id)) places.prefixes.push_back(compat + id + "/pfx");
  }
  return places;
}

// ---------------------------------------------------------------- prefixes

bool IsPrefix(const std::string& path) {
  return platform::IsPlainFile(path + "/system.reg") && IsFolder(path + "/drive_c");
}

std::vector<std::string> Prefixes(const std::string& home,
                                  const std::vector<std::string>& steamPrefixes) {
  static const char* const kPrefixFolders[] = {
      "/.local/share/wineprefixes",
      "/Games",
      "/.local/share/bottles/bottles",
      "/.var/app/com.usebottles.bottles/data/bottles/bottles",
      "/.PlayOnLinux/wineprefix",
  };
  std::vector<std::string> prefixes;
  SeenFolders seen;
  auto add = [&](const std::string& path) {
    if (IsPrefix(path) && seen.FirstTime(path)) prefixes.push_back(path);
  };
  if (const char* env = std::getenv("WINEPREFIX"); env && *env)
    add(WithoutTrailingSlashes(env));
  if (!home.empty()) {
    add(home + "/.wine");
    for (const char* folder : kPrefixFolders) {
      const std::string container = home + folder;
      for (const std::string& name : SubFolders(container, true)) add(Join(container, name));
    }
  }
  for (const std::string& prefix : steamPrefixes) add(prefix);
  return prefixes;
}

bool NamesTheGame(std::string_view name) { return ContainsIgnoringCase(name, "everquest"); }

// Folders whose name holds "everquest", down to `levels` below `folder`.
void CollectNamed(const std::string& folder, int levels, std::vector<std::string>& out) {
  for (const std::string& name : SubFolders(folder, false)) {
    const std::string path = Join(folder, name);
    if (NamesTheGame(name)) out.push_back(path);
    if (levels > 1) CollectNamed(path, levels - 1, out);
  }
}

// The usual install places inside drive_c: up to three levels below it, and
// up to three below each user's folder, where the publisher's launcher puts
// the game (users/Public/Daybreak Game Company/Installed Games/EverQuest).
// The system's own folder holds no game and is the largest: it is skipped.
std::vector<std::string> NamedInDriveC(const std::string& prefix) {
  std::vector<std::string> out;
  const std::string driveC = prefix + "/drive_c";
  for (const std::string& name : SubFolders(driveC, false)) {
    const std::string path = Join(driveC, name);
    if (EqualIgnoringCase(name, "windows")) continue;
    if (EqualIgnoringCase(name, "users")) {
      for (const std::string& user : SubFolders(path, false)) {
        const std::string userFolder = Join(path, user);
        if (NamesTheGame(user)) out.push_back(userFolder);
        CollectNamed(userFolder, 3, out);
      }
      continue;
    }
    if (NamesTheGame(name)) out.push_back(path);
    CollectNamed(path, 2, out);
  }
  return out;
}

bool IsGame(const std::string& folder) { return !folder.empty() && !IsGameFolderInvalid(folder); }

// The valid game folders of one prefix: the installer's entry when it names
// one, else those found by name inside drive_c.
void GamesInPrefix(const std::string& prefix, std::vector<std::string>& games) {
  std::string reg;
  if (platform::ReadWholeFile(prefix + "/system.reg", reg)) {
    // A 64-bit prefix keeps a 32-bit installer's entry in the 32-bit view,
    // which our Windows build reads too.
    const std::string_view plainKey = kGameAppPathKey;
    constexpr std::string_view kSoftware = "Software";
    const std::string view32 =
        std::string(kSoftware) + "\\Wow6432Node" + std::string(plainKey.substr(kSoftware.size()));
    std::vector<std::string_view> keys;
    if (Is64BitRegistry(reg)) keys.push_back(view32);
    keys.push_back(plainKey);
    for (const std::optional<std::string>& path : ReadRegistryStrings(reg, keys, "Path")) {
      if (path) {
        std::string folder = MapWindowsPath(prefix, *path);
        if (IsGame(folder)) {
          games.push_back(std::move(folder));
          return;
        }
      }
    }
  }
  for (std::string& folder : NamedInDriveC(prefix))
    if (IsGame(folder)) games.push_back(std::move(folder));
}

bool Later(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// When the game was last played in that folder: the newest of its UI files
// (the game writes one per character as it is played), else its eqclient.ini.
timespec LastPlayed(const std::string& folder) {
  const std::string dir = IncludeTrailingBackslash(folder);
  timespec newest{0, 0};
  bool any = false;
  struct stat st;
  for (const std::string& name : platform::ListFiles(dir + "UI_*_*.ini")) {
    if (stat((dir + name).c_str(), &st) != 0) continue;
    if (!any || Later(st.st_mtim, newest)) newest = st.st_mtim;
    any = true;
  }
  if (!any && stat(platform::FindFile(dir, "eqclient.ini").c_str(), &st) == 0)
    newest = st.st_mtim;
  return newest;
}

}  // namespace

std::string FindGameFolder() {
  const std::string home = platform::HomeFolder();
  const SteamPlaces steam = EverQuestInSteam(SteamLibraries(home));
  std::vector<std::string> games;
  for (const std::string& prefix : Prefixes(home, steam.prefixes)) GamesInPrefix(prefix, games);
  // Under Proton the game runs from the library itself.
  for (const std::string& folder : steam.gameFolders)
    if (IsGame(folder)) games.push_back(folder);

  std::string best;
  timespec bestTime{0, 0};
  for (const std::string& game : games) {
    const timespec played = LastPlayed(game);
    if (best.empty() || Later(played, bestTime)) {
      best = game;
      bestTime = played;
    }
  }
  return best;
}

}  // namespace tarn::wine
