// Nothing lost to the game or to a slip: lists changed on disk meanwhile are
// merged at Save or reloaded, the running game is asked about, and every save
// can be undone from the window.
#include <QListWidget>
#include <QProcess>

#include <filesystem>
#include <memory>

#include "gamefiles/backups.h"
#include "gamefiles/listfile.h"
#include "platform/datafiles.h"
#include "support/readfault.h"
#include "ui/pvrestore.h"
#include "window_fixture.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using NameVec = std::vector<std::string>;

class SafetyTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Each test starts without backups.
    fs::remove_all(fs::u8path(platform::data::BackupRoot()));
  }

  gamefiles::ListNames OnDisk(const std::string& name, const std::string& server) const {
    return gamefiles::NamesOfSlots(gamefiles::ReadListFile(ListFile(name, server)));
  }

  // The game writes a character's lists back: the whole file, CR LF.
  void GameWrites(const std::string& name, const std::string& server, const NameVec& friends,
                  const NameVec& ignored = {}) {
    AddCharacter(name, server, friends, ignored, "[Options]\r\nChat=1\r\n");
  }

  static QString Status() { return fMain->StatusText(); }

  // Answers the restore dialog with Enter on its list once it is open.
  static void ChooseNewestSave(int row = 0) {
    auto* timer = new QTimer(fMain);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, row] {
      auto* dialog = qobject_cast<TfRestore*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isActiveWindow()) return;
      timer->stop();
      timer->deleteLater();
      dialog->cSaves->setCurrentRow(row);
      QTest::keyClick(dialog->cSaves, Qt::Key_Return);
    });
    timer->start();
  }

  static void PressCtrlR() {
    ActivateMain();  // as a window manager does when a dialog closes
    QTest::keyClick(fMain, Qt::Key_R, Qt::ControlModifier);
    QApplication::processEvents();
  }

  void AddFriend(const QString& name) {
    AnswerEdit(name);
    Click(fMain->bAddF);
  }
};

TEST_F(SafetyTest, SaveMergesWhatTheGameWroteMeanwhile) {
  AddCharacter("Soandso", "zeta", {"KELTHARN", "Zed", "Arn"});
  Start("zeta_Soandso");
  AddFriend("Newbie");
  GameWrites("Soandso", "zeta", {"KELTHARN", "Zed", "Ingame"});
  const std::string gameBytes = testenv::ReadFile(ListFile("Soandso", "zeta"));
  Click(fMain->bSave);

  const NameVec merged{"Ingame", "KELTHARN", "Newbie", "Zed"};
  EXPECT_EQ(OnDisk("Soandso", "zeta").friends, merged);
  EXPECT_EQ(Names(fMain->cFriends), merged);
  EXPECT_EQ(fMain->Label4->text(), "4 friends");
  EXPECT_FALSE(fMain->HasUnsavedChanges());
  EXPECT_FALSE(fMain->bSave->isEnabled());
  EXPECT_EQ(Status(), " Merged with changes made meanwhile to Soandso_zeta.ini");
  EXPECT_TRUE(modal::TakeShown().isEmpty());  // nothing to decide
  // What the game wrote other than the lists stays, and its bytes are kept.
  EXPECT_NE(testenv::ReadFile(ListFile("Soandso", "zeta")).find("[Options]\r\nChat=1\r\n"),
            std::string::npos);
  gamefiles::Backups backups(platform::data::BackupRoot(), fMain->GameDir);
  const auto saves = backups.SavesOfFile("Soandso_zeta.ini");
  ASSERT_EQ(saves.size(), 1u);
  std::string kept;
  ASSERT_TRUE(backups.Read(saves[0], "Soandso_zeta.ini", kept));
  EXPECT_EQ(kept, gameBytes);
}

TEST_F(SafetyTest, AServerSaveMergesAndEveryCharacterGetsTheSameLists) {
  AddCharacter("Soandso", "zeta", {"Arn", "Bob"});
  AddCharacter("Miri", "zeta", {"Cat"}, {"Troll"});
  Start("zeta: All Characters");
  ClickRow(fMain->cFriends, 0);  // Arn
  Click(fMain->bDelF);
  GameWrites("Miri", "zeta", {"Cat", "Dan"}, {});
  modal::QueueAnswer(modal::Yes);
  Click(fMain->bSave);

  const gamefiles::ListNames merged{{"Bob", "Cat", "Dan"}, {}};
  EXPECT_EQ(OnDisk("Soandso", "zeta"), merged);
  EXPECT_EQ(OnDisk("Miri", "zeta"), merged);
  EXPECT_EQ(Names(fMain->cFriends), merged.friends);
  EXPECT_EQ(fMain->cIgnored->Count(), 0);
  EXPECT_EQ(Status(), " Merged with changes made meanwhile to Miri_zeta.ini");
  EXPECT_FALSE(fMain->HasUnsavedChanges());
}

