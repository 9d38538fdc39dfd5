// The game found under Wine and Steam: homes built in a temporary folder
// the way Wine, Lutris, Bottles and Steam leave them.
#ifndef _WIN32
#include "tarnlib/wineprefixes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "support/testenv.h"
#include "tarnlib/cmdline.h"
#include "tarnlib/gamefolder.h"
#include "tarnlib/settings.h"
#include "tarnlib/winepath.h"
#include "tarnlib/wineregistry.h"

namespace {

namespace fs = std::filesystem;

// The head of a Wine system.reg, then `keys`.
std::string SystemReg(const std::string& arch, const std::string& keys) {
  // One unrelated key stands before `keys`, so a reader has to get past a key that is not the
  // wanted one. The #arch line belongs to the header and tells which view of the registry the
  // search should try first.
  return "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=" + arch +
         "\n\n[Software\\\\Classes\\\\.txt] 1700000000\n#time=1d9f0c2a6b4e3f0\n@=\"txtfile\"\n\n" +
         keys;
}

// The installer's key with its "Path" value, written as Wine writes it
// (`path` already escaped).
std::string AppPaths(const std::string& path, bool view32 = false) {
  // The key's default value (@) names the program and "Path" only its folder, so `path` appears
  // twice in the text. The truncation case below depends on that: only in "Path" does a quote
  // follow directly after the folder.
  return std::string("[Software\\\\") + (view32 ? "Wow6432Node\\\\" : "") +
         "Microsoft\\\\Windows\\\\CurrentVersion\\\\App Paths\\\\Everquest.exe] 1700000000\n"
         "#time=1d9f0c2a6b4e3f0\n@=\"" + path + "\\\\eqgame.exe\"\n\"Path\"=\"" + path + "\"\n\n";
}

// A home folder in a temporary folder, with $HOME pointing at it.
class Home {
 public:
  // The temporary folder must already exist when root() is called here, which holds because `dir_`
  // is declared before `home_`.
  Home() : home_("HOME", root().c_str()) {}

  // The home folder, without a trailing separator.
  std::string root() const { return dir_.path().substr(0, dir_.path().size() - 1); }
  // Joins by text alone: a slash at the end of `rel` stays in the result, which the $WINEPREFIX
  // case uses.
  std::string at(const std::string& rel) const { return root() + "/" + rel; }

  // A Wine prefix at `rel`: system.reg, drive_c and the usual drive links.
  void Prefix(const std::string& rel, const std::string& systemReg) {
    // Creates drive_c as well, as a parent of system32. Both this and dosdevices have to be there
    // before the links, since a link is not made in a missing folder; making the same link twice
    // throws, so a prefix can be built once per path.
    fs::create_directories(at(rel + "/drive_c/windows/system32"));
    fs::create_directories(at(rel + "/dosdevices"));
    // A relative target is resolved from the folder holding the link, here dosdevices, so c: leads
    // to this prefix's own drive_c.
    fs::create_directory_symlink("../drive_c", at(rel + "/dosdevices/c:"));
    // z: opens the whole file system, so a search that walked into the drive links would leave the
    // prefix.
    fs::create_directory_symlink("/", at(rel + "/dosdevices/z:"));
    File(rel + "/system.reg", systemReg);
  }

  void File(const std::string& rel, const std::string& bytes) {
    // Makes the parents first, so callers may add files in any order and need not build the
    // folders around them.
    fs::create_directories(fs::path(at(rel)).parent_path());
    testenv::WriteFile(at(rel), bytes);
  }

  // A game folder at `rel`, its character played `hoursAgo` (no character:
  // only eqclient.ini tells when).
  void Game(const std::string& rel, int hoursAgo, bool character = true) {
    fs::create_directories(at(rel));
    testenv::WriteFile(at(rel + "/EverQuest.exe"), "MZ");
    testenv::WriteFile(at(rel + "/eqclient.ini"), "[Defaults]\r\n");
    // With a character, eqclient.ini keeps the time of writing, that is, now, and only the UI file
    // is aged. Game(rel, 5) therefore leaves an ini of 0 hours beside a UI file of 5, so a search
    // that went by the ini would see the wrong age.
    if (character) {
      testenv::WriteFile(at(rel + "/UI_Soandso_zeta.ini"), "[Main]\r\n");
      Age(rel + "/UI_Soandso_zeta.ini", hoursAgo);
    } else {
      Age(rel + "/eqclient.ini", hoursAgo);
    }
  }

