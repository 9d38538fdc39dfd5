#include "gamefiles/backups.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "gamefiles/restore.h"
#include "platform/datafiles.h"
#include "platform/error.h"
#include "platform/files.h"
#include "support/testenv.h"

#ifndef _WIN32
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;
using Saves = std::vector<gamefiles::Backups::Save>;

constexpr std::int64_t kTime = 1797517805;  // 2026-12-17 14:30:05 UTC
constexpr std::int64_t kHour = 3600;

Names Labels(const Saves& saves) {
  Names labels;
  for (const auto& save : saves) labels.push_back(save.label);
  return labels;
}

std::string FolderName(const gamefiles::Backups::Save& save) {
  return fs::path(save.folder).filename().string();
}

// A save folder as someone else (an earlier version, another copy) left it.
void MakeSave(const gamefiles::Backups& backups, const std::string& name,
              const std::string& file = "Miri_zeta.ini") {
  fs::create_directories(backups.Folder() + "/" + name);
  testenv::WriteFile(backups.Folder() + "/" + name + "/" + file, name);
}

TEST(Backups, KeepsEachSaveWholeAndListsThemNewestFirst) {
  testenv::TempDir root;
  gamefiles::Backups backups(root.path() + "backups", "C:\\Games\\EverQuest\\");
  // The game folder's own name, and a tag of its path.
  EXPECT_EQ(fs::path(backups.Folder()).filename().string().substr(0, 10), "EverQuest-");
  EXPECT_NE(backups.Folder(), gamefiles::Backups(root.path() + "backups", "D:\\EverQuest\\").Folder());

  const std::string miri = "[Friends]\r\nFriend0=Arn\r\nFriend1=*NULL*\r\n[Ignored]\r\nIgnored0=Zed\r\n";
  const std::string first = backups.Keep(kTime, "Miri_zeta", {{"Miri_zeta.ini", miri}});
  backups.Keep(kTime + 4, gamefiles::ServerSaveLabel("zeta"),
               {{"Miri_zeta.ini", "x"}, {"Bob_zeta.ini", "y"}});
  backups.Keep(kTime + 4, "Miri_zeta", {{"Miri_zeta.ini", "z"}});  // the same second

  const auto saves = backups.Saves();
  ASSERT_EQ(saves.size(), 3u);
  EXPECT_EQ(FolderName(saves[2]), "2026-12-17 14-30-05Z.000001 Miri_zeta");
  EXPECT_EQ(saves[2].folder, first);
  EXPECT_TRUE(saves[2].utc);
  EXPECT_EQ(saves[2].sequence, 1u);
  EXPECT_EQ(saves[2].stamp, "2026-12-17 14-30-05");
  EXPECT_EQ(saves[1].label, "zeta all characters");
  EXPECT_EQ(saves[1].files, (Names{"Bob_zeta.ini", "Miri_zeta.ini"}));
  EXPECT_EQ(FolderName(saves[0]), "2026-12-17 14-30-09Z.000003 Miri_zeta");

  // A plain file, exactly the bytes it replaced.
  std::string bytes;
  ASSERT_TRUE(backups.Read(saves[2], "Miri_zeta.ini", bytes));
  EXPECT_EQ(bytes, miri);
  EXPECT_FALSE(backups.Read(saves[2], "Bob_zeta.ini", bytes));
  const gamefiles::ListNames lists = gamefiles::KeptCopyOf(backups, saves[2], "Miri_zeta.ini").lists;
  EXPECT_EQ(lists.friends, Names{"Arn"});
  EXPECT_EQ(lists.ignored, Names{"Zed"});

  EXPECT_EQ(backups.SavesOfFile("Bob_zeta.ini").size(), 1u);
  EXPECT_EQ(backups.SavesOfFile("Miri_zeta.ini").size(), 3u);
  EXPECT_EQ(backups.SavesLabelled("ZETA all characters").size(), 1u);
}

