// The window as a keyboard user meets it: where the focus goes, what Enter
// and Space press, what the title bars read and where the dialogs open.
#include <QCheckBox>
#include <QMessageBox>
#include <QRadioButton>
#include <QWindow>

#include "tarnlib/messages.h"
#include "ui/buttonkeys.h"
#include "window_fixture.h"

namespace {

const char* const kStamp = "[Mon Jan 05 20:15:12 2004] ";

// The title bar text as the window system receives it: the native window's
// title, plus the suffix Qt appends when an application display name is set.
// Qt's display name falls back to the application name only while nothing
// set it, so a changed application name shows whether one was set.
bool QtAppendsADisplayName() {
  const QString name = QCoreApplication::applicationName();
  QCoreApplication::setApplicationName("palvane-probe");
  const bool appended = QGuiApplication::applicationDisplayName() != "palvane-probe";
  QCoreApplication::setApplicationName(name);
  return appended;
}

QString TitleBar(QWidget* window) {
  EXPECT_NE(window->windowHandle(), nullptr);
  return window->windowHandle() ? window->windowHandle()->title() : QString();
}

}  // namespace

class KeyboardTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    AddCharacter("Soandso", "zeta", {"Arn", "Bob"}, {"Grub"});
    AddCharacter("Other", "kael", {"Kaelfriend"});
    testenv::WriteFile(game.file("PLVN_zeta.lst"),
                       "[PlayerInfo.Arn]\r\nClass=Bard\r\nLevel=45\r\n");
  }

  // Shows the real message boxes instead of the scripted answers until the
  // end of the test.
  static void RealBoxes() { modal::SetScripted(false); }

  // Runs `action` on the next message box once it is shown and active.
  static void WhenBoxShown(std::function<void(QMessageBox*)> action) {
    auto* timer = new QTimer(fMain);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box && box->isVisible() && box->isActiveWindow()) {
        timer->stop();
        timer->deleteLater();
        action(box);
      }
    });
    timer->start();
  }
};

TEST_F(KeyboardTest, TheSelectorHasTheFocusOnlyAtTheFirstActivation) {
  Start("zeta_Soandso");
  EXPECT_TRUE(fMain->cChar->hasFocus()) << FocusName();

  // Every dialog hands the focus back to the control that opened it.
  struct Case {
    const char* what;
    QWidget* from;
    QDialog* dialog;
    std::function<void()> open;
    std::function<void()> close;
  } cases[] = {
      {"Add, cancelled", fMain->bAddF, fEdit, [] { Press(Qt::Key_Space); },
       [] { QTest::keyClick(fEdit, Qt::Key_Escape); }},
      {"Add, confirmed", fMain->bAddG, fEdit, [] { Press(Qt::Key_Return); },
       [] {
         QTest::keyClicks(fEdit->eName, "Newfoe");
         QTest::keyClick(fEdit->eName, Qt::Key_Return);
       }},
      {"Build options, cancelled", fMain->bBuild, fBuild, [] { Press(Qt::Key_Space); },
       [] { QTest::mouseClick(fBuild->bCan, Qt::LeftButton); }},
      {"Build options, a build", fMain->bBuild, fBuild, [] { Press(Qt::Key_Return); },
       [] { QTest::mouseClick(fBuild->bOK, Qt::LeftButton); }},
      {"Player info", fMain->cFriends, fInfo,
       [] { DoubleClickRow(fMain->cFriends, 0); },
       [] { QTest::keyClick(fInfo->BitBtn1, Qt::Key_Return); }},
  };
  for (const Case& c : cases) {
    c.from->setFocus();
    bool opened = false;
    WhenShown(c.dialog, [&] {
      opened = true;
      c.close();
    });
    c.open();
    EXPECT_TRUE(WaitFor([&] { return opened && !c.dialog->isVisible(); })) << c.what;
    ActivateMain();
    EXPECT_EQ(QApplication::focusWidget(), c.from) << c.what << ": " << FocusName();
  }

  // A message box too (here the confirmation of closing, answered Cancel).
  RealBoxes();
  fMain->cImport->setFocus();
  ClickRow(fMain->cFriends, 0);
  Click(fMain->bDelF);
  fMain->bExit->setFocus();
  WhenBoxShown([](QMessageBox* box) { box->button(QMessageBox::Cancel)->click(); });
  Press(Qt::Key_Return);
  ActivateMain();
  EXPECT_TRUE(fMain->isVisible());
  EXPECT_TRUE(fMain->bExit->hasFocus()) << FocusName();

  // Switching to another program and back does not count as an activation.
  Click(fMain->bCancel);
  fMain->cImport->setFocus();
  QWidget other;
  other.show();
  other.activateWindow();
  QApplication::setActiveWindow(&other);
  WaitFor([&] { return QApplication::activeWindow() == &other; });
  ActivateMain();
  EXPECT_TRUE(fMain->cImport->hasFocus()) << FocusName();
}

