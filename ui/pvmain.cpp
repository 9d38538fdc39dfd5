#include "ui/pvmain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QRadioButton>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QUndoStack>

#include "folderdialog/folderdialog.h"
#include "gamefiles/listfile.h"
#include "gamefiles/sightingstore.h"
#include "gamefiles/sightingwriter.h"
#include "platform/files.h"
#include "tarnlib/cmdline.h"
#include "tarnlib/entries.h"
#include "tarnlib/gamefolder.h"
#include "tarnlib/messages.h"
#include "tarnlib/servernames.h"
#include "tarnlib/settings.h"
#include "ui/apptitle.h"
#include "ui/cursor.h"
#include "ui/filterbox.h"
#include "ui/forms.h"
#include "ui/guard.h"
#include "ui/icons.h"
#include "ui/listwatch.h"
#include "ui/namelistbox.h"
#include "ui/pvbuild.h"
#include "ui/text.h"

using gamefiles::FitsListFile;
using gamefiles::MaxListEntries;

TfMain* fMain = nullptr;
std::string TfMain::ProgramDirOverride;

namespace {

// Replaced by the search at the first activation, before any file is read.
const char* const kInitialGameDir = "C:\\Program Files\\EverQuest\\";

QLabel* MakeLabel(QWidget* parent, const QString& text, int x, int y, int w,
                  int h, bool rightAligned, const QString& hint = QString()) {
  auto* label = new QLabel(text, parent);
  // A right-aligned caption keeps its right edge and grows to the left when
  // the font is wider than the one the layout was drawn for.
  if (rightAligned && label->sizeHint().width() > w) {
    x -= label->sizeHint().width() - w;
    w = label->sizeHint().width();
  }
  label->setGeometry(x, y, w, h);
  label->setAlignment((rightAligned ? Qt::AlignRight : Qt::AlignLeft) |
                      Qt::AlignVCenter);
  if (!hint.isEmpty()) label->setToolTip(hint);
  return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text,
                        ButtonPicture picture, int x, int y,
                        const QString& hint, bool enabled) {
  auto* button = PictureButton(picture, text, parent);
  button->setObjectName(name);
  button->setGeometry(x, y, 75, 25);
  button->setToolTip(hint);
  button->setEnabled(enabled);
  button->setAutoDefault(false);
  return button;
}

std::string LimitWarning(const char* noun) {
  return "You can only have " + std::to_string(MaxListEntries) + " " + noun + "!";
}

// The counter shows the limit warning, in red, while its list is over it.
void MarkOverLimit(QLabel* counter, bool over, const QString& hint) {
  QPalette palette = counter->palette();
  palette.setColor(QPalette::WindowText,
                   over ? QColor(Qt::red) : QApplication::palette().color(QPalette::WindowText));
  counter->setPalette(palette);
  counter->setToolTip(over ? hint : QString());
}

}  // namespace