// The order is that of the saves, whatever the clock said: it goes back at
// the autumn change, with a trip west or when it is corrected.
TEST(Backups, TheLastSaveComesFirstWhateverTheClockSays) {
  struct Case {
    const char* what;
    std::vector<std::int64_t> times;  // of saves "1", "2", "3"
  } cases[] = {
      {"forward", {kTime, kTime + 60, kTime + 120}},
      {"all in one second", {kTime, kTime, kTime}},
      {"an hour back", {kTime, kTime + 60, kTime - kHour + 30}},
      {"back a day, then on", {kTime, kTime - 24 * kHour, kTime - 24 * kHour + 1}},
      {"a clock before 1970", {kTime, -5, kTime}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testenv::TempDir root;
    gamefiles::Backups backups(root.path() + "backups", "/games/eq/");
    for (size_t i = 0; i < c.times.size(); ++i)
      backups.Keep(c.times[i], std::to_string(i + 1), {{"Miri_zeta.ini", "x"}});
    const auto saves = backups.Saves();
    EXPECT_EQ(Labels(saves), (Names{"3", "2", "1"}));
    ASSERT_EQ(saves.size(), 3u);
    EXPECT_EQ(saves[0].sequence, 3u);
    EXPECT_EQ(saves[2].sequence, 1u);
  }
  testenv::TempDir root;
  gamefiles::Backups backups(root.path() + "backups", "/games/eq/");
  backups.Keep(-5, "early", {{"Miri_zeta.ini", "x"}});
  EXPECT_EQ(backups.Saves().at(0).stamp, "1970-01-01 00-00-00");
}

TEST(Backups, SavesNamedByLocalTimeComeAfterTheNumberedOnes) {
  testenv::TempDir root;
  gamefiles::Backups backups(root.path() + "backups", "/games/eq/");
  MakeSave(backups, "2026-12-17 14-30-05 old1");
  MakeSave(backups, "2026-12-17 14-30-05.2 old2");
  MakeSave(backups, "2026-12-17 14-30-05.10 old3");
  MakeSave(backups, "2027-01-02 09-00-00 old4");
  MakeSave(backups, "2020-01-01 00-00-00Z.000041 numbered");  // from a clock years behind
  // Not saves: they are left alone and not listed.
  for (const char* other : {"notes", "2026-12-17 14-30-05Z. bad", "2026-12-17 14-30-05Z.7",
                            "2026-12-17 14-30-05.x bad", "2026-1x-17 14-30-05 bad"})
    MakeSave(backups, other);

  // Numbered one more than the highest there, the old names not counted.
  const std::string made =
      backups.Keep(kTime - 10 * 365 * 24 * kHour, "new", {{"Miri_zeta.ini", "n"}});
  EXPECT_EQ(fs::path(made).filename().string().substr(19), "Z.000042 new");

  const auto saves = backups.Saves();
  EXPECT_EQ(Labels(saves), (Names{"new", "numbered", "old4", "old3", "old2", "old1"}));
  ASSERT_EQ(saves.size(), 6u);
  EXPECT_FALSE(saves[2].utc);
  EXPECT_EQ(saves[2].sequence, 0u);
  EXPECT_EQ(saves[2].stamp, "2027-01-02 09-00-00");
  std::string bytes;
  ASSERT_TRUE(backups.Read(saves[4], "Miri_zeta.ini", bytes));
  EXPECT_EQ(bytes, "2026-12-17 14-30-05.2 old2");
}

// What the program did not make in a game folder's backup folder is passed
// over by every step: a folder numbered past the program's reach (which once
// made every later Keep fail) or otherwise than it numbers, a plain file
// named like the next save, an empty folder (another copy of the program may
// be filling it). Each stays as it was.
TEST(Backups, WhatTheProgramDidNotMakeIsPassedOver) {
  struct Row {
    const char* name;
    bool folder;
  } const rows[] = {
      {"2026-12-17 14-30-05Z.999999999999999999 hand-made", true},
      {"2026-12-17 14-30-05Z.1000000000000 past a trillion", true},
      {"2026-12-17 14-30-05Z.42 short", true},
      {"2026-12-17 14-30-05Z.0000042 padded", true},
      {"2026-12-17 14-30-05Z.000000 zero", true},
      {"2026-12-17 14-30-05Z.000003 Miri_zeta", false},  // a file named like the next save
  };
  testenv::TempDir root;
  gamefiles::Backups backups(root.path() + "backups", "/games/eq/");
  backups.Keep(kTime, "Miri_zeta", {{"Miri_zeta.ini", "1"}});
  backups.Keep(kTime, "Miri_zeta", {{"Miri_zeta.ini", "2"}});
  for (const Row& row : rows) {
    if (row.folder)
      MakeSave(backups, row.name);
    else
      testenv::WriteFile(backups.Folder() + "/" + row.name, "not a save");
  }
  const std::string empty = backups.Folder() + "/2026-12-17 14-30-05Z.000002 in the making";
  fs::create_directories(empty);

  EXPECT_EQ(backups.Saves().size(), 2u);
  for (int i = 0; i < 60; ++i) {
    const std::string made = backups.Keep(kTime, "Miri_zeta", {{"Miri_zeta.ini", "n"}});
    backups.Prune({"Miri_zeta.ini"}, made);
  }
  const auto saves = backups.Saves();
  ASSERT_EQ(saves.size(), gamefiles::kKeptSaves);
  // Numbered on from the program's own saves, the name a file took skipped.
  EXPECT_EQ(saves.front().sequence, 63u);
  for (const Row& row : rows) {
    const std::string path = backups.Folder() + "/" + row.name;
    backups.Discard(path);
    EXPECT_EQ(fs::is_directory(path), row.folder) << row.name;
    EXPECT_TRUE(fs::exists(row.folder ? path + "/Miri_zeta.ini" : path)) << row.name;
  }
  EXPECT_TRUE(fs::is_directory(empty));
}

#ifndef _WIN32
// Folder names the program would not write: a label that is not UTF-8
// (a list file named in the game's code page) and a folder it may not read.
TEST(Backups, OddFoldersDoNotStopASave) {
  testenv::TempDir root;
  gamefiles::Backups backups(root.path() + "backups", "/games/eq/");
  const std::string odd = "2026-12-17 14-30-05Z.000001 Mir\xED_zeta";
  MakeSave(backups, odd, "Mir\xED_zeta.ini");
  MakeSave(backups, "2026-12-17 14-30-05Z.000002 locked");
  const std::string locked = backups.Folder() + "/2026-12-17 14-30-05Z.000002 locked";
  fs::permissions(locked, fs::perms::none);
  const bool unreadable = geteuid() != 0;  // root reads it all the same

  const std::string made = backups.Keep(kTime, "Miri_zeta", {{"Miri_zeta.ini", "n"}});
  EXPECT_EQ(fs::path(made).filename().string(), "2026-12-17 14-30-05Z.000003 Miri_zeta");
  backups.Prune({"Miri_zeta.ini", "Mir\xED_zeta.ini"}, made);
  EXPECT_EQ(Labels(backups.Saves()),
            unreadable ? (Names{"Miri_zeta", "Mir\xED_zeta"})
                       : (Names{"Miri_zeta", "locked", "Mir\xED_zeta"}));
  std::string bytes;
  ASSERT_TRUE(backups.Read(backups.SavesOfFile("Mir\xED_zeta.ini").at(0), "Mir\xED_zeta.ini", bytes));
  EXPECT_EQ(bytes, odd);
  fs::permissions(locked, fs::perms::owner_all);
  EXPECT_TRUE(fs::exists(locked + "/Miri_zeta.ini"));
}

// The FNV-1a tag earlier versions gave the spelling itself.
std::string SpellingTag(const std::string& path) {
  uint32_t hash = 2166136261u;
  for (unsigned char c : path) hash = (hash ^ c) * 16777619u;
  char text[9];
  std::snprintf(text, sizeof text, "%08x", hash);
  return text;
}

// Every spelling of one game folder keeps its saves in one place: with or
// without a trailing separator, with "." and "..", doubled separators, or
// through a symbolic link; a folder that is not there yet is tidied alike.
TEST(Backups, EverySpellingOfAGameFolderSharesItsSaves) {
  testenv::TempDir tmp;
  const std::string root = tmp.path() + "backups";
  const std::string eq = tmp.path() + "games/eq";
  fs::create_directories(eq);
  fs::create_directories(tmp.path() + "games/other");
  fs::create_directory_symlink(eq, tmp.path() + "link");
  struct Row {
    std::string a, b;
    bool same;
  } const rows[] = {
      {eq + "/", eq, true},
      {eq + "/", tmp.path() + "games/./eq/", true},
      {eq + "/", tmp.path() + "games//eq//", true},
      {eq + "/", tmp.path() + "games/other/../eq", true},
      {eq + "/", tmp.path() + "link/", true},
      {eq + "/", tmp.path() + "link/../eq", true},  // ".." of the folder the link leads to
      {eq + "/", tmp.path() + "games/other/", false},
      {eq + "/", tmp.path() + "games/EQ/", false},  // Linux tells case apart
      {tmp.path() + "gone/eq/", tmp.path() + "gone/./x/../eq", true},
      {tmp.path() + "gone/eq/", tmp.path() + "link/../gone/eq", false},  // the link is there
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.a + " and " + row.b);
    const std::string a = gamefiles::Backups(root, row.a).Folder();
    EXPECT_EQ(a == gamefiles::Backups(root, row.b).Folder(), row.same);
    EXPECT_EQ(fs::path(a).filename().string().substr(0, 3), "eq-");
  }

  // Saves kept under the key of the spelling itself are still found, and
  // the new ones come after them, in the folder of the resolved path.
  const std::string spelled = tmp.path() + "link/";
  gamefiles::Backups backups(root, spelled);
  const std::string earlier = root + "/link-" + SpellingTag(spelled);
  ASSERT_NE(earlier, backups.Folder());
  fs::create_directories(earlier + "/2026-12-17 14-30-05Z.000007 Miri_zeta");
  testenv::WriteFile(earlier + "/2026-12-17 14-30-05Z.000007 Miri_zeta/Miri_zeta.ini", "old");
  const std::string made = backups.Keep(kTime, "Miri_zeta", {{"Miri_zeta.ini", "new"}});
  EXPECT_EQ(fs::path(made).parent_path().string(), backups.Folder());
  EXPECT_EQ(gamefiles::Backups(root, eq).Saves().size(), 1u);  // no earlier key of its own
  const auto saves = backups.Saves();
  ASSERT_EQ(saves.size(), 2u);
  EXPECT_EQ(saves[0].folder, made);
  EXPECT_EQ(saves[0].sequence, 8u);
  std::string bytes;
  ASSERT_TRUE(backups.Read(saves[1], "Miri_zeta.ini", bytes));
  EXPECT_EQ(bytes, "old");
  backups.Discard(saves[1].folder);
  EXPECT_EQ(backups.Saves().size(), 1u);
}
#endif

