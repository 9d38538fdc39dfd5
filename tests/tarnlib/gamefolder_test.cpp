/*
 * Checks how the game folder is found: a folder from the command line or the stored test folder is
 * tried first, then the stored path, then the installer's entry, and the picker is asked last. A
 * candidate is accepted when both game files are in it. Tests plant folders and registry values,
 * set the start mode, run the search through the fixture's Locate and compare the folder, the
 * warning and the number of picker calls. Start mode, arguments and registry outlive a test, so
 * they are reset before each one.
 */
#include "tarnlib/gamefolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/files.h"
#include "platform/registry.h"
#include "support/testenv.h"
#include "tarnlib/cmdline.h"
#include "tarnlib/settings.h"

namespace {

using platform::OpenRegistryKey;
using platform::RegRoot;
using tarn::IsGameFolderInvalid;

const std::string kSep(1, platform::PathSeparator());

// A game folder: the two files the search looks for.
void MakeGame(const testenv::TempDir& dir, const std::string& exe = "EverQuest.exe",
              const std::string& ini = "eqclient.ini") {
  testenv::WriteFile(dir.file(exe), "MZ");
  testenv::WriteFile(dir.file(ini), "[Defaults]\r\n");
}

// The folder as a user would type or store it, without the separator.
std::string Bare(const testenv::TempDir& dir) {
  // TempDir's path ends in exactly one separator, so dropping the last character leaves the bare
  // folder name. Comparing with this form also shows that the search hands a folder back as it was
  // given.
  std::string p = dir.path();
  p.pop_back();
  return p;
}

TEST(IncludeTrailingBackslash, EnsuresOneSeparator) {
  EXPECT_EQ(tarn::IncludeTrailingBackslash(""), kSep);
  EXPECT_EQ(tarn::IncludeTrailingBackslash("games"), "games" + kSep);
  EXPECT_EQ(tarn::IncludeTrailingBackslash("games" + kSep), "games" + kSep);
}

TEST(IsGameFolderInvalid, NeedsBothFilesAsPlainFiles) {
  testenv::TempDir valid;
  // Each folder below breaks just one condition, so a failing line tells which check went wrong.
  MakeGame(valid);
  EXPECT_FALSE(IsGameFolderInvalid(valid.path()));
  EXPECT_FALSE(IsGameFolderInvalid(Bare(valid)));

  testenv::TempDir exeOnly;
  testenv::WriteFile(exeOnly.file("EverQuest.exe"), "MZ");
  EXPECT_TRUE(IsGameFolderInvalid(exeOnly.path()));

  testenv::TempDir iniOnly;
  testenv::WriteFile(iniOnly.file("eqclient.ini"), "");
  EXPECT_TRUE(IsGameFolderInvalid(iniOnly.path()));

  testenv::TempDir iniIsFolder;
  testenv::WriteFile(iniIsFolder.file("EverQuest.exe"), "MZ");
  // A folder named like the settings file: existing under the right name is not enough, it has to
  // be a plain file.
  std::filesystem::create_directory(iniIsFolder.file("eqclient.ini"));
  EXPECT_TRUE(IsGameFolderInvalid(iniIsFolder.path()));

  testenv::TempDir exeIsFolder;
  std::filesystem::create_directory(exeIsFolder.file("EverQuest.exe"));
  testenv::WriteFile(exeIsFolder.file("eqclient.ini"), "");
  EXPECT_TRUE(IsGameFolderInvalid(exeIsFolder.path()));

  EXPECT_TRUE(IsGameFolderInvalid(valid.path() + "missing"));
}

// Where file names are case-sensitive, opening the usual spelling would miss these files, so the
// check has to match names without regard to case.
TEST(IsGameFolderInvalid, FindsTheFilesInAnyLetterCase) {
  testenv::TempDir wine;
  MakeGame(wine, "everquest.exe", "EQCLIENT.INI");
  EXPECT_FALSE(IsGameFolderInvalid(wine.path()));
}

// GoogleTest builds a new fixture object for each test, so the folders are new and the picker
// count starts at 0. The folders start empty; only tests that call MakeFolders get game files in
// them.
class LocateGameFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    testenv::ResetRegistry();
    tarn::StartMode = tarn::Start::Plain;
    tarn::CommandArgs.clear();
  }

  static void SetMachineValue(const char* key, const std::string& name,
                              const std::string& value) {
    // The last argument true creates the key when it is absent; MachineValue passes false so that
    // looking does not create what it looks for.
    auto k = OpenRegistryKey(RegRoot::LocalMachine, key, true);
    // A failed ASSERT returns from this helper only, and the calling test carries on.
    ASSERT_TRUE(k);
    k->WriteString(name, value);
  }

  static std::string MachineValue(const char* key, const std::string& name) {
    auto k = OpenRegistryKey(RegRoot::LocalMachine, key, false);
    // Tells an absent key from an absent or empty value, which reads as "".
    return k ? k->ReadString(name) : "<no key>";
  }

  // The picker: counts its calls and answers with `answer` (empty: Cancel).
  tarn::GameFolderSearch Locate(const std::string& answer = "") {
    // Capturing this lets the count outlive the call, while the answer is copied into the picker.
    return tarn::LocateGameFolder([this, answer] {
      ++pickerCalls;
      return answer;
    });
  }

  int pickerCalls = 0;
  testenv::TempDir game;   // a valid game folder
  testenv::TempDir other;  // a second valid game folder
  testenv::TempDir broken; // EverQuest.exe without eqclient.ini

  void MakeFolders() {
    MakeGame(game);
    MakeGame(other);
    testenv::WriteFile(broken.file("EverQuest.exe"), "MZ");
  }
};