TEST_F(SafetyTest, ACleanWindowReloadsAFileChangedOnDisk) {
  AddCharacter("Soandso", "zeta", {"Arn", "Bob", "Zed"});
  Start("zeta_Soandso");
  ClickRow(fMain->cFriends, 1);  // Bob
  const int listed = fMain->cImport->Count();
  GameWrites("Soandso", "zeta", {"Bob", "Ingame", "Zed"});
  ASSERT_TRUE(WaitFor([] { return fMain->cFriends->Count() == 3 &&
                                  fMain->cFriends->Item(0) == "Bob"; }));
  EXPECT_EQ(Names(fMain->cFriends), (NameVec{"Bob", "Ingame", "Zed"}));
  EXPECT_EQ(fMain->cFriends->ItemIndex(), 0);  // still Bob
  EXPECT_EQ(fMain->cImport->Count(), listed);
  EXPECT_EQ(Status(), " Reloaded the lists changed meanwhile in Soandso_zeta.ini");
  EXPECT_FALSE(fMain->HasUnsavedChanges());

  // The program's own save is no change from outside.
  AddFriend("Newbie");
  Click(fMain->bSave);
  fMain->gStatusPanel->setText(" quiet");
  QTest::qWait(1200);
  EXPECT_EQ(Status(), " quiet");
}

TEST_F(SafetyTest, WithUnsavedChangesAChangeOnDiskIsOnlyNoted) {
  AddCharacter("Soandso", "zeta", {"Arn", "Bob"});
  Start("zeta_Soandso");
  AddFriend("Newbie");
  GameWrites("Soandso", "zeta", {"Arn", "Bob", "Ingame"});
  ASSERT_TRUE(WaitFor([] { return Status().contains("changed meanwhile"); }));
  EXPECT_EQ(Status(), " Soandso_zeta.ini changed meanwhile: the changes are merged at Save");
  EXPECT_EQ(Names(fMain->cFriends), (NameVec{"Arn", "Bob", "Newbie"}));
  EXPECT_TRUE(fMain->HasUnsavedChanges());
}

TEST_F(SafetyTest, AMergeOverTheLimitWritesNothing) {
  NameVec friends = Numbered("Friend", 99);
  AddCharacter("Soandso", "zeta", friends);
  const std::string before = testenv::ReadFile(ListFile("Soandso", "zeta"));
  Start("zeta_Soandso");
  AddFriend("Newbie");
  friends.push_back("Ingame");
  GameWrites("Soandso", "zeta", friends);
  const std::string game = testenv::ReadFile(ListFile("Soandso", "zeta"));
  ASSERT_NE(game, before);
  Click(fMain->bSave);

  EXPECT_EQ(testenv::ReadFile(ListFile("Soandso", "zeta")), game);
  EXPECT_EQ(fMain->cFriends->Count(), 101);
  EXPECT_TRUE(fMain->HasUnsavedChanges());
  EXPECT_FALSE(fMain->bSave->isEnabled());
  EXPECT_EQ(fMain->Label4->text(), "101 friends");
  const QList<modal::Shown> shown = modal::TakeShown();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown[0].caption, "Warning");
  EXPECT_EQ(shown[0].text,
            "Merged with the changes made meanwhile to Soandso_zeta.ini, the lists hold more "
            "than 100 names. Nothing was saved.");
  EXPECT_TRUE(platform::data::Folders(platform::data::BackupRoot()).empty());

  // One name out, and the next save goes through against the file as it is.
  ClickRow(fMain->cFriends, 0);
  Click(fMain->bDelF);
  Click(fMain->bSave);
  EXPECT_EQ(OnDisk("Soandso", "zeta").friends.size(), 100u);
  EXPECT_TRUE(modal::TakeShown().isEmpty());
}

