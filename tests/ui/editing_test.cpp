// List editing through the real window: the clean, unsaved-changes and busy
// states, the name entry dialog, the limits, import, save, cancel and close.
#include <QMenu>

#include "platform/registry.h"
#include "tarnlib/settings.h"
#include "window_fixture.h"

#include <sys/stat.h>

namespace {

std::vector<std::string> Numbered(const std::string& prefix, int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%03d", i);
    names.push_back(prefix + buffer);
  }
  return names;
}

bool Clean() {
  return fMain->cChar->isEnabled() && !fMain->bCancel->isEnabled();
}
bool Unsaved() {
  return !fMain->cChar->isEnabled() && fMain->bCancel->isEnabled();
}

}  // namespace

TEST_F(WindowTest, AddEditRemoveAndSaveOneCharacter) {
  AddCharacter("Soandso", "zeta", {"Bob", "Arn"}, {"Grub"}, "[Socials]\r\nWave=/wave\r\n");
  Start("zeta_Soandso");
  EXPECT_EQ(Names(fMain->cFriends), (std::vector<std::string>{"Arn", "Bob"}));
  EXPECT_EQ(fMain->Label4->text(), "2 friends");
  EXPECT_TRUE(Clean());
  EXPECT_FALSE(fMain->bSave->isEnabled());

  // A duplicate in another case is refused inside the dialog, which stays open.
  WhenShown(fEdit, [] {
    EXPECT_EQ(fEdit->windowTitle(), "Add Friend");
    EXPECT_EQ(fEdit->Label2->text(), "&Friend:");
    EXPECT_FALSE(fEdit->bOK->isEnabled());
    QTest::keyClicks(fEdit->eName, "bob");
    QTest::keyClick(fEdit->eName, Qt::Key_Return);
    EXPECT_TRUE(fEdit->isVisible());
    EXPECT_EQ(ShownTexts(), QStringList{"bob is already your friend!"});
    fEdit->eName->clear();
    QTest::keyClicks(fEdit->eName, "Cedric");
    QTest::keyClick(fEdit->eName, Qt::Key_Return);
  });
  Click(fMain->bAddF);
  EXPECT_EQ(Names(fMain->cFriends), (std::vector<std::string>{"Arn", "Bob", "Cedric"}));
  EXPECT_TRUE(Unsaved());
  EXPECT_TRUE(fMain->bSave->isEnabled());

  // Edit keeps the place: "Zed" stays where Arn was until the next load.
  ClickRow(fMain->cFriends, 0);
  EXPECT_EQ(fMain->bEditF->toolTip(), "Edit friend Arn for Soandso on Server zeta");
  WhenShown(fEdit, [] {
    EXPECT_EQ(fEdit->eName->text(), "Arn");
    EXPECT_EQ(fEdit->eName->selectedText(), "Arn");
    QTest::keyClicks(fEdit->eName, "Zed");
    QTest::keyClick(fEdit->eName, Qt::Key_Return);
  });
  Click(fMain->bEditF);
  EXPECT_EQ(Names(fMain->cFriends), (std::vector<std::string>{"Zed", "Bob", "Cedric"}));
  EXPECT_EQ(fMain->cFriends->ItemIndex(), 0);

  // Remove offers the name in the import list and selects the next one.
  ClickRow(fMain->cFriends, 1);
  Click(fMain->bDelF);
  EXPECT_EQ(Names(fMain->cFriends), (std::vector<std::string>{"Zed", "Cedric"}));
  EXPECT_EQ(fMain->cFriends->ItemIndex(), 1);
  EXPECT_EQ(fMain->cImport->IndexOf("Bob") >= 0, true);
  // The per-name hints stay until the list itself is clicked again.
  EXPECT_EQ(fMain->bDelF->toolTip(), "Remove friend Bob for Soandso on Server zeta");

  Click(fMain->bSave);
  EXPECT_TRUE(Clean());
  EXPECT_FALSE(fMain->bSave->isEnabled());
  const std::string text = testenv::ReadFile(ListFile("Soandso", "zeta"));
  EXPECT_EQ(Slot(text, "Friend0"), "Zed");
  EXPECT_EQ(Slot(text, "Friend1"), "Cedric");
  EXPECT_EQ(Slot(text, "Friend2"), "*NULL*");
  EXPECT_EQ(Slot(text, "Ignored0"), "Grub");
  EXPECT_EQ(text.rfind("[Socials]\r\nWave=/wave\r\n[Friends]\r\n", 0), 0u);
}

