// List editing through the real window, beyond either list's own commands
// (those are in lists_test.cpp): loading entries, the hints of a selection,
// the import list across servers, server saves, cancel and close.
#include <QRadioButton>

#include "platform/registry.h"
#include "tarnlib/settings.h"
#include "window_fixture.h"

#include <sys/stat.h>

namespace {

// Both controls are checked because they switch together: the selector is free and Cancel is off
// while there is nothing to save. A window caught half-way between the states is neither Clean nor
// Unsaved, so a test asking for either one fails.
bool Clean() {
  return fMain->cChar->isEnabled() && !fMain->bCancel->isEnabled();
}
// Tested on its own terms instead of as the negation of Clean, so that a selector left free beside
// an enabled Cancel does not pass for unsaved changes.
bool Unsaved() {
  return !fMain->cChar->isEnabled() && fMain->bCancel->isEnabled();
}

}  // namespace

TEST_F(WindowTest, ANewSelectionNamesItsCharacterAndServerInEveryHint) {
  AddCharacter("Miri", "zeta", {"Bob"}, {"Grub"});
  AddCharacter("Arn", "kael", {});
  // Written before the window starts. It registers a name for zeta and none for kael, so the cases
  // below cover both a registered server name and the fallback text.
  testenv::WriteFile(program.file("Tarnwell.ini"),
                     "[ServerData]\r\nVersion=1\r\n[ServerNames]\r\nzeta=Zeta Prime\r\n");
  Start("zeta_Miri");
  // A per-name hint first, which the next selection replaces.
  ClickRow(fMain->cFriends, 0);
  ASSERT_EQ(fMain->bEditF->toolTip(), "Edit friend Bob for Miri on Zeta Prime");
  struct Case {
    const char* entry;
    QString character;
    QString server;
  } cases[] = {
      {"zeta: All Characters", "All Characters", "Zeta Prime"},
      {"zeta_Miri", "Miri", "Zeta Prime"},
      {"kael_Arn", "Arn", "Server kael"},  // no registered name
  };
  for (const Case& c : cases) {
    ChooseEntry(c.entry);
    const QString forWhom = " for " + c.character + " on " + c.server;
    // The import list belongs to a server, so its label and Build List name no character. For
    // kael_Arn the friend button is expected to say "Add new friend for Arn on Server kael", but
    // Build List just "Build Import List for Server kael".
    const std::pair<QWidget*, QString> hints[] = {
        {fMain->bSave, "Save friends/ignore lists" + forWhom},
        {fMain->Label2, "Friends List" + forWhom},
        {fMain->Label3, "Ignored List" + forWhom},
        {fMain->Label6, "Import List for " + c.server},
        {fMain->bBuild, "Build Import List for " + c.server},
        {fMain->bImpF, "Import friends" + forWhom},
        {fMain->bAddF, "Add new friend" + forWhom},
        {fMain->bEditF, "Edit selected friend" + forWhom},
        {fMain->bDelF, "Remove selected friend" + forWhom},
        {fMain->bImpG, "Import ignored" + forWhom},
        {fMain->bAddG, "Add new ignored" + forWhom},
        {fMain->bEditG, "Edit ignored friend" + forWhom},
        {fMain->bDelG, "Remove ignored friend" + forWhom},
        {fBuild->xFriends, "Your Other Character's Friends on " + c.server},
        {fBuild->xPlayers, "Other Players Known to " + c.character + " on " + c.server},
        {fBuild->xAllOthers, "All Other Players Known to All of Your Characters on " + c.server},
    };
    // All the controls share this one expectation, so the message has to name the entry and the
    // control for a failure to be traced.
    for (const auto& [control, hint] : hints)
      EXPECT_EQ(control->toolTip(), hint) << c.entry << " " << control->objectName().toStdString();
  }
}