#ifndef _WIN32
TEST_F(SafetyTest, ABackupThatCannotBeMadeStopsTheSaveBeforeAnyFile) {
  AddCharacter("Soandso", "zeta", {"Arn"});
  AddCharacter("Miri", "zeta", {"Cat"});
  const std::string soandso = testenv::ReadFile(ListFile("Soandso", "zeta"));
  const std::string miri = testenv::ReadFile(ListFile("Miri", "zeta"));
  testenv::TempDir data;
  const std::string locked = data.path() + "locked";
  fs::create_directories(locked);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  const bool immutable = testenv::SetImmutable(locked, true);
  if (!immutable && geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder";
  testenv::ScopedEnv env("PALVANE_DATA_DIR", locked.c_str());

  Start("zeta: All Characters");
  AddFriend("Newbie");
  modal::QueueAnswer(modal::Yes);
  Click(fMain->bSave);
  if (immutable) testenv::SetImmutable(locked, false);
  fs::permissions(locked, fs::perms::owner_all);

  EXPECT_EQ(testenv::ReadFile(ListFile("Soandso", "zeta")), soandso);
  EXPECT_EQ(testenv::ReadFile(ListFile("Miri", "zeta")), miri);
  const QList<modal::Shown> shown = modal::TakeShown();
  ASSERT_EQ(shown.size(), 2);
  EXPECT_EQ(shown[1].caption, "Palvane");
  EXPECT_TRUE(shown[1].text.startsWith("Unable to keep a copy of the lists in " +
                                       QString::fromStdString(locked) + "/backups/"))
      << shown[1].text.toStdString();
  EXPECT_TRUE(fMain->HasUnsavedChanges());
  EXPECT_TRUE(fMain->bSave->isEnabled());
  EXPECT_TRUE(fMain->bExit->isEnabled());
  EXPECT_EQ(Names(fMain->cFriends), (NameVec{"Arn", "Cat", "Newbie"}));
}
#endif

TEST_F(SafetyTest, RestoreLoadsAnEarlierSaveAndCanItselfBeUndone) {
  AddCharacter("Soandso", "zeta", {"Arn", "Bob"}, {"Troll"});
  Start("zeta_Soandso");
  ClickRow(fMain->cFriends, 0);
  Click(fMain->bDelF);  // Arn goes: the wrong save
  Click(fMain->bSave);
  ASSERT_EQ(OnDisk("Soandso", "zeta").friends, NameVec{"Bob"});

  ChooseNewestSave();
  PressCtrlR();
  EXPECT_EQ(Names(fMain->cFriends), (NameVec{"Arn", "Bob"}));
  EXPECT_EQ(Names(fMain->cIgnored), NameVec{"Troll"});
  EXPECT_TRUE(fMain->HasUnsavedChanges());  // Save writes it, Cancel forgets it
  Click(fMain->bSave);
  EXPECT_EQ(OnDisk("Soandso", "zeta").friends, (NameVec{"Arn", "Bob"}));

  // The restore's save kept what it replaced: undone the same way.
  ChooseNewestSave();
  PressCtrlR();
  EXPECT_EQ(Names(fMain->cFriends), NameVec{"Bob"});
  Click(fMain->bCancel);
  EXPECT_EQ(Names(fMain->cFriends), (NameVec{"Arn", "Bob"}));
}

TEST_F(SafetyTest, TheRestoreDialogListsSavesNewestFirstAndEscapeChangesNothing) {
  AddCharacter("Soandso", "zeta", {"Arn", "Bob"});
  Start("zeta_Soandso");
  AddFriend("Cal");
  Click(fMain->bSave);
  AddFriend("Dan");
  Click(fMain->bSave);
  QStringList rows;
  bool titled = false;
  auto* timer = new QTimer(fMain);
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [&, timer] {
    auto* dialog = qobject_cast<TfRestore*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isActiveWindow()) return;
    timer->stop();
    titled = dialog->windowTitle() == "Restore Earlier Lists";
    for (int i = 0; i < dialog->cSaves->count(); ++i) rows << dialog->cSaves->item(i)->text();
    QTest::keyClick(dialog->cSaves, Qt::Key_Escape);
  });
  timer->start();
  // Through the friends list's popup menu item.
  fMain->Restore1->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(titled);
  ASSERT_EQ(rows.size(), 2);
  EXPECT_TRUE(rows[0].endsWith("3 friends, 0 ignored")) << rows[0].toStdString();
  EXPECT_TRUE(rows[1].endsWith("2 friends, 0 ignored")) << rows[1].toStdString();
  EXPECT_FALSE(fMain->HasUnsavedChanges());
  EXPECT_EQ(Names(fMain->cFriends), (NameVec{"Arn", "Bob", "Cal", "Dan"}));
}

