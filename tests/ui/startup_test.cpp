// Start-up: the game folder search through the window, the character
// selector, and the settings read and written at start and close.
#include <QCheckBox>
#include <QRadioButton>
#include <QStatusBar>

#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#endif

#include "platform/registry.h"
#include "tarnlib/settings.h"
#include "ui/cursor.h"
#include "window_fixture.h"

using platform::OpenRegistryKey;
using platform::RegRoot;

namespace {

// A key that cannot be opened reads as "<no key>", so a check that expects an empty string also
// proves that the key itself is there.
std::string ReadValue(RegRoot root, const char* key, const char* name) {
  auto k = OpenRegistryKey(root, key, false);
  return k ? k->ReadString(name) : std::string("<no key>");
}

// Seeds the registry before Start(), so that start-up finds the value as if an earlier run had
// left it.
void WriteValue(RegRoot root, const char* key, const char* name, const std::string& value) {
  OpenRegistryKey(root, key, true)->WriteString(name, value);
}

// Lists the selector from top to bottom, so one comparison covers the number of entries, their
// text and their order.
QStringList Entries() {
  QStringList entries;
  for (int i = 0; i < fMain->cChar->count(); ++i) entries << fMain->cChar->itemText(i);
  return entries;
}

}  // namespace

// The characters are added out of order, Soandso before Miri and zeta before kael, so the expected
// list shows that the selector sorts by server and then by name, with the server's own entry ahead
// of its characters.
TEST_F(WindowTest, StartsOnTheGivenFolderWithServersFirstAndWritesItsSettings) {
  AddCharacter("Soandso", "zeta", {"Arn"});
  AddCharacter("Miri", "zeta", {"Bob"});
  AddCharacter("Arn", "kael", {});
  // Must be written before Start(): the long name "Zeta Prime" is expected further down both in
  // the registry and in the tooltips.
  testenv::WriteFile(program.file("Tarnwell.ini"),
                     "[ServerData]\r\nVersion=1\r\n[ServerNames]\r\nzeta=Zeta Prime\r\n");
  Start();

  EXPECT_EQ(fMain->windowTitle(), MainCaption());
  EXPECT_EQ(ApplicationTitle(), "Palvane");
  EXPECT_EQ(fMain->GameDir, game.path());
  EXPECT_EQ(Entries(), (QStringList{"kael: All Characters", "kael_Arn", "zeta: All Characters",
                                    "zeta_Miri", "zeta_Soandso"}));
  // Nothing remembered: the first entry, a server entry, is loaded.
  EXPECT_EQ(fMain->cChar->currentText(), "kael: All Characters");
  // A server entry can be saved with nothing edited, while a character just chosen cannot, as the
  // last check of this test shows.
  EXPECT_TRUE(fMain->bSave->isEnabled());
  EXPECT_TRUE(ShownTexts().isEmpty());

  EXPECT_EQ(ReadValue(RegRoot::LocalMachine, tarn::kProductKey, ""), "Palvane");
  EXPECT_EQ(ReadValue(RegRoot::LocalMachine, tarn::kProductKey, "Version"), tarn::kProductVersion);
  EXPECT_EQ(ReadValue(RegRoot::LocalMachine, tarn::kProductKey, "Build"), tarn::kProductBuild);
#ifdef _WIN32
  // The stored path ends in a separator. With the key absent the text would be "<no key>", whose
  // last character is '>', so the check fails then as well.
  EXPECT_EQ(ReadValue(RegRoot::LocalMachine, tarn::kAppPathKey, "Path").back(), '\\');
#else
  EXPECT_EQ(ReadValue(RegRoot::LocalMachine, tarn::kAppPathKey, "Path").back(), '/');
#endif
  // The entry taken by default is stored just like one the user picks.
  EXPECT_EQ(ReadValue(RegRoot::CurrentUser, tarn::kSettingsKey, "Character"), "kael: All Characters");
  EXPECT_EQ(ReadValue(RegRoot::LocalMachine, tarn::kServerNamesKey, "zeta"), "Zeta Prime");
  // The command-line folder is used without touching the stored one.
  EXPECT_EQ(ReadValue(RegRoot::LocalMachine, tarn::kFamilyKey, "EverQuestPath"), "");

  // The choice reaches the registry at once, with the window still open. The tooltips then combine
  // the character's name with the server's long name.
  ChooseEntry("zeta_Miri");
  EXPECT_EQ(ReadValue(RegRoot::CurrentUser, tarn::kSettingsKey, "Character"), "zeta_Miri");
  EXPECT_EQ(fMain->bSave->toolTip(), "Save friends/ignore lists for Miri on Zeta Prime");
  EXPECT_EQ(fMain->Label6->toolTip(), "Import List for Zeta Prime");
  EXPECT_EQ(fBuild->xPlayers->toolTip(), "Other Players Known to Miri on Zeta Prime");
  EXPECT_FALSE(fMain->bSave->isEnabled());
}

