// The game-folder search under Wine and Steam on a Steam player's home: five
// prefixes of Wine, Lutris and Bottles (each with a system.reg of about 2 MB
// and a few thousand unrelated files in drive_c), and two Steam libraries
// holding `proton` Windows games (150 unless given), each with its
// appmanifest, its folder under steamapps/common and its Proton prefix
// (compatdata/<id>/pfx: a 2 MB system.reg and a drive_c laid out as Proton
// makes it). EverQuest is one of the Steam games and was played last, so the
// search must find it there. Prints the median, fastest and slowest time of
// the search over repeated runs, and for scale the time of one walk over the
// whole home folder, which the search never does.
//
//   wine_search [runs [proton]]        (default 21 runs, 150 Steam games)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tarnlib/wineprefixes.h"

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A system.reg of about 2 MB, as a fresh 64-bit prefix has, with the
// installer's entry in the 32-bit view when `gamePath` is given.
std::string SystemReg(const std::string& gamePath) {
  std::string text = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n";
  for (int i = 0; i < 14000; ++i) {
    const char* area = i % 3 == 0 ? "Classes\\\\CLSID" : i % 3 == 1 ? "Microsoft\\\\Windows NT" : "Wow6432Node\\\\Classes";
    text += "[Software\\\\" + std::string(area) + "\\\\{" + std::to_string(100000 + i) +
            "-0000-0000-C000-000000000046}] 1700000000\n#time=1d9f0c2a6b4e3f0\n"
            "@=\"Component " + std::to_string(i) + "\"\n\"ThreadingModel\"=\"Both\"\n"
            "\"InprocServer32\"=str(2):\"%SystemRoot%\\\\system32\\\\ole32.dll\"\n\n";
  }
  if (!gamePath.empty())
    text += "[Software\\\\Wow6432Node\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\App Paths\\\\Everquest.exe] "
            "1700000000\n\"Path\"=\"" + gamePath + "\"\n\n";
  return text;
}

void Game(const fs::path& folder, int characters) {
  Write(folder / "EverQuest.exe", "MZ");
  Write(folder / "eqclient.ini", "[Defaults]\r\n");
  for (int i = 0; i < 200; ++i) Write(folder / ("Resources/file" + std::to_string(i) + ".dat"), "x");
  for (int i = 0; i < characters; ++i)
    Write(folder / ("UI_Char" + std::to_string(i) + "_zeta.ini"), "[Main]\r\n");
}

// A prefix with a few thousand unrelated files in drive_c.
void Prefix(const fs::path& prefix, const std::string& gamePath) {
  Write(prefix / "system.reg", SystemReg(gamePath));
  Write(prefix / "user.reg", "WINE REGISTRY Version 2\n");
  const fs::path c = prefix / "drive_c";
  fs::create_directories(prefix / "dosdevices");
  fs::create_directory_symlink("../drive_c", prefix / "dosdevices/c:");
  fs::create_directory_symlink("/", prefix / "dosdevices/z:");
  for (int i = 0; i < 1500; ++i) Write(c / ("windows/system32/lib" + std::to_string(i) + ".dll"), "MZ");
  for (int i = 0; i < 1000; ++i) Write(c / ("windows/syswow64/lib" + std::to_string(i) + ".dll"), "MZ");
  for (int i = 0; i < 200; ++i)
    for (int j = 0; j < 3; ++j)
      Write(c / ("windows/winsxs/x86_component" + std::to_string(i) + "/f" + std::to_string(j)), "x");
  for (int i = 0; i < 30; ++i)
    for (int j = 0; j < 10; ++j)
      Write(c / ("Program Files/Vendor" + std::to_string(i) + "/App/file" + std::to_string(j)), "x");
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 10; ++j)
      Write(c / ("users/me/AppData/Local/Cache" + std::to_string(i) + "/f" + std::to_string(j)), "x");
  fs::create_directories(c / "users/Public/Documents");
}

// Steam's record of an installed game.
std::string AppManifest(const std::string& id, const std::string& name, const std::string& installdir) {
  return "\"AppState\"\n{\n\t\"appid\"\t\t\"" + id + "\"\n\t\"Universe\"\t\t\"1\"\n\t\"name\"\t\t\"" + name +
         "\"\n\t\"StateFlags\"\t\t\"4\"\n\t\"installdir\"\t\t\"" + installdir +
         "\"\n\t\"LastUpdated\"\t\t\"1700000000\"\n\t\"SizeOnDisk\"\t\t\"1234567\"\n"
         "\t\"InstalledDepots\"\n\t{\n\t\t\"" + id + "1\"\n\t\t{\n\t\t\t\"manifest\"\t\t\"42\"\n\t\t}\n\t}\n}\n";
}

