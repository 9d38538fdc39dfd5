#pragma once
// Off Windows the game runs under Wine (plain Wine, Lutris, Bottles,
// PlayOnLinux or Steam's Proton), so its installer's App Paths entry is in a
// Wine prefix's registry rather than ours, and the game itself lies in a
// prefix's drive_c or in a Steam library. This finds it there. Compiled off
// Windows only (wineprefixes_posix.cpp): a Windows build has the real entry.
//
// Places looked at, in this order, each when it exists:
//   prefixes: $WINEPREFIX, ~/.wine, each prefix directly under
//     ~/.local/share/wineprefixes/, ~/Games/ (Lutris),
//     ~/.local/share/bottles/bottles/,
//     ~/.var/app/com.usebottles.bottles/data/bottles/bottles/ (Bottles),
//     ~/.PlayOnLinux/wineprefix/, then the Proton prefixes
//     steamapps/compatdata/<id>/pfx of the Steam libraries that may hold the
//     game: EverQuest's own (the ids of the games whose
//     steamapps/appmanifest_<id>.acf names EverQuest) and those of games
//     added to Steam by hand (ids of 2^31 and above, which have no
//     manifest); never the prefixes of other Steam games. A prefix holds
//     system.reg and drive_c/.
//   Steam libraries: ~/.local/share/Steam, ~/.steam/steam,
//     ~/.steam/debian-installation,
//     ~/.var/app/com.valvesoftware.Steam/.local/share/Steam, and the "path"
//     entries of their steamapps/libraryfolders.vdf; the game folder is
//     steamapps/common/<installdir> of EverQuest's manifest.
//   in a prefix: the installer's entry (the 32-bit view first in a 64-bit
//     prefix) mapped through dosdevices/; when that gives no game folder,
//     the folders up to three levels under drive_c/ (and under each
//     drive_c/users/<name>/) whose name holds "everquest". That walk skips
//     drive_c/windows and follows no symbolic link.
#include <optional>
#include <string>
#include <string_view>

namespace tarn::wine {

// The game folder found under the home folder (platform::HomeFolder) and
// $WINEPREFIX: of the valid game folders found, the one played last (newest
// UI_*_*.ini, else eqclient.ini); empty when there is none. Nothing is stored.
std::string FindGameFolder();

// The string value `name` of the key `keyPath` ("Software\\...", relative
// to HKEY_LOCAL_MACHINE) in the text of a Wine system.reg. Nothing when the
// text is not such a file or the key or value is missing, is not a string or
// is cut off. Key and value names match ignoring case.
std::optional<std::string> ReadRegistryString(std::string_view systemReg,
                                              std::string_view keyPath,
                                              std::string_view name);

// True when the system.reg text is that of a 64-bit prefix (#arch=win64).
bool Is64BitRegistry(std::string_view systemReg);

// The Linux folder that the Windows path ("C:\\Program Files\\...") names in
// the prefix: the drive through the prefix's dosdevices/ link, each folder
// name matched ignoring case. Empty when it names no existing folder.
std::string MapWindowsPath(const std::string& prefix, std::string_view windowsPath);

}  // namespace tarn::wine