TEST_F(SafetyTest, RestoringAServerPutsBackEveryFileAfterOneQuestion) {
  AddCharacter("Soandso", "zeta", {"Arn"}, {}, "[Options]\r\nChat=1\r\n");
  AddCharacter("Miri", "zeta", {"Cat"});
  Start("zeta: All Characters");
  modal::QueueAnswer(modal::Yes);
  Click(fMain->bSave);  // both now hold Arn and Cat
  ASSERT_EQ(OnDisk("Miri", "zeta").friends, (NameVec{"Arn", "Cat"}));
  modal::TakeShown();

  ChooseNewestSave();
  modal::QueueAnswer(modal::Yes);
  PressCtrlR();
  const QList<modal::Shown> shown = modal::TakeShown();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown[0].caption, "Warning");
  EXPECT_TRUE(shown[0].text.startsWith("Put back the Friends/Ignored lists of 2 characters' "
                                       "files as they were before the save of "));
  EXPECT_EQ(OnDisk("Soandso", "zeta").friends, NameVec{"Arn"});
  EXPECT_EQ(OnDisk("Miri", "zeta").friends, NameVec{"Cat"});
  EXPECT_NE(testenv::ReadFile(ListFile("Soandso", "zeta")).find("Chat=1"), std::string::npos);
  EXPECT_EQ(Names(fMain->cFriends), (NameVec{"Arn", "Cat"}));
  EXPECT_FALSE(fMain->HasUnsavedChanges());

  // Undone: the restore kept the files it replaced as a save of its own.
  ChooseNewestSave();
  modal::QueueAnswer(modal::Yes);
  PressCtrlR();
  EXPECT_EQ(OnDisk("Miri", "zeta").friends, (NameVec{"Arn", "Cat"}));
}

// A file emptied or cut off (a crash, a full disk) says nothing of the names
// wanted: the window keeps them and Save puts them back.
TEST_F(SafetyTest, AFileThatLostItsListsKeepsTheShownNames) {
  AddCharacter("Soandso", "zeta", {"Arn", "Bob"}, {"Troll"}, "[Options]\r\nChat=1\r\n");
  const std::string whole = testenv::ReadFile(ListFile("Soandso", "zeta"));
  Start("zeta_Soandso");
  for (const std::string& damaged : {std::string(), whole.substr(0, whole.find("Friend1=") + 10)}) {
    testenv::WriteFile(ListFile("Soandso", "zeta"), damaged);
    ASSERT_TRUE(WaitFor([] { return fMain->HasUnsavedChanges(); }));
    EXPECT_EQ(Status(), " Soandso_zeta.ini lost its lists: Save puts the shown names back");
    EXPECT_EQ(Names(fMain->cFriends), (NameVec{"Arn", "Bob"}));
    EXPECT_EQ(Names(fMain->cIgnored), NameVec{"Troll"});
    EXPECT_TRUE(fMain->bSave->isEnabled());
    Click(fMain->bSave);
    EXPECT_EQ(OnDisk("Soandso", "zeta"), (gamefiles::ListNames{{"Arn", "Bob"}, {"Troll"}}));
    EXPECT_EQ(Status(), " Soandso_zeta.ini had lost its lists, now written back");
    EXPECT_FALSE(fMain->HasUnsavedChanges());
    EXPECT_TRUE(modal::TakeShown().isEmpty());
  }
}

// A server save writes the shown lists to the characters whose files are
// there; a file gone (moved away, a sync tool) is not made again, and its
// names are not taken for removed.
TEST_F(SafetyTest, AServerSaveLeavesAVanishedFileAlone) {
  AddCharacter("Soandso", "zeta", {"Arn"});
  AddCharacter("Miri", "zeta", {"Cat"}, {"Troll"});
  Start("zeta: All Characters");
  fs::remove(ListFile("Miri", "zeta"));
  ASSERT_TRUE(WaitFor([] { return fMain->HasUnsavedChanges(); }));
  EXPECT_EQ(Status(), " Miri_zeta.ini lost its lists: the shown names stay, and Save writes "
                      "them to the characters' files");
  EXPECT_EQ(Names(fMain->cFriends), (NameVec{"Arn", "Cat"}));
  modal::QueueAnswer(modal::Yes);
  Click(fMain->bSave);
  EXPECT_EQ(OnDisk("Soandso", "zeta"), (gamefiles::ListNames{{"Arn", "Cat"}, {"Troll"}}));
  EXPECT_FALSE(testenv::Exists(ListFile("Miri", "zeta")));
  EXPECT_EQ(Status(), " Miri_zeta.ini is gone and got no lists");
  EXPECT_FALSE(fMain->HasUnsavedChanges());
  // Named once: the save's own writes, seen by the watcher, bring no second
  // word of it and no unsaved state.
  QTest::qWait(1200);
  EXPECT_FALSE(fMain->HasUnsavedChanges());
  EXPECT_EQ(Status(), " Miri_zeta.ini is gone and got no lists");
}

