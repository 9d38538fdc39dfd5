// The friends list and the ignored list through the real window, each test
// run once for either list: the name entry dialog, the limits, import,
// remove, the per-name hints, the access keys and the popup menus.
#include <QMenu>

#include "window_fixture.h"

namespace {

// One of the two lists a user edits: its controls and its texts.
struct ListSide {
  const char* name;
  bool friends;  // which section of the list file holds its names
  NameListBox* TfMain::*list;
  QLabel* TfMain::*counter;
  QPushButton* TfMain::*imp;
  QPushButton* TfMain::*add;
  QPushButton* TfMain::*edit;
  QPushButton* TfMain::*del;
  QAction* TfMain::*importItem;
  QAction* TfMain::*addItem;
  QAction* TfMain::*removeItem;
  QMenu* TfMain::*menu;
  Qt::Key listKey;    // Alt+ this focuses the list
  Qt::Key removeKey;  // Alt+ this removes the selected name
  Qt::Key importKey;  // this key chooses the import item in the popup menu
  const char* slotKey;
  const char* word;  // of the counter and the limit warning
  const char* addCaption;
  const char* editCaption;
  const char* label;
  const char* duplicate;
  const char* severalDuplicates;
  const char* editName;      // hints with a selected name, before it
  const char* removeName;
  const char* editNone;      // hints without a selection
  const char* removeNone;
};

const ListSide kFriends = {
    "Friends", true, &TfMain::cFriends, &TfMain::Label4, &TfMain::bImpF, &TfMain::bAddF,
    &TfMain::bEditF, &TfMain::bDelF, &TfMain::Import1, &TfMain::Add1, &TfMain::Remove1,
    &TfMain::PopupMenu1, Qt::Key_F, Qt::Key_R, Qt::Key_M, "Friend", "friends", "Add Friend",
    "Edit Friend", "&Friend:", " is already your friend!",
    "Some characters selected for import were already your friends!", "Edit friend ",
    "Remove friend ", "Edit selected friend", "Remove selected friend"};

const ListSide kIgnored = {
    "Ignored", false, &TfMain::cIgnored, &TfMain::Label5, &TfMain::bImpG, &TfMain::bAddG,
    &TfMain::bEditG, &TfMain::bDelG, &TfMain::Import2, &TfMain::Add2, &TfMain::Remove2,
    &TfMain::PopupMenu2, Qt::Key_I, Qt::Key_V, Qt::Key_P, "Ignored", "ignored", "Add Ignored",
    "Edit Ignored", "&Ignored:", " is already ignored!",
    "Some characters selected for import were already ignored!", "Edit ignored ",
    "Remove ignored ", "Edit selected ignored", "Remove selected ignored"};

void PrintTo(const ListSide& side, std::ostream* os) { *os << side.name; }

bool Unsaved() { return !fMain->cChar->isEnabled() && fMain->bCancel->isEnabled(); }

}  // namespace

class ListTest : public WindowTest, public ::testing::WithParamInterface<ListSide> {
 protected:
  static const ListSide& S() { return GetParam(); }
  static NameListBox* List() { return fMain->*S().list; }
  static QPushButton* Button(QPushButton* TfMain::*b) { return fMain->*b; }

  // A character whose list of this side holds `names`; the other list holds
  // `other`.
  void AddWith(const std::string& character, const std::string& server,
               const std::vector<std::string>& names,
               const std::vector<std::string>& other = {}, const std::string& extra = "") {
    if (S().friends)
      AddCharacter(character, server, names, other, extra);
    else
      AddCharacter(character, server, other, names, extra);
  }

  // Right-clicks an import-list row as the mouse does; `inMenu` acts on the
  // popup menu once it is open. False when no menu opened.
  static bool RightClickImportRow(int row, const std::function<void(QMenu*)>& inMenu) {
    return RightClickRow(fMain->cImport, fMain->PopupMenu3, row, inMenu);
  }
};

