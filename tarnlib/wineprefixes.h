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
// The files found on the way have their own readers: wineregistry.h,
// steamfiles.h; winepath.h maps the installer's Windows path.
#include <string>

namespace tarn::wine {

// The game folder found under the home folder (platform::HomeFolder) and
// $WINEPREFIX: of the valid game folders found, the one played last (newest
// UI_*_*.ini, else eqclient.ini); empty when there is none. Nothing is stored.
std::string FindGameFolder();

}  // namespace tarn::wine