#ifdef _WIN32
// On Windows the file system ignores letter case and takes "/" for "\\":
// every spelling of one game folder shares its saves, whether the folder is
// there or not.
TEST(Backups, EverySpellingOfAGameFolderSharesItsSaves) {
  testenv::TempDir tmp;
  const std::string root = tmp.path() + "backups";
  fs::create_directories(tmp.path() + "EverQuest");
  std::string slashed = tmp.path();
  for (char& c : slashed)
    if (c == '\\') c = '/';
  const std::vector<std::vector<std::string>> groups = {
      {"Z:\\EQ\\", "z:\\eq\\", "Z:/EQ", "Z:\\EQ", "z:/Eq/", "Z:\\.\\EQ\\", "Z:\\x\\..\\EQ"},
      {tmp.path() + "EverQuest\\", tmp.path() + "everquest", slashed + "EVERQUEST/",
       tmp.path() + "other\\..\\EverQuest"},
  };
  std::vector<std::string> folders;
  for (const auto& spellings : groups) {
    const std::string folder = gamefiles::Backups(root, spellings[0]).Folder();
    for (const std::string& spelling : spellings)
      EXPECT_TRUE(platform::SameFileName(gamefiles::Backups(root, spelling).Folder(), folder))
          << spelling << " " << gamefiles::Backups(root, spelling).Folder() << " " << folder;
    folders.push_back(folder);
  }
  EXPECT_NE(folders[0], folders[1]);
  EXPECT_EQ(fs::path(folders[1]).filename().string().substr(0, 10), "EverQuest-");
}
#endif

