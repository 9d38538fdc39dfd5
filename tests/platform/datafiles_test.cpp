/*
 * Checks where the data and backup folders are placed, then takes real files through their whole
 * life on disk. The placement tests only set environment variables and compare the resulting
 * paths. The last test works in a temporary folder, and its steps build on each other: each
 * expects the files and folders the earlier ones left.
 */
#include "platform/datafiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/testenv.h"

namespace {

namespace data = platform::data;

TEST(DataFiles, BackupsGoWhereTheVariableSays) {
  testenv::ScopedEnv env("PALVANE_DATA_DIR", "/some/where");
  EXPECT_EQ(data::DataRoot(), "/some/where");
  EXPECT_EQ(data::BackupRoot(), std::string("/some/where") + data::Separator() + "backups");
}

#ifndef _WIN32
TEST(DataFiles, ElseInTheUsersDataFolder) {
  // A value already set in the tester's environment would win over the two fallbacks tried here,
  // so it is cleared for the whole test.
  testenv::ScopedEnv none("PALVANE_DATA_DIR", nullptr);
  {
    testenv::ScopedEnv xdg("XDG_DATA_HOME", "/data");
    EXPECT_EQ(data::DataRoot(), "/data/palvane");
    EXPECT_EQ(data::BackupRoot(), "/data/palvane/backups");
  }
  testenv::ScopedEnv relative("XDG_DATA_HOME", "relative");  // ignored, as the rules say
  // The slash at the end must not be doubled in the result.
  testenv::ScopedEnv home("HOME", "/home/pat/");
  EXPECT_EQ(data::BackupRoot(), "/home/pat/.local/share/palvane/backups");
}
#endif

// A profile folder may hold any character.
TEST(DataFiles, FoldersAndFilesWithAnyCharacterInTheirPath) {
  testenv::TempDir tmp;
  // Two levels are missing here, so one call has to create both.
  const std::string folder = tmp.path() + "Zo\xC3\xAB \xE6\x97\xA5\xE6\x9C\xAC" +
                             data::Separator() + "b\xC3\xBC";
  ASSERT_TRUE(data::MakeFolders(folder));
  ASSERT_TRUE(data::MakeFolders(folder));  // there already
  const std::string file = folder + data::Separator() + "Miri_zeta.ini";
  // The length is given because a plain literal would end at the zero byte: a, CR, LF, b, NUL, c
  // make 6. The CR LF pair would show any line-end translation.
  ASSERT_TRUE(data::WriteNewFile(file, std::string("a\r\nb\0c", 6)));
  EXPECT_FALSE(data::WriteNewFile(file, "again"));  // never over an earlier copy
  std::string bytes;
  ASSERT_TRUE(data::ReadFile(file, bytes));
  EXPECT_EQ(bytes, std::string("a\r\nb\0c", 6));
  EXPECT_EQ(data::Files(folder), std::vector<std::string>{"Miri_zeta.ini"});
  EXPECT_TRUE(data::Folders(folder).empty());
  const auto above = data::Folders(tmp.path() + "Zo\xC3\xAB \xE6\x97\xA5\xE6\x9C\xAC");
  EXPECT_EQ(above, std::vector<std::string>{"b\xC3\xBC"});
  EXPECT_FALSE(data::RemoveFolder(folder));  // not empty
  // A rename never replaces a file that has the new name.
  const std::string moved = folder + data::Separator() + "b\xC3\xBC.old";
  ASSERT_TRUE(data::WriteNewFile(moved, "older"));
  std::string why;
  EXPECT_FALSE(data::RenameFile(file, moved, &why));
  EXPECT_FALSE(why.empty());
  // The buffer still holds the six bytes read before, so this also shows that reading replaces its
  // content instead of appending.
  ASSERT_TRUE(data::ReadFile(moved, bytes));
  EXPECT_EQ(bytes, "older");
  // The new name has to be free before the same rename can succeed.
  ASSERT_TRUE(data::RemoveFile(moved));
  ASSERT_TRUE(data::RenameFile(file, moved));
  EXPECT_FALSE(testenv::Exists(file));
  ASSERT_TRUE(data::ReadFile(moved, bytes));
  EXPECT_EQ(bytes, std::string("a\r\nb\0c", 6));
  EXPECT_TRUE(data::RemoveFile(moved));
  EXPECT_TRUE(data::RemoveFolder(folder));
}

}  // namespace