TEST_F(KeyboardTest, AnArrowKeyAfterADialogMovesInTheListNotToAnotherCharacter) {
  Start("zeta_Soandso");
  fMain->cImport->AddMany({"Built1", "Built2"});
  const int listed = fMain->cImport->Count();
  ClickRow(fMain->cFriends, 0);
  WhenShown(fInfo, [] { QTest::keyClick(fInfo, Qt::Key_Escape); });
  DoubleClickRow(fMain->cFriends, 0);
  ActivateMain();
  Press(Qt::Key_Down);
  EXPECT_EQ(fMain->cChar->currentText(), "zeta_Soandso");
  EXPECT_EQ(fMain->cFriends->ItemIndex(), 1);
  EXPECT_EQ(fMain->cImport->Count(), listed);
}

TEST_F(KeyboardTest, EnterAndSpacePressTheFocusedButtonOfTheMainWindow) {
  Start("zeta_Soandso");
  ClickRow(fMain->cFriends, 0);
  fMain->bDelF->setFocus();
  Press(Qt::Key_Return);
  EXPECT_EQ(Names(fMain->cFriends), std::vector<std::string>{"Bob"});
  fMain->bDelF->setFocus();
  Press(Qt::Key_Space);
  EXPECT_TRUE(Names(fMain->cFriends).empty());
  // Enter on Cancel is Cancel, not any other command.
  fMain->bCancel->setFocus();
  Press(Qt::Key_Return);
  EXPECT_EQ(Names(fMain->cFriends), (std::vector<std::string>{"Arn", "Bob"}));
  EXPECT_FALSE(fMain->bCancel->isEnabled());
  fMain->bExit->setFocus();
  Press(Qt::Key_Return);
  EXPECT_FALSE(fMain->isVisible());
}

TEST_F(KeyboardTest, EnterOnEachDialogsCancelCancels) {
  Start("zeta_Soandso");
  const std::string before = testenv::ReadFile(ListFile("Soandso", "zeta"));

  // Name entry: a typed name, Tab past OK to Cancel, Enter.
  bool cancelled = false;
  WhenShown(fEdit, [&] {
    QTest::keyClicks(fEdit->eName, "Notadded");
    Press(Qt::Key_Tab);
    EXPECT_TRUE(fEdit->bOK->hasFocus()) << FocusName();
    Press(Qt::Key_Tab);
    EXPECT_TRUE(fEdit->bCan->hasFocus()) << FocusName();
    Press(Qt::Key_Return);
    cancelled = !fEdit->isVisible() && fEdit->result() == QDialog::Rejected;
  });
  Click(fMain->bAddF);
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(Names(fMain->cFriends), (std::vector<std::string>{"Arn", "Bob"}));
  EXPECT_FALSE(fMain->bCancel->isEnabled());

  // Enter elsewhere in the name entry dialog is its default button, OK.
  WhenShown(fEdit, [] {
    QTest::keyClicks(fEdit->eName, "Added");
    Press(Qt::Key_Return);
  });
  Click(fMain->bAddF);
  EXPECT_GE(fMain->cFriends->IndexOf("Added"), 0);
  Click(fMain->bCancel);

  // Build options: Enter on Cancel builds nothing; Enter on an option is OK.
  fMain->cImport->Clear();
  WhenShown(fBuild, [] {
    fBuild->bCan->setFocus();
    Press(Qt::Key_Return);
  });
  Click(fMain->bBuild);
  EXPECT_FALSE(fBuild->isVisible());
  EXPECT_EQ(fMain->cImport->Count(), 0);
  WhenShown(fBuild, [] {
    EXPECT_TRUE(qobject_cast<QRadioButton*>(QApplication::focusWidget())) << FocusName();
    Press(Qt::Key_Return);
  });
  Click(fMain->bBuild);
  EXPECT_GT(fMain->cImport->Count(), 0);

  // Message boxes: the focused No or Cancel answers, whatever the default.
  RealBoxes();
  ClickRow(fMain->cFriends, 0);
  Click(fMain->bDelF);
  WhenBoxShown([](QMessageBox* box) {
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Yes));
    box->button(QMessageBox::Cancel)->setFocus();
    Press(Qt::Key_Return);
  });
  Click(fMain->bExit);
  EXPECT_TRUE(fMain->isVisible());
  EXPECT_EQ(testenv::ReadFile(ListFile("Soandso", "zeta")), before);
}