// One character's file gone: its Save makes it again, and says so.
TEST_F(SafetyTest, ACharacterSaveMakesAVanishedFileAgain) {
  AddCharacter("Soandso", "zeta", {"Arn"}, {}, "[Options]\r\nChat=1\r\n");
  Start("zeta_Soandso");
  AddFriend("Newbie");
  fs::remove(ListFile("Soandso", "zeta"));
  Click(fMain->bSave);
  EXPECT_EQ(OnDisk("Soandso", "zeta").friends, (NameVec{"Arn", "Newbie"}));
  EXPECT_EQ(Status(), " Soandso_zeta.ini was gone: it was made again with the lists");
  // Made again from its last whole content: the game's other settings too.
  EXPECT_EQ(testenv::ReadFile(ListFile("Soandso", "zeta")).rfind("[Options]\r\nChat=1\r\n", 0), 0u);
}

#ifndef _WIN32
// A save that fails says why, keeps the edits unsaved and leaves no backup
// that looks like a save; a server save that fails part-way says which
// characters have the new lists already and where their old ones are.
TEST_F(SafetyTest, AFailedSaveSaysWhyAndLeavesNoFalseRestorePoint) {
  AddCharacter("Ann", "zeta", {"Arn"});
  AddCharacter("Soandso", "zeta", {"Arn"});
  fs::permissions(ListFile("Soandso", "zeta"), fs::perms::owner_read | fs::perms::group_read);
  Start("zeta_Soandso");
  AddFriend("Newbie");
  Click(fMain->bSave);
  QList<modal::Shown> shown = modal::TakeShown();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown[0].text, QString::fromStdString("Unable to write to " +
                                                  ListFile("Soandso", "zeta") +
                                                  ": the file is read-only."));
  EXPECT_TRUE(fMain->HasUnsavedChanges());
  EXPECT_TRUE(platform::data::Folders(platform::data::BackupRoot()).empty() ||
              gamefiles::Backups(platform::data::BackupRoot(), fMain->GameDir).Saves().empty());

}

TEST_F(SafetyTest, AServerSaveFailingPartWaySaysWhatWasWritten) {
  AddCharacter("Ann", "zeta", {"Arn"});
  AddCharacter("Soandso", "zeta", {"Arn"});
  fs::permissions(ListFile("Soandso", "zeta"), fs::perms::owner_read | fs::perms::group_read);
  Start("zeta: All Characters");
  AddFriend("Newbie");
  modal::QueueAnswer(modal::Yes);
  Click(fMain->bSave);
  const QList<modal::Shown> shown = modal::TakeShown();
  ASSERT_EQ(shown.size(), 2);
  EXPECT_TRUE(shown[1].text.contains(": the file is read-only\n\nAlready written with the new "
                                     "lists: Ann_zeta.ini. Their previous lists are kept in "))
      << shown[1].text.toStdString();
  EXPECT_EQ(OnDisk("Ann", "zeta").friends, (NameVec{"Arn", "Newbie"}));
  EXPECT_EQ(gamefiles::Backups(platform::data::BackupRoot(), fMain->GameDir)
                .SavesOfFile("Ann_zeta.ini").size(), 1u);
  EXPECT_TRUE(fMain->HasUnsavedChanges());
}
#endif

// Save pressed while the game keeps writing the file: nothing is written, the
// window stays unsaved and says which file is being written.
TEST_F(SafetyTest, ASaveWhileTheFileKeepsChangingWritesNothing) {
  AddCharacter("Soandso", "zeta", {"Arn"});
  Start("zeta_Soandso");
  AddFriend("Newbie");
  // The game began writing a moment ago and goes on. Each write is written
  // again as it is, so that the system stamps it with the time of the write
  // (setting the time through std::filesystem keeps whole seconds only on
  // Windows, which could make a fresh write look a second old).
  const auto rewrite = [&] {
    const std::string path = ListFile("Soandso", "zeta");
    testenv::WriteFile(path, testenv::ReadFile(path));
  };
  rewrite();
  QTimer game;
  int writes = 0;
  QObject::connect(&game, &QTimer::timeout, [&] {
    AddCharacter("Soandso", "zeta", {"Arn", "Game" + std::to_string(writes++)});
    rewrite();
  });
  game.start(50);
  Click(fMain->bSave);
  game.stop();
  EXPECT_EQ(Status(), " Soandso_zeta.ini is being written: nothing was saved, save again in a moment");
  EXPECT_EQ(OnDisk("Soandso", "zeta").friends,
            (NameVec{"Arn", "Game" + std::to_string(writes - 1)}));
  EXPECT_TRUE(fMain->HasUnsavedChanges());
  EXPECT_TRUE(fMain->bSave->isEnabled());
  EXPECT_TRUE(modal::TakeShown().isEmpty());
  EXPECT_TRUE(gamefiles::Backups(platform::data::BackupRoot(), fMain->GameDir).Saves().empty());
}