TfMain::TfMain(QWidget* parent) : QWidget(parent) {
  setObjectName("fMain");
  setWindowTitle("Palvane");
  setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint |
                 Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setFont(DialogFont());
  setFixedSize(632, 453);

  Label1 = MakeLabel(this, "&Character:", 8, 16, 57, 13, true, "Select character file");
  cChar = new QComboBox(this);
  cChar->setObjectName("cChar");
  cChar->setGeometry(68, 12, 161, 21);
  cChar->setEditable(false);
  Label1->setBuddy(cChar);

  Label2 = MakeLabel(this, "&Friends:", 8, 44, 57, 13, true, "Friends List");
  // Several names may be selected (Select Names Not Seen Since, Shift and
  // Ctrl with a click or an arrow), for Remove, Copy and drags.
  cFriends = new NameListBox(this, true);
  cFriends->setObjectName("cFriends");
  cFriends->setGeometry(68, 44, 161, 133);
  Label2->setBuddy(cFriends);
  Label4 = MakeLabel(this, "0 friends", 68, 180, 161, 13, false);

  Label3 = MakeLabel(this, "&Ignored:", 12, 216, 53, 13, true, "Ignored List");
  cIgnored = new NameListBox(this, true);
  cIgnored->setObjectName("cIgnored");
  cIgnored->setGeometry(68, 216, 161, 133);
  Label3->setBuddy(cIgnored);
  Label5 = MakeLabel(this, "0 ignored", 68, 352, 161, 13, false);

  bImpF = MakeButton(this, "bImpF", "I&mport", ButtonPicture::Import, 244, 44, "Import friends from list", false);
  bAddF = MakeButton(this, "bAddF", "&Add", ButtonPicture::Add, 244, 80, "Add new friend", false);
  bEditF = MakeButton(this, "bEditF", "&Edit", ButtonPicture::Edit, 244, 116, "Edit selected friend", false);
  bDelF = MakeButton(this, "bDelF", "&Remove", ButtonPicture::Remove, 244, 152, "Remove selected friend", false);
  bImpG = MakeButton(this, "bImpG", "Im&port", ButtonPicture::Import, 244, 216, "Import ignored from list", false);
  bAddG = MakeButton(this, "bAddG", "A&dd", ButtonPicture::Add, 244, 252, "Add new ignored", false);
  bEditG = MakeButton(this, "bEditG", "Edi&t", ButtonPicture::Edit, 244, 288, "Edit selected ignored", false);
  bDelG = MakeButton(this, "bDelG", "Remo&ve", ButtonPicture::Remove, 244, 324, "Remove selected ignored", false);
  bSave = MakeButton(this, "bSave", "&Save", ButtonPicture::Save, 68, 404, "Save friends/ignore lists for this character", false);
  bCancel = MakeButton(this, "bCancel", "Cancel", ButtonPicture::Cancel, 156, 404, "Cancel changes", false);
  bExit = MakeButton(this, "bExit", "E&xit", ButtonPicture::Exit, 536, 404, "Exit programme", true);

  // The filter box stands over the import list, which it narrows.
  Label10 = MakeLabel(this, "Fi&nd:", 352, 48, 57, 13, true,
                      "Show only the names that hold the text typed");
  eFilter = new FilterBox(this);
  eFilter->setObjectName("eFilter");
  eFilter->setGeometry(412, 44, 197, 21);
  eFilter->setPlaceholderText("Filter names");
  Label10->setBuddy(eFilter);
  Label6 = MakeLabel(this, "Import &List:", 352, 72, 57, 13, true, "Import List");
  cImport = new NameListBox(this, true);
  cImport->setObjectName("cImport");
  cImport->setGeometry(412, 72, 197, 264);
  Label6->setBuddy(cImport);
  // The counters on a line each: "12345 of 200000 listed" and "12345
  // selected" do not fit on one.
  Label7 = MakeLabel(this, "0 listed", 412, 338, 197, 13, false);
  Label8 = MakeLabel(this, "0 selected", 412, 352, 197, 13, true);
  Label9 = MakeLabel(this, QString(), 412, 368, 197, 13, false);
  Label9->hide();
  pGraph = new QProgressBar(this);
  pGraph->setGeometry(412, 384, 197, 15);
  pGraph->setMinimum(0);
  pGraph->setMaximum(0);
  pGraph->setTextVisible(false);
  pGraph->hide();
  bBuild = MakeButton(this, "bBuild", "&Build List", ButtonPicture::Build, 412, 12, "Build Import List", true);
  bStop = MakeButton(this, "bStop", "Stop", ButtonPicture::Stop, 534, 12, "Stop Building Import List", false);

  gStatus = new QStatusBar(this);
  gStatus->setGeometry(0, 434, 632, 19);
  gStatus->setSizeGripEnabled(false);
  gStatusPanel = new QLabel(QString(" ") + tarn::kProductName + " " + tarn::kProductVersion +
                                " - Friends and Ignored lists for EverQuest",
                            gStatus);
  gStatus->addWidget(gStatusPanel, 1);

  dPath = new TBrowseForFolderDialog(this);
  dPath->Title = "Please Select the Folder where EverQuest is Installed:";
  dPath->Options = OptionBit(bfoDriveOnly);

  PopupMenu1 = new QMenu(this);
  Add1 = PopupMenu1->addAction("&Add new friend");
  Edit1 = PopupMenu1->addAction("&Edit selected friend");
  Remove1 = PopupMenu1->addAction("&Remove selected friend");
  PopupMenu2 = new QMenu(this);
  Add2 = PopupMenu2->addAction("A&dd new ignored");
  Edit2 = PopupMenu2->addAction("Edi&t selected ignored");
  Remove2 = PopupMenu2->addAction("Remo&ve selected ignored");
  PopupMenu3 = new QMenu(this);
  Import1 = PopupMenu3->addAction("I&mport friends from list");
  Import2 = PopupMenu3->addAction("Im&port ignored from list");
  for (QAction* a : {Add1, Edit1, Remove1, Add2, Edit2, Remove2, Import1, Import2})
    a->setEnabled(false);
  for (QMenu* menu : {PopupMenu1, PopupMenu2}) menu->addSeparator();
  Restore1 = PopupMenu1->addAction("Restore earlier &lists...");
  Restore2 = PopupMenu2->addAction("Restore earlier &lists...");
  for (QAction* a : {Restore1, Restore2}) a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));

  friends_ = {cFriends, Label4, bImpF, bAddF, bEditF, bDelF, Import1, Add1, Edit1, Remove1};
  ignored_ = {cIgnored, Label5, bImpG, bAddG, bEditG, bDelG, Import2, Add2, Edit2, Remove2};
  // Each text of the two lists: the friends list's, then the ignored list's.
  const struct {
    const char* ListCommands::*text;
    const char* friends;
    const char* ignored;
  } texts[] = {
      {&ListCommands::counterNoun, "friends", "ignored"},
      {&ListCommands::addCaption, "Add Friend", "Add Ignored"},
      {&ListCommands::editCaption, "Edit Friend", "Edit Ignored"},
      {&ListCommands::nameLabel, "&Friend:", "&Ignored:"},
      {&ListCommands::duplicate, " is already your friend!", " is already ignored!"},
      {&ListCommands::severalDuplicates,
       "Some characters selected for import were already your friends!",
       "Some characters selected for import were already ignored!"},
      {&ListCommands::importHint, "Import friends", "Import ignored"},
      {&ListCommands::addHint, "Add new friend", "Add new ignored"},
      {&ListCommands::editHint, "Edit selected friend", "Edit ignored friend"},
      {&ListCommands::removeHint, "Remove selected friend", "Remove ignored friend"},
      {&ListCommands::editNamedHint, "Edit friend ", "Edit ignored "},
      {&ListCommands::removeNamedHint, "Remove friend ", "Remove ignored "},
      {&ListCommands::editSelectedHint, "Edit selected friend", "Edit selected ignored"},
      {&ListCommands::removeSelectedHint, "Remove selected friend", "Remove selected ignored"},
  };
  for (const auto& t : texts) {
    friends_.*t.text = t.friends;
    ignored_.*t.text = t.ignored;
  }
  for (ListCommands* c : {&friends_, &ignored_}) c->limitWarning = LimitWarning(c->counterNoun);

  // Tab order as the controls are used: the selector, the friends list with
  // the window's commands, the ignored list, the list commands, the filter
  // box and the import list it narrows.
  QWidget* order[] = {cChar, cFriends, bSave, bCancel, bExit, cIgnored,
                      bImpF, bAddF, bEditF, bDelF, bImpG, bAddG, bEditG,
                      bDelG, eFilter, cImport, bBuild, bStop};
  for (size_t i = 0; i + 1 < std::size(order); ++i)
    setTabOrder(order[i], order[i + 1]);

  auto on = [this](auto* sender, auto signal, void (TfMain::*handler)()) {
    connect(sender, signal, this, [this, handler] { Guarded([&] { (this->*handler)(); }); });
  };
  on(cChar, &QComboBox::currentIndexChanged, &TfMain::cCharChange);
  on(cFriends, &NameListBox::userSelectionChanged, &TfMain::cFriendsClick);
  on(cIgnored, &NameListBox::userSelectionChanged, &TfMain::cIgnoredClick);
  on(cImport, &NameListBox::userSelectionChanged, &TfMain::cImportClick);
  on(cFriends, &QListView::doubleClicked, &TfMain::cFriendsDblClick);
  on(cIgnored, &QListView::doubleClicked, &TfMain::cIgnoredDblClick);
  on(cImport, &QListView::doubleClicked, &TfMain::cImportDblClick);
  on(bImpF, &QPushButton::clicked, &TfMain::bImpFClick);
  on(bAddF, &QPushButton::clicked, &TfMain::bAddFClick);
  on(bEditF, &QPushButton::clicked, &TfMain::bEditFClick);
  on(bDelF, &QPushButton::clicked, &TfMain::bDelFClick);
  on(bImpG, &QPushButton::clicked, &TfMain::bImpGClick);
  on(bAddG, &QPushButton::clicked, &TfMain::bAddGClick);
  on(bEditG, &QPushButton::clicked, &TfMain::bEditGClick);
  on(bDelG, &QPushButton::clicked, &TfMain::bDelGClick);
  on(bSave, &QPushButton::clicked, &TfMain::bSaveClick);
  on(bCancel, &QPushButton::clicked, &TfMain::bCancelClick);
  on(bExit, &QPushButton::clicked, &TfMain::bExitClick);
  on(bBuild, &QPushButton::clicked, &TfMain::bBuildClick);
  on(bStop, &QPushButton::clicked, &TfMain::bStopClick);
  on(Add1, &QAction::triggered, &TfMain::bAddFClick);
  on(Edit1, &QAction::triggered, &TfMain::bEditFClick);
  on(Remove1, &QAction::triggered, &TfMain::bDelFClick);
  on(Add2, &QAction::triggered, &TfMain::bAddGClick);
  on(Edit2, &QAction::triggered, &TfMain::bEditGClick);
  on(Remove2, &QAction::triggered, &TfMain::bDelGClick);
  on(Import1, &QAction::triggered, &TfMain::bImpFClick);
  on(Import2, &QAction::triggered, &TfMain::bImpGClick);
  auto popup = [this](NameListBox* list, QMenu* menu) {
    connect(list, &QWidget::customContextMenuRequested, this,
            [list, menu](const QPoint& at) { menu->exec(list->viewport()->mapToGlobal(at)); });
  };
  popup(cFriends, PopupMenu1);
  popup(cIgnored, PopupMenu2);
  popup(cImport, PopupMenu3);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  on(escape, &QShortcut::activated, &TfMain::EscapePressed);
  on(eFilter, &QLineEdit::textChanged, &TfMain::eFilterChange);
  connect(eFilter, &FilterBox::focused, cImport, &NameListBox::PrepareFilter);
  on(cImport, &NameListBox::shownChanged, &TfMain::cImportFiltered);
  auto* find = new QShortcut(QKeySequence::Find, this);
  connect(find, &QShortcut::activated, this, [this] {
    eFilter->setFocus(Qt::ShortcutFocusReason);
    eFilter->selectAll();
  });
  ConnectNameTransfers();
  ConnectHistory();
  ConnectSightings();

  // Nothing lost to the game or a slip: restore, the watch on the shown
  // files and the look for the running game.
  on(Restore1, &QAction::triggered, &TfMain::RestoreEarlierLists);
  on(Restore2, &QAction::triggered, &TfMain::RestoreEarlierLists);
  for (QMenu* menu : {PopupMenu1, PopupMenu2}) {
    connect(menu, &QMenu::aboutToShow, this, [this] {
      for (QAction* a : {Restore1, Restore2}) a->setEnabled(RestoreAllowed());
    });
  }
  auto* restore = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), this);
  on(restore, &QShortcut::activated, &TfMain::RestoreEarlierLists);
  watch_ = new ListWatch(this);
  on(watch_, &ListWatch::settled, &TfMain::ListFilesChanged);
  // A file that could not be read says nothing when it can be again (on
  // Windows a program letting go of it changes nothing on disk): looked at
  // again now and then, while one is unreadable.
  unreadableLook_ = new QTimer(this);
  unreadableLook_->setSingleShot(true);
  unreadableLook_->setInterval(2000);
  on(unreadableLook_, &QTimer::timeout, &TfMain::ListFilesChanged);
  gameCheck_ = new QTimer(this);
  gameCheck_->setInterval(3000);
  on(gameCheck_, &QTimer::timeout, &TfMain::CheckGameRunning);

  Guarded([this] { FormCreate(); });
}