TEST_F(WindowTest, TheImportListIsEmptiedOnlyWhenTheServerChanges) {
  AddCharacter("Soandso", "zeta", {"Arn"});
  AddCharacter("Miri", "zeta", {"Bob"});
  AddCharacter("Other", "kael", {"Cyra"});
  Start("zeta_Soandso");
  // No list file holds these two names. Finding them after a later load proves that the import
  // list was kept and not put together again from the files.
  fMain->cImport->AddMany({"Built1", "Built2"});
  // The same server: the import list gathers the names of every load.
  ChooseEntry("zeta_Miri");
  // Arn came with the first load and Bob with this one.
  EXPECT_EQ(Names(fMain->cImport), (std::vector<std::string>{"Arn", "Bob", "Built1", "Built2"}));
  ChooseEntry("zeta: All Characters");
  // The server entry loads Arn and Bob once more. Both are listed already, so the count stays at
  // 4: a name is not listed twice.
  EXPECT_EQ(fMain->cImport->Count(), 4);
  EXPECT_EQ(fMain->Label7->text(), "4 listed");
  // Another server: it starts afresh with that server's names.
  ChooseEntry("kael_Other");
  EXPECT_EQ(Names(fMain->cImport), std::vector<std::string>{"Cyra"});
  EXPECT_EQ(fMain->Label7->text(), "1 listed");
  EXPECT_FALSE(fMain->ImportListStale);
}

TEST_F(WindowTest, ServerSaveWritesEveryCharacterAfterTheQuestion) {
  // The extra section stands for settings that are not friends or ignored names; the save must
  // carry it over.
  AddCharacter("Soandso", "zeta", {"Arn"}, {}, "[Keep]\r\nA=1\r\n");
  AddCharacter("Miri", "zeta", {"Bob"});
  AddCharacter("Other", "kael", {"Cyra"});
  // Kept to show later that saving zeta leaves another server's file as it was, byte for byte.
  const std::string kael = testenv::ReadFile(ListFile("Other", "kael"));
  Start();
  ChooseEntry("zeta: All Characters");
  EXPECT_EQ(Names(fMain->cFriends), (std::vector<std::string>{"Arn", "Bob"}));
  EXPECT_TRUE(fMain->bSave->isEnabled());
  EXPECT_TRUE(fMain->cChar->isEnabled());

  // The answer is queued before the click because the question comes up while the click is being
  // handled.
  modal::QueueAnswer(modal::No);
  Click(fMain->bSave);
  QList<modal::Shown> shown = modal::TakeShown();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown[0].caption, "Warning");
  EXPECT_EQ(shown[0].text,
            "Saving the current Friends/Ignored lists to All Characters on Server Server zeta\n"
            "will replace any existing lists for those characters.\n\n"
            "Are you sure this is what you want to do?");
  // Miri's own list has just Bob, in Friend0. Had the merged list Arn, Bob been written in spite
  // of the No, Friend1 would hold Bob.
  EXPECT_EQ(Slot(testenv::ReadFile(ListFile("Miri", "zeta")), "Friend1"), "*NULL*");

  modal::QueueAnswer(modal::Yes);
  Click(fMain->bSave);
  for (const char* name : {"Soandso", "Miri"}) {
    const std::string text = testenv::ReadFile(ListFile(name, "zeta"));
    EXPECT_EQ(Slot(text, "Friend0"), "Arn") << name;
    EXPECT_EQ(Slot(text, "Friend1"), "Bob") << name;
  }
  // rfind with position 0 can match at the very start alone, so this checks that the section still
  // opens the file, ahead of the lists.
  EXPECT_EQ(testenv::ReadFile(ListFile("Soandso", "zeta")).rfind("[Keep]\r\nA=1\r\n", 0), 0u);
  EXPECT_EQ(testenv::ReadFile(ListFile("Other", "kael")), kael);
  EXPECT_TRUE(Clean());
  EXPECT_TRUE(fMain->bExit->isEnabled());
  // Save was enabled on this entry before anything was edited; once the merged lists are on disk
  // it is off.
  EXPECT_FALSE(fMain->bSave->isEnabled());
}