INSTANTIATE_TEST_SUITE_P(BothLists, ListTest, ::testing::Values(kFriends, kIgnored),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(ListTest, AddEditRemoveAndSaveOneCharacter) {
  AddWith("Soandso", "zeta", {"Bob", "Arn"}, {"Other"}, "[Socials]\r\nWave=/wave\r\n");
  Start("zeta_Soandso");
  EXPECT_EQ(Names(List()), (std::vector<std::string>{"Arn", "Bob"}));
  EXPECT_EQ((fMain->*S().counter)->text(), QString("2 ") + S().word);
  EXPECT_FALSE(fMain->bSave->isEnabled());

  // A duplicate in another case is refused inside the dialog, which stays open.
  WhenShown(fEdit, [] {
    EXPECT_EQ(fEdit->windowTitle(), S().addCaption);
    EXPECT_EQ(fEdit->Label2->text(), S().label);
    EXPECT_FALSE(fEdit->bOK->isEnabled());
    QTest::keyClicks(fEdit->eName, "bob");
    QTest::keyClick(fEdit->eName, Qt::Key_Return);
    EXPECT_TRUE(fEdit->isVisible());
    const QList<modal::Shown> shown = modal::TakeShown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].caption, "Error");
    EXPECT_EQ(shown[0].text, QString("bob") + S().duplicate);
    fEdit->eName->clear();
    QTest::keyClicks(fEdit->eName, "Cedric");
    QTest::keyClick(fEdit->eName, Qt::Key_Return);
  });
  Click(Button(S().add));
  EXPECT_EQ(Names(List()), (std::vector<std::string>{"Arn", "Bob", "Cedric"}));
  EXPECT_TRUE(Unsaved());
  EXPECT_TRUE(fMain->bSave->isEnabled());

  // Edit keeps the place: "Zed" stays where Arn was until the next load.
  ClickRow(List(), 0);
  EXPECT_EQ(Button(S().edit)->toolTip(), QString(S().editName) + "Arn for Soandso on Server zeta");
  WhenShown(fEdit, [] {
    EXPECT_EQ(fEdit->windowTitle(), S().editCaption);
    EXPECT_EQ(fEdit->eName->text(), "Arn");
    EXPECT_EQ(fEdit->eName->selectedText(), "Arn");
    QTest::keyClicks(fEdit->eName, "Zed");
    QTest::keyClick(fEdit->eName, Qt::Key_Return);
  });
  Click(Button(S().edit));
  EXPECT_EQ(Names(List()), (std::vector<std::string>{"Zed", "Bob", "Cedric"}));
  EXPECT_EQ(List()->ItemIndex(), 0);

  // Remove offers the name in the import list and selects the next one.
  ClickRow(List(), 1);
  Click(Button(S().del));
  EXPECT_EQ(Names(List()), (std::vector<std::string>{"Zed", "Cedric"}));
  EXPECT_EQ(List()->ItemIndex(), 1);
  EXPECT_GE(fMain->cImport->IndexOf("Bob"), 0);
  // The per-name hints stay until the list itself is clicked again.
  EXPECT_EQ(Button(S().del)->toolTip(), QString(S().removeName) + "Bob for Soandso on Server zeta");
  // Deselected by a click, they name no one.
  ClickRow(List(), 1, Qt::ControlModifier);
  EXPECT_EQ(List()->ItemIndex(), -1);
  EXPECT_EQ(Button(S().edit)->toolTip(), QString(S().editNone) + " for Soandso on Server zeta");
  EXPECT_EQ(Button(S().del)->toolTip(), QString(S().removeNone) + " for Soandso on Server zeta");
  EXPECT_FALSE(Button(S().edit)->isEnabled());

  Click(fMain->bSave);
  EXPECT_FALSE(fMain->bCancel->isEnabled());
  EXPECT_TRUE(fMain->cChar->isEnabled());
  EXPECT_FALSE(fMain->bSave->isEnabled());
  const std::string text = testenv::ReadFile(ListFile("Soandso", "zeta"));
  const std::string key = S().slotKey;
  EXPECT_EQ(Slot(text, key + "0"), "Zed");
  EXPECT_EQ(Slot(text, key + "1"), "Cedric");
  EXPECT_EQ(Slot(text, key + "2"), "*NULL*");
  EXPECT_EQ(Slot(text, (S().friends ? "Ignored" : "Friend") + std::string("0")), "Other");
  EXPECT_EQ(text.rfind("[Socials]\r\nWave=/wave\r\n[Friends]\r\n", 0), 0u);
}

