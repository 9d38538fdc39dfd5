// A game folder named in a script the system's code page lacks (Cyrillic or
// Chinese on a Western Windows) works as any other: found from the command
// line and by the chooser, its lists loaded and saved, the import list built
// from its chat log, a save restored.
#include <QCheckBox>
#include <QListWidget>
#include <QRadioButton>

#include <chrono>
#include <filesystem>
#include <ostream>

#include "platform/datafiles.h"
#include "platform/files.h"
#include "support/gamelists.h"
#include "ui/pvrestore.h"
#include "window_fixture.h"

namespace {

using NameVec = std::vector<std::string>;

struct FolderName {
  const char* script;  // names the case, in ASCII
  const char* name;    // UTF-8
};
void PrintTo(const FolderName& folder, std::ostream* os) { *os << folder.script; }

}  // namespace

class FolderNames : public WindowTest, public ::testing::WithParamInterface<FolderName> {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    std::filesystem::remove_all(testenv::Path(platform::data::BackupRoot()));
    folder_ = game.path() + GetParam().name;
    dir_ = folder_ + platform::PathSeparator();
    std::filesystem::create_directory(testenv::Path(folder_));
    testenv::WriteFile(dir_ + "EverQuest.exe", "x");
    testenv::WriteFile(dir_ + "eqclient.ini", "[Defaults]\r\n");
    testenv::WriteFile(dir_ + "UI_Soandso_zeta.ini", "[Main]\r\n");
    testenv::WriteFile(ListFile(), gamelists::GameText({{"Arn"}, {"Troll"}}));
    // Written a while ago: a save reads it at once.
    std::filesystem::last_write_time(
        testenv::Path(ListFile()),
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    testenv::WriteFile(dir_ + "eqlog_Soandso_zeta.txt",
                       "[Mon Jan 05 20:15:12 2004] [60 Warrior] FromTheLog (Barbarian)\r\n");
  }

  std::string ListFile() const { return dir_ + "Soandso_zeta.ini"; }
  NameVec FriendsOnDisk() const {
    return gamelists::ListsOf(testenv::ReadFile(ListFile())).friends;
  }

  // Answers the restore dialog with its newest save once it is open.
  static void ChooseNewestSave() {
    auto* timer = new QTimer(fMain);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer] {
      auto* dialog = qobject_cast<TfRestore*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isActiveWindow()) return;
      timer->stop();
      timer->deleteLater();
      dialog->cSaves->setCurrentRow(0);
      QTest::keyClick(dialog->cSaves, Qt::Key_Return);
    });
    timer->start();
  }

  std::string folder_;  // as a user names it, without a separator at the end
  std::string dir_;     // as the program keeps it
};

TEST_P(FolderNames, FromTheCommandLineLoadedSavedBuiltAndRestored) {
  tarn::ParseCommandLine({"-p", folder_});
  Start("zeta_Soandso");
  EXPECT_EQ(fMain->GameDir, dir_);
  EXPECT_EQ(Names(fMain->cFriends), NameVec{"Arn"});

  AnswerEdit("Newbie");
  Click(fMain->bAddF);
  Click(fMain->bSave);
  EXPECT_EQ(FriendsOnDisk(), (NameVec{"Arn", "Newbie"}));
  EXPECT_FALSE(fMain->HasUnsavedChanges());

  // Other players: the character's own log is read.
  BuildWithLogs(fBuild->xPlayers);
  ASSERT_TRUE(WaitFor([] { return fMain->bBuild->isEnabled(); }));
  EXPECT_GE(fMain->cImport->IndexOf("FromTheLog"), 0);

  // The save kept the file as it was, in a data folder named after the game
  // folder: restored and saved, the file holds it again.
  ChooseNewestSave();
  ActivateMain();
  QTest::keyClick(fMain, Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(Names(fMain->cFriends), NameVec{"Arn"});
  Click(fMain->bSave);
  EXPECT_EQ(FriendsOnDisk(), NameVec{"Arn"});
  EXPECT_TRUE(modal::TakeShown().isEmpty());
}

TEST_P(FolderNames, ChosenAndRemembered) {
  tarn::StartMode = tarn::Start::Plain;
  tarn::CommandArgs.clear();
  modal::QueueFolder(QString::fromUtf8(folder_.c_str()));
  Start();
  EXPECT_EQ(modal::PendingAnswers(), 0);
  EXPECT_EQ(fMain->GameDir, dir_);
  EXPECT_EQ(Names(fMain->cFriends), NameVec{"Arn"});
  auto family = platform::OpenRegistryKey(platform::RegRoot::LocalMachine, tarn::kFamilyKey, false);
  ASSERT_TRUE(family);
  EXPECT_EQ(family->ReadPath("EverQuestPath"), folder_);

  // The next start finds it there.
  DestroyForms();
  modal::TakeShown();
  Start();
  EXPECT_EQ(fMain->GameDir, dir_);
  EXPECT_TRUE(modal::TakeShown().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Scripts, FolderNames,
                         ::testing::Values(FolderName{"Cyrillic", "Игра EQ"},
                                           FolderName{"Chinese", "游戏"}),
                         [](const ::testing::TestParamInfo<FolderName>& info) {
                           return std::string(info.param.script);
                         });