TEST(Backups, KeepsTheNewestFiftySavesOfEachFileWhateverTheirTimes) {
  testenv::TempDir root;
  gamefiles::Backups backups(root.path() + "backups", "/games/eq/");
  MakeSave(backups, "2026-12-17 14-30-05 older than all");
  const std::string bob = backups.Keep(kTime, "Bob_zeta", {{"Bob_zeta.ini", "b"}});
  // Each save an hour earlier than the one before, as a clock going back
  // would have it: the last save has the oldest time.
  std::string last;
  for (int i = 1; i <= 52; ++i)
    last = backups.Keep(kTime - i * kHour, "Miri_zeta", {{"Miri_zeta.ini", std::to_string(i)}});
  backups.Prune({"Miri_zeta.ini"}, last);

  const auto saves = backups.SavesOfFile("Miri_zeta.ini");
  ASSERT_EQ(saves.size(), gamefiles::kKeptSaves);
  EXPECT_EQ(saves.front().folder, last);
  EXPECT_EQ(saves.back().label, "Miri_zeta");
  EXPECT_EQ(saves.back().sequence, 4u);  // the oldest by sequence went
  // Emptied saves went, folders and all; another file's save stayed.
  EXPECT_EQ(backups.Saves().size(), gamefiles::kKeptSaves + 1);
  EXPECT_EQ(backups.Saves().back().folder, bob);
}

