// The history of the friends and ignored lists through the real window:
// every kind of change taken back and made again with the keys, one history
// for both lists, the clean state when the lists are back to what was loaded
// or saved, the popup items, a change made on disk taken back, and a new
// history at each load, Save and Cancel.
#include <QClipboard>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>


#include "gamefiles/listfile.h"
#include "ui/filterbox.h"
#include "ui/pvrestore.h"
#include "window_fixture.h"

namespace {

using NameVec = std::vector<std::string>;

bool Clean() {
  return fMain->cChar->isEnabled() && !fMain->bCancel->isEnabled() &&
         !fMain->HasUnsavedChanges();
}
bool Unsaved() { return !fMain->cChar->isEnabled() && fMain->bCancel->isEnabled(); }

struct Lists {
  NameVec friends;
  NameVec ignored;
  bool operator==(const Lists& other) const {
    return friends == other.friends && ignored == other.ignored;
  }
};
void PrintTo(const Lists& lists, std::ostream* os) {
  const auto names = [os](const NameVec& v) {
    for (const std::string& name : v) *os << name << ' ';
  };
  *os << "friends: ";
  names(lists.friends);
  *os << "| ignored: ";
  names(lists.ignored);
}

Lists Shown() { return {fMain->cFriends->Names().Names(), fMain->cIgnored->Names().Names()}; }

// Drops text on the list as the window system delivers a drag from another
// program.
void DropText(NameListBox* list, const QString& text) {
  QMimeData data;
  data.setText(text);
  QWidget* viewport = list->viewport();
  const QPoint at = viewport->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &enter);
  QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &move);
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &drop);
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

}  // namespace

class HistoryTest : public WindowTest {
 protected:
  // The keys, pressed on `on` (the window then being the active one, as it
  // is when the user types).
  static void Undo(QWidget* on) { Key(on, Qt::Key_Z, Qt::ControlModifier); }
  static void Redo(QWidget* on) { Key(on, Qt::Key_Y, Qt::ControlModifier); }
  static void RedoShifted(QWidget* on) {
    Key(on, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  }
  static void Key(QWidget* on, Qt::Key key, Qt::KeyboardModifiers mods) {
    ActivateMain();
    on->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(on, key, mods);
    QApplication::processEvents();
  }

  // The history items of a list's popup menu as it opens: "&Undo Remove on",
  // "Red&o off".
  static QStringList Items(NameListBox* list) {
    const bool friends = list == fMain->cFriends;
    QMenu* menu = friends ? fMain->PopupMenu1 : fMain->PopupMenu2;
    QAction* undo = friends ? fMain->Undo1 : fMain->Undo2;
    QAction* redo = friends ? fMain->Redo1 : fMain->Redo2;
    QStringList items;
    EXPECT_TRUE(RightClickRow(list, menu, -1, [&](QMenu* m) {
      for (QAction* a : {undo, redo})
        items << a->text() + (a->isEnabled() ? " on" : " off");
      m->close();
    }));
    return items;
  }
};

TEST_F(HistoryTest, EveryKindOfChangeIsTakenBackAndMadeAgainWithTheKeys) {
  AddCharacter("Soandso", "zeta", {"Arn", "Bob", "Cat"}, {"Grub", "Hesper"});
  Start("zeta_Soandso");
  fMain->cImport->AddMany({"Dan", "Eli", "* tag * Fay"});
  const struct Case {
    const char* what;
    std::function<void()> change;
    QWidget* keysOn;  // where the focus is for the keys
  } cases[] = {
      {"Add",
       [] {
         AnswerEdit("Newbie");
         Click(fMain->bAddF);
       },
       fMain->cFriends},
      {"Edit",
       [] {
         ClickRow(fMain->cIgnored, 0);  // Grub, left out of order as Zub
         AnswerEdit("Zub");
         Click(fMain->bEditG);
       },
       fMain->cIgnored},
      {"Remove",
       [] {
         ClickRow(fMain->cFriends, 1);  // Bob
         Click(fMain->bDelF);
       },
       fMain->cImport},
      {"Import",  // three names in one step, the tag dropped
       [] {
         ClickRow(fMain->cImport, fMain->cImport->IndexOf("Dan"));
         ClickRow(fMain->cImport, fMain->cImport->IndexOf("Eli"), Qt::ControlModifier);
         ClickRow(fMain->cImport, fMain->cImport->IndexOf("* tag * Fay"), Qt::ControlModifier);
         Click(fMain->bImpG);
       },
       fMain->bAddG},
      {"Paste",
       [] {
         QApplication::clipboard()->setText("Kel\nLyra\nArn\n");
         QTest::keyClick(fMain->cFriends, Qt::Key_V, Qt::ControlModifier);
         ShownTexts();  // Arn is already a friend
       },
       fMain->cIgnored},
      {"Drop", [] { DropText(fMain->cIgnored, "Mok\r\nNim"); },
       fMain->cFriends},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Clean());
    const Lists before = Shown();
    c.change();
    const Lists after = Shown();
    ASSERT_NE(after, before);
    ASSERT_TRUE(Unsaved());
    const QString what = c.what;
    EXPECT_EQ(Items(fMain->cFriends), (QStringList{"&Undo " + what + " on", "Red&o off"}));

    QWidget* on = c.keysOn;
    Undo(on);
    EXPECT_EQ(Shown(), before);
    EXPECT_TRUE(Clean());  // back to the lists as loaded
    EXPECT_FALSE(fMain->bSave->isEnabled());
    EXPECT_EQ(Items(fMain->cIgnored), (QStringList{"&Undo off", "Red&o " + what + " on"}));
    Redo(on);
    EXPECT_EQ(Shown(), after);
    EXPECT_TRUE(Unsaved());
    EXPECT_TRUE(fMain->bSave->isEnabled());
    Undo(on);
    RedoShifted(on);
    EXPECT_EQ(Shown(), after);
    Undo(on);
    EXPECT_EQ(Shown(), before);
    EXPECT_TRUE(ShownTexts().isEmpty());  // no step asks anything
  }
  EXPECT_EQ(fMain->Label4->text(), "3 friends");
  EXPECT_EQ(fMain->Label5->text(), "2 ignored");
}