TfMain::~TfMain() {
  if (fMain == this) fMain = nullptr;
  // The history empties itself as it goes, with the controls gone already.
  history_->disconnect(this);
}

// ---------------------------------------------------------------- start

void TfMain::FormCreate() {
  StopRequested = false;
  FirstActivation = true;
  ImportListStale = true;
  GameDir = kInitialGameDir;
  CurrentEntry.clear();
  tarn::WriteProductKey();
  tarn::WindowPlacement place = tarn::ReadWindowPosition();
  if (!place.opened) return;
  if (place.left && place.top) {
    move(*place.left, *place.top);
  } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect area = screen->availableGeometry();
    move(area.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
  }
}

void TfMain::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (FirstActivation && !activationQueued_) {
    // The start-up work runs once, right after the window is first shown,
    // with or without a window manager to activate it.
    activationQueued_ = true;
    QMetaObject::invokeMethod(
        this, [this] { Guarded([this] { FormActivate(); }); }, Qt::QueuedConnection);
  }
}

void TfMain::FormActivate() {
  if (FirstActivation) {
    setWindowTitle(windowTitle() + " " + tarn::kProductVersion);
    GameDir = FindGameFolder();
    std::string exe = platform::ExecutablePath();
    if (!ProgramDirOverride.empty()) {
      ProgramDir = tarn::IncludeTrailingBackslash(ProgramDirOverride);
    } else {
      std::string folder = exe.substr(0, exe.find_last_of(platform::PathSeparator()) + 1);
      ProgramDir = tarn::IncludeTrailingBackslash(folder);
    }
    cChar->setToolTip(FromFileName(GameDir));
    tarn::RegisterAppPath(exe, ProgramDir);
    tarn::StoredSettings settings = tarn::ReadSettings();
    if (settings.opened) {
      SavedEntry = settings.character;
      fBuild->RestoreOptions(settings.buildOption, settings.includeLog);
    }
    tarn::SyncServerNames(ProgramDir);
    FillCharacterList();
    FirstActivation = false;
    CheckGameRunning();
    gameCheck_->start();
    // The selector takes the focus this once; afterwards the control that
    // had it keeps it when a dialog closes or the user comes back from
    // another program, so an arrow key never switches characters unasked.
    cChar->update();
    if (cChar->isEnabled()) cChar->setFocus(Qt::ActiveWindowFocusReason);
  }
}