TEST_F(WindowTest, EditDialogRules) {
  AddCharacter("Soandso", "zeta", {"Bob", "Arn"});
  Start("zeta_Soandso");
  ClickRow(fMain->cFriends, 1);  // Bob
  struct Case {
    QString typed;
    bool okEnabled;
    bool accepted;
  } cases[] = {
      {"BOB", true, true},     // another case of itself
      {"arn", true, false},    // another listed friend
      {"   ", true, true},     // blanks are a name
      {"", false, false},      // empty: OK stays disabled
  };
  for (const Case& c : cases) {
    bool accepted = false;
    WhenShown(fEdit, [&] {
      fEdit->eName->clear();
      QTest::keyClicks(fEdit->eName, c.typed);
      EXPECT_EQ(fEdit->bOK->isEnabled(), c.okEnabled) << c.typed.toStdString();
      QTest::keyClick(fEdit->eName, Qt::Key_Return);
      accepted = !fEdit->isVisible();
      if (fEdit->isVisible()) QTest::mouseClick(fEdit->bCan, Qt::LeftButton);
    });
    Click(fMain->bEditF);
    EXPECT_EQ(accepted, c.accepted) << c.typed.toStdString();
    modal::TakeShown();
    ClickRow(fMain->cFriends, 1);
  }
}

TEST_F(WindowTest, LimitsAtNinetyNineHundredAndHundredOne) {
  AddCharacter("Soandso", "zeta", Numbered("F", 99));
  AddCharacter("Miri", "zeta", {"F000", "Extra1", "Extra2"});
  Start();
  ChooseEntry("zeta_Soandso");
  EXPECT_TRUE(fMain->bAddF->isEnabled());

  // 99 friends and two selected import entries: the first is copied, then the
  // limit warning; the window enters the unsaved-changes state.
  ChooseEntry("zeta_Miri");
  ChooseEntry("zeta_Soandso");  // the import list now holds Miri's names too
  int a = fMain->cImport->IndexOf("Extra1"), b = fMain->cImport->IndexOf("Extra2");
  ClickRow(fMain->cImport, a);
  ClickRow(fMain->cImport, b, Qt::ControlModifier);
  EXPECT_EQ(fMain->Label8->text(), "2 selected");
  Click(fMain->bImpF);
  EXPECT_EQ(ShownTexts(), QStringList{"You can only have 100 friends!"});
  EXPECT_EQ(fMain->cFriends->Count(), 100);
  EXPECT_TRUE(Unsaved());
  EXPECT_EQ(fMain->Label8->text(), "0 selected");
  // Exactly 100: Save yes, Add and Import no, normal colour.
  EXPECT_TRUE(fMain->bSave->isEnabled());
  EXPECT_FALSE(fMain->bAddF->isEnabled());
  EXPECT_FALSE(fMain->Add1->isEnabled());
  EXPECT_TRUE(fMain->Label4->toolTip().isEmpty());

  // A merged server list of 101: red counter with its hint, Save disabled.
  Click(fMain->bCancel);
  ChooseEntry("zeta: All Characters");
  EXPECT_EQ(fMain->Label4->text(), "101 friends");
  EXPECT_EQ(fMain->Label4->toolTip(), "You can only have 100 friends!");
  EXPECT_EQ(fMain->Label4->palette().color(QPalette::WindowText), QColor(Qt::red));
  EXPECT_FALSE(fMain->bSave->isEnabled());
  ClickRow(fMain->cFriends, 0);
  Click(fMain->bDelF);
  EXPECT_EQ(fMain->Label4->text(), "100 friends");
  EXPECT_TRUE(fMain->Label4->toolTip().isEmpty());
  EXPECT_TRUE(fMain->bSave->isEnabled());
}

TEST_F(WindowTest, ImportStripsMarkersAndWarnsAboutDuplicates) {
  AddCharacter("Soandso", "zeta", {"Arn", "Bob"});
  Start("zeta_Soandso");
  fMain->cImport->AddMany({"*GM* Hesper", "*", "* Cyra", "Dee"});
  struct Case {
    std::vector<std::string> select;
    QStringList warnings;
  } cases[] = {
      {{"*GM* Hesper", "* Cyra", "*"}, {}},
      {{"Arn"}, {"Arn is already your friend!"}},
      {{"Arn", "Bob"}, {"Some characters selected for import were already your friends!"}},
  };
  for (const Case& c : cases) {
    bool first = true;
    for (const std::string& name : c.select) {
      ClickRow(fMain->cImport, fMain->cImport->IndexOf(name), first ? Qt::NoModifier : Qt::ControlModifier);
      first = false;
    }
    Click(fMain->bImpF);
    EXPECT_EQ(ShownTexts(), c.warnings);
    EXPECT_EQ(fMain->cImport->SelCount(), 0);
  }
  EXPECT_EQ(Names(fMain->cFriends), (std::vector<std::string>{"Arn", "Bob", "Cyra", "Hesper"}));
  EXPECT_TRUE(Unsaved());
}

