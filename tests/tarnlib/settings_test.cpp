/*
 * Checks how the window position, the chosen character and the build options are stored for the
 * user, and how the product and program path entries are stored for the machine. Tests plant raw
 * text with Set, read it through the settings functions, or write through those functions and look
 * at the raw text with Get. Numbers are kept as text, and unusable text falls back to a default
 * instead of failing. The registry is emptied before each test, and again for each row of a table.
 */
#include "tarnlib/settings.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/error.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "support/testenv.h"

namespace {

using platform::OpenRegistryKey;
using platform::RegRoot;

class Settings : public ::testing::Test {
 protected:
  void SetUp() override { testenv::ResetRegistry(); }

  static void Set(RegRoot root, const char* key, const std::string& name,
                  const std::string& value) {
    auto k = OpenRegistryKey(root, key, true);
    // ASSERT leaves only this helper, so the test itself goes on after a failure.
    ASSERT_TRUE(k);
    k->WriteString(name, value);
  }

  static std::string Get(RegRoot root, const char* key, const std::string& name) {
    auto k = OpenRegistryKey(root, key, false);
    // A missing key and a missing value must look different, since several tests ask whether a
    // call created the key.
    return k ? k->ReadString(name) : "<no key>";
  }
};

TEST_F(Settings, WindowPositionRules) {
  struct Case {
    std::optional<std::string> left, top;
    std::optional<int> x, y;  // both empty: centred
  };
  // Both numbers must be above 0, or neither is used: "250" with "0" is centred, not placed at
  // 250. Text such as "250 " is not a whole number and so counts as 0.
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"0", "180", std::nullopt, std::nullopt},
      {"-5", "180", std::nullopt, std::nullopt},
      {"250", "0", std::nullopt, std::nullopt},
      {"250", std::nullopt, std::nullopt, std::nullopt},
      {"abc", "180", std::nullopt, std::nullopt},
      {"250 ", "180", std::nullopt, std::nullopt},
      {"250", "180", 250, 180},
      {"1", "1", 1, 1},
  };
  for (const Case& c : cases) {
    // Without this, a row that leaves a value out would find the one from the row before.
    testenv::ResetRegistry();
    if (c.left) Set(RegRoot::CurrentUser, tarn::kProductKey, "Left", *c.left);
    if (c.top) Set(RegRoot::CurrentUser, tarn::kProductKey, "Top", *c.top);
    tarn::WindowPlacement p = tarn::ReadWindowPosition();
    const std::string shown = c.left.value_or("-") + "/" + c.top.value_or("-");
    EXPECT_TRUE(p.opened) << shown;
    // Both sides are optional, so an empty expectation matches only an empty result and not a 0.
    EXPECT_EQ(p.left, c.x) << shown;
    EXPECT_EQ(p.top, c.y) << shown;
  }
}

TEST_F(Settings, ReadingThePositionCreatesTheKey) {
  // Has to come first: Get does not create the key, so the change seen below is the work of
  // ReadWindowPosition, which opens the key for writing.
  EXPECT_EQ(Get(RegRoot::CurrentUser, tarn::kProductKey, "Left"), "<no key>");
  EXPECT_TRUE(tarn::ReadWindowPosition().opened);
  EXPECT_EQ(Get(RegRoot::CurrentUser, tarn::kProductKey, "Left"), "");
}

#ifndef _WIN32
TEST_F(Settings, TopIsReadOnlyAfterAPositiveLeft) {
  // "Top" of another type: reading it raises the registry's error.
  auto write = [](const std::string& left) {
    // Written straight to the registry's file, as Set can only store text. The next read has to
    // pick up the new file.
    testenv::WriteFile(testenv::RegistryDir() + "/user.reg",
                       "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Kessadyne\\Tarnwell\\PLVN]\r\n"
                       "\"Left\"=\"" + left + "\"\r\n\"Top\"=dword:000000b4\r\n\r\n");
  };
  // A left of 0 already means centred, so Top is not touched and its wrong type does no harm. With
  // 250 it is read and the error reaches the caller.
  write("0");
  EXPECT_NO_THROW(tarn::ReadWindowPosition());
  write("250");
  EXPECT_THROW(tarn::ReadWindowPosition(), platform::PlatformError);
}