std::string TfMain::FindGameFolder() {
  // The search may look through Wine prefixes and Steam libraries; the
  // chooser and the messages come with the normal cursor, also after a
  // registry error ends the search.
  struct NormalCursorAfter {
    ~NormalCursorAfter() { SetScreenCursor(ScreenCursor::Default); }
  };
  tarn::GameFolderSearch found;
  {
    NormalCursorAfter normalCursorAfter;
    SetScreenCursor(ScreenCursor::AppStart);
    found = tarn::LocateGameFolder([this] {
      SetScreenCursor(ScreenCursor::Default);
      // Not every system's picker shows the prompt (Wine's shows its own
      // "Select Folder" alone), so the status line says what to choose while
      // the picker is open, and then again what it said before.
      struct StatusBack {
        QLabel* panel;
        QString text;
        ~StatusBack() { panel->setText(text); }
      } statusBack{gStatusPanel, gStatusPanel->text()};
      gStatusPanel->setText(" " + dPath->Title);
      dPath->Execute();
      return ToFileName(dPath->Folder());
    });
  }
  if (found.warning == tarn::kGivenFolderMissing)
    gStatusPanel->setText(" WARNING: Specified directory (" +
                          FromFileName(tarn::CommandArgs) + ") not found!");
  else if (found.warning == tarn::kTestFolderMissing)
    gStatusPanel->setText(" WARNING: EverQuest Test directory not found!");
  std::string result = found.folder;
  if (result.empty()) {
    gStatusPanel->setText(" ERROR: EverQuest directory not found!");
    tarn::ShowError(ToFileName(gStatusPanel->text()));
  } else {
    result = tarn::IncludeTrailingBackslash(result);
    if (tarn::IsGameFolderInvalid(result)) {
      gStatusPanel->setText(" ERROR: EverQuest directory is not valid!");
      tarn::ShowError(ToFileName(gStatusPanel->text()));
    }
  }
  return result;
}