// A Proton prefix as Proton leaves it: its system.reg, the drive links, the
// system folder and the usual folders of Program Files, ProgramData and the
// user's profile.
void ProtonPrefix(const fs::path& pfx) {
  Write(pfx / "system.reg", SystemReg(""));
  Write(pfx / "user.reg", "WINE REGISTRY Version 2\n");
  fs::create_directories(pfx / "dosdevices");
  fs::create_directory_symlink("../drive_c", pfx / "dosdevices/c:");
  fs::create_directory_symlink("/", pfx / "dosdevices/z:");
  const fs::path c = pfx / "drive_c";
  for (int j = 0; j < 100; ++j) Write(c / ("windows/system32/lib" + std::to_string(j) + ".dll"), "MZ");
  for (const char* pf : {"Program Files", "Program Files (x86)"}) {
    for (const char* app : {"Common Files/System/ado", "Common Files/System/msadc", "Common Files/Microsoft Shared/VC",
                            "Internet Explorer/en-US", "Windows Media Player/Skins", "Windows NT/Accessories",
                            "Windows NT/TableTextService", "Microsoft.NET/Framework"})
      Write(c / pf / app / "file.dat", "x");
  }
  for (const char* d : {"Microsoft/Windows/Start Menu/Programs/Startup", "Microsoft/Windows/Templates",
                        "Microsoft/Windows/Start Menu/Programs/Administrative Tools", "Package Cache/x"})
    Write(c / "ProgramData" / d / "desktop.ini", "x");
  for (const char* user : {"steamuser", "Public"}) {
    for (const char* d : {"AppData/Local/Microsoft/Windows/INetCache", "AppData/Local/Temp", "AppData/LocalLow",
                          "AppData/Roaming/Microsoft/Windows/Start Menu/Programs", "Contacts", "Desktop",
                          "Documents/My Games/Saves", "Downloads", "Favorites", "Links", "Music", "Pictures",
                          "Saved Games", "Searches", "Videos", "Temp"})
      Write(c / "users" / user / d / "desktop.ini", "x");
  }
}

fs::path MakeHome(int proton) {
  const fs::path home = fs::temp_directory_path() / "palvane-wine-bench";
  fs::remove_all(home);
  Prefix(home / ".wine", "C:\\\\Program Files (x86)\\\\Sony\\\\EverQuest");
  Game(home / ".wine/drive_c/Program Files (x86)/Sony/EverQuest", 12);
  Prefix(home / "Games/everquest", "");
  Game(home / "Games/everquest/drive_c/users/Public/Daybreak Game Company/Installed Games/EverQuest", 4);
  Prefix(home / "Games/other-game", "");
  Prefix(home / ".local/share/bottles/bottles/Tools", "");
  const fs::path first = home / ".local/share/Steam";
  const fs::path second = home / "disk2/SteamLibrary";
  // A prefix Steam made for a game added by hand ("non-Steam game").
  Prefix(first / "steamapps/compatdata/2870153472/pfx", "");
  Write(first / "steamapps/libraryfolders.vdf",
        "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + first.string() +
            "\"\n\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" + second.string() + "\"\n\t}\n}\n");
  // Two games in three in the first library, the rest in the second.
  for (int i = 0; i < proton; ++i) {
    const fs::path steamapps = (i % 3 == 2 ? second : first) / "steamapps";
    const std::string id = std::to_string(100000 + i * 10), name = "Game " + std::to_string(i);
    Write(steamapps / ("appmanifest_" + id + ".acf"), AppManifest(id, name, name));
    for (int j = 0; j < 20; ++j) Write(steamapps / "common" / name / ("data/f" + std::to_string(j)), "x");
    Write(steamapps / "common" / name / "game.exe", "MZ");
    ProtonPrefix(steamapps / "compatdata" / id / "pfx");
    fs::create_directories(steamapps / "shadercache" / id);
  }
  // EverQuest from Steam, in the second library, played last.
  Write(second / "steamapps/appmanifest_205710.acf", AppManifest("205710", "EverQuest", "EverQuest"));
  ProtonPrefix(second / "steamapps/compatdata/205710/pfx");
  Game(second / "steamapps/common/EverQuest", 8);
  // Unrelated files elsewhere in the home, which the search must not read.
  for (int i = 0; i < 50; ++i)
    for (int j = 0; j < 100; ++j)
      Write(home / ("Documents/d" + std::to_string(i) + "/f" + std::to_string(j)), "x");
  return home;
}

double Ms(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// This process's processor time, which other programs on a busy machine
// disturb less than the wall time.
double CpuMs() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
  const int proton = argc > 2 ? std::max(0, std::atoi(argv[2])) : 150;
  const fs::path home = MakeHome(proton);
  setenv("HOME", home.c_str(), 1);
  unsetenv("WINEPREFIX");

  std::vector<double> times, cpu;
  std::string found;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuMs();
    found = tarn::wine::FindGameFolder();
    cpu.push_back(CpuMs() - cpuStart);
    times.push_back(Ms(std::chrono::steady_clock::now() - start));
  }
  const double first = times.front();
  std::sort(times.begin(), times.end());
  std::sort(cpu.begin(), cpu.end());

  const auto start = std::chrono::steady_clock::now();
  size_t entries = 0;
  for (auto it = fs::recursive_directory_iterator(home); it != fs::recursive_directory_iterator(); ++it)
    ++entries;
  const double walk = Ms(std::chrono::steady_clock::now() - start);

  std::printf("found: %s\n", found.c_str());
  std::printf("home with 6 Wine prefixes and %d Steam games with their Proton prefixes in two libraries\n",
              proton + 1);
  std::printf("search over %d runs: median %.2f ms, fastest %.2f ms, slowest %.2f ms (first run %.2f ms)\n",
              runs, times[times.size() / 2], times.front(), times.back(), first);
  std::printf("processor time of the search: median %.2f ms\n", cpu[cpu.size() / 2]);
  std::printf("for scale, one walk over the whole home (%zu entries): %.2f ms (%.1fx the median)\n",
              entries, walk, walk / times[times.size() / 2]);
  const bool right = found == (home / "disk2/SteamLibrary/steamapps/common/EverQuest").string();
  if (!right) std::printf("expected the game from Steam\n");
  fs::remove_all(home);
  return right ? 0 : 1;
}