TEST_P(ListTest, EditDialogRules) {
  AddWith("Soandso", "zeta", {"Bob", "Arn"});
  Start("zeta_Soandso");
  ClickRow(List(), 1);  // Bob
  struct Case {
    QString typed;
    bool okEnabled;
    bool accepted;
  } cases[] = {
      {"BOB", true, true},     // another case of itself
      {"arn", true, false},    // another listed name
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
    Click(Button(S().edit));
    EXPECT_EQ(accepted, c.accepted) << c.typed.toStdString();
    modal::TakeShown();
    ClickRow(List(), 1);
  }
}

TEST_P(ListTest, ANameLongerThanAnyTextBoxDefaultSurvivesEditAndSave) {
  const std::string longName = "L" + std::string(39999, 'o');
  AddWith("Soandso", "zeta", {longName, "Bob"});
  Start("zeta_Soandso");
  ClickRow(List(), List()->IndexOf(longName));
  WhenShown(fEdit, [] {
    EXPECT_EQ(fEdit->eName->text().size(), 40000);
    QTest::keyClick(fEdit->eName, Qt::Key_Return);
  });
  Click(Button(S().edit));
  Click(fMain->bSave);
  EXPECT_TRUE(modal::TakeShown().isEmpty());
  EXPECT_EQ(Slot(testenv::ReadFile(ListFile("Soandso", "zeta")), S().slotKey + std::string("1")),
            longName);
}

TEST_P(ListTest, LimitsAtNinetyNineHundredAndHundredOne) {
  AddWith("Soandso", "zeta", Numbered("F", 99));
  AddWith("Miri", "zeta", {"F000", "Extra1", "Extra2"});
  Start();
  ChooseEntry("zeta_Soandso");
  EXPECT_TRUE(Button(S().add)->isEnabled());

  // 99 names and two selected import entries: the first is copied, then the
  // limit warning; the window enters the unsaved-changes state.
  ChooseEntry("zeta_Miri");
  ChooseEntry("zeta_Soandso");  // the import list now holds Miri's names too
  ClickRow(fMain->cImport, fMain->cImport->IndexOf("Extra1"));
  ClickRow(fMain->cImport, fMain->cImport->IndexOf("Extra2"), Qt::ControlModifier);
  EXPECT_EQ(fMain->Label8->text(), "2 selected");
  Click(Button(S().imp));
  EXPECT_EQ(ShownTexts(), QStringList{QString("You can only have 100 ") + S().word + "!"});
  EXPECT_EQ(List()->Count(), 100);
  EXPECT_TRUE(Unsaved());
  EXPECT_EQ(fMain->Label8->text(), "0 selected");
  // Exactly 100: Save yes, Add and Import no, normal colour.
  EXPECT_TRUE(fMain->bSave->isEnabled());
  EXPECT_FALSE(Button(S().add)->isEnabled());
  EXPECT_FALSE((fMain->*S().addItem)->isEnabled());
  ClickRow(fMain->cImport, 0);
  EXPECT_FALSE(Button(S().imp)->isEnabled());
  EXPECT_FALSE((fMain->*S().importItem)->isEnabled());
  EXPECT_TRUE((fMain->*S().counter)->toolTip().isEmpty());

  // A merged server list of 101: red counter with its hint, Save disabled.
  Click(fMain->bCancel);
  ChooseEntry("zeta: All Characters");
  QLabel* counter = fMain->*S().counter;
  EXPECT_EQ(counter->text(), QString("101 ") + S().word);
  EXPECT_EQ(counter->toolTip(), QString("You can only have 100 ") + S().word + "!");
  EXPECT_EQ(counter->palette().color(QPalette::WindowText), QColor(Qt::red));
  EXPECT_FALSE(fMain->bSave->isEnabled());
  ClickRow(List(), 0);
  Click(Button(S().del));
  EXPECT_EQ(counter->text(), QString("100 ") + S().word);
  EXPECT_TRUE(counter->toolTip().isEmpty());
  EXPECT_NE(counter->palette().color(QPalette::WindowText), QColor(Qt::red));
  EXPECT_TRUE(fMain->bSave->isEnabled());
}