QString TfMain::StatusText() const { return gStatusPanel->text(); }

// ---------------------------------------------------------------- state

void TfMain::UpdateControls() {
  const bool importSelection = cImport->SelCount() > 0;
  // With no character there is no file to save added names to.
  const bool haveEntry = !SelectedEntry().empty();
  bExit->setEnabled(true);
  bBuild->setEnabled(true);
  UpdateListControls(friends_, haveEntry, importSelection);
  UpdateListControls(ignored_, haveEntry, importSelection);
  // Save refuses lists over the limit.
  if (!FitsListFile(friends_.list->Count()) || !FitsListFile(ignored_.list->Count()))
    bSave->setEnabled(false);
  update();
  SetScreenCursor(ScreenCursor::Default);
}

void TfMain::UpdateListControls(ListCommands& c, bool haveEntry, bool importSelection) {
  const int count = c.list->Count();
  auto set = [](QPushButton* button, QAction* item, bool enabled) {
    button->setEnabled(enabled);
    item->setEnabled(enabled);
  };
  set(c.importButton, c.importItem, haveEntry && importSelection && FitsListFile(count + 1));
  set(c.addButton, c.addItem, haveEntry && FitsListFile(count + 1));
  set(c.editButton, c.editItem, c.list->ItemIndex() >= 0);
  set(c.removeButton, c.removeItem, c.list->ItemIndex() >= 0);
  c.counter->setText(QString::number(count) + " " + c.counterNoun);
  MarkOverLimit(c.counter, !FitsListFile(count), FromCodePage(c.limitWarning));
}

