// What the chat logs' who-listings showed of each player, on the real
// windows: the player info dialog, the tooltips and the selection of names
// not seen for a while, with real keys.
#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QRadioButton>
#include <QStatusBar>

#include <cstdio>
#include <filesystem>

#include "gamefiles/sightingstore.h"
#include "ui/pvsince.h"
#include "window_fixture.h"

namespace {

// A log line stamped `daysAgo` days before today, at noon.
std::string Line(int daysAgo, const std::string& message) {
  static const char* const kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const QDate day = QDate::currentDate().addDays(-daysAgo);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "[%s %s %02d 12:00:00 %04d] ", kDays[day.dayOfWeek() - 1],
                kMonths[day.month() - 1], day.day(), day.year());
  return stamp + message + "\r\n";
}

std::string Listing(int daysAgo, const std::vector<std::string>& entries, const std::string& zone) {
  std::string text = Line(daysAgo, "Players on EverQuest:");
  for (const std::string& entry : entries) text += Line(daysAgo, entry);
  return text + Line(daysAgo, "There are " + std::to_string(entries.size()) + " players in " +
                                  zone + ".");
}

QString Since(int daysAgo) { return QDate::currentDate().addDays(-daysAgo).toString("yyyy-MM-dd"); }

class SightingsTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Each test begins with no sightings kept.
    std::filesystem::remove(gamefiles::SightingStore::DefaultPath());
    AddCharacter("Arn", "test", {"Bo", "Cy", "Di", "Ea", "Fi", "Gus"}, {"Cy"});
    AddCharacter("Zed", "test", {});
    // Arn's log saw Bo 10 days ago, Cy 100, Di 200; Zed's saw Fi 800 days
    // ago, Ea 500, and Di 300 days ago and, anonymous, 150; nobody saw Gus.
    WriteLog("Arn", Listing(200, {"[60 Warrior] Di (Dwarf) <Gor>"}, "Lower Guk") +
                        Listing(100, {"[ANONYMOUS] Cy"}, "Lower Guk") +
                        Listing(10, {"[12 Cleric] Bo (Erudite)"}, "The Plane of Knowledge"));
    WriteLog("Zed", Listing(800, {"[5 Bard] Fi (Gnome)"}, "EverQuest") +
                        Listing(500, {"[7 Monk] Ea (Human)"}, "EverQuest") +
                        Listing(300, {" AFK [59 Warrior] Di (Dwarf)"}, "North Qeynos") +
                        Listing(150, {"[ANONYMOUS] Di"}, "North Qeynos"));
  }

  void WriteLog(const std::string& character, const std::string& text) {
    testenv::WriteFile(game.file("eqlog_" + character + "_test.txt"), text);
  }

  static QString ToolTip(NameListBox* list, const std::string& name) {
    const int index = list->IndexOf(name);
    return list->model()->data(list->model()->index(index, 0), Qt::ToolTipRole).toString();
  }

  // Opens the player info dialog on the friend `name` with a double-click,
  // reads it and closes it with Enter.
  std::vector<QString> InfoOf(const std::string& name) {
    std::vector<QString> fields;
    WhenShown(fInfo, [&] {
      for (QLineEdit* e : {fInfo->eName, fInfo->eClass, fInfo->eLevel, fInfo->eRace,
                           fInfo->eGuild, fInfo->eLogDate, fInfo->eLastSeen})
        fields.push_back(e->text());
      Press(Qt::Key_Return);
    });
    const int row = fMain->cFriends->IndexOf(name);
    const QPoint at = fMain->cFriends->visualRect(fMain->cFriends->model()->index(row, 0)).center();
    QTest::mouseClick(fMain->cFriends->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(fMain->cFriends->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(WaitFor([] { return !fInfo->isVisible(); }));
    fields.resize(7);  // empty when the dialog never showed
    return fields;
  }

  // Ctrl+Shift+L on the focused list, then `answer` in the dialog.
  void SelectUnseen(NameListBox* list, const std::function<void()>& answer) {
    ActivateMain();
    list->setFocus();
    bool asked = false;
    auto* poll = new QTimer(fMain);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [&asked, poll, answer] {
      auto* dialog = qobject_cast<TfSince*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible() || !dialog->isActiveWindow()) return;
      poll->stop();
      poll->deleteLater();
      asked = true;
      answer();
    });
    poll->start();
    Press(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(asked);
  }

  static std::vector<std::string> Selected(NameListBox* list) { return list->SelectedNames(); }
};

TEST_F(SightingsTest, InfoDialogFromTheFileTheLogsOrNeither) {
  testenv::WriteFile(game.file("PLVN_test.lst"),
                     "[PlayerInfo.Bo]\r\nClass=Druid\r\nLevel=44\r\nRace=Halfling\r\n"
                     "Guild=Kin\r\nLogDate=2003-05-01\r\n");
  Start("test_Arn");
  // Recorded in the file: its fields stand, the logs add when and where.
  EXPECT_EQ(InfoOf("Bo"), (std::vector<QString>{"Bo", "Druid", "44", "Halfling", "Kin",
                                                 "2003-05-01",
                                                 Since(10) + " in The Plane of Knowledge (Arn's log)"}));
  // Not in the file: the latest open listing of all logs speaks, and the
  // latest sighting of all logs says when.
  EXPECT_EQ(InfoOf("Di"), (std::vector<QString>{"Di", "Warrior", "60", "Dwarf", "Gor", Since(200),
                                                 Since(150) + " in North Qeynos (Zed's log)"}));
  // Seen only anonymously: nothing to fill in.
  EXPECT_EQ(InfoOf("Cy")[1], "unknown");
  EXPECT_EQ(InfoOf("Cy")[6], Since(100) + " in Lower Guk (Arn's log)");
  // Neither.
  EXPECT_EQ(InfoOf("Gus"), (std::vector<QString>{"Gus", "unknown", "unknown", "unknown", "unknown",
                                                  "unknown", "Not in the chat logs"}));
}

