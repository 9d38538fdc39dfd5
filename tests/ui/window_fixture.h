#pragma once
// A game folder in a temporary folder, the four windows created afresh for
// each test, and helpers that click and type as a user would.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "gamefiles/gameprocess.h"
#include "platform/registry.h"
#include "support/testenv.h"
#include "tarnlib/settings.h"
#include "tarnlib/cmdline.h"
#include "ui/apptitle.h"
#include "ui/forms.h"
#include "ui/modal.h"
#include "ui/namelistbox.h"
#include "ui/pvbuild.h"
#include "ui/pvedit.h"
#include "ui/pvinfo.h"
#include "ui/pvmain.h"

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

// The value of a key of a list file's text, as the game would read it.
inline std::string Slot(const std::string& text, const std::string& key) {
  size_t at = text.find("\r\n" + key + "=");
  if (at == std::string::npos) return "<missing>";
  at += key.size() + 3;
  return text.substr(at, text.find("\r\n", at) - at);
}

// The widget with the keyboard focus, named for a readable failure.
inline std::string FocusName() {
  QWidget* w = QApplication::focusWidget();
  return w ? w->objectName().toStdString() : "<none>";
}

// Presses a key on whatever has the focus, as the keyboard would.
inline void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QWidget* w = QApplication::focusWidget();
  ASSERT_NE(w, nullptr);
  QTest::keyClick(w, key, mods);
}

// The main window's caption: the program's name and version ("Palvane 1.3").
inline QString MainCaption() { return QString("Palvane ") + tarn::kProductVersion; }

// Names that sort as numbered: prefix000, prefix001, ...
inline std::vector<std::string> Numbered(const std::string& prefix, int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%03d", i);
    names.push_back(prefix + buffer);
  }
  return names;
}

// The game's program file as this test program's windows know it: a name of
// its own, so that tests running beside this one never see its stand-in.
inline std::string GameProgram() {
  return "eqgame-" + std::to_string(QCoreApplication::applicationPid()) + ".exe";
}

class WindowTest : public ::testing::Test {
 protected:
  testenv::TempDir game;
  testenv::TempDir program;

  void SetUp() override {
    testenv::ResetRegistry();
    modal::SetScripted(true);
    SetApplicationTitle("Palvane");
    tarn::StartMode = tarn::Start::GivenFolder;
    tarn::CommandArgs = game.path();
    TfMain::ProgramDirOverride = program.path();
    testenv::WriteFile(game.file("EverQuest.exe"), "x");
    testenv::WriteFile(game.file("eqclient.ini"), "[Defaults]\r\n");
    gamefiles::GameProgramNames() = {GameProgram()};
  }

  void TearDown() override {
    // A test that ends with a modal still open must not block the next.
    for (int i = 0; i < 5 && QApplication::activeModalWidget(); ++i) {
      QApplication::activeModalWidget()->close();
      QApplication::processEvents();
    }
    DestroyForms();
    modal::SetScripted(false);
  }