TEST_F(WindowTest, ServerSaveWritesEveryCharacterAfterTheQuestion) {
  AddCharacter("Soandso", "zeta", {"Arn"}, {}, "[Keep]\r\nA=1\r\n");
  AddCharacter("Miri", "zeta", {"Bob"});
  AddCharacter("Other", "kael", {"Cyra"});
  const std::string kael = testenv::ReadFile(ListFile("Other", "kael"));
  Start();
  ChooseEntry("zeta: All Characters");
  EXPECT_EQ(Names(fMain->cFriends), (std::vector<std::string>{"Arn", "Bob"}));
  EXPECT_TRUE(fMain->bSave->isEnabled());
  EXPECT_TRUE(fMain->cChar->isEnabled());

  modal::QueueAnswer(modal::No);
  Click(fMain->bSave);
  QList<modal::Shown> shown = modal::TakeShown();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown[0].caption, "Warning");
  EXPECT_EQ(shown[0].text,
            "Saving the current Friends/Ignored lists to All Characters on Server Server zeta\n"
            "will replace any existing lists for those characters.\n\n"
            "Are you sure this is what you want to do?");
  EXPECT_EQ(Slot(testenv::ReadFile(ListFile("Miri", "zeta")), "Friend1"), "*NULL*");

  modal::QueueAnswer(modal::Yes);
  Click(fMain->bSave);
  for (const char* name : {"Soandso", "Miri"}) {
    const std::string text = testenv::ReadFile(ListFile(name, "zeta"));
    EXPECT_EQ(Slot(text, "Friend0"), "Arn") << name;
    EXPECT_EQ(Slot(text, "Friend1"), "Bob") << name;
  }
  EXPECT_EQ(testenv::ReadFile(ListFile("Soandso", "zeta")).rfind("[Keep]\r\nA=1\r\n", 0), 0u);
  EXPECT_EQ(testenv::ReadFile(ListFile("Other", "kael")), kael);
  EXPECT_TRUE(Clean());
  EXPECT_TRUE(fMain->bExit->isEnabled());
  EXPECT_FALSE(fMain->bSave->isEnabled());
}

TEST_F(WindowTest, CancelAndEscapeReloadFromDisk) {
  AddCharacter("Soandso", "zeta", {"Arn", "Bob"});
  Start("zeta_Soandso");
  ClickRow(fMain->cFriends, 0);
  Click(fMain->bDelF);
  EXPECT_TRUE(Unsaved());
  ActivateMain();
  QTest::keyClick(fMain, Qt::Key_Escape);
  EXPECT_TRUE(Clean());
  EXPECT_EQ(Names(fMain->cFriends), (std::vector<std::string>{"Arn", "Bob"}));
  // The removed name stays on offer in the import list.
  EXPECT_GE(fMain->cImport->IndexOf("Arn"), 0);
}

TEST_F(WindowTest, ShortcutsAndPopupMenusReachTheirCommands) {
  AddCharacter("Soandso", "zeta", {"Arn", "Bob"});
  Start("zeta_Soandso");
  ActivateMain();
  QTest::keyClick(fMain, Qt::Key_F, Qt::AltModifier);
  EXPECT_TRUE(WaitFor([] { return fMain->cFriends->hasFocus(); }));
  QTest::keyClick(fMain->cFriends, Qt::Key_End);
  EXPECT_EQ(fMain->cFriends->ItemIndex(), 1);
  EXPECT_TRUE(fMain->bDelF->isEnabled());
  EXPECT_TRUE(fMain->Remove1->isEnabled());
  QTest::keyClick(fMain, Qt::Key_R, Qt::AltModifier);
  EXPECT_TRUE(WaitFor([] { return fMain->cFriends->Count() == 1; }));
  fMain->cFriends->SetItemIndex(0);
  fMain->cFriendsClick();
  fMain->Remove1->trigger();
  EXPECT_EQ(fMain->cFriends->Count(), 0);
  EXPECT_FALSE(fMain->Remove1->isEnabled());
  EXPECT_FALSE(fMain->bDelF->isEnabled());
}