  void Age(const std::string& rel, int hoursAgo) {
    // Throws if the file is missing, so it has to be written before it is aged, and any later
    // write would undo the age.
    fs::last_write_time(at(rel), fs::file_time_type::clock::now() - std::chrono::hours(hoursAgo));
  }

  // `target` is stored as given. A relative one counts from the link's own folder:
  // "../.local/share/Steam" at .steam/steam leads to .local/share/Steam in the home folder.
  void Link(const std::string& target, const std::string& rel) {
    fs::create_directories(fs::path(at(rel)).parent_path());
    fs::create_directory_symlink(target, at(rel));
  }

  // Steam's record of a game installed in the library at `library`, in the
  // file named after `fileId` (the id itself unless given).
  void Manifest(const std::string& library, const std::string& id, const std::string& name,
                const std::string& installdir, const std::string& fileId = "") {
    // A separate `fileId` lets a case give the file one id and its content another. The nested
    // "name" "x" under InstalledDepots lies deeper than the app's own keys and must not be taken
    // for the game's name.
    File(library + "/steamapps/appmanifest_" + (fileId.empty() ? id : fileId) + ".acf",
         "\"AppState\"\n{\n\t\"appid\"\t\t\"" + id + "\"\n\t\"Universe\"\t\t\"1\"\n\t\"name\"\t\t\"" +
             name + "\"\n\t\"installdir\"\t\t\"" + installdir +
             "\"\n\t\"InstalledDepots\"\n\t{\n\t\t\"1\"\n\t\t{\n\t\t\t\"name\"\t\t\"x\"\n\t\t}\n\t}\n}\n");
  }

  void SetWinePrefix(const std::string& rel) {
    // Held by pointer because most cases leave WINEPREFIX alone; the setting has to last beyond
    // `build`, until the search has run.
    winePrefix_ = std::make_unique<testenv::ScopedEnv>("WINEPREFIX", at(rel).c_str());
  }