void TfMain::DisableListControls() {
  SetScreenCursor(ScreenCursor::HourGlass);
  bBuild->setEnabled(false);
  for (ListCommands* c : {&friends_, &ignored_}) {
    for (QPushButton* b : {c->importButton, c->addButton, c->editButton, c->removeButton})
      b->setEnabled(false);
    for (QAction* a : {c->importItem, c->addItem, c->editItem, c->removeItem})
      a->setEnabled(false);
    MarkOverLimit(c->counter, false, QString());
  }
  bSave->setEnabled(false);
  update();
}

void TfMain::ShowBuildTitle() {
  QString title = QString("PLVN (Building %1)").arg(cImport->Count());
  if (ApplicationTitle() != title) {
    SetApplicationTitle(title);
    // The title bar is where a user sees a program's progress (and what a
    // Windows task bar shows); the build gives it back at its end.
    setWindowTitle(title);
  }
}

void TfMain::RebuildHints() {
  const std::string e = SelectedEntry();
  const QString character = FromFileName(tarn::CharacterOfEntry(e));
  const QString server = FromCodePage(tarn::ServerDisplayName(e));
  const QString forWhom = " for " + character + " on " + server;
  bSave->setToolTip("Save friends/ignore lists" + forWhom);
  Label2->setToolTip("Friends List" + forWhom);
  Label3->setToolTip("Ignored List" + forWhom);
  Label6->setToolTip("Import List for " + server);
  bBuild->setToolTip("Build Import List for " + server);
  for (const ListCommands* c : {&friends_, &ignored_}) {
    c->importButton->setToolTip(c->importHint + forWhom);
    c->addButton->setToolTip(c->addHint + forWhom);
    c->editButton->setToolTip(c->editHint + forWhom);
    c->removeButton->setToolTip(c->removeHint + forWhom);
  }
  fBuild->xFriends->setToolTip("Your Other Character's Friends on " + server);
  fBuild->xPlayers->setToolTip("Other Players Known to " + character + " on " + server);
  fBuild->xAllOthers->setToolTip("All Other Players Known to All of Your Characters on " + server);
}

