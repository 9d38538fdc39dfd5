/*
 * Writes known-players files into a temporary directory and checks what PlayersKnownTo and
 * ReadPlayerInfo get out of them. One section per character holds the names known to it, and one
 * section per player holds that player's details. Section names match in any letter case, and a
 * read of a missing file gives empty or default results without creating the file.
 */
#include "gamefiles/knownplayers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/testenv.h"

namespace {

using gamefiles::PlayersKnownTo;
using gamefiles::ReadPlayerInfo;
using Names = std::vector<std::string>;

const char* const kKnownPlayers =
    "[playersknownto.soandso]\r\n"  // written in lower case by hand
    "Zed=1\r\n"
    "Arn=\r\n"
    "Keltharn the Bold=2004\r\n"
    "[PlayersKnownTo.All Characters]\r\n"
    "Miri=1\r\n"
    "[PlayerInfo.Arn]\r\n"
    "GM=Guide\r\n"
    "Class=Warrior\r\n"
    "Level=60\r\n"
    "Race=Barbarian\r\n"
    "Guild=The Tarnished\r\n"
    "LogDate=2004-01-05\r\n"
    "[playerinfo.zed]\r\n"
    "GM=\r\n"
    "Class=\r\n"
    "Level=12\r\n";

TEST(PlayersKnownTo, KeysInFileOrder) {
  testenv::TempDir dir;
  const std::string path = dir.file("PLVN_zeta.lst");
  testenv::WriteFile(path, kKnownPlayers);
  // The names are the keys, so Arn counts although its value is empty; Zed before Arn shows that
  // nothing is sorted.
  EXPECT_EQ(PlayersKnownTo(path, "Soandso"),
            (Names{"Zed", "Arn", "Keltharn the Bold"}));
  EXPECT_EQ(PlayersKnownTo(path, "All Characters"), (Names{"Miri"}));
  EXPECT_TRUE(PlayersKnownTo(path, "Nobody").empty());
  EXPECT_TRUE(PlayersKnownTo(dir.file("PLVN_kael.lst"), "Soandso").empty());
  EXPECT_FALSE(testenv::Exists(dir.file("PLVN_kael.lst")));
}

TEST(PlayersKnownTo, LargeSectionIsReadWhole) {
  testenv::TempDir dir;
  const std::string path = dir.file("PLVN_zeta.lst");
  std::string text = "[PlayersKnownTo.Soandso]\r\n";
  for (int i = 0; i < 100000; ++i) {
    // Sixteen bytes a line make a section of about 1.6 MB, and the section added after it must not
    // end up among the names.
    text += "Player" + std::to_string(100000 + i) + "=1\r\n";
  }
  text += "[PlayerInfo.Player100000]\r\nClass=Bard\r\n";
  testenv::WriteFile(path, text);
  const Names names = PlayersKnownTo(path, "Soandso");
  ASSERT_EQ(names.size(), 100000u);
  EXPECT_EQ(names.front(), "Player100000");
  EXPECT_EQ(names.back(), "Player199999");
}

TEST(ReadPlayerInfo, FieldsGmMarkerAndDefaults) {
  testenv::TempDir dir;
  const std::string path = dir.file("PLVN_zeta.lst");
  testenv::WriteFile(path, kKnownPlayers);

  const auto arn = ReadPlayerInfo(path, "Arn");
  // A GM value is set between asterisks in front of the name; Zed's empty one below adds nothing.
  EXPECT_EQ(arn.name, "* Guide * Arn");
  EXPECT_EQ(arn.playerClass, "Warrior");
  EXPECT_EQ(arn.level, "60");
  EXPECT_EQ(arn.race, "Barbarian");
  EXPECT_EQ(arn.guild, "The Tarnished");
  EXPECT_EQ(arn.logDate, "2004-01-05");

  // GM and Class present but empty; the others missing.
  const auto zed = ReadPlayerInfo(path, "Zed");
  EXPECT_EQ(zed.name, "Zed");
  // A key present but empty stays empty; only a missing key gives "unknown".
  EXPECT_EQ(zed.playerClass, "");
  EXPECT_EQ(zed.level, "12");
  EXPECT_EQ(zed.race, "unknown");
  EXPECT_EQ(zed.guild, "unknown");
  EXPECT_EQ(zed.logDate, "unknown");
}

TEST(ReadPlayerInfo, MissingFileOrSectionGivesDefaults) {
  testenv::TempDir dir;
  const std::string path = dir.file("PLVN_zeta.lst");
  testenv::WriteFile(path, kKnownPlayers);
  // The first pass has the file but no [PlayerInfo.Miri] in it, the second has no file at all.
  for (const auto& file : {path, dir.file("PLVN_kael.lst")}) {
    const auto info = ReadPlayerInfo(file, "Miri");
    EXPECT_EQ(info.name, "Miri");
    EXPECT_EQ(info.playerClass, "unknown");
    EXPECT_EQ(info.level, "unknown");
    EXPECT_EQ(info.race, "unknown");
    EXPECT_EQ(info.guild, "unknown");
    EXPECT_EQ(info.logDate, "unknown");
  }
  EXPECT_FALSE(testenv::Exists(dir.file("PLVN_kael.lst")));
}

}  // namespace