// A name the file reader trims ("  Spaced  ") is saved and read back without
// any change seen on disk.
TEST_F(SafetyTest, TheProgramsOwnSaveIsNoChangeMadeMeanwhile) {
  AddCharacter("Soandso", "zeta", {"Arn"});
  Start("zeta_Soandso");
  AddFriend("  Spaced  ");
  Click(fMain->bSave);
  fMain->gStatusPanel->setText(" quiet");
  QTest::qWait(1200);
  EXPECT_EQ(Status(), " quiet");
  AddFriend("Cal");
  Click(fMain->bSave);
  EXPECT_EQ(Status(), " Saved the lists to Soandso_zeta.ini");  // no merge
}

// Restore puts back exactly what a save kept of the entry's own files:
// nothing else in the save's folder, and nothing at all when a kept file
// cannot be read.
TEST_F(SafetyTest, RestorePutsBackOnlyAndExactlyWhatItKept) {
  AddCharacter("Soandso", "zeta", {"Arn"});
  AddCharacter("Miri", "zeta", {"Cat"});
  Start("zeta: All Characters");
  modal::QueueAnswer(modal::Yes);
  Click(fMain->bSave);
  modal::TakeShown();
  gamefiles::Backups backups(platform::data::BackupRoot(), fMain->GameDir);
  const auto save = backups.Saves().at(0);
  // Something else in the save's folder, and a copy named like no character.
  testenv::WriteFile(save.folder + "/desktop.ini", "[.ShellClassInfo]\r\n");
  testenv::WriteFile(save.folder + "/Copy_zeta.ini", "[Friends]\r\nFriend0=Copied\r\n");
#ifndef _WIN32
  // Another character whose name differs only in letter case.
  testenv::WriteFile(save.folder + "/miri_zeta.ini", "[Friends]\r\nFriend0=Wrong\r\n");
#endif
  ChooseNewestSave();
  modal::QueueAnswer(modal::Yes);
  PressCtrlR();
  EXPECT_EQ(OnDisk("Miri", "zeta").friends, NameVec{"Cat"});
  EXPECT_EQ(OnDisk("Soandso", "zeta").friends, NameVec{"Arn"});
  EXPECT_FALSE(testenv::Exists(fMain->GameDir + "desktop.ini"));
  EXPECT_FALSE(testenv::Exists(fMain->GameDir + "Copy_zeta.ini"));
  modal::TakeShown();

  // A kept file without lists stops the restore before any file changes.
  const auto newest = backups.Saves().at(0);
  testenv::WriteFile(newest.folder + "/Miri_zeta.ini", "");
  const std::string miri = testenv::ReadFile(ListFile("Miri", "zeta"));
  const std::string soandso = testenv::ReadFile(ListFile("Soandso", "zeta"));
  ChooseNewestSave();
  PressCtrlR();
  const QList<modal::Shown> shown = modal::TakeShown();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].text.contains("Miri_zeta.ini holds no Friends or Ignored list"))
      << shown[0].text.toStdString();
  EXPECT_EQ(testenv::ReadFile(ListFile("Miri", "zeta")), miri);
  EXPECT_EQ(testenv::ReadFile(ListFile("Soandso", "zeta")), soandso);
}

// A character's restore over unsaved edits asks first.
TEST_F(SafetyTest, RestoreOverUnsavedEditsAsks) {
  AddCharacter("Soandso", "zeta", {"Arn"});
  Start("zeta_Soandso");
  AddFriend("Bob");
  Click(fMain->bSave);
  AddFriend("Cal");
  ChooseNewestSave();
  modal::QueueAnswer(modal::No);
  PressCtrlR();
  QList<modal::Shown> shown = modal::TakeShown();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown[0].caption, "Warning");
  EXPECT_EQ(shown[0].buttons, modal::Yes | modal::No);
  EXPECT_TRUE(shown[0].text.startsWith("Replace the unsaved changes to the lists"));
  EXPECT_EQ(Names(fMain->cFriends), (NameVec{"Arn", "Bob", "Cal"}));
  ChooseNewestSave();
  modal::QueueAnswer(modal::Yes);
  PressCtrlR();
  EXPECT_EQ(Names(fMain->cFriends), NameVec{"Arn"});
}

