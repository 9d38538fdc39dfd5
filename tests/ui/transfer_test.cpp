// Names in and out of the three lists through the real window: Copy, Paste
// and their popup items, drags out and drops in (delivered to the list as the
// window system delivers them), and files dropped on the import list.
#include <QClipboard>
#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QRadioButton>
#include <QUrl>

#include <memory>

#include "support/readfault.h"
#include "window_fixture.h"

namespace {

// The time stamp that opens a log line, with the blank that parts it from the text.
const char* const kStamp = "[Mon Jan 05 20:15:12 2004] ";

// Who("Dee") gives the stamp, then "[60 Warrior] Dee (Barbarian)" and a CR LF. A reader of such a
// line must drop the stamp, the bracketed level and class, and the race, and keep just "Dee".
std::string Who(const std::string& name) {
  return std::string(kStamp) + "[60 Warrior] " + name + " (Barbarian)\r\n";
}

// One of the two lists that take names as Import does.
struct Side {
  const char* name;
  bool friends;
  // Pointers to members, because these tables are set up before any window exists. They are
  // resolved with fMain->* when a test runs, against the window of that moment.
  NameListBox* TfMain::*list;
  QMenu* TfMain::*menu;
  QAction* TfMain::*copyItem;
  QAction* TfMain::*pasteItem;
  const char* word;               // of the limit warning
  const char* duplicate;          // after the one name already listed
  const char* severalDuplicates;
};

const Side kFriends = {"Friends", true, &TfMain::cFriends, &TfMain::PopupMenu1, &TfMain::Copy1,
                       &TfMain::Paste1, "friends", " is already your friend!",
                       "Some characters selected for import were already your friends!"};
const Side kIgnored = {"Ignored", false, &TfMain::cIgnored, &TfMain::PopupMenu2, &TfMain::Copy2,
                       &TfMain::Paste2, "ignored", " is already ignored!",
                       "Some characters selected for import were already ignored!"};

// googletest finds this by argument type and prints "Friends" or "Ignored" for the parameter,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const Side& side, std::ostream* os) { *os << side.name; }

// Judges by the window's state: while there are unsaved changes the selector is locked and Cancel
// is enabled. Both must hold.
bool Unsaved() { return !fMain->cChar->isEnabled() && fMain->bCancel->isEnabled(); }

void SetClipboard(const QString& text) { QApplication::clipboard()->setText(text); }
QString Clipboard() { return QApplication::clipboard()->text(); }

std::unique_ptr<QMimeData> TextData(const QString& text) {
  auto data = std::make_unique<QMimeData>();
  data->setText(text);
  return data;
}

// Files travel as file URLs. The paths are not checked, so a test can also drop one that does not
// exist.
std::unique_ptr<QMimeData> FilesData(const std::vector<std::string>& paths) {
  auto data = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  for (const std::string& path : paths) urls << QUrl::fromLocalFile(QString::fromStdString(path));
  data->setUrls(urls);
  return data;
}

// What a drag of the list's selected names carries.
std::unique_ptr<QMimeData> DragOf(NameListBox* list) {
  // The model hands over a newly allocated object that belongs to the caller, so the unique_ptr
  // takes it.
  return std::unique_ptr<QMimeData>(
      list->model()->mimeData(list->selectionModel()->selectedIndexes()));
}

// Drags `data` over the list and drops it, as the window system does: enter,
// move and drop on its viewport; then lets the list hand the drop on. True
// when the list took the drop.
bool Deliver(NameListBox* list, const QMimeData* data) {
  // For an item view, drag events arrive at the viewport, not at the list widget itself. The data
  // must outlive this call; a temporary passed as X(...).get() does, since it lives until the end
  // of the full statement.
  QWidget* viewport = list->viewport();
  const QPoint at = viewport->rect().center();
  // Both actions are offered so that the list has a real choice. It has to settle on copying, as
  // checked below, because a move would tell the source to remove its names.
  const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
  QDragEnterEvent enter(at, offered, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &enter);
  QDragMoveEvent move(at, offered, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &move);
  QDropEvent drop(QPointF(at), offered, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &drop);
  // A refusal at any of the three stages counts as not taken.
  const bool taken = enter.isAccepted() && move.isAccepted() && drop.isAccepted();
  // The action is checked only for a drop that was taken; for a refused one it says nothing.
  EXPECT_TRUE(!taken || drop.dropAction() == Qt::CopyAction);
  // The list passes the names on after the drop event has returned, so a few rounds of event
  // handling are needed before a test can see the result.
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  return taken;
}

// The captions of a menu's items, separators left out.
QStringList Captions(QMenu* menu) {
  QStringList captions;
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) captions << a->text();
  return captions;
}

}  // namespace

class TransferTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // The clipboard is shared by the whole process, so text copied in one test would otherwise
    // still be there in the next.
    SetClipboard(QString());
  }
};

// Runs each test once for the friends list and once for the ignored list, with the differences
// between them taken from the parameter.
class SideTest : public TransferTest, public ::testing::WithParamInterface<Side> {
 protected:
  // Static, as are the two list helpers, so the popup callbacks can use them without capturing
  // this.
  static const Side& S() { return GetParam(); }
  static NameListBox* List() { return fMain->*S().list; }
  static NameListBox* OtherList() { return S().friends ? fMain->cIgnored : fMain->cFriends; }

  // AddCharacter takes friends first and ignored names second. The swap puts `names` on the side
  // under test and `other` on the opposite one.
  void AddWith(const std::string& character, const std::string& server,
               const std::vector<std::string>& names, const std::vector<std::string>& other = {}) {
    if (S().friends)
      AddCharacter(character, server, names, other);
    else
      AddCharacter(character, server, other, names);
  }
};

// The side's name ends the test's name, as in
// BothLists/SideTest.PasteAndDropStopAtTheLimit/Friends. googletest requires these endings to be
// unique and to have no blanks.
INSTANTIATE_TEST_SUITE_P(BothLists, SideTest, ::testing::Values(kFriends, kIgnored),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransferTest, CopyGivesTheSelectedNamesInTheOrderShown) {
  AddCharacter("Soandso", "zeta", {"Arn", "Bob"}, {"Grub", "Hesper"});
  Start("zeta_Soandso");
  // The import list already holds the names of the loaded character, which is why Arn and Grub can
  // be clicked in it below. These two are added out of order to show that the list sorts them.
  fMain->cImport->AddMany({"Zed", "Cyra"});
  // Nothing selected: Copy leaves the clipboard alone and its item is off.
  SetClipboard("before");
  QTest::keyClick(fMain->cFriends, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard(), "before");
  // The item's state is looked at from inside the callback, while the menu is open. No item is
  // chosen here, so the callback closes the menu itself.
  EXPECT_TRUE(RightClickRow(fMain->cFriends, fMain->PopupMenu1, -1, [](QMenu* m) {
    EXPECT_FALSE(fMain->Copy1->isEnabled());
    m->close();
  }));

  ClickRow(fMain->cFriends, 1);
  QTest::keyClick(fMain->cFriends, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard(), "Bob");
  ClickRow(fMain->cIgnored, 0);
  QTest::keyClick(fMain->cIgnored, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard(), "Grub");

  // The import list: every selected name, in the list's order whatever the
  // order of the clicks; its popup item does the same.
  ClickRow(fMain->cImport, fMain->cImport->IndexOf("Zed"));
  ClickRow(fMain->cImport, fMain->cImport->IndexOf("Grub"), Qt::ControlModifier);
  ClickRow(fMain->cImport, fMain->cImport->IndexOf("Arn"), Qt::ControlModifier);
  QTest::keyClick(fMain->cImport, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard(), "Arn\nGrub\nZed");
  // A drag of them carries the same text.
  EXPECT_EQ(DragOf(fMain->cImport)->text(), Clipboard());
  SetClipboard(QString());
  // The click lands on a row that is already selected and must leave the other two selected.
  // Otherwise the item would copy Grub alone.
  EXPECT_TRUE(RightClickRow(fMain->cImport, fMain->PopupMenu3, fMain->cImport->IndexOf("Grub"),
                        [](QMenu* m) {
                          EXPECT_TRUE(fMain->Copy3->isEnabled());
                          QTest::keyClick(m, Qt::Key_C);
                        }));
  EXPECT_EQ(Clipboard(), "Arn\nGrub\nZed");
  EXPECT_EQ(fMain->cImport->SelCount(), 3);
}

// Other tests choose popup items by pressing these letters, C, P or A for example, so changing a
// caption here affects them too.
TEST_F(TransferTest, PopupMenusOrderTheirItemsWithDistinctAccessKeys) {
  AddCharacter("Soandso", "zeta", {"Arn"});
  Start("zeta_Soandso");
  EXPECT_EQ(Captions(fMain->PopupMenu1),
            (QStringList{"&Add new friend", "&Edit selected friend", "&Remove selected friend",
                         "&Copy", "&Paste names", "&Undo", "Red&o",
                         "Restore earlier &lists...", "Select Names Not Seen &Since..."}));
  EXPECT_EQ(Captions(fMain->PopupMenu2),
            (QStringList{"A&dd new ignored", "Edi&t selected ignored", "Remo&ve selected ignored",
                         "&Copy", "&Paste names", "&Undo", "Red&o",
                         "Restore earlier &lists...", "Select Names Not Seen &Since..."}));
  EXPECT_EQ(Captions(fMain->PopupMenu3),
            (QStringList{"I&mport friends from list", "Im&port ignored from list", "&Copy",
                         "P&aste names"}));
  for (QMenu* menu : {fMain->PopupMenu1, fMain->PopupMenu2, fMain->PopupMenu3}) {
    QStringList keys;
    // Takes the letter after the '&', in lower case because access keys ignore case: "Red&o" gives
    // "o".
    for (const QString& caption : Captions(menu))
      keys << caption.mid(caption.indexOf('&') + 1, 1).toLower();
    keys.removeDuplicates();
    // If two items shared a key, removing the repeats would leave fewer keys than captions.
    EXPECT_EQ(keys.size(), Captions(menu).size()) << Captions(menu).join(" | ").toStdString();
  }
}