TEST_F(HistoryTest, BothListsShareOneHistoryInTheOrderOfTheChanges) {
  AddCharacter("Soandso", "zeta", {"Arn", "Bob"}, {"Grub"});
  Start("zeta_Soandso");
  EXPECT_EQ(Items(fMain->cFriends), (QStringList{"&Undo off", "Red&o off"}));
  const Lists loaded = Shown();
  ClickRow(fMain->cFriends, 0);
  Click(fMain->bDelF);  // Arn
  AnswerEdit("Troll");
  Click(fMain->bAddG);
  const Lists edited = Shown();
  EXPECT_EQ(edited, (Lists{{"Bob"}, {"Grub", "Troll"}}));
  EXPECT_EQ(Items(fMain->cFriends), (QStringList{"&Undo Add on", "Red&o off"}));

  Undo(fMain->cFriends);  // the ignored list's Add, the last change
  EXPECT_EQ(Shown(), (Lists{{"Bob"}, {"Grub"}}));
  EXPECT_TRUE(Unsaved());
  EXPECT_EQ(Items(fMain->cIgnored), (QStringList{"&Undo Remove on", "Red&o Add on"}));
  Undo(fMain->cFriends);
  EXPECT_EQ(Shown(), loaded);
  EXPECT_EQ(fMain->cFriends->ItemIndex(), 0);  // the name back is selected
  EXPECT_TRUE(Clean());
  Undo(fMain->cFriends);  // nothing more to take back
  EXPECT_EQ(Shown(), loaded);
  EXPECT_TRUE(Clean());
  Redo(fMain->cIgnored);
  Redo(fMain->cIgnored);
  EXPECT_EQ(Shown(), edited);
  Redo(fMain->cIgnored);
  EXPECT_EQ(Shown(), edited);

  // A new change after a step back drops the steps ahead of it.
  Undo(fMain->cIgnored);
  ClickRow(fMain->cFriends, 0);
  Click(fMain->bDelF);  // Bob
  EXPECT_EQ(Items(fMain->cFriends), (QStringList{"&Undo Remove on", "Red&o off"}));
  Redo(fMain->cFriends);
  EXPECT_EQ(Shown(), (Lists{{}, {"Grub"}}));

  // Back to the lists as loaded: closing asks nothing.
  Undo(fMain->cFriends);
  Undo(fMain->cFriends);
  EXPECT_TRUE(Clean());
  EXPECT_TRUE(fMain->close());
  EXPECT_TRUE(ShownTexts().isEmpty());
}