TEST_P(ListTest, ImportStripsMarkersAndWarnsAboutDuplicates) {
  AddWith("Soandso", "zeta", {"Arn", "Bob"});
  Start("zeta_Soandso");
  fMain->cImport->AddMany({"*GM* Hesper", "*", "* Cyra", "Dee"});
  struct Case {
    std::vector<std::string> select;
    QStringList warnings;
  } cases[] = {
      {{"*GM* Hesper", "* Cyra", "*"}, {}},
      {{"Arn"}, {QString("Arn") + S().duplicate}},
      {{"Arn", "Bob"}, {S().severalDuplicates}},
  };
  for (const Case& c : cases) {
    bool first = true;
    for (const std::string& name : c.select) {
      ClickRow(fMain->cImport, fMain->cImport->IndexOf(name), first ? Qt::NoModifier : Qt::ControlModifier);
      first = false;
    }
    Click(Button(S().imp));
    EXPECT_EQ(ShownTexts(), c.warnings);
    EXPECT_EQ(fMain->cImport->SelCount(), 0);
  }
  EXPECT_EQ(Names(List()), (std::vector<std::string>{"Arn", "Bob", "Cyra", "Hesper"}));
  EXPECT_TRUE(Unsaved());
}

TEST_P(ListTest, RightClickKeepsTheImportSelectionAndThePopupImportsAll) {
  AddWith("Soandso", "zeta", {"Arn"});
  Start("zeta_Soandso");
  fMain->cImport->AddMany({"Cyra", "Dee", "Eli", "Fay"});
  ClickRow(fMain->cImport, fMain->cImport->IndexOf("Cyra"));
  ClickRow(fMain->cImport, fMain->cImport->IndexOf("Eli"), Qt::ControlModifier);
  ClickRow(fMain->cImport, fMain->cImport->IndexOf("Fay"), Qt::ControlModifier);
  // On an entry outside the selection, then on one inside it.
  for (const char* at : {"Dee", "Eli"}) {
    EXPECT_TRUE(RightClickImportRow(fMain->cImport->IndexOf(at), [](QMenu* m) { m->close(); }))
        << at;
    EXPECT_EQ(fMain->cImport->SelCount(), 3) << at;
  }
  EXPECT_EQ(fMain->Label8->text(), "3 selected");

  // The menu's import item, chosen by its access key, copies all three.
  EXPECT_TRUE(RightClickImportRow(fMain->cImport->IndexOf("Dee"),
                                  [](QMenu* m) { QTest::keyClick(m, S().importKey); }));
  EXPECT_EQ(Names(List()), (std::vector<std::string>{"Arn", "Cyra", "Eli", "Fay"}));
  EXPECT_EQ(fMain->cImport->SelCount(), 0);
}

TEST_P(ListTest, AccessKeysAndPopupMenusReachTheirCommands) {
  AddWith("Soandso", "zeta", {"Arn", "Bob"});
  Start("zeta_Soandso");
  ActivateMain();
  QTest::keyClick(fMain, S().listKey, Qt::AltModifier);
  EXPECT_TRUE(WaitFor([] { return List()->hasFocus(); }));
  QTest::keyClick(List(), Qt::Key_End);
  EXPECT_EQ(List()->ItemIndex(), 1);
  EXPECT_TRUE(Button(S().del)->isEnabled());
  EXPECT_TRUE((fMain->*S().removeItem)->isEnabled());
  QTest::keyClick(fMain, S().removeKey, Qt::AltModifier);
  EXPECT_TRUE(WaitFor([] { return List()->Count() == 1; }));
  ClickRow(List(), 0);
  (fMain->*S().removeItem)->trigger();
  EXPECT_EQ(List()->Count(), 0);
  EXPECT_FALSE((fMain->*S().removeItem)->isEnabled());
  EXPECT_FALSE(Button(S().del)->isEnabled());
  // The add item of the list's own popup menu opens the name entry dialog.
  QStringList captions;
  WhenShown(fEdit, [&] {
    captions << fEdit->windowTitle();
    QTest::keyClick(fEdit, Qt::Key_Escape);
  });
  (fMain->*S().addItem)->trigger();
  EXPECT_EQ(captions, QStringList{S().addCaption});
  EXPECT_TRUE((fMain->*S().menu)->actions().contains(fMain->*S().addItem));
}