TEST_F(WindowTest, EveryWindowShowsTheProgramIcon) {
  Start();
  const QIcon icon = fMain->windowIcon();
  EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64},
                                                 {128, 128}, {256, 256}}));
  // Equal cache keys mean that the dialogs share the main window's icon data, not merely a picture
  // that looks the same.
  for (QWidget* dialog : std::vector<QWidget*>{fEdit, fBuild, fInfo})
    EXPECT_EQ(dialog->windowIcon().cacheKey(), icon.cacheKey()) << dialog->objectName().toStdString();
  // The picture itself, at both ends of the sizes: the player on the front
  // card is orange, the ground around the cards blue.
  for (int size : {16, 256}) {
    const QImage image = icon.pixmap(size).toImage();
    // An icon may hand back a smaller pixmap than asked for, and the pixel positions below hold
    // only for the exact size, so the test stops here if it differs.
    ASSERT_EQ(image.size(), QSize(size, size));
    // Positions are given on a 128 by 128 grid and scaled. For size 16 this is (5, 7), for size
    // 256 it is (80, 120). Multiplying before dividing matters, as 40 / 128 alone is 0 in integer
    // arithmetic.
    const QColor player = image.pixelColor(size * 40 / 128, size * 60 / 128);
    EXPECT_GT(player.red(), 200) << size;
    EXPECT_LT(player.blue(), 100) << size;
    // On the same grid this point is (1, 8) at size 16 and (20, 128) at size 256, close to the
    // left edge.
    const QColor ground = image.pixelColor(size * 10 / 128, size * 64 / 128);
    EXPECT_GT(ground.blue(), 150) << size;
    EXPECT_LT(ground.red(), 100) << size;
  }
}

TEST_F(WindowTest, RemembersTheEntryIgnoringCaseAndTheWindowPosition) {
  AddCharacter("Soandso", "zeta", {"Arn"});
  AddCharacter("Miri", "zeta", {"Bob"});
  // The stored text differs from the real entry "zeta_Miri" in letter case alone, and the entry
  // must still be found and shown in its own spelling.
  WriteValue(RegRoot::CurrentUser, tarn::kSettingsKey, "Character", "ZETA_miri");
  // The position lies under the product key, whereas the character and the build options lie under
  // the settings key below it.
  WriteValue(RegRoot::CurrentUser, tarn::kProductKey, "Left", "250");
  WriteValue(RegRoot::CurrentUser, tarn::kProductKey, "Top", "180");
  WriteValue(RegRoot::CurrentUser, tarn::kSettingsKey, "BuildOptions", "2");
  WriteValue(RegRoot::CurrentUser, tarn::kSettingsKey, "IncludeLogFile", "1");
  Start();
  EXPECT_EQ(fMain->cChar->currentText(), "zeta_Miri");
  EXPECT_EQ(Names(fMain->cFriends), std::vector<std::string>{"Bob"});
  EXPECT_EQ(fMain->pos(), QPoint(250, 180));
  EXPECT_TRUE(fBuild->xAllOthers->isChecked());
  EXPECT_TRUE(fBuild->xIncludeLog->isChecked());

  // Closing stores the position, but not blindly: a left edge of -8 is written as 1, while a top
  // of 40 is kept as it is.
  fMain->move(-8, 40);
  Click(fMain->bExit);
  EXPECT_FALSE(fMain->isVisible());
  EXPECT_EQ(ReadValue(RegRoot::CurrentUser, tarn::kProductKey, "Left"), "1");
  EXPECT_EQ(ReadValue(RegRoot::CurrentUser, tarn::kProductKey, "Top"), "40");
}