#ifndef _WIN32
// A stand-in for the game, under the game's name for this test program.
class GameRunning {
 public:
  GameRunning() {
    const std::string exe = folder_.file(GameProgram());
    fs::copy_file("/bin/sleep", exe);
    process_.start(QString::fromStdString(exe), {"60"});
    process_.waitForStarted();
  }
  ~GameRunning() {
    process_.kill();
    process_.waitForFinished();
  }

 private:
  testenv::TempDir folder_;
  QProcess process_;
};

TEST_F(SafetyTest, SaveWhileTheGameRunsAsksFirst) {
  AddCharacter("Soandso", "zeta", {"Arn"});
  const std::string before = testenv::ReadFile(ListFile("Soandso", "zeta"));
  GameRunning game;
  Start("zeta_Soandso");
  EXPECT_TRUE(fMain->GameRunning());
  EXPECT_EQ(Status(),
            " EverQuest is running: a character logged in now writes its lists back to its file");
  AddFriend("Newbie");

  modal::QueueAnswer(modal::No);
  Click(fMain->bSave);
  QList<modal::Shown> shown = modal::TakeShown();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown[0].caption, "Warning");
  EXPECT_EQ(shown[0].buttons, modal::Yes | modal::No);
  EXPECT_TRUE(shown[0].text.contains("will write its lists back over this save"));
  EXPECT_EQ(testenv::ReadFile(ListFile("Soandso", "zeta")), before);
  EXPECT_TRUE(fMain->HasUnsavedChanges());

  modal::QueueAnswer(modal::Yes);
  Click(fMain->bSave);
  EXPECT_EQ(OnDisk("Soandso", "zeta").friends, (NameVec{"Arn", "Newbie"}));
  EXPECT_FALSE(fMain->HasUnsavedChanges());
}

TEST_F(SafetyTest, ForAServerTheGameIsPartOfTheOneQuestion) {
  AddCharacter("Soandso", "zeta", {"Arn"});
  AddCharacter("Miri", "zeta", {"Cat"});
  GameRunning game;
  Start("zeta: All Characters");
  modal::QueueAnswer(modal::Yes);
  Click(fMain->bSave);
  const QList<modal::Shown> shown = modal::TakeShown();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].text.startsWith("Saving the current Friends/Ignored lists to All "
                                       "Characters on Server "));
  EXPECT_TRUE(shown[0].text.contains("will write its lists back over this save"));
  EXPECT_TRUE(shown[0].text.endsWith("\n\nAre you sure this is what you want to do?"));
  EXPECT_EQ(OnDisk("Miri", "zeta").friends, (NameVec{"Arn", "Cat"}));
}
#endif

#ifndef _WIN32
// A file that cannot be read is never shown as empty lists: the status line
// names it with the system's words, a save leaves it alone (and says so), and
// its lists come in once it can be read again.
TEST_F(SafetyTest, AnUnreadableFileIsNamedAndLeftAloneUntilItCanBeRead) {
  AddCharacter("Soandso", "zeta", {"Arn"}, {"Troll"}, "[Options]\r\nChat=1\r\n");
  const std::string before = testenv::ReadFile(ListFile("Soandso", "zeta"));
  auto unreadable = std::make_unique<readfault::FailingReads>(ListFile("Soandso", "zeta"), 0);
  Start("zeta_Soandso");
  EXPECT_TRUE(Names(fMain->cFriends).empty());
  const QString named = " Unable to read Soandso_zeta.ini: " +
                        QString::fromStdString(readfault::FailureText()) +
                        ". Its lists are not shown until it can be read";
  EXPECT_EQ(Status(), named);

  AddFriend("Dan");
  Click(fMain->bSave);
  EXPECT_EQ(testenv::ReadFile(ListFile("Soandso", "zeta")), before);
  EXPECT_TRUE(Status().endsWith(named)) << Status().toStdString();
  EXPECT_TRUE(fMain->HasUnsavedChanges());
  EXPECT_TRUE(modal::TakeShown().isEmpty());

  unreadable.reset();
  GameWrites("Soandso", "zeta", {"Arn"}, {"Troll"});
  ASSERT_TRUE(WaitFor([] { return Status().contains("changed meanwhile"); }))
      << Status().toStdString();
  Click(fMain->bSave);
  EXPECT_EQ(OnDisk("Soandso", "zeta"), (gamefiles::ListNames{{"Arn", "Dan"}, {"Troll"}}));
  EXPECT_FALSE(fMain->HasUnsavedChanges());
}

