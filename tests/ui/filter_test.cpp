// The filter over the import list through the real window: typing narrows
// the list, the commands take the names shown, Escape shows them all again.
#include <QClipboard>

#include "ui/filterbox.h"
#include "window_fixture.h"

namespace {

// The names the import list shows, in their order.
std::vector<std::string> Shown() {
  const QAbstractItemModel* model = fMain->cImport->model();
  std::vector<std::string> names;
  for (int row = 0; row < model->rowCount(); ++row)
    names.push_back(model->data(model->index(row, 0)).toString().toStdString());
  return names;
}

bool IsSelected(const std::string& name) {
  return fMain->cImport->Selected(fMain->cImport->IndexOf(name));
}

// Names pasted onto the import list with Ctrl+V, as a user adds them.
void PasteOnImportList(const QString& names) {
  QApplication::clipboard()->setText(names);
  QTest::keyClick(fMain->cImport, Qt::Key_V, Qt::ControlModifier);
  QApplication::processEvents();
}

}  // namespace

class FilterTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    AddCharacter("Soandso", "zeta", {"Arn"}, {"Grub"});
  }

  // The character's import list: Arn and Grub from its file, six pasted.
  void StartWithNames() {
    Start("zeta_Soandso");
    PasteOnImportList("Keltharn\nKelvin\nMiravel\nOswin\nTessaly\nSkelly\n");
    ASSERT_EQ(fMain->cImport->Count(), 8);
  }

  static void TypeFilter(const QString& text) {
    fMain->eFilter->setFocus();
    QTest::keyClicks(fMain->eFilter, text);
  }
};