TEST_F(WindowTest, NoFolderAnywhereReportsItAndLeavesTheSelectorEmpty) {
  // With no folder given and none stored, the search ends at the folder chooser.
  tarn::StartMode = tarn::Start::Plain;
  tarn::CommandArgs.clear();
  modal::QueueFolder(QString());  // the picker is cancelled
  // The status line changes again once the chooser is closed, so its text has to be caught while
  // the chooser is open. The callback fills this variable by reference.
  QString statusWhilePicking;
  modal::WhileShown([&] { statusWhilePicking = fMain->StatusText(); });
  Start();
  EXPECT_EQ(statusWhilePicking, " Please Select the Folder where EverQuest is Installed:");
  const QList<modal::Shown> shown = modal::TakeShown();
  // First the chooser, then the error box. The size is asserted because the checks below index
  // into the list.
  ASSERT_EQ(shown.size(), 2);
  EXPECT_EQ(shown[0].caption, "Please Select the Folder where EverQuest is Installed:");
  EXPECT_EQ(shown[1].caption, "Error");
  EXPECT_EQ(shown[1].text, " ERROR: EverQuest directory not found!");
  // The search showed the busy cursor; the chooser and the box come without.
  EXPECT_FALSE(shown[0].busyCursor);
  EXPECT_FALSE(shown[1].busyCursor);
  EXPECT_EQ(CurrentScreenCursor(), ScreenCursor::Default);
  EXPECT_EQ(fMain->StatusText(), " ERROR: EverQuest directory not found!");
  EXPECT_EQ(fMain->GameDir, "");
  EXPECT_EQ(fMain->cChar->count(), 0);
  // No character: nothing can be added to a file that does not exist.
  EXPECT_FALSE(fMain->bAddF->isEnabled());
  EXPECT_FALSE(fMain->bAddG->isEnabled());
  // The empty text, as opposed to "<no key>", shows that the settings key exists although no entry
  // was loaded.
  EXPECT_EQ(ReadValue(RegRoot::CurrentUser, tarn::kSettingsKey, "Character"), "");
}

TEST_F(WindowTest, MissingGivenFolderFallsBackToThePickedOneAndRemembersIt) {
  AddCharacter("Soandso", "zeta", {"Arn"});
  // game.path() ends in a separator and a chooser's answer does not, so the last character is
  // taken off. The checks below show both forms: GameDir has the separator, the stored value is
  // the path as picked.
  std::string picked = game.path();
  picked.pop_back();
  // Names a folder inside the game folder that was never created.
  tarn::CommandArgs = game.path() + "missing";
  modal::QueueFolder(QString::fromStdString(picked));
  Start();
  EXPECT_EQ(fMain->StatusText(),
            QString::fromStdString(" WARNING: Specified directory (" + tarn::CommandArgs + ") not found!"));
  EXPECT_EQ(fMain->GameDir, game.path());
  EXPECT_EQ(ReadValue(RegRoot::LocalMachine, tarn::kFamilyKey, "EverQuestPath"), picked);
  // One character makes two entries: "zeta: All Characters" and "zeta_Soandso".
  EXPECT_EQ(fMain->cChar->count(), 2);
}