 private:
  // Keep this first. Members are built in the order declared and destroyed in reverse, so the
  // folder exists before HOME is set to it and outlasts both environment settings.
  testenv::TempDir dir_;
  testenv::ScopedEnv home_;
  std::unique_ptr<testenv::ScopedEnv> winePrefix_;
};

// The folder found, relative to the home folder ("" for none).
std::string Found(const Home& home) {
  const std::string found = tarn::wine::FindGameFolder();
  const std::string root = home.root() + "/";
  // `root` ends in a slash, so a neighbour folder whose name merely starts like the home folder's
  // is not cut. A result outside the home folder is returned whole, which makes a failed
  // comparison show the real path.
  if (found.compare(0, root.size(), root) == 0) return found.substr(root.size());
  return found;
}

// `build` fills an empty home; the search then runs once and its result is compared with
// `expected`.
struct HomeCase {
  const char* what;
  std::function<void(Home&)> build;
  std::string expected;  // relative to the home folder; "" when nothing is found
};

// Many cases put a newer or better named decoy beside the right folder, so that a search using the
// wrong rule finds something else instead of passing by luck.
TEST(WinePrefixes, FindsTheGameWhereEachKindOfSetUpPutsIt) {
  const std::vector<HomeCase> cases = {
      {"64-bit ~/.wine: the 32-bit view first, folder names in another case",
       [](Home& h) {
         // The registry entry decides, not the age: the folder from the 32-bit view is 5 hours old
         // and still beats the one of 1 hour. The folders on disk differ in case from the entry,
         // and the result has the spelling on disk.
         h.Prefix(".wine", SystemReg("win64",
                                     AppPaths(R"(C:\\Program Files (x86)\\Sony\\EverQuest)", true) +
                                         AppPaths(R"(C:\\Games\\EQ64)")));
         h.Game(".wine/drive_c/program files (x86)/SONY/everquest", 5);
         h.Game(".wine/drive_c/Games/EQ64", 1);  // newer, but the 64-bit view is not read first
       },
       ".wine/drive_c/program files (x86)/SONY/everquest"},
      {"32-bit prefix from $WINEPREFIX: the plain key, no 32-bit view",
       [](Home& h) {
         // The mirror of the case before: under win32 the Wow6432Node entry must be ignored,
         // although its folder is the newer one.
         h.Prefix("wine32", SystemReg("win32", AppPaths(R"(C:\\Games\\EQ)") +
                                                   AppPaths(R"(C:\\Games\\Other)", true)));
         h.Game("wine32/drive_c/Games/EQ", 5);
         h.Game("wine32/drive_c/Games/Other", 1);
         // The slash at the end is deliberate: the expected path has a single slash after wine32,
         // so the search must not double it.
         h.SetWinePrefix("wine32/");
       },
       "wine32/drive_c/Games/EQ"},
      {"Lutris prefix without the entry: the launcher's place under users/Public",
       [](Home& h) {
         // No App Paths key at all, so only the search by folder name can succeed. The game lies
         // five levels under drive_c but three under users/Public, and that second count is what
         // lets it be found.
         h.Prefix("Games/everquest", SystemReg("win64", ""));
         h.Game("Games/everquest/drive_c/users/Public/Daybreak Game Company/Installed Games/EverQuest", 1);
       },
       "Games/everquest/drive_c/users/Public/Daybreak Game Company/Installed Games/EverQuest"},
      {"Bottles (Flatpak) prefix without the entry: three levels under drive_c",
       [](Home& h) {
         h.Prefix(".var/app/com.usebottles.bottles/data/bottles/bottles/EQ", SystemReg("win64", ""));
         h.Game(".var/app/com.usebottles.bottles/data/bottles/bottles/EQ/drive_c/Program Files (x86)/Sony/EverQuest", 1);
       },
       ".var/app/com.usebottles.bottles/data/bottles/bottles/EQ/drive_c/Program Files (x86)/Sony/EverQuest"},
      {"an entry naming no game folder: the folders by name instead",
       [](Home& h) {
         // The entry leads to a folder that does not exist. That must not end the work on this
         // prefix; the search by name still follows.
         h.Prefix(".PlayOnLinux/wineprefix/EQ", SystemReg("win32", AppPaths(R"(C:\\Gone\\EverQuest)")));
         h.Game(".PlayOnLinux/wineprefix/EQ/drive_c/Program Files/EverQuest", 1);
       },
       ".PlayOnLinux/wineprefix/EQ/drive_c/Program Files/EverQuest"},
      {"a second Steam library named in libraryfolders.vdf",
       [](Home& h) {
         fs::create_directories(h.at(".local/share/Steam/steamapps/common/Other Game"));
         // Makes the first library reachable by two paths, as .steam/steam and as
         // .local/share/Steam.
         h.Link("../.local/share/Steam", ".steam/steam");
         h.File(".local/share/Steam/steamapps/libraryfolders.vdf",
                            "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + h.at(".local/share/Steam") +
                                "\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"228980\"\t\t\"1\"\n\t\t}\n\t}\n"
                                "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" + h.at("disk2/SteamLibrary") +
                                "\"\n\t\t\"label\"\t\t\"\"\n\t}\n}\n");
         // The manifest lies in the second library only, so the game is found only if
         // libraryfolders.vdf was read and its entry "1" followed.
         h.Manifest("disk2/SteamLibrary", "205710", "EverQuest", "EverQuest");
         h.Game("disk2/SteamLibrary/steamapps/common/EverQuest", 1);
       },
       "disk2/SteamLibrary/steamapps/common/EverQuest"},
      {"EverQuest's own Proton prefix, in a library of the older libraryfolders.vdf layout",
       [](Home& h) {
         h.File(".steam/debian-installation/steamapps/libraryfolders.vdf",
                            "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\"1700000000\"\n\t\"1\"\t\"" +
                                h.at("disk2/SteamLibrary") + "\"\n}\n");
         // The id ties the two together: this manifest names app 4242 as EverQuest, which is why
         // compatdata/4242 may be searched. Nothing is put in steamapps/common, so the prefix is
         // the only way to the game.
         h.Manifest("disk2/SteamLibrary", "4242", "EverQuest", "EverQuest");
         h.Prefix("disk2/SteamLibrary/steamapps/compatdata/4242/pfx",
                  SystemReg("win64", AppPaths(R"(C:\\Program Files (x86)\\EverQuest)", true)));
         h.Game("disk2/SteamLibrary/steamapps/compatdata/4242/pfx/drive_c/Program Files (x86)/EverQuest", 1);
       },
       "disk2/SteamLibrary/steamapps/compatdata/4242/pfx/drive_c/Program Files (x86)/EverQuest"},
      {"Steam: the folder EverQuest's manifest names, not the one named like the game",
       [](Home& h) {
         // The manifest's folder, 5 hours old, has to win over the one of 1 hour that merely has
         // the right name.
         h.Manifest(".local/share/Steam", "205710", "EverQuest", "EQ Live");
         h.Game(".local/share/Steam/steamapps/common/EQ Live", 5);
         h.Game(".local/share/Steam/steamapps/common/EverQuest", 1);  // no manifest names it
       },
       ".local/share/Steam/steamapps/common/EQ Live"},
      {"Steam: other games' folders and prefixes are not looked in",
       [](Home& h) {
         // All three folders hold a complete game and would be found if looked in. App 300 is
         // ruled out by its manifest's name; 301 has no manifest, but its id is below 2^31, so it
         // does not count as added by hand.
         h.Manifest(".local/share/Steam", "300", "Other Game", "Other Game");
         h.Game(".local/share/Steam/steamapps/common/Other Game", 1);
         h.Prefix(".local/share/Steam/steamapps/compatdata/300/pfx", SystemReg("win64", ""));
         h.Game(".local/share/Steam/steamapps/compatdata/300/pfx/drive_c/EverQuest", 1);
         h.Prefix(".local/share/Steam/steamapps/compatdata/301/pfx", SystemReg("win64", ""));
         h.Game(".local/share/Steam/steamapps/compatdata/301/pfx/drive_c/EverQuest", 1);
       },
       ""},
      {"Steam: a game added by hand (no manifest, an id of 2^31 or more) is looked in",
       [](Home& h) {
         const std::string pfx = ".local/share/Steam/steamapps/compatdata/3000000000/pfx";
         h.Prefix(pfx, SystemReg("win64", ""));
         h.Game(pfx + "/drive_c/users/steamuser/Daybreak Game Company/Installed Games/EverQuest", 1);
         // 2147483647 is 2^31 - 1, the largest id still below the limit. Its game has age 0
         // against 1 hour for the other, so it would win if the limit were off by one.
         h.Prefix(".local/share/Steam/steamapps/compatdata/2147483647/pfx", SystemReg("win64", ""));
         h.Game(".local/share/Steam/steamapps/compatdata/2147483647/pfx/drive_c/EverQuest", 0);
       },
       ".local/share/Steam/steamapps/compatdata/3000000000/pfx/drive_c/users/steamuser/Daybreak Game "
       "Company/Installed Games/EverQuest"},
      {"Steam: a manifest whose folder would lead out of the library is not followed",
       [](Home& h) {
         // From steamapps/common, five steps up pass common, steamapps, Steam, share and .local
         // and end in the home folder, exactly where the game of "EverQuest" is put below. The
         // trap is real: following the path would find it.
         h.Manifest(".local/share/Steam", "205710", "EverQuest", "../../../../../EverQuest");
         h.Manifest(".local/share/Steam", "205711", "EverQuest", "..");
         // Here the id is the way out, not the folder: compatdata/../205712 would be
         // steamapps/205712, where a prefix with a game is waiting. The file name has a plain
         // number, so only the id inside gives it away. The valid folder "EverQuest Test" must not
         // be taken either.
         h.Manifest(".local/share/Steam", "../205712", "EverQuest", "EverQuest Test", "205712");
         h.Game("EverQuest", 1);
         h.Game(".local/share/Steam/steamapps/common/EverQuest Test", 1);
         h.Prefix(".local/share/Steam/steamapps/205712/pfx", SystemReg("win64", ""));
         h.Game(".local/share/Steam/steamapps/205712/pfx/drive_c/EverQuest", 1);
       },
       ""},
      {"two valid installs: the one played last wins",
       [](Home& h) {
         // Ages 10, 2 and 30: the newest is neither the first nor the last one built, so taking
         // either end of the list fails.
         h.Prefix(".wine", SystemReg("win64", ""));
         h.Game(".wine/drive_c/EverQuest", 10);
         h.Prefix("Games/eq", SystemReg("win64", ""));
         h.Game("Games/eq/drive_c/EverQuest", 2);
         h.Prefix("Games/eq-old", SystemReg("win64", ""));
         h.Game("Games/eq-old/drive_c/EverQuest", 30);
       },
       "Games/eq/drive_c/EverQuest"},
      {"a character's UI file counts before a newer eqclient.ini",
       [](Home& h) {
         h.Prefix(".wine", SystemReg("win64", ""));
         h.Game(".wine/drive_c/EverQuest", 5);  // eqclient.ini written just now
         h.Prefix("Games/eq", SystemReg("win64", ""));
         // Without a character the ini's age counts, here 2 hours. The other install counts as 5
         // by its UI file, so this one wins; had its fresh ini counted, it would have won with 0.
         h.Game("Games/eq/drive_c/EverQuest", 2, false);
       },
       "Games/eq/drive_c/EverQuest"},
      {"a drive link in dosdevices pointing out of the prefix is followed",
       [](Home& h) {
         h.Prefix(".wine", SystemReg("win64", AppPaths(R"(D:\\Games\\EverQuest)", true)));
         // D: is no part of what Prefix() sets up. The result is expected as data/..., the real
         // folder, and not as a path through dosdevices.
         h.Link(h.at("data"), ".wine/dosdevices/d:");
         h.Game("data/Games/EverQuest", 1);
       },
       "data/Games/EverQuest"},
      {"no other link out of a prefix is followed",
       [](Home& h) {
         h.Prefix(".wine", SystemReg("win64", ""));
         // The same game is offered in two ways: through a link that is itself named EverQuest,
         // and inside a linked Documents folder. Both lie at a depth the search would otherwise
         // reach.
         h.Game("elsewhere/EverQuest", 1);
         h.Link(h.at("elsewhere/EverQuest"), ".wine/drive_c/EverQuest");
         h.Link(h.at("elsewhere"), ".wine/drive_c/users/me/Documents");
       },
       ""},
      {"too deep, or in the system folder",
       [](Home& h) {
         h.Prefix(".wine", SystemReg("win64", ""));
         // a/b/c/EverQuest is four levels down, one more than the three allowed, and the next has
         // the same four levels under a user's folder. windows/EverQuest is only two down, so it
         // is left out for its place, not its depth.
         h.Game(".wine/drive_c/a/b/c/EverQuest", 1);
         h.Game(".wine/drive_c/users/me/a/b/c/EverQuest", 1);
         h.Game(".wine/drive_c/windows/EverQuest", 1);
       },
       ""},
      {"a folder without system.reg is no prefix",
       [](Home& h) {
         fs::create_directories(h.at(".wine/drive_c"));
         h.Game(".wine/drive_c/EverQuest", 1);
       },
       ""},
      {"a system.reg cut off in the entry: the folders by name",
       [](Home& h) {
         std::string reg = SystemReg("win64", AppPaths(R"(C:\\Program Files\\EQ)", true));
         h.Prefix(".wine", reg.substr(0, reg.find("Program Files\\\\EQ\"")));
         h.Game(".wine/drive_c/Program Files/EQ", 1);
         h.Game(".wine/drive_c/EverQuest", 3);
       },
       ".wine/drive_c/EverQuest"},
      {"a system.reg of another format is not read",
       [](Home& h) {
         // The entry is good and its folder exists, but the header is wrong. EQ is not a name the
         // search by folders finds, so a result could come only from reading this file.
         h.Prefix(".wine", "REGEDIT4\n\n" + AppPaths(R"(C:\\Program Files\\EQ)"));
         h.Game(".wine/drive_c/Program Files/EQ", 1);
       },
       ""},
      {"nothing there", [](Home&) {}, ""},
  };
  for (const HomeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new home for each case, so no folders, links or $WINEPREFIX holder of one case reach the
    // next.
    Home home;
    c.build(home);
    EXPECT_EQ(Found(home), c.expected);
  }
}

TEST(WinePrefixes, ReadsWineRegistryText) {
  // The key as callers pass it, with single backslashes; `keyLine` below holds the same name as
  // the file has it, with each one doubled and a number after the bracket that is no part of the
  // name.
  const std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Everquest.exe";
  const std::string head = "WINE REGISTRY Version 2\n#arch=win64\n\n";
  const std::string keyLine = "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\App Paths\\\\Everquest.exe] 1700000000\n";
  struct Case {
    const char* what;
    std::string text;
    // nullopt means no usable value, which is not the same as an empty string.
    std::optional<std::string> path;
  };
  // In the surrogate cases d83c and dfae make 0x10000 + 0x3c * 0x400 + 0x3ae = U+1F3AE, in UTF-8
  // F0 9F 8E AE; a lone half becomes U+FFFD, EF BF BD. The hex bytes are low byte first, so c4,00
  // is U+00C4. The odd length case has 11 bytes: five units and one left over, which is dropped.
  // Some expected strings are split in two because a C++ \x escape takes in every hex digit after
  // it: "\x07a" would be one character, 0x7a.
  const std::vector<Case> cases = {
      {"plain", head + keyLine + R"("Path"="C:\\Games\\EQ")" "\n", R"(C:\Games\EQ)"},
      {"CR LF lines, names in another case",
       head + "[software\\\\microsoft\\\\windows\\\\currentversion\\\\app paths\\\\EVERQUEST.EXE] 1\r\n"
              "\"PATH\"=\"C:\\\\EQ\"\r\n",
       R"(C:\EQ)"},
      {"a key name with escapes Wine would not write",
       head + R"([Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\\x45verquest\056exe] 1)" "\n"
              R"("Path"="C:\\EQ")" "\n",
       R"(C:\EQ)"},
      {"an expandable string, read unexpanded",
       head + keyLine + R"("Path"=str(2):"%ProgramFiles%\\EQ")" "\n", R"(%ProgramFiles%\EQ)"},
      {"letters above 127 as UTF-16 units",
       head + keyLine + R"("Path"="C:\\Spiele\\\x00c4rger \xd83c\xdfae\x41\x42g")" "\n",
       "C:\\Spiele\\\xC3\x84rger \xF0\x9F\x8E\xAE" "ABg"},
      {"short hex, octal and other escapes",
       head + keyLine + R"("Path"="\x41\xq\101\7a\"\]\q")" "\n", "Axq" "A\x07" "a\"]q"},
      {"a lone surrogate", head + keyLine + R"("Path"="a\xd800b")" "\n", "a\xEF\xBF\xBD" "b"},
      {"cut at an escaped zero", head + keyLine + R"("Path"="C:\\EQ\0junk")" "\n", R"(C:\EQ)"},
      {"raw UTF-8 kept", head + keyLine + "\"Path\"=\"C:\\\\\xC3\x84\"\n", "C:\\\xC3\x84"},
      // Wine writes a string without its closing NUL, or of an odd length,
      // as its UTF-16LE bytes, wrapped after about 76 characters.
      {"bytes of a string without its NUL, wrapped over lines",
       head + keyLine + "\"Path\"=hex(2):43,00,3a,00,5c,00,50,00,72,00,6f,00,67,00,72,00,61,00,6d,00,20,00,\\\n"
                        "  46,00,69,00,6c,00,65,00,73,00,5c,00,45,00,51,00\n",
       R"(C:\Program Files\EQ)"},
      {"bytes of a string of odd length, CR LF lines",
       head + keyLine + "\"Path\"=hex(1):43,00,3a,00,\\\r\n  5c,00,45,00,51,00,00\r\n", R"(C:\EQ)"},
      {"bytes up to a NUL, letters above 127, a pair of surrogates",
       head + keyLine + "\"Path\"=hex(2):c4,00,3c,d8,ae,df,00,00,41,00\n", "\xC3\x84\xF0\x9F\x8E\xAE"},
      {"bytes cut off after a wrapped line", head + keyLine + "\"Path\"=hex(2):43,00,3a,00,\\\n", std::nullopt},
      {"bytes that are not hex", head + keyLine + "\"Path\"=hex(2):43,00,3z,00\n", std::nullopt},
      {"bytes of another type", head + keyLine + "\"Path\"=hex:43,00,3a,00\n", std::nullopt},
      {"bytes of a list of strings", head + keyLine + "\"Path\"=hex(7):43,00,00,00,00,00\n", std::nullopt},
      {"another key with the name as its start",
       head + "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\App Paths\\\\Everquest.exe2] 1\n"
              "\"Path\"=\"C:\\\\EQ\"\n",
       std::nullopt},
      {"a key of the same name elsewhere",
       head + "[Software\\\\Microsoft\\\\Windows\\\\App Paths\\\\Everquest.exe] 1\n\"Path\"=\"C:\\\\EQ\"\n",
       std::nullopt},
      {"the value of another type", head + keyLine + "\"Path\"=dword:00000001\n", std::nullopt},
      {"a list of strings", head + keyLine + "\"Path\"=str(7):\"C:\\\\EQ\"\n", std::nullopt},
      {"a value in the key after it",
       head + keyLine + "@=\"x\"\n\n[Software\\\\Other] 1\n\"Path\"=\"C:\\\\EQ\"\n", std::nullopt},
      {"cut off inside the value", head + keyLine + R"("Path"="C:\\Gam)", std::nullopt},
      {"cut off after a backslash", head + keyLine + R"("Path"="C:\)", std::nullopt},
      {"cut off inside the key line",
       head + "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\App Pa", std::nullopt},
      {"a key line without its end opens no key",
       head + keyLine + "[Software\\\\Broken\n\"Path\"=\"C:\\\\EQ\"\n", std::nullopt},
      {"a '[' within a line opens no key",
       head + "\"Other\"=\"x\" " + keyLine + "\"Path\"=\"C:\\\\EQ\"\n", std::nullopt},
      {"blanks before the key line", head + "  \t" + keyLine + "\"Path\"=\"C:\\\\EQ\"\n", R"(C:\EQ)"},
      // Quadratic work would not end in any reasonable time on these.
      {"long lines full of '['", head + std::string(1 << 20, '[') + "\n" + std::string(1 << 20, ' ') +
                                     "x" + std::string(1 << 20, '[') + "\n",
       std::nullopt},
      {"many cut-off key lines", head + [] {
         std::string lines;
         // Each line starts like the wanted key and lacks its closing bracket, so a reader that
         // looked for the bracket through the rest of the text on each one would scan it 200000
         // times.
         for (int i = 0; i < 200000; ++i) lines += "[Software\\\\Microsoft\\\\Windows\\\\\n";
         return lines;
       }(),
       std::nullopt},
      {"no header", keyLine + R"("Path"="C:\\EQ")" "\n", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(tarn::wine::ReadRegistryString(c.text, key, "Path"), c.path);
  }
  // `head` has no keys at all, so the header is enough for the answer.
  EXPECT_TRUE(tarn::wine::Is64BitRegistry(head));
  EXPECT_FALSE(tarn::wine::Is64BitRegistry("WINE REGISTRY Version 2\n#arch=win32\n"));
  // Only the header's option counts.
  EXPECT_FALSE(tarn::wine::Is64BitRegistry("WINE REGISTRY Version 2\n\n" + keyLine + "#arch=win64\n"));
}

TEST(WinePrefixes, MapsWindowsPathsThroughTheDriveLinks) {
  Home h;
  h.Prefix("pfx", SystemReg("win64", ""));
  // The program file makes its folders too, and later serves as a path that exists but is no
  // folder.
  h.File("pfx/drive_c/Program Files/EverQuest/EverQuest.exe", "MZ");
  const std::string c = h.at("pfx/drive_c");
  struct Case {
    std::string windowsPath;
    std::string folder;
  };
  // An empty folder means the path could not be mapped. Folder x does not exist, yet "./x/.." is
  // accepted, so the dots are worked out on the text before the disk is asked; at the root of the
  // drive, ".." stays there. Blanks and quotes around the path are dropped. The Z: path runs
  // through the link to "/" and so comes back unchanged.
  const std::vector<Case> cases = {
      {R"(C:\Program Files\EverQuest)", c + "/Program Files/EverQuest"},
      {R"(c:\PROGRAM FILES\everquest\)", c + "/Program Files/EverQuest"},
      {R"( "C:/Program Files/./x/../EverQuest" )", c + "/Program Files/EverQuest"},
      {R"(C:\..\..\Program Files)", c + "/Program Files"},
      {R"(C:\)", c},
      {"C:", c},
      {R"(C:\Program Files\Missing)", ""},
      {R"(C:\Program Files\EverQuest\EverQuest.exe)", ""},  // not a folder
      {"C:Program Files", ""},                                 // relative to the drive's folder
      {R"(\\server\share\EverQuest)", ""},
      {R"(Q:\EverQuest)", ""},  // no such drive
      {R"(Z:)" + h.at("pfx/drive_c/Program Files"), h.at("pfx/drive_c/Program Files")},
      {"", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.windowsPath);
    EXPECT_EQ(tarn::wine::MapWindowsPath(h.at("pfx"), k.windowsPath), k.folder);
  }
}

// The search as the program runs it: after our own registry, before the
// folder picker, and never stored.
class LocateUnderWine : public ::testing::Test {
 protected:
  // StartMode and CommandArgs are globals that a test may have changed, so they are put back
  // before each one. The prefix set up here has a valid entry and game; tests that need something
  // else alter it afterwards.
  void SetUp() override {
    testenv::ResetRegistry();
    tarn::StartMode = tarn::Start::Plain;
    tarn::CommandArgs.clear();
    home.Prefix(".wine", SystemReg("win64", AppPaths(R"(C:\\EverQuest)", true)));
    home.Game(".wine/drive_c/EverQuest", 1);
  }

