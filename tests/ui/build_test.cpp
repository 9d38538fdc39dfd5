// Building the import list through the window, and the player info dialog.
#include <QCheckBox>
#include <QProgressBar>
#include <QRadioButton>

#include "support/readfault.h"
#include "window_fixture.h"

namespace {

const char* const kStamp = "[Mon Jan 05 20:15:12 2004] ";

std::string Who(const std::string& name) {
  return std::string(kStamp) + "[60 Warrior] " + name + " (Barbarian)\r\n";
}

std::string Setting(const char* name) {
  auto key = platform::OpenRegistryKey(platform::RegRoot::CurrentUser, tarn::kSettingsKey, false);
  return key ? key->ReadString(name) : std::string();
}

bool Has(const std::string& name) { return fMain->cImport->IndexOf(name) >= 0; }

}  // namespace

class BuildTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    AddCharacter("Soandso", "zeta", {"Arn"}, {"Grub"});
    AddCharacter("Miri", "zeta", {"Bob"});
    AddCharacter("Other", "kael", {"Kaelfriend"});
    testenv::WriteFile(game.file("PLVN_zeta.lst"),
                       "[PlayersKnownTo.soandso]\r\nKnownToSoandso=1\r\n"
                       "[PlayersKnownTo.Miri]\r\nKnownToMiri=1\r\n"
                       "[PlayerInfo.Arn]\r\nGM=Guide\r\nClass=Bard\r\nLevel=45\r\nRace=\r\n");
    testenv::WriteFile(game.file("eqlog_Soandso_zeta.txt"),
                       Who("FromSoandsoLog") + std::string(kStamp) + "Miri says, 'hi (there)'\r\n");
    testenv::WriteFile(game.file("eqlog_Miri_zeta.txt"), Who("FromMiriLog"));
  }

  // Opens the options dialog with Build List, chooses and confirms.
  void Build(QRadioButton* option, bool includeLog, bool confirm = true) {
    WhenShown(fBuild, [=] {
      if (option->isEnabled()) QTest::mouseClick(option, Qt::LeftButton);
      if (fBuild->xIncludeLog->isChecked() != includeLog)
        QTest::mouseClick(fBuild->xIncludeLog, Qt::LeftButton);
      QTest::mouseClick(confirm ? fBuild->bOK : fBuild->bCan, Qt::LeftButton);
    });
    Click(fMain->bBuild);
  }
};

TEST_F(BuildTest, EachOptionReadsItsSources) {
  Start("zeta_Soandso");
  // Other friends: every character's lists on the server, never a log.
  Build(fBuild->xFriends, true);
  EXPECT_TRUE(Has("Bob"));
  EXPECT_FALSE(Has("Kaelfriend"));
  EXPECT_FALSE(Has("FromSoandsoLog"));
  EXPECT_EQ(Setting("BuildOptions"), "0");
  EXPECT_EQ(Setting("IncludeLogFile"), "1");

  // Other players: own lists, the players known to it, its log.
  Build(fBuild->xPlayers, true);
  EXPECT_TRUE(Has("KnownToSoandso"));
  EXPECT_TRUE(Has("FromSoandsoLog"));
  EXPECT_FALSE(Has("KnownToMiri"));
  EXPECT_FALSE(Has("FromMiriLog"));
  EXPECT_FALSE(Has("Miri says, 'hi"));
  EXPECT_EQ(Setting("BuildOptions"), "1");

  // All others: every character of the server, logs left out this time.
  Build(fBuild->xAllOthers, false);
  EXPECT_TRUE(Has("KnownToMiri"));
  EXPECT_FALSE(Has("FromMiriLog"));
  EXPECT_EQ(Setting("BuildOptions"), "2");
  EXPECT_EQ(Setting("IncludeLogFile"), "0");

  EXPECT_EQ(ApplicationTitle(), "Palvane");
  EXPECT_EQ(fMain->Label7->text(), QString("%1 listed").arg(fMain->cImport->Count()));
  EXPECT_FALSE(fMain->Label9->isVisible());
  EXPECT_FALSE(fMain->pGraph->isVisible());
  EXPECT_TRUE(fMain->bBuild->isEnabled());
  EXPECT_FALSE(fMain->bStop->isEnabled());
  EXPECT_TRUE(fMain->cChar->isEnabled());
  EXPECT_TRUE(fMain->cImport->isEnabled());
}