TEST_F(LocateGameFolder, CommandLineFolderLeavesTheRegistryAlone) {
  MakeFolders();
  tarn::StartMode = tarn::Start::GivenFolder;
  tarn::CommandArgs = Bare(game);
#ifndef _WIN32
  // A stored value of the wrong type would throw if it were read.
  const std::string reg = testenv::RegistryDir() + "/machine.reg";
  // A number where text is expected, so a clean run shows that the stored path was not read.
  const std::string before =
      "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Kessadyne\\Tarnwell]\r\n"
      "\"EverQuestPath\"=dword:00000001\r\n\r\n";
  testenv::WriteFile(reg, before);
#endif
  auto found = Locate();
  EXPECT_EQ(found.folder, Bare(game));
  EXPECT_EQ(found.warning, tarn::kNoWarning);
  EXPECT_EQ(pickerCalls, 0);
#ifndef _WIN32
  // Unchanged bytes show that nothing was written back either: a folder from the command line is
  // used for this run and not remembered.
  EXPECT_EQ(testenv::ReadFile(reg), before);
#endif
}

TEST_F(LocateGameFolder, MissingCommandLineFolderFallsBackToStoredPath) {
  MakeFolders();
  SetMachineValue(tarn::kFamilyKey, "EverQuestPath", Bare(game));
  tarn::StartMode = tarn::Start::GivenFolder;
  // A subfolder that was never created. The search goes on to the stored path but keeps the
  // warning, so the caller gets a usable folder and a warning together.
  tarn::CommandArgs = game.path() + "nowhere";
  auto found = Locate();
  EXPECT_EQ(found.folder, Bare(game));
  EXPECT_EQ(found.warning, tarn::kGivenFolderMissing);
  EXPECT_EQ(pickerCalls, 0);
}

TEST_F(LocateGameFolder, UnopenableKeysLeaveTheCandidateUnchanged) {
  MakeFolders();
  tarn::StartMode = tarn::Start::GivenFolder;
  tarn::CommandArgs = broken.path();
  // The registry is empty, so no key opens and nothing replaces the given folder. After the
  // cancelled picker it comes back although it is not valid; a returned folder is therefore no
  // proof of a game.
  auto found = Locate();
  EXPECT_EQ(found.folder, broken.path());
  EXPECT_EQ(found.warning, tarn::kGivenFolderMissing);
  EXPECT_EQ(pickerCalls, 1);
}

TEST_F(LocateGameFolder, AnAbsentValueInAnOpenKeyEmptiesTheCandidate) {
  MakeFolders();
  // The family key exists through its server table only.
  SetMachineValue(tarn::kServerNamesKey, "", "1");
  tarn::StartMode = tarn::Start::GivenFolder;
  tarn::CommandArgs = broken.path();
  auto found = Locate();
  // Here the family key opens and its missing path reads as "", which replaces the given folder.
  // Compare the test above, where no key opened and the folder survived.
  EXPECT_EQ(found.folder, "");
  EXPECT_EQ(found.warning, tarn::kGivenFolderMissing);
  EXPECT_EQ(pickerCalls, 1);
}

TEST_F(LocateGameFolder, TestModeUsesTheTestFolderWithoutWritingIt) {
  MakeFolders();
  SetMachineValue(tarn::kFamilyKey, "EverQuestTestPath", Bare(other));
  SetMachineValue(tarn::kFamilyKey, "EverQuestPath", Bare(game));
  tarn::StartMode = tarn::Start::TestServer;
  auto found = Locate();
  EXPECT_EQ(found.folder, Bare(other));
  EXPECT_EQ(found.warning, tarn::kNoWarning);
  // The stored path still names the ordinary game, so a test run does not change where the next
  // plain start looks.
  EXPECT_EQ(MachineValue(tarn::kFamilyKey, "EverQuestPath"), Bare(game));
}