  // A character: its UI file and its list file.
  void AddCharacter(const std::string& name, const std::string& server,
                    const std::vector<std::string>& friends,
                    const std::vector<std::string>& ignored = {},
                    const std::string& extra = "") {
    testenv::WriteFile(game.file("UI_" + name + "_" + server + ".ini"), "[Main]\r\n");
    std::string text = extra + "[Friends]\r\n";
    for (size_t i = 0; i < 100; ++i)
      text += "Friend" + std::to_string(i) + "=" + (i < friends.size() ? friends[i] : "*NULL*") + "\r\n";
    text += "[Ignored]\r\n";
    for (size_t i = 0; i < 100; ++i)
      text += "Ignored" + std::to_string(i) + "=" + (i < ignored.size() ? ignored[i] : "*NULL*") + "\r\n";
    testenv::WriteFile(ListFile(name, server), text);
    // Written a while ago, as the game writes when a character camps: a
    // save reads it at once instead of waiting for the writer to finish.
    std::filesystem::last_write_time(
        testenv::Path(ListFile(name, server)),
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  }

  std::string ListFile(const std::string& name, const std::string& server) const {
    return game.file(name + "_" + server + ".ini");
  }

  // Creates the windows, shows the main one and waits for its start-up work;
  // `entry` is the remembered character entry to select first.
  void Start(const std::string& entry = "") {
    if (!entry.empty())
      platform::OpenRegistryKey(platform::RegRoot::CurrentUser, tarn::kSettingsKey, true)
          ->WriteString("Character", entry);
    CreateForms();
    fMain->show();
    ASSERT_TRUE(WaitFor([] { return !fMain->FirstActivation; }));
    ActivateMain();
  }

  static bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
      if (clock.elapsed() > ms) return false;
      QApplication::processEvents(QEventLoop::AllEvents, 10);
      QTest::qWait(5);
    }
    return true;
  }

  static void ActivateMain() {
    fMain->activateWindow();
    QApplication::setActiveWindow(fMain);
    WaitFor([] { return QApplication::activeWindow() == fMain; });
  }

  // Runs `action` on the dialog once it is shown modally and active (by the
  // click that follows this call), so that keys reach it.
  static void WhenShown(QDialog* dialog, std::function<void()> action) {
    auto* timer = new QTimer(dialog);  // freed with the dialog if it never shows
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, dialog, action] {
      if (QApplication::activeModalWidget() == dialog && dialog->isVisible() &&
          dialog->isActiveWindow()) {
        timer->stop();
        timer->deleteLater();
        action();
      }
    });
    timer->start();
  }

  static void Click(QAbstractButton* button) {
    ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
  }

  // Starts Build List for `option` of the build dialog (fBuild->xPlayers,
  // xAllOthers...), the chat logs included.
  static void BuildWithLogs(QAbstractButton* option) {
    WhenShown(fBuild, [option] {
      QTest::mouseClick(option, Qt::LeftButton);
      if (!fBuild->xIncludeLog->isChecked()) QTest::mouseClick(fBuild->xIncludeLog, Qt::LeftButton);
      QTest::mouseClick(fBuild->bOK, Qt::LeftButton);
    });
    Click(fMain->bBuild);
  }

  static void ClickRow(NameListBox* list, int row,
                       Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, mods,
                      list->visualRect(index).center());
    QApplication::processEvents();
  }

  // Right-clicks a row of the list (or its empty space for -1) and runs
  // `inMenu` on its popup menu once open. False when no menu opened.
  static bool RightClickRow(NameListBox* list, QMenu* menu, int row, const std::function<void(QMenu*)>& inMenu) {
    bool opened = false;
    auto* timer = new QTimer(fMain);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [&opened, timer, menu, inMenu] {
      if (QApplication::activePopupWidget() == menu) {
        timer->stop();
        timer->deleteLater();
        opened = true;
        inMenu(menu);
      }
    });
    timer->start();
    QWidget* viewport = list->viewport();
    const QPoint at = row >= 0 ? list->visualRect(list->model()->index(row, 0)).center()
                               : QPoint(5, viewport->height() - 5);
    QTest::mousePress(viewport, Qt::RightButton, {}, at);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &event);
    QApplication::processEvents();
    if (!opened) {
      timer->stop();
      timer->deleteLater();
    }
    return opened;
  }

  static void DoubleClickRow(NameListBox* list, int row) {
    QModelIndex index = list->model()->index(row, 0);
    QPoint at = list->visualRect(index).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
  }

  // Selects the entry in the selector as a user would: by keyboard.
  static void ChooseEntry(const QString& text) {
    int target = fMain->cChar->findText(text);
    ASSERT_GE(target, 0) << text.toStdString();
    fMain->cChar->setFocus();
    while (fMain->cChar->currentIndex() != target) {
      QTest::keyClick(fMain->cChar,
                      fMain->cChar->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    }
    QApplication::processEvents();
  }

  static std::vector<std::string> Names(const NameListBox* list) {
    return list->Names().Names();
  }

  // Types a name into the name entry dialog and presses OK, once the dialog
  // opens on the next click.
  static void AnswerEdit(const QString& name) {
    WhenShown(fEdit, [name] {
      fEdit->eName->selectAll();
      QTest::keyClicks(fEdit->eName, name);
      QTest::mouseClick(fEdit->bOK, Qt::LeftButton);
    });
  }

  static QStringList ShownTexts() {
    QStringList texts;
    for (const modal::Shown& s : modal::TakeShown()) texts << s.text;
    return texts;
  }
};