  tarn::GameFolderSearch Locate() {
    // Stands in for the folder picker: it counts the calls and returns an empty string, as if no
    // folder had been chosen.
    return tarn::LocateGameFolder([this] {
      ++pickerCalls;
      return std::string();
    });
  }

  static std::string FamilyValue(const std::string& name) {
    auto k = platform::OpenRegistryKey(platform::RegRoot::LocalMachine, tarn::kFamilyKey, false);
    // The marker differs from any empty value, so a test can tell a key that was not there from
    // one without the value.
    return k ? k->ReadString(name) : "<no key>";
  }

  // The fixture is built anew for each test, so HOME already points to a fresh folder when SetUp
  // runs, and the count starts at 0.
  Home home;
  int pickerCalls = 0;
};

TEST_F(LocateUnderWine, FoundWithoutThePickerAndNotStored) {
  auto found = Locate();
  EXPECT_EQ(found.folder, home.at(".wine/drive_c/EverQuest"));
  EXPECT_EQ(found.warning, tarn::kNoWarning);
  EXPECT_EQ(pickerCalls, 0);
  // Not even the key may exist after a search that found the game under Wine.
  EXPECT_EQ(FamilyValue("EverQuestPath"), "<no key>");
}

TEST_F(LocateUnderWine, AfterAMissingCommandLineFolderTheWarningStays) {
  tarn::StartMode = tarn::Start::GivenFolder;
  // The folder is never created. The search goes on to Wine, but the warning has to survive the
  // success, since the user asked for a different folder.
  tarn::CommandArgs = home.at("nowhere");
  auto found = Locate();
  EXPECT_EQ(found.folder, home.at(".wine/drive_c/EverQuest"));
  EXPECT_EQ(found.warning, tarn::kGivenFolderMissing);
  EXPECT_EQ(pickerCalls, 0);
}

TEST_F(LocateUnderWine, OurOwnRegistryComesFirst) {
  // 100 hours against 1 under Wine: the order of the sources decides here, and the time last
  // played does not.
  home.Game("own", 100);
  auto key = platform::OpenRegistryKey(platform::RegRoot::LocalMachine, tarn::kGameAppPathKey, true);
  key->WriteString("Path", home.at("own"));
  EXPECT_EQ(Locate().folder, home.at("own"));

  // An invalid entry of ours is passed over for the one under Wine.
  key->WriteString("Path", home.at("nowhere"));
  // The second search sees the new value while `key` is still open, so neither the write nor the
  // lookup may depend on the key being closed or on an earlier result.
  EXPECT_EQ(Locate().folder, home.at(".wine/drive_c/EverQuest"));
  EXPECT_EQ(pickerCalls, 0);
}

TEST_F(LocateUnderWine, NothingUnderWineLeavesThePickerAndTheLastCandidate) {
  // Takes away the game but leaves the prefix and its entry, so the search under Wine runs and
  // comes back with nothing.
  fs::remove_all(home.at(".wine/drive_c/EverQuest"));
  auto key = platform::OpenRegistryKey(platform::RegRoot::LocalMachine, tarn::kGameAppPathKey, true);
  key->WriteString("Path", home.at("nowhere"));
  auto found = Locate();
  EXPECT_EQ(pickerCalls, 1);
  // With nothing chosen in the picker, the last path tried is handed back although it does not
  // exist, so a caller can't take a non-empty folder as proof of a game.
  EXPECT_EQ(found.folder, home.at("nowhere"));
}

}  // namespace
#endif  // !_WIN32