TEST_F(Settings, UnopenableKeyGivesDefaultsAndSkipsWrites) {
  // A settings file the program may not write: keys cannot be opened for
  // writing, so the stored values count as missing.
  const std::string reg = testenv::RegistryDir() + "/user.reg";
  const std::string before =
      "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Kessadyne\\Tarnwell\\PLVN]\r\n"
      "\"Left\"=\"250\"\r\n\"Top\"=\"180\"\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Kessadyne\\Tarnwell\\PLVN\\Settings]\r\n"
      "\"Character\"=\"zeta_Miri\"\r\n\"BuildOptions\"=\"2\"\r\n\"IncludeLogFile\"=\"1\"\r\n\r\n";
  testenv::WriteFile(reg, before);
  // Shows that the planted text is read properly while the file is writable, so the defaults below
  // come from the permissions alone.
  ASSERT_EQ(tarn::ReadSettings().character, "zeta_Miri");
  // Replaces all permission bits, which takes away the owner's right to write.
  std::filesystem::permissions(reg, std::filesystem::perms::owner_read |
                                        std::filesystem::perms::group_read |
                                        std::filesystem::perms::others_read);

  tarn::WindowPlacement p = tarn::ReadWindowPosition();
  // Left is 250 in the file, yet the position is empty; only opened tells this apart from a
  // position that was not stored.
  EXPECT_FALSE(p.opened);
  EXPECT_FALSE(p.left);
  tarn::StoredSettings s = tarn::ReadSettings();
  EXPECT_FALSE(s.opened);
  EXPECT_EQ(s.character, "");
  EXPECT_EQ(s.buildOption, tarn::kOtherFriends);
  EXPECT_FALSE(s.includeLog);

  // WriteCharacter reports the failure by its result, while the two calls below must skip the
  // write without throwing.
  EXPECT_FALSE(tarn::WriteCharacter("kael_Arn"));
  EXPECT_NO_THROW(tarn::WriteBuildOptions(tarn::kOtherPlayers, false));
  EXPECT_NO_THROW(tarn::WriteWindowPosition(10, 10));
  EXPECT_EQ(testenv::ReadFile(reg), before);
  // Adds back only the owner's write bit, so that user.reg can be written again.
  std::filesystem::permissions(reg, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
}
#endif

TEST_F(Settings, WindowPositionIsWrittenAtLeastOne) {
  // Both numbers are raised to 1. Stored as they are, they would read back as no position, and the
  // window would be centred.
  tarn::WriteWindowPosition(-8, 0);
  EXPECT_EQ(Get(RegRoot::CurrentUser, tarn::kProductKey, "Left"), "1");
  EXPECT_EQ(Get(RegRoot::CurrentUser, tarn::kProductKey, "Top"), "1");
  EXPECT_EQ(tarn::ReadWindowPosition().left, 1);

  tarn::WriteWindowPosition(250, 180);
  EXPECT_EQ(Get(RegRoot::CurrentUser, tarn::kProductKey, "Left"), "250");
  EXPECT_EQ(Get(RegRoot::CurrentUser, tarn::kProductKey, "Top"), "180");
  tarn::WindowPlacement p = tarn::ReadWindowPosition();
  EXPECT_EQ(p.left, 250);
  EXPECT_EQ(p.top, 180);
}

TEST_F(Settings, BuildOptionsAndLogFlag) {
  struct Case {
    std::optional<std::string> options, log;
    int option;
    bool includeLog;
  };
  // Options 1 and 2 have their own meaning, and everything else falls back to kOtherFriends. The
  // log flag is on only when the text reads as exactly 1, so " 1" and "$1" turn it on and "2" does
  // not.
  const Case cases[] = {
      {std::nullopt, std::nullopt, tarn::kOtherFriends, false},
      {"0", "0", tarn::kOtherFriends, false},
      {"1", "1", tarn::kOtherPlayers, true},
      {"2", "2", tarn::kAllOthers, false},
      {"7", "x", tarn::kOtherFriends, false},
      {"players", " 1", tarn::kOtherFriends, true},
      {"$2", "$1", tarn::kAllOthers, true},
  };
  for (const Case& c : cases) {
    testenv::ResetRegistry();
    if (c.options) Set(RegRoot::CurrentUser, tarn::kSettingsKey, "BuildOptions", *c.options);
    if (c.log) Set(RegRoot::CurrentUser, tarn::kSettingsKey, "IncludeLogFile", *c.log);
    tarn::StoredSettings s = tarn::ReadSettings();
    const std::string shown = c.options.value_or("-") + "/" + c.log.value_or("-");
    EXPECT_TRUE(s.opened) << shown;
    EXPECT_EQ(s.buildOption, c.option) << shown;
    EXPECT_EQ(s.includeLog, c.includeLog) << shown;
  }
}

TEST_F(Settings, CharacterAndBuildOptionsRoundTrip) {
  tarn::StoredSettings fresh = tarn::ReadSettings();
  EXPECT_TRUE(fresh.opened);
  // A new key gives an empty character with opened true, unlike the key that cannot be opened,
  // which gives the same text with opened false.
  EXPECT_EQ(fresh.character, "");

  EXPECT_TRUE(tarn::WriteCharacter("zeta: All Characters"));
  tarn::WriteBuildOptions(tarn::kAllOthers, true);
  EXPECT_EQ(Get(RegRoot::CurrentUser, tarn::kSettingsKey, "Character"), "zeta: All Characters");
  EXPECT_EQ(Get(RegRoot::CurrentUser, tarn::kSettingsKey, "BuildOptions"), "2");
  EXPECT_EQ(Get(RegRoot::CurrentUser, tarn::kSettingsKey, "IncludeLogFile"), "1");
  tarn::StoredSettings s = tarn::ReadSettings();
  EXPECT_EQ(s.character, "zeta: All Characters");
  EXPECT_EQ(s.buildOption, tarn::kAllOthers);
  EXPECT_TRUE(s.includeLog);

  // One call writes both values, so turning the log off stores "0" over the old "1" instead of
  // removing it.
  tarn::WriteBuildOptions(tarn::kOtherPlayers, false);
  EXPECT_EQ(Get(RegRoot::CurrentUser, tarn::kSettingsKey, "BuildOptions"), "1");
  EXPECT_EQ(Get(RegRoot::CurrentUser, tarn::kSettingsKey, "IncludeLogFile"), "0");
  tarn::WriteBuildOptions(tarn::kOtherFriends, false);
  EXPECT_EQ(Get(RegRoot::CurrentUser, tarn::kSettingsKey, "BuildOptions"), "0");

  // An empty character is a valid write and replaces the old one. It then reads the same as one
  // that was never stored.
  EXPECT_TRUE(tarn::WriteCharacter(""));
  EXPECT_EQ(Get(RegRoot::CurrentUser, tarn::kSettingsKey, "Character"), "");
}

TEST_F(Settings, ProductKeyAndAppPath) {
  tarn::WriteProductKey();
  EXPECT_EQ(Get(RegRoot::LocalMachine, tarn::kProductKey, ""), "Palvane");
  // The version of CMakeLists.txt: "1.3" names the program, "1.3.1.0" the build.
  const std::string version = tarn::kProductVersion, build = tarn::kProductBuild;
  EXPECT_EQ(Get(RegRoot::LocalMachine, tarn::kProductKey, "Version"), version);
  EXPECT_EQ(Get(RegRoot::LocalMachine, tarn::kProductKey, "Build"), build);
  EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 1) << version;
  EXPECT_EQ(std::count(build.begin(), build.end(), '.'), 3) << build;
  EXPECT_EQ(build.rfind(version + ".", 0), 0u) << build;
  EXPECT_TRUE(build.ends_with(".0")) << build;
  // Machine-wide values stay out of the user's settings.
  EXPECT_EQ(Get(RegRoot::CurrentUser, tarn::kProductKey, ""), "<no key>");

  const std::string sep(1, platform::PathSeparator());
  // Built with the system's own separator, since the stored path is compared as text.
  const std::string folder = sep + "opt" + sep + "palvane";
  tarn::RegisterAppPath(folder + sep + "palvane", folder);
  EXPECT_EQ(Get(RegRoot::LocalMachine, tarn::kAppPathKey, ""), folder + sep + "palvane");
  // The folder is passed without a final separator and stored with one.
  EXPECT_EQ(Get(RegRoot::LocalMachine, tarn::kAppPathKey, "Path"), folder + sep);
}

}  // namespace