TEST(Backups, TheSaveJustMadeIsNeverPruned) {
  testenv::TempDir root;
  gamefiles::Backups backups(root.path() + "backups", "/games/eq/");
  const std::string made = backups.Keep(kTime, "Miri_zeta", {{"Miri_zeta.ini", "mine"}});
  // Another copy of the program saved the same file fifty times meanwhile.
  for (int i = 0; i < 50; ++i) backups.Keep(kTime, "Miri_zeta", {{"Miri_zeta.ini", "theirs"}});
  backups.Prune({"Miri_zeta.ini"}, made);
  EXPECT_EQ(backups.SavesOfFile("Miri_zeta.ini").back().folder, made);
  backups.Prune({"Miri_zeta.ini"}, "");
  EXPECT_EQ(backups.SavesOfFile("Miri_zeta.ini").size(), gamefiles::kKeptSaves);
  EXPECT_FALSE(fs::exists(made));
}

TEST(Backups, FilesWhoseNamesDifferInCaseAreMatchedAsTheFileSystemDoes) {
  testenv::TempDir root;
  gamefiles::Backups backups(root.path() + "backups", "/games/eq/");
#ifndef _WIN32
  // Two files on Linux: each keeps its own saves and its own fifty.
  for (int i = 0; i < 50; ++i) backups.Keep(kTime, "bob", {{"bob_zeta.ini", "small"}});
  const std::string both = backups.Keep(kTime, gamefiles::ServerSaveLabel("zeta"),
                                        {{"Bob_zeta.ini", "Big"}, {"bob_zeta.ini", "small"}});
  backups.Prune({"Bob_zeta.ini"}, both);
  EXPECT_EQ(backups.SavesOfFile("bob_zeta.ini").size(), 51u);
  const auto saves = backups.SavesOfFile("Bob_zeta.ini");
  ASSERT_EQ(saves.size(), 1u);
  std::string bytes;
  ASSERT_TRUE(backups.Read(saves[0], "Bob_zeta.ini", bytes));
  EXPECT_EQ(bytes, "Big");
  ASSERT_TRUE(backups.Read(saves[0], "bob_zeta.ini", bytes));
  EXPECT_EQ(bytes, "small");
  EXPECT_FALSE(backups.Read(saves[0], "BOB_ZETA.INI", bytes));
  EXPECT_TRUE(backups.SavesOfFile("BOB_ZETA.INI").empty());
#else
  // One file on Windows, however its name is written.
  backups.Keep(kTime, "Bob_zeta", {{"Bob_zeta.ini", "Big"}});
  const auto saves = backups.SavesOfFile("BOB_ZETA.INI");
  ASSERT_EQ(saves.size(), 1u);
  std::string bytes;
  ASSERT_TRUE(backups.Read(saves[0], "bob_zeta.ini", bytes));
  EXPECT_EQ(bytes, "Big");
#endif
}