TEST_F(WindowTest, StatusLineSaysWhatToPickWhileThePickerIsOpen) {
  AddCharacter("Soandso", "zeta", {"Arn"});
  std::string picked = game.path();
  picked.pop_back();
  tarn::StartMode = tarn::Start::Plain;
  modal::QueueFolder(QString::fromStdString(picked));
  QString statusWhilePicking;
  modal::WhileShown([&] { statusWhilePicking = fMain->StatusText(); });
  Start();
  // Some pickers (Wine's) show no prompt of their own.
  EXPECT_EQ(statusWhilePicking, " Please Select the Folder where EverQuest is Installed:");
  // Once the folder is accepted, the prompt gives way to the normal greeting.
  EXPECT_EQ(fMain->StatusText(), " " + MainCaption() + " - Friends and Ignored lists for EverQuest");
  EXPECT_EQ(fMain->GameDir, game.path());
}

TEST_F(WindowTest, PickedFolderThatIsNotAGameFolderIsReportedInvalid) {
  // An empty folder: it exists, but holds none of the game's files.
  testenv::TempDir other;
  std::string picked = other.path();
  picked.pop_back();
  tarn::StartMode = tarn::Start::Plain;
  modal::QueueFolder(QString::fromStdString(picked));
  Start();
  const QStringList texts = ShownTexts();
  // The chooser counts as the first text, the error box as the second.
  ASSERT_EQ(texts.size(), 2);
  EXPECT_EQ(texts[1], " ERROR: EverQuest directory is not valid!");
  // The picked folder stays in GameDir, separator added, even though it was reported as invalid.
  EXPECT_EQ(fMain->GameDir, other.path());
}

TEST_F(WindowTest, RegistryValueOfAnotherTypeEndsTheStartUpWithTheStandardErrorBox) {
  AddCharacter("Soandso", "zeta", {"Arn"});
#ifdef _WIN32
  // Stores a number where the program reads a string. It has to be in place before the forms are
  // created, because the read happens during start-up.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, tarn::kSettingsKey, 0, nullptr, 0, KEY_WRITE,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD one = 1;
  RegSetValueExA(key, "Character", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
  RegCloseKey(key);
#else
  // Away from Windows the registry is a text file per root, so the same wrong type is set up by
  // writing that file.
  testenv::WriteFile(testenv::RegistryDir() + "/user.reg",
                     "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Kessadyne\\Tarnwell\\PLVN\\Settings]\r\n"
                     "\"Character\"=dword:00000001\r\n");
#endif
  // The forms are created and shown step by step here. The wait ends when the caption is set,
  // which does not yet prove that the error box has come, so events run for another 50 ms before
  // the boxes are taken.
  CreateForms();
  fMain->show();
  ASSERT_TRUE(WaitFor([] { return fMain->windowTitle() == MainCaption(); }));
  QTest::qWait(50);
  const QList<modal::Shown> shown = modal::TakeShown();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown[0].caption, "Palvane");
  // The message ends in a quote, which sorts before the full stop: none added.
  EXPECT_EQ(shown[0].text, "Invalid data type for 'Character'");
  EXPECT_EQ(shown[0].icon, modal::Icon::Error);
  // The handler ended at the failed read; the window stays and works on.
  EXPECT_TRUE(fMain->isVisible());
  // The character added above is not listed, because the failed read came before the selector was
  // filled.
  EXPECT_EQ(fMain->cChar->count(), 0);
}