TEST_F(WindowTest, AServerSpeltInTwoCasesIsOneServerWithBothCharacters) {
  AddCharacter("Ann", "Zeta", {"Arn"});
  AddCharacter("Bob", "zeta", {"Cyra"});
  Start("Zeta: All Characters");
  // Three entries are the two characters plus a single server entry; treating Zeta and zeta as two
  // servers would give more.
  ASSERT_EQ(fMain->cChar->count(), 3);  // one server entry
  ASSERT_EQ(fMain->cChar->currentText(), "Zeta: All Characters");
  EXPECT_EQ(Names(fMain->cFriends), (std::vector<std::string>{"Arn", "Cyra"}));

  // Added by keys, saved by keys, the question answered Yes: both files.
  AnswerEdit("Dax");
  // The name for the edit dialog is already waiting, so the Space key on the focused button
  // carries the whole addition through.
  fMain->bAddF->setFocus();
  QTest::keyClick(fMain->bAddF, Qt::Key_Space);
  ASSERT_TRUE(Unsaved());
  modal::QueueAnswer(modal::Yes);
  fMain->bSave->setFocus();
  QTest::keyClick(fMain->bSave, Qt::Key_Space);
  // Each file is looked up under its own spelling of the server. The save has to reach both
  // spellings, and Dax sorts behind Arn and Cyra into slot 2.
  for (const auto& [name, server] : {std::pair{"Ann", "Zeta"}, std::pair{"Bob", "zeta"}}) {
    const std::string text = testenv::ReadFile(ListFile(name, server));
    EXPECT_EQ(Slot(text, "Friend0"), "Arn") << name;
    EXPECT_EQ(Slot(text, "Friend1"), "Cyra") << name;
    EXPECT_EQ(Slot(text, "Friend2"), "Dax") << name;
  }
  EXPECT_TRUE(Clean());
}

TEST_F(WindowTest, CancelAndEscapeReloadFromDisk) {
  AddCharacter("Soandso", "zeta", {"Arn", "Bob"});
  Start("zeta_Soandso");
  // Row 0 is Arn. The removal stays in the window and is not saved, so the file still has both
  // names when Escape is pressed.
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

TEST_F(WindowTest, CloseQuestionAnswers) {
  AddCharacter("Soandso", "zeta", {"Arn", "Bob"});
  const std::string before = testenv::ReadFile(ListFile("Soandso", "zeta"));
  Start("zeta_Soandso");
  ClickRow(fMain->cFriends, 0);
  Click(fMain->bDelF);

  // Cancel at the question calls off the closing as well as the save. The edit survives, which is
  // why the second click on Exit has a question to answer again.
  modal::QueueAnswer(modal::Cancel);
  Click(fMain->bExit);
  EXPECT_TRUE(fMain->isVisible());
  EXPECT_EQ(testenv::ReadFile(ListFile("Soandso", "zeta")), before);  // Cancel saves nothing
  QList<modal::Shown> shown = modal::TakeShown();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown[0].caption, "Confirm");
  EXPECT_EQ(shown[0].text,
            "You have made modified your Friends/Ignored lists. Do you want to save changes?");

  modal::QueueAnswer(modal::Yes);
  Click(fMain->bExit);
  EXPECT_FALSE(fMain->isVisible());
  // Arn was removed from slot 0, and the remaining name moves up into it, leaving no gap.
  EXPECT_EQ(Slot(testenv::ReadFile(ListFile("Soandso", "zeta")), "Friend0"), "Bob");
}

// Yes to saving at closing, then No to the server's warning: the user asked
// to keep the edits, so the window stays with them and nothing is written.
TEST_F(WindowTest, CloseYesThenNoInTheServerWarningKeepsTheWindowAndItsEdits) {
  AddCharacter("Soandso", "zeta", {"Arn", "Bob"});
  AddCharacter("Miri", "zeta", {"Cat"});
  const std::string soandso = testenv::ReadFile(ListFile("Soandso", "zeta"));
  const std::string miri = testenv::ReadFile(ListFile("Miri", "zeta"));
  Start("zeta: All Characters");
  ClickRow(fMain->cFriends, 0);
  Click(fMain->bDelF);
  // Answers are used in the order queued: Yes goes to the closing question, No to the server
  // warning that the save then raises.
  modal::QueueAnswer(modal::Yes);
  modal::QueueAnswer(modal::No);
  Click(fMain->bExit);
  const QList<modal::Shown> shown = modal::TakeShown();
  ASSERT_EQ(shown.size(), 2);
  EXPECT_EQ(shown[0].caption, "Confirm");
  EXPECT_EQ(shown[1].caption, "Warning");
  EXPECT_TRUE(fMain->isVisible());
  EXPECT_TRUE(fMain->HasUnsavedChanges());
  EXPECT_EQ(Names(fMain->cFriends), (std::vector<std::string>{"Bob", "Cat"}));
  EXPECT_EQ(testenv::ReadFile(ListFile("Soandso", "zeta")), soandso);
  EXPECT_EQ(testenv::ReadFile(ListFile("Miri", "zeta")), miri);
}

