/*
 * Checks how list files are read and saved: two sections, friends and ignored, with 100 numbered
 * slots each. Reading gives all 100 slots whatever the file holds, with an empty string where a
 * slot has no usable name. Saving fills every slot of both sections, with *NULL* in the unused
 * ones, and keeps the bytes of the file's other lines. The tests write and compare raw text,
 * because line ends, letter case and the exact form of a key decide the outcome.
 */
#include "gamefiles/listfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/error.h"
#include "support/testenv.h"

namespace {

using gamefiles::ReadListFile;
using gamefiles::WriteListFile;
using Names = std::vector<std::string>;

// What a save writes into a file that held neither section.
std::string FreshFile(const Names& friends, const Names& ignored) {
  // With two friends given, Friend0 and Friend1 carry them and Friend2 to Friend99 the
  // placeholder. Names past the hundredth are left out, as in a save.
  std::string text = "[Friends]\r\n";
  for (size_t i = 0; i < 100; ++i) {
    text += "Friend" + std::to_string(i) + "=" +
            (i < friends.size() ? friends[i] : "*NULL*") + "\r\n";
  }
  text += "[Ignored]\r\n";
  for (size_t i = 0; i < 100; ++i) {
    text += "Ignored" + std::to_string(i) + "=" +
            (i < ignored.size() ? ignored[i] : "*NULL*") + "\r\n";
  }
  return text;
}

TEST(ReadListFile, SlotsHoldNamesPlaceholdersAndGaps) {
  testenv::TempDir dir;
  const std::string path = dir.file("Soandso_zeta.ini");
  testenv::WriteFile(path,
                     "[friends]\r\n"
                     "Friend0=*NULL*\r\n"
                     "Friend1=Soandso\r\n"
                     "friend3=*null*\r\n"        // another case: a name
                     "Friend4=\r\n"
                     "Friend99=Last\r\n"
                     "Friend100=Beyond\r\n"
                     "[Ignored]\r\n"
                     "Ignored0=Soandso\r\n"
                     "Ignored2=Bad\rName\r\n"    // a lone CR inside
                     "Ignored3=" + std::string("Nu\0l", 4) + "\r\n"
                     "Ignored5=Arn\r\n");
  const auto slots = ReadListFile(path);
  // Slots run from 0 to 99, so Friend100 adds none.
  ASSERT_EQ(slots.size(), 100u);
  EXPECT_EQ(slots[0].friendName, "");
  EXPECT_EQ(slots[1].friendName, "Soandso");
  EXPECT_EQ(slots[3].friendName, "*null*");
  EXPECT_EQ(slots[4].friendName, "");
  EXPECT_EQ(slots[99].friendName, "Last");
  EXPECT_EQ(slots[0].ignoredName, "Soandso");
  // A name with a control character inside is dropped whole, not shortened. The text for slot 3 is
  // built with an explicit length of 4, as its NUL would otherwise end it after "Nu".
  EXPECT_EQ(slots[2].ignoredName, "");
  EXPECT_EQ(slots[3].ignoredName, "");
  EXPECT_EQ(slots[5].ignoredName, "Arn");
  EXPECT_EQ(slots[6].ignoredName, "");
}

// A dropped file is a list file when a line opens either list's section,
// even an empty one; its slots are read as those of any list file.
TEST(ListSlotsOfText, ListsOfAnyFileThatHasTheirSections) {
  // A slot key alone is not enough: Friend0 stands here under a section that is neither list's.
  EXPECT_FALSE(gamefiles::ListSlotsOfText("[Main]\r\nFriend0=Arn\r\n"));
  EXPECT_FALSE(gamefiles::ListSlotsOfText("Arn\nBob\n"));
  EXPECT_FALSE(gamefiles::ListSlotsOfText(""));
  const auto empty = gamefiles::ListSlotsOfText("[ignored]\n");
  ASSERT_TRUE(empty);
  EXPECT_EQ(gamefiles::NamesOfSlots(*empty), gamefiles::ListNames{});
  const auto slots = gamefiles::ListSlotsOfText(
      "[Socials]\nWave=/wave\n[Ignored]\nIgnored0=Grub\nIgnored1=*NULL*\n"
      "[Friends]\nFriend1=Bob\nFriend0=Arn\n");
  ASSERT_TRUE(slots);
  // The placeholder in Ignored1 gives no name, and Arn comes before Bob although Friend1 is
  // written first: the order of the lines does not count.
  EXPECT_EQ(gamefiles::NamesOfSlots(*slots), (gamefiles::ListNames{{"Arn", "Bob"}, {"Grub"}}));
}

// A slot's key is read as a profile read of "Friend<n>" would read it: any
// letter case, first line of a name, first section; other spellings of the
// number name no slot.
TEST(ReadListFile, KeysNameSlotsOnlyInTheirWrittenForm) {
  testenv::TempDir dir;
  const std::string path = dir.file("Soandso_zeta.ini");
  testenv::WriteFile(path,
                     "[Friends]\n"
                     "Friend01=LeadingZero\n"
                     "FRIEND2=Upper\n"
                     "Friend5=First\n"
                     "friend5=Second\n"
                     " Friend6 = Blanks \n"
                     "Friend7=\"Quoted\"\n"
                     "Friend+8=Sign\n"
                     "Friend 9=Inner\n"
                     "Friend100=Far\n"
                     "Friend=Bare\n"
                     "Friends10=Plural\n"
                     "[Ignored]\n"
                     "Ignored1=Kept\n"
                     "[FRIENDS]\n"
                     "Friend1=SecondSection\n");
  const auto slots = ReadListFile(path);
  ASSERT_EQ(slots.size(), 100u);
  std::vector<std::string> friends;
  for (const auto& slot : slots) friends.push_back(slot.friendName);
  // Slots not set below must stay empty. Slot 1 shows two rules at once: "Friend01" does not name
  // it, and the second friends section, which does, is not read.
  std::vector<std::string> expected(100);
  expected[2] = "Upper";
  expected[5] = "First";
  // Blanks around key and value are trimmed, and in the next slot the enclosing quotes are taken
  // off.
  expected[6] = "Blanks";
  expected[7] = "Quoted";
  EXPECT_EQ(friends, expected);
  EXPECT_EQ(slots[1].ignoredName, "Kept");
}

TEST(ReadListFile, MissingFileGivesEmptySlots) {
  testenv::TempDir dir;
  // A missing file is no error; it reads like one that holds no names.
  const auto slots = ReadListFile(dir.file("nobody_zeta.ini"));
  ASSERT_EQ(slots.size(), 100u);
  for (const auto& slot : slots) {
    EXPECT_EQ(slot.friendName, "");
    EXPECT_EQ(slot.ignoredName, "");
  }
}

TEST(WriteListFile, NewFileGetsBothSectionsInOrder) {
  testenv::TempDir dir;
  const std::string path = dir.file("Soandso_zeta.ini");
  WriteListFile(path, {"Arn", "Soandso"}, {});
  // The whole file is compared, so the order of the sections, the CRLF line ends and all 200 slots
  // count.
  EXPECT_EQ(testenv::ReadFile(path), FreshFile({"Arn", "Soandso"}, {}));

  const auto slots = ReadListFile(path);
  EXPECT_EQ(slots[0].friendName, "Arn");
  EXPECT_EQ(slots[1].friendName, "Soandso");
  // The *NULL* that the save put into Friend2 comes back as an empty name.
  EXPECT_EQ(slots[2].friendName, "");
}

TEST(WriteListFile, OtherLinesKeepTheirBytes) {
  testenv::TempDir dir;
  const std::string path = dir.file("Soandso_zeta.ini");
  testenv::WriteFile(path,
                     "; the game's own settings\r\n"
                     "[Defaults]\r\n"
                     "Volume = 7 \r\n"
                     "[Friends]\r\n"
                     "Friend0=Old\r\n"
                     "[Chat]\r\n"
                     "Font=3\r\n");
  WriteListFile(path, {"New"}, {"Ignoble"});
  const std::string text = testenv::ReadFile(path);
  // Searching backwards from position 0 can match only at the start, which makes this a test of
  // the file's opening text. The blanks in "Volume = 7 " must survive.
  EXPECT_EQ(text.rfind("; the game's own settings\r\n[Defaults]\r\n"
                       "Volume = 7 \r\n[Friends]\r\nFriend0=New\r\n"
                       "Friend1=*NULL*\r\n",
                       0),
            0u);
  // The slots the friends section lacked go in at its end, before [Chat]; the missing ignored
  // section is added after the last line.
  EXPECT_NE(text.find("Friend99=*NULL*\r\n[Chat]\r\nFont=3\r\n[Ignored]\r\n"
                      "Ignored0=Ignoble\r\n"),
            std::string::npos);
  EXPECT_EQ(text.find("Old"), std::string::npos);
}

TEST(WriteListFile, OnlyTheFirstHundredNamesAreWritten) {
  testenv::TempDir dir;
  const std::string path = dir.file("Soandso_zeta.ini");
  Names many;
  // Makes Name1000 to Name1104. Slot 99 gets Name1099, so Name1100 is the first that must not
  // appear, and equal lengths keep one name from being found inside another.
  for (int i = 0; i < 105; ++i) many.push_back("Name" + std::to_string(1000 + i));
  WriteListFile(path, many, many);
  const std::string text = testenv::ReadFile(path);
  EXPECT_NE(text.find("Friend99=Name1099\r\n"), std::string::npos);
  EXPECT_NE(text.find("Ignored99=Name1099\r\n"), std::string::npos);
  EXPECT_EQ(text.find("Name1100"), std::string::npos);
  EXPECT_EQ(text.find("Friend100"), std::string::npos);
}

#ifndef _WIN32
TEST(WriteListFile, ReadOnlyFileIsRefusedAndUnchanged) {
  testenv::TempDir dir;
  const std::string path = dir.file("Soandso_zeta.ini");
  const std::string before = "[Friends]\r\nFriend0=Arn\r\n";
  testenv::WriteFile(path, before);
  // Mode 0444 leaves read permission only, for the owner too.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  try {
    WriteListFile(path, {"Miri"}, {});
    // FAIL returns from the test, so a write that goes through is reported once and the comparison
    // below is not reached.
    FAIL() << "the write was not refused";
  } catch (const platform::PlatformError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
  }
  // The refusal has to come before any byte of the file changes.
  EXPECT_EQ(testenv::ReadFile(path), before);
}
#endif

}  // namespace