// A press that the system marks as a repeat is a held Enter only while it
// follows the last Enter closely with no other key between; else it is a new
// press whose release never came (under Wine, the release of the Enter that
// closed a dialog), and it presses the button.
TEST(ButtonKeysTest, AHeldEnterPressesOnceAPressAfterALostReleasePresses) {
  InstallButtonKeys();
  QPushButton button("Go");
  int clicks = 0;
  QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
  button.show();
  struct Key { Qt::Key key; bool repeat; quint64 ms; int clicksAfter; };
  const Key keys[] = {
      {Qt::Key_Return, false, 10000, 1},  // pressed
      {Qt::Key_Return, true, 10500, 1},   // held: the first repeat
      {Qt::Key_Return, true, 10530, 1},   // held on
      {Qt::Key_Return, true, 14000, 2},   // long after: its release was lost
      {Qt::Key_Return, true, 14400, 2},   // held again
      {Qt::Key_Tab, false, 14500, 2},     // another key ends any holding
      {Qt::Key_Return, true, 14600, 3},   // so this is a new press
      {Qt::Key_Shift, false, 14700, 3},   // a modifier does not end it
      {Qt::Key_Return, true, 14750, 3},
  };
  for (const Key& k : keys) {
    QKeyEvent press(QEvent::KeyPress, k.key, Qt::NoModifier,
                    k.key == Qt::Key_Return ? QString("\r") : QString(), k.repeat);
    press.setTimestamp(k.ms);
    QApplication::sendEvent(&button, &press);
    EXPECT_EQ(clicks, k.clicksAfter) << "at " << k.ms << " ms";
  }
}

TEST_F(KeyboardTest, ServerWarningAnsweredByKeyboard) {
  AddCharacter("Miri", "zeta", {"Cat"});
  Start("zeta: All Characters");
  const std::string before = testenv::ReadFile(ListFile("Miri", "zeta"));
  RealBoxes();
  // Enter or Space on the focused No: nothing is written.
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
    WhenBoxShown([key](QMessageBox* box) {
      EXPECT_EQ(box->windowTitle(), "Warning");
      box->button(QMessageBox::No)->setFocus();
      Press(key);
    });
    Click(fMain->bSave);
    EXPECT_FALSE(QApplication::activeModalWidget());
    EXPECT_EQ(testenv::ReadFile(ListFile("Miri", "zeta")), before);
  }
  // Enter on the default button, Yes, which has the focus: written.
  WhenBoxShown([](QMessageBox* box) {
    EXPECT_TRUE(box->button(QMessageBox::Yes)->hasFocus()) << FocusName();
    Press(Qt::Key_Return);
  });
  Click(fMain->bSave);
  EXPECT_EQ(Slot(testenv::ReadFile(ListFile("Miri", "zeta")), "Friend0"), "Arn");
}