TEST_F(BuildTest, CancelledDialogBuildsNothingButKeepsTheChoice) {
  Start("zeta_Soandso");
  const int before = fMain->cImport->Count();
  Build(fBuild->xAllOthers, true, false);
  EXPECT_EQ(fMain->cImport->Count(), before);
  EXPECT_EQ(Setting("BuildOptions"), "");
  EXPECT_TRUE(fBuild->xAllOthers->isChecked());
}

TEST_F(BuildTest, ServerEntrySwitchesToAllOthersAndLeavesTheSelectorFree) {
  platform::OpenRegistryKey(platform::RegRoot::CurrentUser, tarn::kSettingsKey, true)
      ->WriteString("BuildOptions", "1");
  Start("zeta: All Characters");
  EXPECT_TRUE(fBuild->xPlayers->isChecked());
  EXPECT_FALSE(fBuild->xPlayers->isEnabled());
  bool switched = false;
  WhenShown(fBuild, [&] {
    switched = fBuild->xAllOthers->isChecked();
    QTest::mouseClick(fBuild->bOK, Qt::LeftButton);
  });
  Click(fMain->bBuild);
  EXPECT_TRUE(switched);
  EXPECT_EQ(Setting("BuildOptions"), "2");
  EXPECT_TRUE(Has("KnownToMiri"));
  // Nothing unsaved: the selector is free again; Save keeps its state.
  EXPECT_TRUE(fMain->cChar->isEnabled());
  EXPECT_TRUE(fMain->bSave->isEnabled());
}

TEST_F(BuildTest, AllOthersReadsTheServersCharactersWhateverTheCaseOfTheirServer) {
  // UI_Ann_Vox.ini and UI_Bob_vox.ini: one server, one server entry.
  AddCharacter("Ann", "Vox", {"AnnFriend"});
  AddCharacter("Bob", "vox", {"BobFriend"});
  testenv::WriteFile(game.file("PLVN_vox.lst"),
                     "[PlayersKnownTo.Ann]\r\nKnownToAnn=1\r\n"
                     "[PlayersKnownTo.Bob]\r\nKnownToBob=1\r\n"
                     "[PlayersKnownTo.All Characters]\r\nKnownToNobody=1\r\n");
  testenv::WriteFile(game.file("eqlog_Ann_Vox.txt"), Who("FromAnnLog"));
  testenv::WriteFile(game.file("eqlog_Bob_vox.txt"), Who("FromBobLog"));
  // Named after the server entry, which is no character.
  testenv::WriteFile(game.file("eqlog_All Characters_Vox.txt"), Who("FromNobodysLog"));
  Start("Vox: All Characters");
  ASSERT_EQ(fMain->cChar->currentText(), "Vox: All Characters");
  EXPECT_EQ(Names(fMain->cFriends), (std::vector<std::string>{"AnnFriend", "BobFriend"}));

  Build(fBuild->xAllOthers, true);
  for (const char* name : {"KnownToAnn", "KnownToBob", "FromAnnLog", "FromBobLog"})
    EXPECT_TRUE(Has(name)) << name;
  for (const char* name : {"KnownToNobody", "FromNobodysLog", "KnownToMiri", "FromMiriLog"})
    EXPECT_FALSE(Has(name)) << name;
  EXPECT_FALSE(fMain->pGraph->isVisible());
}