TEST_F(HistoryTest, TheFilterBoxKeepsTheKeysForItsOwnText) {
  AddCharacter("Soandso", "zeta", {"Arn", "Bob"});
  Start("zeta_Soandso");
  ClickRow(fMain->cFriends, 0);
  Click(fMain->bDelF);
  ActivateMain();
  fMain->eFilter->setFocus();
  QTest::keyClicks(fMain->eFilter, "bo");
  QTest::keyClick(fMain->eFilter, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(fMain->eFilter->text(), "");
  EXPECT_EQ(Names(fMain->cFriends), NameVec{"Bob"});
  QTest::keyClick(fMain->eFilter, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(fMain->eFilter->text(), "bo");
  QTest::keyClick(fMain->eFilter, Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(fMain->eFilter, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(fMain->eFilter->text(), "bo");
  EXPECT_TRUE(Unsaved());
  // Outside it, on a button, the keys are the lists' again.
  Undo(fMain->bExit);
  EXPECT_EQ(Names(fMain->cFriends), (NameVec{"Arn", "Bob"}));
}

TEST_F(HistoryTest, LoadSaveAndCancelEachStartANewHistory) {
  AddCharacter("Soandso", "zeta", {"Arn", "Bob"});
  AddCharacter("Miri", "zeta", {"Cat"});
  Start("zeta_Soandso");
  const auto removeFirstFriend = [] {
    ClickRow(fMain->cFriends, 0);
    Click(fMain->bDelF);
  };
  const struct {
    const char* what;
    std::function<void()> end;
  } cases[] = {
      {"Save", [] { Click(fMain->bSave); }},
      {"Cancel", [] { Click(fMain->bCancel); }},
      {"another character",
       [] {
         Undo(fMain->cFriends);
         ASSERT_TRUE(Clean());
         ChooseEntry("zeta_Miri");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    removeFirstFriend();
    c.end();
    ASSERT_TRUE(Clean());
    const Lists now = Shown();
    EXPECT_EQ(Items(fMain->cFriends), (QStringList{"&Undo off", "Red&o off"}));
    Undo(fMain->cFriends);
    Redo(fMain->cFriends);
    EXPECT_EQ(Shown(), now);
    EXPECT_TRUE(Clean());
  }
  EXPECT_EQ(gamefiles::NamesOfSlots(gamefiles::ReadListFile(ListFile("Soandso", "zeta"))).friends,
            NameVec{"Bob"});
  // A step taken back to the state last saved is clean too.
  ChooseEntry("zeta_Soandso");
  removeFirstFriend();
  Click(fMain->bSave);
  AnswerEdit("Newbie");
  Click(fMain->bAddF);
  Undo(fMain->cFriends);
  EXPECT_EQ(Names(fMain->cFriends), NameVec{});
  EXPECT_TRUE(Clean());
}

TEST_F(HistoryTest, AServerEntryTakenBackToItsLoadIsSavableAsAfterItsSelection) {
  AddCharacter("Soandso", "zeta", {"Arn"});
  AddCharacter("Miri", "zeta", {"Bob"});
  Start("zeta: All Characters");
  ASSERT_TRUE(fMain->bSave->isEnabled());
  ClickRow(fMain->cFriends, 0);
  Click(fMain->bDelF);
  Undo(fMain->cFriends);
  EXPECT_EQ(Names(fMain->cFriends), (NameVec{"Arn", "Bob"}));
  EXPECT_TRUE(Clean());
  EXPECT_TRUE(fMain->bSave->isEnabled());
}

// The game (or anything else) changes a shown file: a clean window reloads
// it as a step the user can take back, and Save then takes the game's change
// back in the file too.
TEST_F(HistoryTest, AReloadOfListsChangedOnDiskCanBeTakenBack) {
  AddCharacter("Soandso", "zeta", {"Arn", "Bob"});
  Start("zeta_Soandso");
  AddCharacter("Soandso", "zeta", {"Arn", "Ingame"});  // Bob gone, Ingame new
  ASSERT_TRUE(WaitFor([] { return fMain->cFriends->IndexOf("Ingame") >= 0; }));
  EXPECT_TRUE(Clean());
  EXPECT_EQ(Items(fMain->cFriends), (QStringList{"&Undo Reload on", "Red&o off"}));

  Undo(fMain->cFriends);
  EXPECT_EQ(Names(fMain->cFriends), (NameVec{"Arn", "Bob"}));
  EXPECT_TRUE(Unsaved());  // the file holds the game's lists
  Redo(fMain->cFriends);
  EXPECT_EQ(Names(fMain->cFriends), (NameVec{"Arn", "Ingame"}));
  EXPECT_TRUE(Clean());
  Undo(fMain->cFriends);
  Click(fMain->bSave);
  EXPECT_EQ(gamefiles::NamesOfSlots(gamefiles::ReadListFile(ListFile("Soandso", "zeta"))).friends,
            (NameVec{"Arn", "Bob"}));
  EXPECT_TRUE(Clean());
}

// A merge at Save that leaves the lists over the limit is shown, unsaved:
// taken back, the window stays unsaved, as the file holds the game's change.
TEST_F(HistoryTest, AMergeOverTheLimitCanBeTakenBack) {
  NameVec friends = Numbered("Friend", 99);
  AddCharacter("Soandso", "zeta", friends);
  Start("zeta_Soandso");
  AnswerEdit("Newbie");
  Click(fMain->bAddF);
  NameVec game = friends;
  game.push_back("Ingame");
  AddCharacter("Soandso", "zeta", game);
  Click(fMain->bSave);
  ShownTexts();
  ASSERT_EQ(fMain->cFriends->Count(), 101);
  EXPECT_EQ(Items(fMain->cFriends), (QStringList{"&Undo Merge on", "Red&o off"}));

  Undo(fMain->cFriends);
  EXPECT_EQ(fMain->cFriends->IndexOf("Ingame"), -1);
  EXPECT_EQ(fMain->cFriends->Count(), 100);
  EXPECT_TRUE(fMain->bSave->isEnabled());
  Undo(fMain->cFriends);  // Newbie's Add
  EXPECT_EQ(Names(fMain->cFriends), friends);
  EXPECT_TRUE(Unsaved());
  Click(fMain->bSave);
  EXPECT_EQ(gamefiles::NamesOfSlots(gamefiles::ReadListFile(ListFile("Soandso", "zeta"))).friends,
            friends);
}

// Restore loads an earlier save's lists as a change like any other.
TEST_F(HistoryTest, ARestoreIsAStepOfTheHistory) {
  AddCharacter("Soandso", "zeta", {"Arn", "Bob"});
  Start("zeta_Soandso");
  ClickRow(fMain->cFriends, 0);
  Click(fMain->bDelF);
  Click(fMain->bSave);  // keeps Arn and Bob
  ASSERT_TRUE(Clean());
  auto* timer = new QTimer(fMain);
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer] {
    auto* dialog = qobject_cast<TfRestore*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isActiveWindow()) return;
    timer->stop();
    dialog->cSaves->setCurrentRow(0);
    QTest::keyClick(dialog->cSaves, Qt::Key_Return);
  });
  timer->start();
  Key(fMain->cFriends, Qt::Key_R, Qt::ControlModifier);
  ASSERT_EQ(Names(fMain->cFriends), (NameVec{"Arn", "Bob"}));
  EXPECT_EQ(Items(fMain->cFriends), (QStringList{"&Undo Restore on", "Red&o off"}));
  Undo(fMain->cFriends);
  EXPECT_EQ(Names(fMain->cFriends), NameVec{"Bob"});
  EXPECT_TRUE(Clean());
}