TEST_F(KeyboardTest, TitleBarsReadExactlyTheirCaptions) {
  std::string log;
  for (int i = 0; i < 200000; ++i)
    log += std::string(kStamp) + "[60 Warrior] Player" + std::to_string(i) + " (Barbarian)\r\n";
  testenv::WriteFile(game.file("eqlog_Soandso_zeta.txt"), log);
  Start("zeta_Soandso");
  EXPECT_EQ(fMain->windowTitle(), MainCaption());
  EXPECT_EQ(TitleBar(fMain), MainCaption());

  QStringList seen;
  auto note = [&seen](QWidget* w) { seen << w->windowTitle() << TitleBar(w); };
  WhenShown(fEdit, [&] {
    note(fEdit);
    QTest::keyClick(fEdit, Qt::Key_Escape);
  });
  Click(fMain->bAddG);
  WhenShown(fInfo, [&] {
    note(fInfo);
    QTest::keyClick(fInfo, Qt::Key_Escape);
  });
  DoubleClickRow(fMain->cFriends, 0);
  EXPECT_EQ(seen, (QStringList{"Add Ignored", "Add Ignored", "Player Info - Arn",
                               "Player Info - Arn"}));

  // During a build the main window's title bar shows the running count; the
  // application title is the same text, and both are back at the end.
  seen.clear();
  auto* watcher = new QTimer(fMain);
  watcher->setInterval(5);
  QObject::connect(watcher, &QTimer::timeout, [&] {
    if (fMain->Building() && fMain->cImport->Count() > 1000) {
      watcher->stop();
      seen << fMain->windowTitle() << TitleBar(fMain) << ApplicationTitle();
      fMain->bStopClick();
    }
  });
  watcher->start();
  WhenShown(fBuild, [&] {
    note(fBuild);
    fBuild->xPlayers->setChecked(true);
    fBuild->xIncludeLog->setChecked(true);
    QTest::mouseClick(fBuild->bOK, Qt::LeftButton);
  });
  Click(fMain->bBuild);
  ASSERT_EQ(seen.size(), 5);
  EXPECT_EQ(seen[0], "Build Import List");
  EXPECT_EQ(seen[1], "Build Import List");
  EXPECT_TRUE(seen[2].startsWith("PLVN (Building ")) << seen[2].toStdString();
  EXPECT_EQ(seen[3], seen[2]);
  EXPECT_EQ(seen[4], seen[2]);
  EXPECT_EQ(fMain->windowTitle(), MainCaption());
  EXPECT_EQ(TitleBar(fMain), MainCaption());
  EXPECT_EQ(ApplicationTitle(), "Palvane");

  // Message boxes: their own captions; the standard error box the
  // application title.
  RealBoxes();
  seen.clear();
  WhenBoxShown([&](QMessageBox* box) {
    note(box);
    box->button(QMessageBox::Ok)->click();
  });
  tarn::ShowWarning("Careful");
  WhenBoxShown([&](QMessageBox* box) {
    note(box);
    box->button(QMessageBox::Ok)->click();
  });
  modal::ShowStandardError("Unable to write to x");
  EXPECT_EQ(seen, (QStringList{"Warning", "Warning", "Palvane", "Palvane"}));

  // Nothing made Qt add a name to these titles on the desktop.
  EXPECT_FALSE(QtAppendsADisplayName());
}

TEST_F(KeyboardTest, DialogsOpenWhereTheUserLeftThem) {
  Start("zeta_Soandso");
  fMain->move(300, 200);
  QPoint first;
  WhenShown(fEdit, [&] {
    first = fEdit->pos();
    // The user drags it away through the window system.
    fEdit->windowHandle()->setFramePosition(QPoint(37, 41));
    QApplication::processEvents();
    QTest::keyClick(fEdit, Qt::Key_Escape);
  });
  Click(fMain->bAddF);
  // Not centred over the main window at its first use.
  const QPoint centred = fMain->geometry().center() - QPoint(fEdit->width() / 2, fEdit->height() / 2);
  EXPECT_GT((first - centred).manhattanLength(), 20) << first.x() << "," << first.y();

  for (QDialog* dialog : {static_cast<QDialog*>(fEdit), static_cast<QDialog*>(fBuild)}) {
    QPoint again;
    WhenShown(dialog, [&] {
      again = dialog->pos();
      dialog->windowHandle()->setFramePosition(QPoint(61, 67));
      QApplication::processEvents();
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    Click(dialog == fEdit ? fMain->bAddF : fMain->bBuild);
    if (dialog == fEdit) {
      EXPECT_EQ(again, QPoint(37, 41));
    }
    WhenShown(dialog, [&] {
      again = dialog->pos();
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    Click(dialog == fEdit ? fMain->bAddF : fMain->bBuild);
    EXPECT_EQ(again, QPoint(61, 67)) << dialog->objectName().toStdString();
  }

  // The player info dialog opens at its designed place, later where it was.
  QPoint info;
  WhenShown(fInfo, [&] {
    info = fInfo->pos();
    fInfo->windowHandle()->setFramePosition(QPoint(90, 95));
    QApplication::processEvents();
    QTest::keyClick(fInfo, Qt::Key_Escape);
  });
  DoubleClickRow(fMain->cFriends, 0);
  EXPECT_EQ(info, QPoint(394, 275));
  WhenShown(fInfo, [&] {
    info = fInfo->pos();
    QTest::keyClick(fInfo, Qt::Key_Escape);
  });
  DoubleClickRow(fMain->cFriends, 0);
  EXPECT_EQ(info, QPoint(90, 95));
}