void TfMain::ListClick(ListCommands& c) {
  UpdateControls();
  const std::string e = SelectedEntry();
  const QString forWhom = " for " + FromFileName(tarn::CharacterOfEntry(e)) +
                          " on " + FromCodePage(tarn::ServerDisplayName(e));
  const int i = c.list->ItemIndex();
  if (i >= 0) {
    const QString name = FromCodePage(c.list->Item(i));
    c.editButton->setToolTip(c.editNamedHint + name + forWhom);
    c.removeButton->setToolTip(c.removeNamedHint + name + forWhom);
  } else {
    c.editButton->setToolTip(c.editSelectedHint + forWhom);
    c.removeButton->setToolTip(c.removeSelectedHint + forWhom);
  }
}

void TfMain::cFriendsClick() { ListClick(friends_); }
void TfMain::cIgnoredClick() { ListClick(ignored_); }

void TfMain::cImportClick() {
  Label8->setText(QString::number(cImport->SelCount()) + " selected");
  UpdateControls();
}

void TfMain::eFilterChange() {
  const QString text = eFilter->text();
  const std::string bytes = ToCodePage(text);
  // A character the code page cannot hold is in no name: a line break,
  // which no name holds either, stands for the text.
  cImport->SetFilter(FromCodePage(bytes) == text ? std::string_view(bytes) : std::string_view("\n"));
}

void TfMain::cImportFiltered() {
  SetListedCounter();
  cImportClick();
}

void TfMain::EscapePressed() {
  if (bCancel->isEnabled())
    bCancel->click();
  else if (bStop->isEnabled())
    bStop->click();
}

// ---------------------------------------------------------------- close

void TfMain::bExitClick() { close(); }

void TfMain::closeEvent(QCloseEvent* event) {
  if (building_) {
    // The build ends at its next stop point; the close then goes on.
    StopRequested = true;
    closeAfterBuild_ = true;
    event->ignore();
    return;
  }
  bool mayClose = false;
  if (!Guarded([&] { mayClose = FormCloseQuery(); }) || !mayClose) {
    event->ignore();
    return;
  }
  Guarded([this] { FormClose(); });
  event->accept();
}

void TfMain::FormClose() { tarn::WriteWindowPosition(x(), y()); }

bool TfMain::FormCloseQuery() {
  if (!HasUnsavedChanges()) return true;
  const modal::Button answer = modal::Show(
      this, "Confirm",
      "You have made modified your Friends/Ignored lists. Do you want to save changes?",
      modal::Icon::Question, modal::Yes | modal::No | modal::Cancel);
  if (answer == modal::Cancel) return false;
  if (answer == modal::No) return true;
  // Save refuses lists over the limit everywhere else; so does closing.
  for (const ListCommands* c : {&friends_, &ignored_}) {
    if (!FitsListFile(c->list->Count())) {
      tarn::ShowWarning(c->limitWarning);
      return false;
    }
  }
  // A save declined (the server's warning, the game running) or not made
  // keeps the window and its edits.
  return SaveLists();
}