// What the status line says of a file cut short holds for that file only:
// another character's whole file, once shown, takes the word back.
TEST_F(SafetyTest, AWordOnACutFileGoesWithIt) {
  AddCharacter("Soandso", "zeta", {"Arn"});
  AddCharacter("Miri", "zeta", {"Cat"});
  const std::string whole = testenv::ReadFile(ListFile("Soandso", "zeta"));
  testenv::WriteFile(ListFile("Soandso", "zeta"), whole.substr(0, whole.find("Friend1=") + 9));
  Start("zeta_Soandso");
  const QString before = Status();
  EXPECT_EQ(before, " Soandso_zeta.ini is cut short: the names of its whole lines are shown");
  ChooseEntry("zeta_Miri");
  EXPECT_NE(Status(), before);
  EXPECT_EQ(Names(fMain->cFriends), NameVec{"Cat"});
}

// The message of a server save that failed part-way offers Restore earlier
// lists: Ctrl+R opens it right there, and a successful save afterwards says
// what it did, not what the failed one did.
TEST_F(SafetyTest, RestoreRightAfterAFailedServerSave) {
  AddCharacter("Ann", "zeta", {"Arn"});
  AddCharacter("Miri", "zeta", {"Cat"});
  Start("zeta: All Characters");
  modal::QueueAnswer(modal::Yes);
  Click(fMain->bSave);
  modal::TakeShown();
  AddFriend("Dan");
  fs::permissions(fs::u8path(ListFile("Miri", "zeta")), fs::perms::owner_read);
  modal::QueueAnswer(modal::Yes);
  Click(fMain->bSave);
  QList<modal::Shown> shown = modal::TakeShown();
  ASSERT_EQ(shown.size(), 2);
  EXPECT_TRUE(shown[1].text.contains("Already written with the new lists: Ann_zeta.ini."))
      << shown[1].text.toStdString();
  EXPECT_TRUE(fMain->HasUnsavedChanges());

  ChooseNewestSave();
  modal::QueueAnswer(modal::Yes);
  PressCtrlR();
  shown = modal::TakeShown();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].text.contains("The unsaved changes to the lists are dropped."));
  EXPECT_EQ(OnDisk("Ann", "zeta").friends, (NameVec{"Arn", "Cat"}));
  EXPECT_FALSE(fMain->HasUnsavedChanges());

  fs::permissions(fs::u8path(ListFile("Miri", "zeta")), fs::perms::owner_read | fs::perms::owner_write);
  AddFriend("Eve");
  modal::QueueAnswer(modal::Yes);
  Click(fMain->bSave);
  EXPECT_EQ(Status(), " Saved the lists to 2 files");
  EXPECT_EQ(OnDisk("Miri", "zeta").friends, (NameVec{"Arn", "Cat", "Eve"}));
}
#endif

#ifdef _WIN32
// A file another program holds open without sharing while the program
// starts: named, never shown as empty lists, and loaded once it is let go
// (which changes nothing on disk that a watcher would see).
TEST_F(SafetyTest, AFileHeldWithoutSharingAtStartIsLoadedOnceLetGo) {
  AddCharacter("Soandso", "zeta", {"Arn"}, {"Troll"}, "[Options]\r\nChat=1\r\n");
  HANDLE held = CreateFileA(ListFile("Soandso", "zeta").c_str(), GENERIC_READ, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Start("zeta_Soandso");
  EXPECT_TRUE(Names(fMain->cFriends).empty());
  EXPECT_EQ(Status(), " Unable to read Soandso_zeta.ini: in use by another program. Its lists "
                      "are not shown until it can be read");
  CloseHandle(held);
  ASSERT_TRUE(WaitFor([] { return Names(fMain->cFriends) == NameVec{"Arn"}; }, 8000));
  EXPECT_EQ(Names(fMain->cIgnored), NameVec{"Troll"});
  EXPECT_FALSE(fMain->HasUnsavedChanges());
  EXPECT_EQ(Status(), " Reloaded the lists changed meanwhile in Soandso_zeta.ini");
}
#endif

}  // namespace