TEST(Backups, ASaveThatStartsOverRenewsTheCopiesOfTheFilesItDidNotReplace) {
  testenv::TempDir root;
  gamefiles::Backups backups(root.path() + "backups", "/games/eq/");
  const std::string save = backups.Keep(kTime, gamefiles::ServerSaveLabel("zeta"),
                                        {{"Miri_zeta.ini", "m0"}, {"Bob_zeta.ini", "b0"}});
  backups.Rekeep(save, {{"Bob_zeta.ini", "b1"}, {"Cat_zeta.ini", "c1"}});
  const auto saves = backups.Saves();
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].files, (Names{"Bob_zeta.ini", "Cat_zeta.ini", "Miri_zeta.ini"}));
  std::string bytes;
  const std::vector<std::pair<std::string, std::string>> copies = {
      {"Miri_zeta.ini", "m0"}, {"Bob_zeta.ini", "b1"}, {"Cat_zeta.ini", "c1"}};
  for (const auto& [file, kept] : copies) {
    ASSERT_TRUE(backups.Read(saves[0], file, bytes)) << file;
    EXPECT_EQ(bytes, kept) << file;
  }

  // A copy that cannot be written: the error names the folder, and none of
  // the copies being renewed stays (this save never replaced their old
  // bytes); the others stay.
  try {
    backups.Rekeep(save, {{"Bob_zeta.ini", "b2"}, {"no/such.ini", "x"}});
    ADD_FAILURE() << "no error";
  } catch (const platform::PlatformError& e) {
    EXPECT_NE(std::string(e.what()).find(backups.Folder()), std::string::npos) << e.what();
  }
  EXPECT_EQ(backups.Saves().at(0).files, (Names{"Cat_zeta.ini", "Miri_zeta.ini"}));
  // Only copies of renewed files: the save goes with them.
  EXPECT_THROW(backups.Rekeep(save, {{"Cat_zeta.ini", "c2"},
                                     {"Miri_zeta.ini", "m2"},
                                     {"no/such.ini", "x"}}),
               platform::PlatformError);
  EXPECT_TRUE(backups.Saves().empty());
  EXPECT_FALSE(fs::exists(save));
  // A save that is gone is not made again.
  EXPECT_THROW(backups.Rekeep(save, {{"Bob_zeta.ini", "b3"}}), platform::PlatformError);
  EXPECT_FALSE(fs::exists(save));
}

TEST(Backups, ADiscardedSaveLeavesNoRestorePoint) {
  testenv::TempDir root;
  gamefiles::Backups backups(root.path() + "backups", "/games/eq/");
  const std::string kept = backups.Keep(kTime, "Bob_zeta", {{"Bob_zeta.ini", "b"}});
  const std::string save = backups.Keep(kTime, "Miri_zeta", {{"Miri_zeta.ini", "m"}});
  backups.Discard(save);
  EXPECT_FALSE(fs::exists(save));
  backups.Discard(save);  // already gone
  // Only a save of this game folder is removed.
  fs::create_directories(root.path() + "elsewhere");
  testenv::WriteFile(root.path() + "elsewhere/Bob_zeta.ini", "b");
  for (const std::string& other : {backups.Folder(), kept + "/..", root.path() + "elsewhere"})
    backups.Discard(other);
  EXPECT_TRUE(testenv::Exists(root.path() + "elsewhere/Bob_zeta.ini"));
  EXPECT_EQ(Labels(backups.Saves()), Names{"Bob_zeta"});
}

