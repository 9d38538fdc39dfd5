#include "gamefiles/backups.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/datafiles.h"
#include "platform/error.h"
#include "support/testenv.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

std::string Stamp(int second) {
  char text[32];
  std::snprintf(text, sizeof text, "2026-12-17 14-%02d-%02d", second / 60, second % 60);
  return text;
}

TEST(Backups, KeepsEachSaveWholeAndListsThemNewestFirst) {
  testenv::TempDir root;
  gamefiles::Backups backups(root.path() + "backups", "C:\\Games\\EverQuest\\");
  // The game folder's own name, and a tag of its path.
  EXPECT_EQ(fs::path(backups.Folder()).filename().string().substr(0, 10), "EverQuest-");
  EXPECT_NE(backups.Folder(), gamefiles::Backups(root.path() + "backups", "D:\\EverQuest\\").Folder());

  const std::string miri = "[Friends]\r\nFriend0=Arn\r\nFriend1=*NULL*\r\n[Ignored]\r\nIgnored0=Zed\r\n";
  backups.Keep(Stamp(5), "Miri_zeta", {{"Miri_zeta.ini", miri}});
  backups.Keep(Stamp(9), gamefiles::ServerSaveLabel("zeta"),
               {{"Miri_zeta.ini", "x"}, {"Bob_zeta.ini", "y"}});
  backups.Keep(Stamp(9), "Miri_zeta", {{"Miri_zeta.ini", "z"}});  // the same second

  const auto saves = backups.Saves();
  ASSERT_EQ(saves.size(), 3u);
  EXPECT_EQ(saves[0].label, "Miri_zeta");
  EXPECT_EQ(saves[0].stamp, Stamp(9));
  EXPECT_EQ(saves[1].label, "zeta all characters");
  EXPECT_EQ(saves[1].files, (Names{"Bob_zeta.ini", "Miri_zeta.ini"}));
  EXPECT_EQ(saves[2].stamp, Stamp(5));

  // A plain file, exactly the bytes it replaced.
  std::string bytes;
  ASSERT_TRUE(backups.Read(saves[2], "MIRI_ZETA.INI", bytes));
  EXPECT_EQ(bytes, miri);
  const gamefiles::ListNames lists = backups.ListsOf(saves[2], "Miri_zeta.ini");
  EXPECT_EQ(lists.friends, Names{"Arn"});
  EXPECT_EQ(lists.ignored, Names{"Zed"});

  EXPECT_EQ(backups.SavesOfFile("bob_zeta.ini").size(), 1u);
  EXPECT_EQ(backups.SavesOfFile("Miri_zeta.ini").size(), 3u);
  EXPECT_EQ(backups.SavesLabelled("ZETA all characters").size(), 1u);
}

TEST(Backups, KeepsTheNewestFiftySavesOfEachFile) {
  testenv::TempDir root;
  gamefiles::Backups backups(root.path() + "backups", "/games/eq/");
  for (int i = 0; i < 52; ++i) backups.Keep(Stamp(i), "Miri_zeta", {{"Miri_zeta.ini", std::to_string(i)}});
  backups.Keep(Stamp(60), "Bob_zeta", {{"Bob_zeta.ini", "b"}});
  backups.Prune({"Miri_zeta.ini"});
  const auto saves = backups.SavesOfFile("Miri_zeta.ini");
  ASSERT_EQ(saves.size(), gamefiles::kKeptSaves);
  EXPECT_EQ(saves.back().stamp, Stamp(2));  // the two oldest went, folders and all
  EXPECT_EQ(backups.Saves().size(), gamefiles::kKeptSaves + 1);
}

#ifndef _WIN32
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
    backups.Keep(Stamp(1), "Miri_zeta", {{"Miri_zeta.ini", "x"}});
    ADD_FAILURE() << "no error";
  } catch (const platform::PlatformError& e) {
    EXPECT_NE(std::string(e.what()).find(backups.Folder()), std::string::npos) << e.what();
  }
  if (immutable) testenv::SetImmutable(parent, false);
  fs::permissions(parent, fs::perms::owner_all);
  EXPECT_TRUE(backups.Saves().empty());
}
#endif

}  // namespace