// Every player a who-listing shows, anonymous, away and link-dead ones too,
// and no one that chat around and inside it mentions.
TEST_F(BuildTest, ALogsWhoListingsGiveEveryPlayerTheyShowAndNoOneElse) {
  std::string log;
  for (const char* message :
       {"Arn tells you, '[ANONYMOUS] Quoted'", "Players on EverQuest:",
        "---------------------------", "[65 Maestro (Bard)] Metalla (Gnome) <Unity>",
        "[ANONYMOUS] Anonymia  <Unity>", "[ANONYMOUS] Quietone",
        " AFK [60 Warlord (Warrior)] Afkan (Ogre) <Guild>", "Bob tells you, 'hi'",
        "<LINKDEAD>[50 Cleric] Linkdeadra (Dwarf)",
        "[70 Hierophant (Druid)] Lfgon (Wood Elf) <Unity> LFG",
        " AFK [ANONYMOUS] Sleepyanon  <Guild>",
        "There are 7 players in The Plane of Knowledge.", "[ANONYMOUS] Afterwards"}) {
    log += std::string(kStamp) + message + "\r\n";
  }
  testenv::WriteFile(game.file("eqlog_Soandso_zeta.txt"), log);
  Start("zeta_Soandso");
  Build(fBuild->xPlayers, true);
  // Besides the character's lists and the players known to it.
  EXPECT_EQ(Names(fMain->cImport),
            (std::vector<std::string>{"Afkan", "Anonymia", "Arn", "Grub", "KnownToSoandso", "Lfgon",
                                      "Linkdeadra", "Metalla", "Quietone", "Sleepyanon"}));
}

TEST_F(BuildTest, StopEndsTheScanOfALargeLogAndKeepsWhatWasFound) {
  std::string log;
  for (int i = 0; i < 400000; ++i) log += Who("Player" + std::to_string(i));
  testenv::WriteFile(game.file("eqlog_Soandso_zeta.txt"), log);
  Start("zeta_Soandso");
  QString titleDuringBuild;
  auto* stopper = new QTimer(fMain);
  stopper->setInterval(5);
  QObject::connect(stopper, &QTimer::timeout, [&] {
    if (fMain->cImport->Count() > 1000 && fMain->bStop->isEnabled()) {
      titleDuringBuild = ApplicationTitle();
      stopper->stop();
      QTest::mouseClick(fMain->bStop, Qt::LeftButton);
    }
  });
  stopper->start();
  Build(fBuild->xPlayers, true);
  EXPECT_TRUE(titleDuringBuild.startsWith("PLVN (Building ")) << titleDuringBuild.toStdString();
  EXPECT_GT(fMain->cImport->Count(), 1000);
  EXPECT_LT(fMain->cImport->Count(), 400000);
  // The names of the log's first lines up to some line: none found after
  // the names listed at the stop is added when the build ends.
  int listed = 0;
  for (int i = 0; i < fMain->cImport->Count(); ++i)
    listed += fMain->cImport->Item(i).rfind("Player", 0) == 0;
  EXPECT_TRUE(Has("Player0"));
  EXPECT_TRUE(Has("Player" + std::to_string(listed - 1)));
  EXPECT_FALSE(Has("Player" + std::to_string(listed)));
  EXPECT_FALSE(fMain->StopRequested);
  EXPECT_EQ(Setting("BuildOptions"), "1");
  EXPECT_EQ(ApplicationTitle(), "Palvane");

  // The next build starts afresh and runs to the end.
  Build(fBuild->xPlayers, true);
  EXPECT_GE(fMain->cImport->Count(), 400000);
}

TEST_F(BuildTest, EscapeStopsABuildAndClosingWaitsForIt) {
  std::string log;
  for (int i = 0; i < 400000; ++i) log += Who("Player" + std::to_string(i));
  testenv::WriteFile(game.file("eqlog_Soandso_zeta.txt"), log);
  Start("zeta_Soandso");

  // Escape during the build: nothing unsaved, so Escape is Stop.
  auto* escaper = new QTimer(fMain);
  escaper->setInterval(5);
  bool stopSeen = false;
  QObject::connect(escaper, &QTimer::timeout, [&] {
    if (fMain->Building() && fMain->cImport->Count() > 1000) {
      escaper->stop();
      ASSERT_FALSE(fMain->bCancel->isEnabled());
      // Build List had the focus; Stop has it for the build.
      EXPECT_EQ(fMain->focusWidget(), fMain->bStop);
      ActivateMain();  // as the window system does when the options close
      QTest::keyClick(fMain, Qt::Key_Escape);
      stopSeen = fMain->StopRequested;
    }
  });
  escaper->start();
  Build(fBuild->xPlayers, true);
  EXPECT_TRUE(stopSeen);
  EXPECT_FALSE(fMain->Building());
  EXPECT_GT(fMain->cImport->Count(), 1000);
  EXPECT_LT(fMain->cImport->Count(), 400000);
  EXPECT_FALSE(fMain->StopRequested);
  // And Build List has it back.
  EXPECT_EQ(fMain->focusWidget(), fMain->bBuild);

  // Closing during a build waits for the build to stop.
  auto* closer = new QTimer(fMain);
  closer->setInterval(5);
  bool closeRefused = false;
  QObject::connect(closer, &QTimer::timeout, [&] {
    if (fMain->Building()) {
      closer->stop();
      fMain->close();
      closeRefused = fMain->isVisible();
    }
  });
  closer->start();
  Build(fBuild->xPlayers, true);
  EXPECT_TRUE(closeRefused);
  EXPECT_LT(fMain->cImport->Count(), 400000);
  // Nothing unsaved: the window closes once the build has ended.
  EXPECT_TRUE(WaitFor([] { return !fMain->isVisible(); }));
}