TEST_F(LocateGameFolder, TestModeWarnsAndGoesOnWithTheGameFolder) {
  MakeFolders();
  SetMachineValue(tarn::kFamilyKey, "EverQuestPath", Bare(game));
  tarn::StartMode = tarn::Start::TestServer;
  auto found = Locate();  // no test folder stored at all
  EXPECT_EQ(found.folder, Bare(game));
  EXPECT_EQ(found.warning, tarn::kTestFolderMissing);

  SetMachineValue(tarn::kFamilyKey, "EverQuestTestPath", broken.path());
  // With the test folder invalid and the stored path empty, the search has to reach the
  // installer's entry, and the warning must last that far.
  SetMachineValue(tarn::kFamilyKey, "EverQuestPath", "");
  SetMachineValue(tarn::kGameAppPathKey, "Path", Bare(other));
  found = Locate();
  EXPECT_EQ(found.folder, Bare(other));
  EXPECT_EQ(found.warning, tarn::kTestFolderMissing);
  EXPECT_EQ(pickerCalls, 0);
}

// The warning depends on the family key being open. Without that key the test folder is not looked
// up, and the installer's entry is taken silently.
TEST_F(LocateGameFolder, TestModeWithoutFamilyKeyGivesNoWarning) {
  MakeFolders();
  SetMachineValue(tarn::kGameAppPathKey, "Path", Bare(game));
  tarn::StartMode = tarn::Start::TestServer;
  auto found = Locate();
  EXPECT_EQ(found.folder, Bare(game));
  EXPECT_EQ(found.warning, tarn::kNoWarning);
}

TEST_F(LocateGameFolder, InstallerEntryAfterAnInvalidStoredPath) {
  MakeFolders();
  SetMachineValue(tarn::kFamilyKey, "EverQuestPath", broken.path());
  SetMachineValue(tarn::kFamilyKey, "EverQuestTestPath", Bare(other));  // mode 0 ignores it
  SetMachineValue(tarn::kGameAppPathKey, "Path", game.path());
  auto found = Locate();
  // The trailing separator is kept as stored, so callers may get a folder with or without one.
  EXPECT_EQ(found.folder, game.path());
  EXPECT_EQ(found.warning, tarn::kNoWarning);
  EXPECT_EQ(pickerCalls, 0);
}

TEST_F(LocateGameFolder, PickedFolderIsStoredUntested) {
  MakeFolders();
  SetMachineValue(tarn::kGameAppPathKey, "Path", broken.path());
  // The installer's folder is invalid too, so the picker is asked. Its answer is taken and stored
  // without a check, which also creates the family key.
  auto found = Locate(Bare(broken));
  EXPECT_EQ(found.folder, Bare(broken));
  EXPECT_EQ(pickerCalls, 1);
  EXPECT_EQ(MachineValue(tarn::kFamilyKey, "EverQuestPath"), Bare(broken));

  // The next search falls past the stored invalid pick to the picker again.
  found = Locate(Bare(game));
  EXPECT_EQ(found.folder, Bare(game));
  EXPECT_EQ(pickerCalls, 2);
  EXPECT_EQ(MachineValue(tarn::kFamilyKey, "EverQuestPath"), Bare(game));

  // Then the stored pick is found without asking.
  found = Locate();
  EXPECT_EQ(found.folder, Bare(game));
  EXPECT_EQ(pickerCalls, 2);
}

TEST_F(LocateGameFolder, CancelledPickerKeepsTheLastCandidate) {
  MakeFolders();
  SetMachineValue(tarn::kGameAppPathKey, "Path", broken.path());
  auto found = Locate();
  EXPECT_EQ(found.folder, broken.path());
  EXPECT_EQ(found.warning, tarn::kNoWarning);
  EXPECT_EQ(pickerCalls, 1);
  // An empty answer is not stored, and the search has not created the family key on its way.
  // Otherwise a cancel would leave an empty path behind.
  EXPECT_EQ(MachineValue(tarn::kFamilyKey, "EverQuestPath"), "<no key>");
}

TEST_F(LocateGameFolder, NothingAnywhere) {
  auto found = Locate();
  EXPECT_EQ(found.folder, "");
  // An empty folder comes without a warning, as warnings concern only a given folder or a test
  // folder. The caller has to look at the folder itself.
  EXPECT_EQ(found.warning, tarn::kNoWarning);
  EXPECT_EQ(pickerCalls, 1);
  EXPECT_EQ(MachineValue(tarn::kFamilyKey, "EverQuestPath"), "<no key>");
}

}  // namespace