TEST(Backups, AFailedKeepLeavesNothingBehind) {
  testenv::TempDir root;
  gamefiles::Backups backups(root.path() + "backups", "/games/eq/");
  EXPECT_THROW(backups.Keep(kTime, "zeta", {{"Miri_zeta.ini", "m"}, {"no/such.ini", "x"}}),
               platform::PlatformError);
  EXPECT_TRUE(fs::is_empty(backups.Folder()));
  EXPECT_EQ(fs::path(backups.Keep(kTime, "zeta", {{"Miri_zeta.ini", "m"}})).filename().string(),
            "2026-12-17 14-30-05Z.000001 zeta");
}

#ifndef _WIN32
// Every copy that cannot be kept says where and, in the system's words, why.
TEST(Backups, EveryFailureSaysWhereAndWhy) {
  testenv::TempDir tmp;
  const std::string small = tmp.path() + "small";
  fs::create_directories(small);
  const bool mounted = mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") == 0;
  struct Row {
    const char* what;
    std::string root;
    std::vector<gamefiles::Backups::File> files;
    const char* reason;
  } const rows[] = {
      {"a file where the folder goes", tmp.path() + "file", {{"Miri_zeta.ini", "m"}},
       "Not a directory"},
      {"a name the data folder cannot hold", tmp.path() + "ok",
       {{"Miri_zeta.ini", "m"}, {"no/such.ini", "x"}}, "No such file or directory"},
      {"a full disk", small, {{"Miri_zeta.ini", std::string(128 * 1024, 'x')}},
       "No space left on device"},
  };
  testenv::WriteFile(tmp.path() + "file", "");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.root == small && !mounted) continue;  // mounting needs root
    gamefiles::Backups backups(row.root + "/backups", "/games/eq/");
    try {
      backups.Keep(kTime, "zeta", row.files);
      ADD_FAILURE() << "no error";
    } catch (const platform::PlatformError& e) {
      EXPECT_EQ(std::string(e.what()),
                "Unable to keep a copy of the lists in " + backups.Folder() + ": " + row.reason);
    }
  }
  if (mounted) umount(small.c_str());

  gamefiles::Backups backups(tmp.path() + "ok/backups", "/games/eq/");
  const std::string save = backups.Keep(kTime, "zeta", {{"Miri_zeta.ini", "m"}});
  try {
    backups.Rekeep(save, {{"no/such.ini", "x"}});
    ADD_FAILURE() << "no error";
  } catch (const platform::PlatformError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to keep a copy of the lists in " + backups.Folder() +
                                         ": No such file or directory");
  }
}

TEST(Backups, AFolderThatCannotBeMadeIsAnErrorNamingIt) {
  testenv::TempDir root;
  const std::string parent = root.path() + "locked";
  fs::create_directories(parent);
  // Read-only, and immutable where the file system allows, which binds root too.
  fs::permissions(parent, fs::perms::owner_read | fs::perms::owner_exec);
  const bool immutable = testenv::SetImmutable(parent, true);
  if (!immutable && geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder";
  gamefiles::Backups backups(parent + "/backups", "/games/eq/");
  try {
    backups.Keep(kTime, "Miri_zeta", {{"Miri_zeta.ini", "x"}});
    ADD_FAILURE() << "no error";
  } catch (const platform::PlatformError& e) {
    const std::string message = e.what();
    const std::string where = "Unable to keep a copy of the lists in " + backups.Folder() + ": ";
    // Read-only for this user, or immutable for anyone.
    EXPECT_TRUE(message == where + "Permission denied" ||
                message == where + "Operation not permitted") << message;
  }
  if (immutable) testenv::SetImmutable(parent, false);
  fs::permissions(parent, fs::perms::owner_all);
  EXPECT_TRUE(backups.Saves().empty());
}
#endif

}  // namespace