#ifndef _WIN32
TEST_F(BuildTest, ALogThatCannotBeReadToItsEndEndsTheBuildAndSaysSo) {
  // Miri's log, read before Soandso's, fails inside the line of Player30000.
  std::string log;
  size_t failAt = 0;
  for (int i = 0; i < 50000; ++i) {
    if (i == 30000) failAt = log.size() + 10;
    log += Who("Player" + std::to_string(i));
  }
  testenv::WriteFile(game.file("eqlog_Miri_zeta.txt"), log);
  Start("zeta_Soandso");
  const QString status = fMain->StatusText();
  {
    const readfault::FailingReads failing(game.file("eqlog_Miri_zeta.txt"), failAt);
    Build(fBuild->xAllOthers, true);
  }
  EXPECT_EQ(fMain->StatusText(), " Could not read eqlog_Miri_zeta.txt to its end: " +
                                     QString::fromLocal8Bit(readfault::FailureText()));
  // The names read before the failure stay; the build ends there, as on a
  // stop, and the import list is not taken for complete.
  EXPECT_TRUE(Has("KnownToMiri"));
  EXPECT_TRUE(Has("Player0"));
  EXPECT_TRUE(Has("Player29999"));
  EXPECT_FALSE(Has("Player30000"));
  EXPECT_FALSE(Has("KnownToSoandso"));
  EXPECT_FALSE(Has("FromSoandsoLog"));
  EXPECT_FALSE(fMain->Building());
  EXPECT_FALSE(fMain->StopRequested);
  EXPECT_FALSE(fMain->Label9->isVisible());
  EXPECT_FALSE(fMain->pGraph->isVisible());
  EXPECT_TRUE(fMain->bBuild->isEnabled());
  EXPECT_EQ(ApplicationTitle(), "Palvane");
  EXPECT_EQ(Setting("BuildOptions"), "2");

  // Read again, the log gives all its names, and the failure is old news.
  Build(fBuild->xAllOthers, true);
  EXPECT_TRUE(Has("Player49999"));
  EXPECT_TRUE(Has("FromSoandsoLog"));
  EXPECT_EQ(fMain->StatusText(), status);
}
#endif

TEST_F(BuildTest, DoubleClickShowsThePlayersRecord) {
  Start("zeta_Soandso");
  QStringList seen;
  WhenShown(fInfo, [&] {
    seen << fInfo->windowTitle() << fInfo->eName->text() << fInfo->eClass->text()
         << fInfo->eLevel->text() << fInfo->eRace->text() << fInfo->eGuild->text();
    QTest::mouseClick(fInfo->BitBtn1, Qt::LeftButton);
  });
  DoubleClickRow(fMain->cFriends, 0);
  EXPECT_EQ(seen, (QStringList{"Player Info - Arn", "* Guide * Arn", "Bard", "45", "", "unknown"}));

  // Two names selected in the import list: nothing opens.
  ClickRow(fMain->cImport, 0);
  ClickRow(fMain->cImport, 1, Qt::ControlModifier);
  bool opened = false;
  WhenShown(fInfo, [&] {
    opened = true;
    fInfo->accept();
  });
  fMain->cImportDblClick();
  QTest::qWait(30);
  EXPECT_FALSE(opened);
}