#ifndef _WIN32
TEST_F(WindowTest, RegistryErrorInTheSearchLeavesTheNormalCursor) {
  // A plain start with no argument makes the search turn to the stored folder, the value that has
  // the wrong type here.
  tarn::StartMode = tarn::Start::Plain;
  tarn::CommandArgs.clear();
  testenv::WriteFile(testenv::RegistryDir() + "/machine.reg",
                     "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Kessadyne\\Tarnwell]\r\n"
                     "\"EverQuestPath\"=dword:00000001\r\n");
  CreateForms();
  fMain->show();
  ASSERT_TRUE(WaitFor([] { return fMain->windowTitle() == MainCaption(); }));
  QTest::qWait(50);
  const QList<modal::Shown> shown = modal::TakeShown();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown[0].text, "Invalid data type for 'EverQuestPath'");
  // The error breaks off the search while the busy cursor is set, so the cursor must be put back
  // on this path too, before the box appears.
  EXPECT_FALSE(shown[0].busyCursor);
  EXPECT_EQ(CurrentScreenCursor(), ScreenCursor::Default);
}

// A first start on Linux with the game installed under Wine in ~/.wine: no
// folder to choose, and nothing said in the status line unless the given
// folder was missing.
TEST_F(WindowTest, FindsTheGameUnderWineWithoutAsking) {
  namespace fs = std::filesystem;
  testenv::TempDir home;
  // Points the search at a home folder made for this test, so a real ~/.wine on the machine plays
  // no part.
  testenv::ScopedEnv homeEnv("HOME", home.path().c_str());
  const std::string prefix = home.file(".wine");
  fs::create_directories(prefix + "/dosdevices");
  // The link target is relative to dosdevices, so c: leads to drive_c beside it. The link is made
  // before its target, which is allowed; the folder follows below.
  fs::create_directory_symlink("../drive_c", prefix + "/dosdevices/c:");
  // Wine writes each backslash doubled in its registry files, hence four in the literal. The value
  // read back is C:\Program Files (x86)\EverQuest, which the c: link turns into the folder created
  // next.
  testenv::WriteFile(prefix + "/system.reg",
                     "WINE REGISTRY Version 2\n#arch=win64\n\n"
                     "[Software\\\\Wow6432Node\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\App Paths\\\\"
                     "Everquest.exe] 1700000000\n\"Path\"=\"C:\\\\Program Files (x86)\\\\EverQuest\"\n");
  const std::string folder = prefix + "/drive_c/Program Files (x86)/EverQuest";
  fs::create_directories(folder);
  // UI_Soandso_zeta.ini ends like a character's list file, yet the entries expected below show
  // that it must not become a character.
  for (const char* file : {"EverQuest.exe", "eqclient.ini", "UI_Soandso_zeta.ini"})
    testenv::WriteFile(folder + "/" + file, "[Main]\r\n");
  testenv::WriteFile(folder + "/Soandso_zeta.ini", gamefiles::ListFileText("", {"Arn"}, {}));

  tarn::StartMode = tarn::Start::Plain;
  tarn::CommandArgs.clear();
  Start();
  EXPECT_EQ(fMain->GameDir, folder + "/");
  EXPECT_TRUE(ShownTexts().isEmpty());
  EXPECT_EQ(fMain->StatusText(), " " + MainCaption() + " - Friends and Ignored lists for EverQuest");
  EXPECT_EQ(Entries(), (QStringList{"zeta: All Characters", "zeta_Soandso"}));
  EXPECT_EQ(Names(fMain->cFriends), std::vector<std::string>{"Arn"});
  // Found again at each start, never stored.
  EXPECT_EQ(ReadValue(RegRoot::LocalMachine, tarn::kFamilyKey, "EverQuestPath"), "");

  // The second start runs in the same process, so the first set of forms has to go first. This
  // time a missing folder is given: the game is still found without a chooser, and the status line
  // carries the warning.
  DestroyForms();
  tarn::StartMode = tarn::Start::GivenFolder;
  tarn::CommandArgs = home.file("missing");
  Start();
  EXPECT_EQ(fMain->GameDir, folder + "/");
  EXPECT_TRUE(ShownTexts().isEmpty());
  EXPECT_EQ(fMain->StatusText(),
            QString::fromStdString(" WARNING: Specified directory (" + tarn::CommandArgs + ") not found!"));
}
#endif