TEST_F(WindowTest, CloseQuestionAnswers) {
  AddCharacter("Soandso", "zeta", {"Arn", "Bob"});
  const std::string before = testenv::ReadFile(ListFile("Soandso", "zeta"));
  Start("zeta_Soandso");
  ClickRow(fMain->cFriends, 0);
  Click(fMain->bDelF);

  modal::QueueAnswer(modal::Cancel);
  Click(fMain->bExit);
  EXPECT_TRUE(fMain->isVisible());
  QList<modal::Shown> shown = modal::TakeShown();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown[0].caption, "Confirm");
  EXPECT_EQ(shown[0].text,
            "You have made modified your Friends/Ignored lists. Do you want to save changes?");

  modal::QueueAnswer(modal::Yes);
  Click(fMain->bExit);
  EXPECT_FALSE(fMain->isVisible());
  EXPECT_EQ(Slot(testenv::ReadFile(ListFile("Soandso", "zeta")), "Friend0"), "Bob");
}

TEST_F(WindowTest, CloseAnsweredNoWritesNothing) {
  AddCharacter("Soandso", "zeta", {"Arn", "Bob"});
  const std::string before = testenv::ReadFile(ListFile("Soandso", "zeta"));
  Start("zeta_Soandso");
  ClickRow(fMain->cFriends, 0);
  Click(fMain->bDelF);
  modal::QueueAnswer(modal::No);
  fMain->close();
  EXPECT_FALSE(fMain->isVisible());
  EXPECT_EQ(testenv::ReadFile(ListFile("Soandso", "zeta")), before);
}

TEST_F(WindowTest, CloseOverTheLimitWarnsAndStaysOpen) {
  AddCharacter("Soandso", "zeta", Numbered("F", 60));
  AddCharacter("Miri", "zeta", Numbered("G", 60));
  const std::string before = testenv::ReadFile(ListFile("Soandso", "zeta"));
  Start();
  ChooseEntry("zeta: All Characters");
  ClickRow(fMain->cFriends, 0);
  Click(fMain->bDelF);
  EXPECT_FALSE(fMain->bSave->isEnabled());
  modal::QueueAnswer(modal::Yes);
  fMain->close();
  EXPECT_TRUE(fMain->isVisible());
  EXPECT_EQ(ShownTexts(), (QStringList{
      "You have made modified your Friends/Ignored lists. Do you want to save changes?",
      "You can only have 100 friends!"}));
  EXPECT_EQ(testenv::ReadFile(ListFile("Soandso", "zeta")), before);
}

TEST_F(WindowTest, FailedSaveKeepsTheFileAndTheUnsavedState) {
  AddCharacter("Soandso", "zeta", {"Arn", "Bob"});
  const std::string path = ListFile("Soandso", "zeta");
  const std::string before = testenv::ReadFile(path);
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  Start("zeta_Soandso");
  ClickRow(fMain->cFriends, 0);
  Click(fMain->bDelF);
  Click(fMain->bSave);
  QList<modal::Shown> shown = modal::TakeShown();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown[0].caption, "Palvane");
  EXPECT_EQ(shown[0].text, QString::fromStdString("Unable to write to " + path + "."));
  EXPECT_EQ(testenv::ReadFile(path), before);
  EXPECT_TRUE(Unsaved());
  EXPECT_TRUE(fMain->bSave->isEnabled());
  EXPECT_TRUE(fMain->bExit->isEnabled());
  EXPECT_EQ(Names(fMain->cFriends), std::vector<std::string>{"Bob"});

  // Closing with Yes: the save fails again and the window stays.
  modal::QueueAnswer(modal::Yes);
  fMain->close();
  EXPECT_TRUE(fMain->isVisible());
  chmod(path.c_str(), 0644);
}

TEST_F(WindowTest, EveryAccessKeyOfTheWindowIsItsOwn) {
  AddCharacter("Soandso", "zeta", {"Arn"});
  Start("zeta_Soandso");
  QStringList keys;
  for (QWidget* w : fMain->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    QString text;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
    if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy()) text = l->text();
    int amp = text.indexOf('&');
    if (amp >= 0) keys << text.mid(amp + 1, 1).toLower();
  }
  keys.sort();
  EXPECT_EQ(keys.size(), 15);  // 11 buttons with a key, 4 labelled controls
  EXPECT_EQ(keys.removeDuplicates(), 0) << keys.join(",").toStdString();

  // Alt+B opens the build options; Esc there closes them without a build.
  bool opened = false;
  WhenShown(fBuild, [&] {
    opened = true;
    QTest::keyClick(fBuild, Qt::Key_Escape);
  });
  QTest::keyClick(fMain, Qt::Key_B, Qt::AltModifier);
  EXPECT_TRUE(WaitFor([&] { return opened && !fBuild->isVisible(); }));
}
