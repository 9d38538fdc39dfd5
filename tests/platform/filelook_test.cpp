#include "platform/filelook.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support/testenv.h"

namespace {

void Append(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

TEST(FileLook, TellsTheSameFileGrownFromAnotherInItsPlace) {
  testenv::TempDir tmp;
  const std::string log = tmp.file("eqlog_Miri_zeta.txt");
  EXPECT_FALSE(platform::LookAtFile(log).exists);
  EXPECT_EQ(platform::LookAtFile(log).error, "");

  testenv::WriteFile(log, "first line\r\n");
  const platform::FileLook first = platform::LookAtFile(log);
  ASSERT_TRUE(first.exists) << first.error;
  EXPECT_EQ(first.size, 12u);
  EXPECT_EQ(first.head, "first line\r\n");
  EXPECT_NE(first.identity, "");

  Append(log, std::string(platform::kFileHeadBytes, 'y'));
  const platform::FileLook grown = platform::LookAtFile(log);
  EXPECT_EQ(grown.identity, first.identity);
  EXPECT_EQ(grown.size, 12u + platform::kFileHeadBytes);
  EXPECT_EQ(grown.head.size(), platform::kFileHeadBytes);
  EXPECT_EQ(grown.head.substr(0, 12), "first line\r\n");

  // Another file renamed over it, while the old one is still in use (a name
  // is not reused by the system while its file lives).
  const std::string other = tmp.file("other.txt");
  testenv::WriteFile(other, "first line\r\n");
  const std::string kept = tmp.file("kept.txt");
  ASSERT_EQ(std::rename(log.c_str(), kept.c_str()), 0);
  ASSERT_EQ(std::rename(other.c_str(), log.c_str()), 0);
  EXPECT_NE(platform::LookAtFile(log).identity, first.identity);
  EXPECT_EQ(platform::LookAtFile(kept).identity, first.identity);

  EXPECT_FALSE(platform::LookAtFile(tmp.path()).exists);  // a folder is no log
}

}  // namespace