TEST_F(WindowTest, CloseAnsweredNoWritesNothing) {
  AddCharacter("Soandso", "zeta", {"Arn", "Bob"});
  const std::string before = testenv::ReadFile(ListFile("Soandso", "zeta"));
  Start("zeta_Soandso");
  ClickRow(fMain->cFriends, 0);
  Click(fMain->bDelF);
  // Unlike Cancel, No lets the window close and drops the edit.
  modal::QueueAnswer(modal::No);
  fMain->close();
  EXPECT_FALSE(fMain->isVisible());
  EXPECT_EQ(testenv::ReadFile(ListFile("Soandso", "zeta")), before);
}

TEST_F(WindowTest, CloseOverTheLimitWarnsAndStaysOpen) {
  // 60 and 60 different names make 120 in the server entry. Removing one gives the window
  // something unsaved and still leaves 119, above the limit of 100, so Save stays disabled.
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
  // The limit is checked before the server warning: after the Yes comes the limit message, and no
  // question about replacing the characters' lists.
  EXPECT_EQ(ShownTexts(), (QStringList{
      "You have made modified your Friends/Ignored lists. Do you want to save changes?",
      "You can only have 100 friends!"}));
  EXPECT_EQ(testenv::ReadFile(ListFile("Soandso", "zeta")), before);
}

TEST_F(WindowTest, FailedSaveKeepsTheFileAndTheUnsavedState) {
  AddCharacter("Soandso", "zeta", {"Arn", "Bob"});
  const std::string path = ListFile("Soandso", "zeta");
  const std::string before = testenv::ReadFile(path);
  // The file is made read-only before the edit, so loading works and the save is what fails.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  Start("zeta_Soandso");
  ClickRow(fMain->cFriends, 0);
  Click(fMain->bDelF);
  Click(fMain->bSave);
  QList<modal::Shown> shown = modal::TakeShown();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown[0].caption, "Palvane");
  EXPECT_EQ(shown[0].text,
            QString::fromStdString("Unable to write to " + path + ": the file is read-only."));
  EXPECT_EQ(testenv::ReadFile(path), before);
  EXPECT_TRUE(Unsaved());
  // Save stays enabled so that the user can try again once the cause is gone.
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
  // Direct children are enough for the window's own controls and keep those inside its dialogs out
  // of the count, since another window may use the same keys.
  for (QWidget* w : fMain->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    QString text;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
    // A label counts only with a buddy, because Qt gives a label an access key only when there is
    // a control to pass the focus to.
    if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy()) text = l->text();
    int amp = text.indexOf('&');
    // The key is the character after the ampersand: in "Sa&ve" amp is 2 and the key "v". Lower
    // case makes keys that differ only in case count as the same.
    if (amp >= 0) keys << text.mid(amp + 1, 1).toLower();
  }
  keys.sort();
  // The size is checked first because removeDuplicates, in the next check, shortens the list and
  // returns how many it took out.
  EXPECT_EQ(keys.size(), 16);  // 11 buttons with a key, 5 labelled controls
  EXPECT_EQ(keys.removeDuplicates(), 0) << keys.join(",").toStdString();

  // Alt+B opens the build options; Esc there closes them without a build.
  bool opened = false;
  // Set up before the key press, so that it is in place when the dialog appears.
  WhenShown(fBuild, [&] {
    opened = true;
    QTest::keyClick(fBuild, Qt::Key_Escape);
  });
  QTest::keyClick(fMain, Qt::Key_B, Qt::AltModifier);
  // A dialog that never opened is not visible either, so opened has to be part of the condition or
  // the wait would succeed at once.
  EXPECT_TRUE(WaitFor([&] { return opened && !fBuild->isVisible(); }));
}