TEST_F(SightingsTest, TooltipsSayWhenANameWasLastSeen) {
  Start("test_Arn");
  // The tooltips tell what the store held when looked at: a first look at
  // the logs fills it.
  ASSERT_TRUE(fMain->UpdateSightings());
  EXPECT_EQ(ToolTip(fMain->cFriends, "Bo"), "Last seen " + Since(10) + " in The Plane of Knowledge");
  EXPECT_EQ(ToolTip(fMain->cFriends, "Ea"), "Last seen " + Since(500));
  EXPECT_EQ(ToolTip(fMain->cFriends, "Gus"), "Not in the chat logs");
  EXPECT_EQ(ToolTip(fMain->cIgnored, "Cy"), "Last seen " + Since(100) + " in Lower Guk");
}

TEST_F(SightingsTest, SelectsTheNamesNotSeenSinceEachSpan) {
  Start("test_Arn");
  // Today's date less the span; Gus, never seen, is always among them.
  const auto months = [](int n) { return QDate::currentDate().addMonths(-n).toString("yyyy-MM-dd"); };
  struct Span {
    int index;  // of the 3, 6, 12 and 24 months; -1: a date 50 days ago
    std::vector<std::string> selected;
    QString since;
  } spans[] = {
      {0, {"Cy", "Di", "Ea", "Fi", "Gus"}, months(3)},
      {1, {"Ea", "Fi", "Gus"}, months(6)},
      {2, {"Ea", "Fi", "Gus"}, months(12)},
      {3, {"Fi", "Gus"}, months(24)},
      {-1, {"Cy", "Di", "Ea", "Fi", "Gus"}, Since(50)},
  };
  for (const Span& span : spans) {
    SelectUnseen(fMain->cFriends, [&span] {
      auto* dialog = qobject_cast<TfSince*>(QApplication::activeModalWidget());
      if (span.index >= 0) {
        // The mnemonics: Alt+3, Alt+6, Alt+1 (12), Alt+2 (24).
        const Qt::Key keys[] = {Qt::Key_3, Qt::Key_6, Qt::Key_1, Qt::Key_2};
        QTest::keyClick(dialog, keys[span.index], Qt::AltModifier);
        EXPECT_TRUE(dialog->rMonths[span.index]->isChecked());
      } else {
        QTest::keyClick(dialog, Qt::Key_S, Qt::AltModifier);
        EXPECT_TRUE(dialog->rDate->isChecked());
        dialog->eDate->setFocus();
        dialog->eDate->setDate(QDate::currentDate().addDays(-50));
      }
      Press(Qt::Key_Return);
    });
    EXPECT_EQ(Selected(fMain->cFriends), span.selected) << span.since.toStdString();
    EXPECT_EQ(fMain->gStatusPanel->text(),
              QString(" %1 of 6 not seen since %2").arg(span.selected.size()).arg(span.since));
  }
  // Two keystrokes: the key and Enter take the twelve months.
  SelectUnseen(fMain->cFriends, [] { Press(Qt::Key_Return); });
  EXPECT_EQ(Selected(fMain->cFriends), (std::vector<std::string>{"Ea", "Fi", "Gus"}));
  // The ignored list, and Escape changes nothing.
  fMain->cIgnored->ClearSelection();
  SelectUnseen(fMain->cIgnored, [] { Press(Qt::Key_Escape); });
  EXPECT_TRUE(Selected(fMain->cIgnored).empty());
  SelectUnseen(fMain->cIgnored, [] {
    QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_3, Qt::AltModifier);
    Press(Qt::Key_Return);
  });
  EXPECT_EQ(Selected(fMain->cIgnored), (std::vector<std::string>{"Cy"}));
  // Nothing was removed by itself.
  EXPECT_EQ(fMain->cFriends->Count(), 6);
  EXPECT_FALSE(fMain->bSave->isEnabled());
}

// A build reads the logs whole, and keeps what they showed in the same pass.
TEST_F(SightingsTest, ABuildKeepsTheSightingsOfTheLogsItReads) {
  Start("test_Arn");
  BuildWithLogs(fBuild->xAllOthers);
  ASSERT_TRUE(WaitFor([] { return !fMain->Building() && fMain->bBuild->isEnabled(); }));
  EXPECT_EQ(ToolTip(fMain->cFriends, "Fi"), "Last seen " + Since(800));
}

}  // namespace

namespace {

// What is selected goes with one Remove, and comes back with one undo.
TEST_F(SightingsTest, RemoveTakesTheSelectedNamesAtOnce) {
  Start("test_Arn");
  SelectUnseen(fMain->cFriends, [] { Press(Qt::Key_Return); });
  ASSERT_EQ(Selected(fMain->cFriends), (std::vector<std::string>{"Ea", "Fi", "Gus"}));
  Click(fMain->bDelF);
  EXPECT_EQ(fMain->cFriends->Names().Count(), 3);
  for (const char* name : {"Ea", "Fi", "Gus"}) {
    EXPECT_LT(fMain->cFriends->IndexOf(name), 0) << name;
    EXPECT_GE(fMain->cImport->IndexOf(name), 0) << name;  // still on offer
  }
  ActivateMain();
  fMain->cFriends->setFocus();
  Press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(fMain->cFriends->Count(), 6);
  EXPECT_FALSE(fMain->bCancel->isEnabled());  // back as loaded
}

}  // namespace