TEST_P(SideTest, PasteTakesNamesAsImportDoes) {
  AddWith("Soandso", "zeta", {"Arn", "Bob"});
  Start("zeta_Soandso");

  // An empty clipboard, or one without a name: nothing at all happens.
  for (const char* text : {"", " \r\n\t\n"}) {
    SetClipboard(text);
    QTest::keyClick(List(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Names(List()), (std::vector<std::string>{"Arn", "Bob"}));
    EXPECT_FALSE(Unsaved());
    EXPECT_TRUE(ShownTexts().isEmpty());
  }

  // Any line ends, blanks, a who-listing line, a line over the cut, and two
  // names listed already: the new ones go in, one warning sums up the rest.
  SetClipboard("  Cyra \r\nbob\r" + QString(kStamp) + "[60 Warrior] Dee (Elf)\n" +
               QString(300, 'L') + "\rArn\n\n");
  // Line by line: "Cyra" is trimmed and added, "bob" matches Bob, the listing line yields Dee, the
  // 300 letters are dropped as too long, and "Arn" is there already. Two repeats give the summary
  // warning instead of one box per name.
  QTest::keyClick(List(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Names(List()), (std::vector<std::string>{"Arn", "Bob", "Cyra", "Dee"}));
  EXPECT_EQ(ShownTexts(), QStringList{S().severalDuplicates});
  EXPECT_TRUE(Unsaved());
  // Pasting into one list leaves the opposite one alone.
  EXPECT_EQ(Names(OtherList()), std::vector<std::string>{});

  // The popup item; one name listed already in another letter case.
  SetClipboard("dee\nEli");
  // P is the access key of "&Paste names" in both menus, so the same key serves either side.
  EXPECT_TRUE(RightClickRow(List(), fMain->*S().menu, 0, [](QMenu* m) {
    EXPECT_TRUE((fMain->*S().pasteItem)->isEnabled());
    QTest::keyClick(m, Qt::Key_P);
  }));
  EXPECT_EQ(Names(List()), (std::vector<std::string>{"Arn", "Bob", "Cyra", "Dee", "Eli"}));
  // With a single repeat the warning names it, spelled as it came from the clipboard, "dee", and
  // not as listed, "Dee".
  EXPECT_EQ(ShownTexts(), QStringList{QString("dee") + S().duplicate});

  // The saved file holds what the window shows.
  Click(fMain->bSave);
  // Slots count from 0, so Eli, fifth of the five names, is in slot 4.
  EXPECT_EQ(Slot(testenv::ReadFile(ListFile("Soandso", "zeta")),
                 (S().friends ? "Friend" : "Ignored") + std::string("4")),
            "Eli");
}

TEST_P(SideTest, PasteAndDropStopAtTheLimit) {
  // Two places are left below the limit of 100, so X1 and X2 go in and X3 is refused.
  AddWith("Soandso", "zeta", Numbered("N", 98));
  Start("zeta_Soandso");
  SetClipboard("X1\nX2\nX3");
  QTest::keyClick(List(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(List()->Count(), 100);
  EXPECT_GE(List()->IndexOf("X2"), 0);
  EXPECT_LT(List()->IndexOf("X3"), 0);
  // The names that fit stay in the list; the warning does not undo them.
  EXPECT_EQ(ShownTexts(), QStringList{QString("You can only have 100 ") + S().word + "!"});
  EXPECT_TRUE(Unsaved());
  // A full list: a drop only warns.
  EXPECT_TRUE(Deliver(List(), TextData("Y1").get()));
  // ShownTexts() gives just the boxes since it was last called, so the earlier warning does not
  // turn up again.
  EXPECT_EQ(ShownTexts(), QStringList{QString("You can only have 100 ") + S().word + "!"});
  EXPECT_LT(List()->IndexOf("Y1"), 0);
}

TEST_P(SideTest, NamesDraggedFromTheImportListAreImported) {
  AddWith("Soandso", "zeta", {"Arn"});
  Start("zeta_Soandso");
  // Dee is never selected and so must stay behind. "*GM* Hesper" carries a marker that is part of
  // the import list's text but not of the name.
  fMain->cImport->AddMany({"*GM* Hesper", "Cyra", "Dee"});
  ClickRow(fMain->cImport, fMain->cImport->IndexOf("*GM* Hesper"));
  ClickRow(fMain->cImport, fMain->cImport->IndexOf("Arn"), Qt::ControlModifier);
  ClickRow(fMain->cImport, fMain->cImport->IndexOf("Cyra"), Qt::ControlModifier);
  EXPECT_EQ(fMain->Label8->text(), "3 selected");
  // The dragged text holds three lines, Arn among them. Arn is listed already, so two names are
  // new and one warning appears.
  EXPECT_TRUE(Deliver(List(), DragOf(fMain->cImport).get()));
  // As Import: the marker dropped, the duplicate named, the selection cleared.
  EXPECT_EQ(Names(List()), (std::vector<std::string>{"Arn", "Cyra", "Hesper"}));
  EXPECT_EQ(ShownTexts(), QStringList{QString("Arn") + S().duplicate});
  EXPECT_EQ(fMain->cImport->SelCount(), 0);
  EXPECT_EQ(fMain->Label8->text(), "0 selected");
  EXPECT_TRUE(Unsaved());
}

TEST_P(SideTest, NamesDroppedFromTheOtherListOrAnotherProgram) {
  AddWith("Soandso", "zeta", {"Arn"}, {"Grub"});
  Start("zeta_Soandso");
  ClickRow(OtherList(), 0);
  EXPECT_TRUE(Deliver(List(), DragOf(OtherList()).get()));
  EXPECT_EQ(Names(List()), (std::vector<std::string>{"Arn", "Grub"}));
  // The name is still in the list it came from: a drag between the two lists copies.
  EXPECT_EQ(Names(OtherList()), std::vector<std::string>{"Grub"});
  EXPECT_TRUE(Unsaved());
  // A list's names dropped back onto it are not taken.
  ClickRow(List(), 0);
  // The refusal shows in the events themselves, and no warning about a repeated name follows.
  EXPECT_FALSE(Deliver(List(), DragOf(List()).get()));
  EXPECT_TRUE(ShownTexts().isEmpty());
  // Text from another program, lone CRs and all.
  EXPECT_TRUE(Deliver(List(), TextData("Zed\rYara\r").get()));
  // Each lone CR ends a line, so the text holds two names, and the last CR adds no empty one.
  EXPECT_EQ(Names(List()), (std::vector<std::string>{"Arn", "Grub", "Yara", "Zed"}));
  // Files are for the import list only.
  testenv::WriteFile(game.file("names.txt"), "Wil\r\n");
  EXPECT_FALSE(Deliver(List(), FilesData({game.file("names.txt")}).get()));
  EXPECT_LT(List()->IndexOf("Wil"), 0);
}

TEST_F(TransferTest, PasteAndDropOntoTheImportListAddAsABuildDoes) {
  AddCharacter("Soandso", "zeta", {"Arn"}, {"Grub"});
  // On another server, for the change of server at the end of the test.
  AddCharacter("Other", "kael", {"Kaelfriend"});
  Start("zeta_Soandso");
  ClickRow(fMain->cImport, fMain->cImport->IndexOf("Grub"));
  ASSERT_TRUE(fMain->cImport->hasFocus());
  // "zed" is new, "ARN" repeats Arn, the listing line yields "Bo b" with its inner blank, the 256
  // letters are dropped, "Cyra" is new and the last "zed" is a repeat. With Arn and Grub from the
  // character's own lists that makes five.
  SetClipboard("zed\r\nARN\r" + QString(kStamp) + "[1 Bard] Bo b (Gnome)\n" + QString(256, 'L') +
               "\nCyra\nzed");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
  // Sorted, case-blind repeats skipped, the counter updated, the selection
  // kept; the import list changes nothing that is saved.
  EXPECT_EQ(Names(fMain->cImport), (std::vector<std::string>{"Arn", "Bo b", "Cyra", "Grub", "zed"}));
  EXPECT_EQ(fMain->Label7->text(), "5 listed");
  EXPECT_EQ(fMain->cImport->SelectedNames(), std::vector<std::string>{"Grub"});
  EXPECT_FALSE(Unsaved());
  EXPECT_TRUE(ShownTexts().isEmpty());
  // This and the next checks show that the state used while reading has been undone: normal title,
  // list and Build usable, Stop off.
  EXPECT_EQ(ApplicationTitle(), "Palvane");
  EXPECT_TRUE(fMain->cImport->isEnabled());
  EXPECT_TRUE(fMain->cImport->hasFocus());  // the list lends it to Stop meanwhile
  EXPECT_TRUE(fMain->bBuild->isEnabled());
  EXPECT_FALSE(fMain->bStop->isEnabled());

  // The popup item, then a drop of text and of a name from the friends list.
  SetClipboard("Dee");
  // In this menu "P&aste names" has A as its key, because P belongs to "Im&port ignored from
  // list".
  EXPECT_TRUE(RightClickRow(fMain->cImport, fMain->PopupMenu3, 0, [](QMenu* m) {
    EXPECT_TRUE(fMain->Paste3->isEnabled());
    QTest::keyClick(m, Qt::Key_A);
  }));
  EXPECT_GE(fMain->cImport->IndexOf("Dee"), 0);
  EXPECT_TRUE(Deliver(fMain->cImport, TextData("Eli\r\nFay").get()));
  // Puts Gil straight into the friends list, so that the drag carries a name the import list does
  // not have yet.
  fMain->cFriends->AddMany({"Gil"});
  ClickRow(fMain->cFriends, fMain->cFriends->IndexOf("Gil"));
  EXPECT_TRUE(Deliver(fMain->cImport, DragOf(fMain->cFriends).get()));
  EXPECT_EQ(Names(fMain->cImport), (std::vector<std::string>{"Arn", "Bo b", "Cyra", "Dee", "Eli",
                                                             "Fay", "Gil", "Grub", "zed"}));
  // Five from before, then Dee, Eli, Fay and Gil.
  EXPECT_EQ(fMain->Label7->text(), "9 listed");
  // Its own names dropped back onto it are not taken.
  EXPECT_FALSE(Deliver(fMain->cImport, DragOf(fMain->cImport).get()));

  // An empty clipboard: the item is off and Ctrl+V does nothing.
  SetClipboard(QString());
  EXPECT_TRUE(RightClickRow(fMain->cImport, fMain->PopupMenu3, 0, [](QMenu* m) {
    EXPECT_FALSE(fMain->Paste3->isEnabled());
    m->close();
  }));
  QTest::keyClick(fMain->cImport, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(fMain->cImport->Count(), 9);

  // Like a build's names, they go when the selection moves to another server.
  ChooseEntry("kael_Other");
  // Nothing gathered for zeta is left; the list holds just the friend of the character on kael.
  EXPECT_EQ(Names(fMain->cImport), std::vector<std::string>{"Kaelfriend"});
}

TEST_F(TransferTest, FilesDroppedOnTheImportList) {
  AddCharacter("Soandso", "zeta", {"Arn"});
  Start("zeta_Soandso");
  testenv::TempDir elsewhere;
  struct Dropped {
    std::string name;
    // A std::string with its length given where needed, because the UTF-16 text and the picture
    // contain zero bytes that would cut a plain literal short.
    std::string bytes;
  } files[] = {
      {"names.txt", "  Cyra\r\n\r\n" + Who("Dee") + "Eli\rarn\n"},
      {"unicode.txt", std::string("\xff\xfeZ\0o\0\xeb\0\n\0", 10)},  // UTF-16 with its mark
      {"utf8.txt", "\xef\xbb\xbfYara\n"},                             // UTF-8 with its mark
      {"EQLOG_Other_kael.TXT", Who("FromKaelLog") + std::string(kStamp) + "Other says, 'hi (x)'\r\n"},
      {"Miri_kael.ini", "[Main]\r\nX=1\r\n[Friends]\r\nFriend0=KaelFriend\r\nFriend1=*NULL*\r\n"
                        "[Ignored]\r\nIgnored0=KaelFoe\r\n"},
      {"picture.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
  };
  // The files go in first and in order, so paths[i] belongs to files[i] in the comparison further
  // down. The folder and the missing file come after them.
  std::vector<std::string> paths;
  for (const Dropped& f : files) {
    paths.push_back(elsewhere.file(f.name));
    testenv::WriteFile(paths.back(), f.bytes);
  }
  // A folder whose name has no extension, to be reported as a folder and not searched.
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(elsewhere.file("pics"))));
  paths.push_back(elsewhere.file("pics"));
  paths.push_back(elsewhere.file("gone.txt"));

  EXPECT_TRUE(Deliver(fMain->cImport, FilesData(paths).get()));
  // New are Cyra, Dee and Eli, then Zo\xeb and Yara without their byte order marks, FromKaelLog,
  // KaelFriend and KaelFoe: eight, and Arn makes nine. The "arn" line is a repeat, the *NULL* slot
  // is empty, and the chat line with "(x)" gives no name. That some files belong to kael while
  // zeta is selected does not matter here.
  EXPECT_EQ(Names(fMain->cImport),
            (std::vector<std::string>{"Arn", "Cyra", "Dee", "Eli", "FromKaelLog", "KaelFoe",
                                      "KaelFriend", "Yara", "Zo\xeb"}));
  EXPECT_EQ(fMain->Label7->text(), "9 listed");
  // Each file that gave nothing is named with its own reason, in the order dropped, and the others
  // are still read.
  EXPECT_EQ(fMain->StatusText(),
            " 8 new names from the dropped files; nothing added from picture.png (not a text "
            "file), pics (a folder), gone.txt (cannot be read)");
  // Dropped names go to the import list alone, so there is nothing to save.
  EXPECT_FALSE(Unsaved());
  EXPECT_FALSE(fMain->Label9->isVisible());
  EXPECT_EQ(ApplicationTitle(), "Palvane");
  // No dropped file is written.
  for (size_t i = 0; i < std::size(files); ++i)
    EXPECT_EQ(testenv::ReadFile(paths[i]), files[i].bytes) << files[i].name;

  // One file that gives nothing.
  EXPECT_TRUE(Deliver(fMain->cImport, FilesData({elsewhere.file("pics")}).get()));
  EXPECT_EQ(fMain->StatusText(), " Nothing added from pics (a folder)");
  EXPECT_TRUE(Deliver(fMain->cImport, FilesData({paths[0]}).get()));
  // The file was read properly and its four names are listed already, which is worded differently
  // from a file that cannot be used at all.
  EXPECT_EQ(fMain->StatusText(), " 0 new names from the dropped file");
}

TEST_F(TransferTest, ADroppedLogIsScannedAsABuildScansOneAndStopsOnEscape) {
  AddCharacter("Soandso", "zeta", {"Arn"});
  Start("zeta_Soandso");
  testenv::TempDir elsewhere;
  std::string log;
  // Enough lines for the scan to be still running when the timer below fires.
  for (int i = 0; i < 400000; ++i) log += Who("Player" + std::to_string(i));
  testenv::WriteFile(elsewhere.file("eqlog_Big_zeta.txt"), log);
  testenv::WriteFile(elsewhere.file("after.txt"), "AfterTheLog\n");

  // These are filled while the scan runs, because the label, title and buttons are back to normal
  // by the time Deliver returns or the wait ends.
  QString reading, title;
  bool stopOn = false;
  // The scan handles events as it goes, which lets this timer fire in the middle of it. The window
  // owns the timer.
  auto* escaper = new QTimer(fMain);
  escaper->setInterval(5);
  QObject::connect(escaper, &QTimer::timeout, [&] {
    // Waiting for more than 1000 names makes sure that the scan is well under way, so that there
    // is something to keep after the stop.
    if (fMain->Building() && fMain->cImport->Count() > 1000) {
      // Stopped first, so that the callback does not run a second time while the key press is
      // being handled.
      escaper->stop();
      reading = fMain->Label9->text();
      title = ApplicationTitle();
      // While reading, Stop is the way out: Build, the import list and Exit are disabled.
      stopOn = fMain->bStop->isEnabled() && !fMain->bBuild->isEnabled() &&
               !fMain->cImport->isEnabled() && !fMain->bExit->isEnabled();
      ActivateMain();
      QTest::keyClick(fMain, Qt::Key_Escape);
    }
  });
  escaper->start();
  EXPECT_TRUE(Deliver(fMain->cImport,
                      FilesData({elsewhere.file("eqlog_Big_zeta.txt"), elsewhere.file("after.txt")})
                          .get()));
  ASSERT_TRUE(WaitFor([] { return !fMain->Building(); }));
  EXPECT_EQ(reading, "Reading eqlog_Big_zeta.txt...");
  EXPECT_TRUE(title.startsWith("PLVN (Building ")) << title.toStdString();
  EXPECT_TRUE(stopOn);
  // The names found before the stop stay; the file after the log is not read.
  EXPECT_GT(fMain->cImport->Count(), 1000);
  // Fewer names than lines proves that the scan was really cut short and did not just finish.
  EXPECT_LT(fMain->cImport->Count(), 400000);
  EXPECT_LT(fMain->cImport->IndexOf("AfterTheLog"), 0);
  EXPECT_EQ(fMain->Label7->text(), QString("%1 listed").arg(fMain->cImport->Count()));
  // The singular "file" shows that the second one was not counted.
  EXPECT_TRUE(fMain->StatusText().endsWith(" new names from the dropped file"))
      << fMain->StatusText().toStdString();
  // The request does not outlast the scan it ended.
  EXPECT_FALSE(fMain->StopRequested);
  EXPECT_FALSE(fMain->Label9->isVisible());
  EXPECT_EQ(ApplicationTitle(), "Palvane");
  EXPECT_TRUE(fMain->cImport->isEnabled());
  EXPECT_TRUE(fMain->cChar->isEnabled());
  EXPECT_FALSE(fMain->bStop->isEnabled());
}

// The same as the log test, but with bare names in place of listing lines and with the Stop button
// in place of Escape.
TEST_F(TransferTest, ALargeDroppedTextIsReadAsALogIsAndStopKeepsItsFirstNames) {
  AddCharacter("Soandso", "zeta", {"Arn"});
  Start("zeta_Soandso");
  testenv::TempDir elsewhere;
  std::string text;
  for (int i = 0; i < 400000; ++i) text += "Player" + std::to_string(i) + "\r\n";
  testenv::WriteFile(elsewhere.file("names.txt"), text);
  testenv::WriteFile(elsewhere.file("after.txt"), "AfterTheText\n");

  QString reading;
  bool stopOn = false;
  auto* stopper = new QTimer(fMain);
  stopper->setInterval(5);
  QObject::connect(stopper, &QTimer::timeout, [&] {
    if (fMain->Building() && fMain->cImport->Count() > 1000) {
      stopper->stop();
      reading = fMain->Label9->text();
      stopOn = fMain->bStop->isEnabled() && !fMain->bBuild->isEnabled();
      QTest::mouseClick(fMain->bStop, Qt::LeftButton);
    }
  });
  stopper->start();
  EXPECT_TRUE(Deliver(fMain->cImport,
                      FilesData({elsewhere.file("names.txt"), elsewhere.file("after.txt")}).get()));
  ASSERT_TRUE(WaitFor([] { return !fMain->Building(); }));
  EXPECT_EQ(reading, "Reading names.txt...");
  EXPECT_TRUE(stopOn);
  // The names of the file's first lines up to some line; the file after it
  // is not read.
  EXPECT_GT(fMain->cImport->Count(), 1000);
  EXPECT_LT(fMain->cImport->Count(), 400000);
  int listed = 0;
  // rfind with position 0 tests for a leading "Player", and the result adds 0 or 1. Arn, from the
  // character's own list, is not counted.
  for (int i = 0; i < fMain->cImport->Count(); ++i)
    listed += fMain->cImport->Item(i).rfind("Player", 0) == 0;
  EXPECT_TRUE(fMain->cImport->IndexOf("Player0") >= 0);
  // The names are numbered in file order, so with 1500 listed Player1499 must be there and
  // Player1500 must not. That shows an unbroken run from the start of the file, which the list's
  // alphabetical order would hide.
  EXPECT_TRUE(fMain->cImport->IndexOf("Player" + std::to_string(listed - 1)) >= 0);
  EXPECT_LT(fMain->cImport->IndexOf("Player" + std::to_string(listed)), 0);
  EXPECT_LT(fMain->cImport->IndexOf("AfterTheText"), 0);
  EXPECT_TRUE(fMain->StatusText().endsWith(" new names from the dropped file"))
      << fMain->StatusText().toStdString();
  EXPECT_FALSE(fMain->StopRequested);
  EXPECT_FALSE(fMain->Label9->isVisible());
  EXPECT_TRUE(fMain->cImport->isEnabled());
}

#ifndef _WIN32
TEST_F(TransferTest, ADroppedFileThatCannotBeReadToItsEndSaysSo) {
  AddCharacter("Soandso", "zeta", {"Arn"});
  Start("zeta_Soandso");
  testenv::TempDir elsewhere;
  testenv::WriteFile(elsewhere.file("after.txt"), "AfterTheFile\n");
  // One plain text and one log, since the two kinds of line are read differently. The lambdas
  // capture nothing and so convert to the function pointer.
  const struct {
    const char* name;
    std::string (*line)(const std::string& name);
  } cases[] = {
      {"names.txt", [](const std::string& name) { return name + "\r\n"; }},
      {"eqlog_Big_zeta.txt", [](const std::string& name) { return Who(name); }},
  };
  for (const auto& c : cases) {
    // Fails inside the line of Player60000.
    std::string text;
    size_t failAt = 0;
    for (int i = 0; i < 100000; ++i) {
      if (i == 60000) failAt = text.size() + 3;
      text += c.line("Player" + std::to_string(i));
    }
    testenv::WriteFile(elsewhere.file(c.name), text);
    // Makes reads of this one file fail from the given offset and lasts for this pass of the loop.
    const readfault::FailingReads failing(elsewhere.file(c.name), failAt);
    // Removes Arn and the names of the previous case, so that the count below can be exact.
    fMain->cImport->Clear();
    EXPECT_TRUE(Deliver(fMain->cImport,
                        FilesData({elsewhere.file(c.name), elsewhere.file("after.txt")}).get()));
    ASSERT_TRUE(WaitFor([] { return !fMain->Building(); }));
    EXPECT_EQ(fMain->StatusText(), QString(" Could not read ") + c.name + " to its end: " +
                                       QString::fromLocal8Bit(readfault::FailureText()));
    // The names read before the failure are kept, and the cut-off line must not leave a partial
    // name behind, which would make the count 60001.
    EXPECT_EQ(fMain->cImport->Count(), 60000) << c.name;
    EXPECT_GE(fMain->cImport->IndexOf("Player59999"), 0) << c.name;
    EXPECT_LT(fMain->cImport->IndexOf("Player60000"), 0) << c.name;
    // A failed read ends the whole drop, so the next file is not opened for names.
    EXPECT_LT(fMain->cImport->IndexOf("AfterTheFile"), 0) << c.name;
    EXPECT_FALSE(fMain->StopRequested);
    EXPECT_FALSE(fMain->Label9->isVisible());
  }
}
#endif

TEST_F(TransferTest, NothingArrivesDuringABuild) {
  AddCharacter("Soandso", "zeta", {"Arn"});
  std::string log;
  for (int i = 0; i < 400000; ++i) log += Who("Player" + std::to_string(i));
  // Placed in the game folder under the character's log name, so that the build started below
  // reads it.
  testenv::WriteFile(game.file("eqlog_Soandso_zeta.txt"), log);
  testenv::WriteFile(game.file("names.txt"), "FromFile\n");
  Start("zeta_Soandso");
  SetClipboard("FromClipboard");

  // Without this flag the test would also pass if the build ended before the timer had tried
  // anything.
  bool tried = false;
  auto* dropper = new QTimer(fMain);
  dropper->setInterval(5);
  QObject::connect(dropper, &QTimer::timeout, [&] {
    if (fMain->Building() && fMain->cImport->Count() > 1000) {
      dropper->stop();
      tried = true;
      EXPECT_FALSE(Deliver(fMain->cImport, FilesData({game.file("names.txt")}).get()));
      EXPECT_FALSE(Deliver(fMain->cImport, TextData("FromDrop").get()));
      EXPECT_FALSE(Deliver(fMain->cFriends, TextData("FromDrop").get()));
      // trigger() on a disabled action does nothing, so this covers the items without opening
      // their menus.
      fMain->Paste3->trigger();
      fMain->Paste1->trigger();
      // The build has served its purpose and is ended early.
      QTest::mouseClick(fMain->bStop, Qt::LeftButton);
    }
  });
  // Has to be running before the build starts, because the attempts are made from within it.
  dropper->start();
  BuildWithLogs(fBuild->xPlayers);
  // Leaves time for anything held back during the build to arrive before the lists are checked.
  QTest::qWait(20);
  EXPECT_TRUE(tried);
  // Each text names its source, so a failure tells which way in let it through.
  for (const char* name : {"FromFile", "FromDrop", "FromClipboard"}) {
    EXPECT_LT(fMain->cImport->IndexOf(name), 0) << name;
    EXPECT_LT(fMain->cFriends->IndexOf(name), 0) << name;
  }
  EXPECT_FALSE(Unsaved());
  EXPECT_TRUE(ShownTexts().isEmpty());
}

TEST_F(TransferTest, NothingArrivesWhileTheSelectorIsEmpty) {
  Start();  // a valid game folder without characters
  ASSERT_EQ(fMain->cChar->count(), 0);
  SetClipboard("Arn");
  testenv::WriteFile(game.file("names.txt"), "FromFile\n");
  // With no character there is no file the names could belong to, and the import list refuses them
  // just like the other two.
  for (NameListBox* list : {fMain->cFriends, fMain->cIgnored, fMain->cImport}) {
    QTest::keyClick(list, Qt::Key_V, Qt::ControlModifier);
    EXPECT_FALSE(Deliver(list, TextData("Bob").get()));
    EXPECT_EQ(list->Count(), 0);
  }
  EXPECT_FALSE(Deliver(fMain->cImport, FilesData({game.file("names.txt")}).get()));
  EXPECT_EQ(fMain->cImport->Count(), 0);
  // There is text on the clipboard, so the item is off because of the empty selector and not for
  // want of something to paste.
  EXPECT_TRUE(RightClickRow(fMain->cImport, fMain->PopupMenu3, -1, [](QMenu* m) {
    EXPECT_FALSE(fMain->Paste3->isEnabled());
    m->close();
  }));
  EXPECT_TRUE(ShownTexts().isEmpty());
}