TEST_F(FilterTest, TypingNarrowsTheListAndEscapeShowsItAllWithTheSelectionKept) {
  StartWithNames();
  // Ctrl+F from anywhere in the window goes to the box.
  fMain->cFriends->setFocus();
  Press(Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(FocusName(), "eFilter");
  EXPECT_EQ(fMain->eFilter->placeholderText(), "Filter names");

  QTest::keyClicks(fMain->eFilter, "KEL");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Keltharn", "Kelvin", "Skelly"}));
  EXPECT_EQ(fMain->Label7->text(), "3 of 8 listed");
  ClickRow(fMain->cImport, 1);
  EXPECT_TRUE(IsSelected("Kelvin"));
  EXPECT_EQ(fMain->Label8->text(), "1 selected");

  // Each key narrows or widens the list.
  fMain->eFilter->setFocus();
  Press(Qt::Key_T);
  EXPECT_EQ(Shown(), std::vector<std::string>{"Keltharn"});
  Press(Qt::Key_Backspace);
  EXPECT_EQ(fMain->Label7->text(), "3 of 8 listed");
  // A character no name can hold shows none.
  QTest::sendKeyEvent(QTest::Click, fMain->eFilter, Qt::Key_unknown, QString(QChar(0x0142)),
                      Qt::NoModifier);
  ASSERT_EQ(fMain->eFilter->text(), QString("KEL") + QChar(0x0142));
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(fMain->Label7->text(), "0 of 8 listed");

  Press(Qt::Key_Escape);
  EXPECT_TRUE(fMain->eFilter->text().isEmpty());
  EXPECT_EQ(fMain->Label7->text(), "8 listed");
  EXPECT_EQ(Shown(), Names(fMain->cImport));
  EXPECT_TRUE(IsSelected("Kelvin"));
  EXPECT_EQ(fMain->Label8->text(), "1 selected");
}

TEST_F(FilterTest, CtrlASelectsTheShownNamesAndImportAndCopyTakeOnlyThem) {
  StartWithNames();
  TypeFilter("kel");
  Press(Qt::Key_Tab);
  EXPECT_EQ(FocusName(), "cImport");
  Press(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(fMain->Label8->text(), "3 selected");
  Press(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "Keltharn\nKelvin\nSkelly");

  Click(fMain->bImpF);
  EXPECT_EQ(Names(fMain->cFriends), (std::vector<std::string>{"Arn", "Keltharn", "Kelvin", "Skelly"}));
  EXPECT_EQ(fMain->Label8->text(), "0 selected");
  fMain->eFilter->setFocus();
  Press(Qt::Key_Escape);
  EXPECT_EQ(fMain->cImport->SelCount(), 0);
}

TEST_F(FilterTest, ANameTheFilterHidesStaysSelectedUnseenUntilItShowsAgain) {
  StartWithNames();
  ClickRow(fMain->cImport, fMain->cImport->IndexOf("Miravel"));
  TypeFilter("kel");
  EXPECT_EQ(fMain->Label8->text(), "0 selected");
  EXPECT_FALSE(fMain->bImpF->isEnabled());
  ClickRow(fMain->cImport, 0, Qt::ControlModifier);  // Keltharn
  EXPECT_EQ(fMain->Label8->text(), "1 selected");
  // Import takes the name shown only.
  Click(fMain->bImpG);
  EXPECT_EQ(Names(fMain->cIgnored), (std::vector<std::string>{"Grub", "Keltharn"}));

  fMain->eFilter->setFocus();
  Press(Qt::Key_Escape);
  EXPECT_TRUE(IsSelected("Miravel"));
  EXPECT_FALSE(IsSelected("Keltharn"));
  EXPECT_EQ(fMain->Label8->text(), "1 selected");
}

TEST_F(FilterTest, NamesAddedMeanwhileShowAtOnceIfTheyMatch) {
  StartWithNames();
  TypeFilter("kel");
  ClickRow(fMain->cImport, 0);  // Keltharn
  PasteOnImportList("Kelda\nZed\n");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Kelda", "Keltharn", "Kelvin", "Skelly"}));
  EXPECT_EQ(fMain->Label7->text(), "4 of 10 listed");
  EXPECT_TRUE(IsSelected("Keltharn"));
  fMain->eFilter->setFocus();
  Press(Qt::Key_Escape);
  EXPECT_EQ(fMain->Label7->text(), "10 listed");
  EXPECT_TRUE(IsSelected("Keltharn"));
}

// A long list is filtered a slice at a time between the window's events; a
// key typed before a filter is shown starts the next at once, and the last
// text decides what is shown.
TEST_F(FilterTest, ANewKeyTakesOverFromAFilterStillBeingApplied) {
  Start("zeta_Soandso");
  QString names;
  for (const std::string& name : Numbered("Player", 1000)) names += QString::fromStdString(name) + "\n";
  for (int i = 0; i < 9000; ++i) names += QString("Other%1\n").arg(i, 5, 10, QChar('0'));
  PasteOnImportList(names);
  ASSERT_EQ(fMain->cImport->Count(), 10002);
  fMain->cImport->SetFilterSlice(std::chrono::milliseconds(0));

  TypeFilter("9");
  EXPECT_TRUE(fMain->cImport->Filtering());
  EXPECT_EQ(fMain->Label7->text(), "10002 listed");  // nothing shown yet
  QTest::keyClicks(fMain->eFilter, "99");
  EXPECT_TRUE(fMain->cImport->Filtering());
  while (fMain->cImport->Filtering()) QApplication::processEvents();
  std::vector<std::string> expected;
  for (const std::string& name : Names(fMain->cImport))
    if (name.find("999") != std::string::npos) expected.push_back(name);
  EXPECT_EQ(Shown(), expected);
  EXPECT_EQ(fMain->Label7->text(), QString("%1 of 10002 listed").arg(expected.size()));
}

TEST_F(FilterTest, TheBoxStandsRightBeforeTheListForTheKeyboard) {
  StartWithNames();
  fMain->eFilter->setFocus();
  Press(Qt::Key_Tab);
  EXPECT_EQ(FocusName(), "cImport");
  Press(Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(FocusName(), "eFilter");
  // Its caption's letter.
  fMain->cFriends->setFocus();
  QTest::keyClick(fMain, Qt::Key_N, Qt::AltModifier);
  EXPECT_EQ(FocusName(), "eFilter");
}

TEST_F(FilterTest, EscapeInAnEmptyBoxIsTheWindowsEscape) {
  StartWithNames();
  ClickRow(fMain->cImport, fMain->cImport->IndexOf("Oswin"));
  Click(fMain->bImpF);
  ASSERT_TRUE(fMain->bCancel->isEnabled());
  // With text, Escape empties the box and cancels nothing.
  TypeFilter("os");
  Press(Qt::Key_Escape);
  EXPECT_TRUE(fMain->bCancel->isEnabled());
  // Empty, it cancels the changes as anywhere in the window.
  Press(Qt::Key_Escape);
  EXPECT_FALSE(fMain->bCancel->isEnabled());
  EXPECT_EQ(Names(fMain->cFriends), std::vector<std::string>{"Arn"});
}
