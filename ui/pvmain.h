#pragma once
// TfMain: the main window. It holds the three name lists in its list controls
// and all list logic as thin methods over the Qt-free layers below.
#include <QPointer>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gamefiles/listsave.h"
#include "gamefiles/seenplayers.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTimer;
class QUndoStack;
class FilterBox;
class ListWatch;
class NameListBox;
class TBrowseForFolderDialog;
namespace platform {
struct FileLook;
}
namespace gamefiles {
class KnownPlayers;
class PendingSightings;
class SightingStore;
class SightingWriter;
struct ImportResult;
struct ScanCallbacks;
enum class ScanResult;
}

class TfMain : public QWidget {
  Q_OBJECT
 public:
  explicit TfMain(QWidget* parent = nullptr);
  ~TfMain() override;

  // ---- fields ----
  bool FirstActivation = true;
  std::string GameDir;
  std::string ProgramDir;
  bool StopRequested = false;
  bool ImportListStale = true;
  std::string CurrentEntry;
  std::string SavedEntry;
  // A build's scan of a chat log keeps the sightings too; off only to
  // measure what they cost.
  bool KeepSightings = true;

  // Where Tarnwell.ini is read; tests set it, else the executable's folder.
  static std::string ProgramDirOverride;

  // ---- controls ----
  QLabel* Label1;
  QComboBox* cChar;
  QLabel* Label2;
  NameListBox* cFriends;
  QLabel* Label4;
  QLabel* Label3;
  NameListBox* cIgnored;
  QLabel* Label5;
  QPushButton* bImpF;
  QPushButton* bAddF;
  QPushButton* bEditF;
  QPushButton* bDelF;
  QPushButton* bImpG;
  QPushButton* bAddG;
  QPushButton* bEditG;
  QPushButton* bDelG;
  QPushButton* bSave;
  QPushButton* bCancel;
  QPushButton* bExit;
  QLabel* Label6;
  QLabel* Label10;     // the filter box's caption
  FilterBox* eFilter;  // narrows the import list to the names that hold its text
  NameListBox* cImport;
  QLabel* Label7;
  QLabel* Label8;
  QLabel* Label9;
  QProgressBar* pGraph;
  QPushButton* bBuild;
  QPushButton* bStop;
  QStatusBar* gStatus;
  QLabel* gStatusPanel;  // the status bar's one text panel
  TBrowseForFolderDialog* dPath;
  QMenu* PopupMenu1;
  QMenu* PopupMenu2;
  QMenu* PopupMenu3;
  QAction* Add1;
  QAction* Edit1;
  QAction* Remove1;
  QAction* Add2;
  QAction* Edit2;
  QAction* Remove2;
  QAction* Import1;
  QAction* Import2;
  QAction* Restore1;  // "Restore earlier lists..." of the friends list
  QAction* Restore2;  // and of the ignored list

  // ---- window operations ----
  void UpdateControls();
  void DisableListControls();
  void ShowBuildTitle();
  void RebuildHints();
  std::string FindGameFolder();
  QString StatusText() const;

  // ---- character entries and list files ----
  std::string SelectedEntry() const;  // the selector's text
  std::string SelectedListFileName() const;
  std::vector<std::string> Entries() const;  // every entry, in order
  void FillCharacterList();
  void LoadCharacterLists(const std::string& entry);
  void AddListFileToImport(const std::string& fileName);
  void SetListedCounter();

  // ---- list editing ----
  void LoadSelectedCharacter();
  void LoadServerCharacters();
  void EnterUnsavedState();
  bool HasUnsavedChanges() const;

  // ---- the history of list edits (pvmain_history.cpp) ----
  // Ctrl+Z, and Ctrl+Y or Ctrl+Shift+Z: take back the last change to the
  // friends and ignored lists since the entry was loaded or saved, and make
  // it again.
  void UndoListEdit();
  void RedoListEdit();
  bool HistoryAllowed() const;
  QAction* Undo1;  // "Undo <what>" and "Redo <what>" of the friends list
  QAction* Redo1;
  QAction* Undo2;  // and of the ignored list
  QAction* Redo2;

  // ---- the lists against the disk: nothing lost to the game or a slip ----
  // Save's work; false when nothing was saved (declined, or the merged lists
  // over the limit).
  bool SaveLists();
  // How often the last save started over because a file changed under it.
  int LastSaveRestarts() const { return lastSaveRestarts_; }
  // Looks whether the game runs and says so in the status line.
  void CheckGameRunning();
  bool GameRunning() const { return gameRunning_; }
  // The shown entry's list files changed on disk (and have settled).
  void ListFilesChanged();
  // Ctrl+R: puts back the lists of an earlier save.
  void RestoreEarlierLists();
  bool RestoreAllowed() const;

  // ---- import-list builder ----
  bool Building() const { return building_; }
  void ImportOtherFriends();
  void ImportOwnLists();
  void ImportPlayersKnownToSelected();
  void ImportAllKnownPlayers();
  // `known`: the file when it was read already.
  void ImportKnownPlayers(const std::string& entry,
                          const gamefiles::KnownPlayers* known = nullptr);
  void ImportFromLog(const std::string& entry);
  // Lets the window handle its pending events (by elapsed time during a
  // build) after adding the names collected so far.
  void Breathe();

  // ---- names in and out (pvmain_transfer.cpp) ----
  // The popup items of the three lists: Copy1 and Paste1 on the friends
  // list, 2 on the ignored list, 3 on the import list.
  QAction* Copy1;
  QAction* Paste1;
  QAction* Copy2;
  QAction* Paste2;
  QAction* Copy3;
  QAction* Paste3;

  // ---- who the chat logs showed, and when (pvmain_sightings.cpp) ----
  // "Select Names Not Seen Since..." of the friends and of the ignored list.
  QAction* SelectUnseen1;
  QAction* SelectUnseen2;
  // What the selected server's chat logs tell of `name`, as the store held
  // it when last looked at; null when they never showed the player.
  const gamefiles::PlayerSeen* SeenOf(const std::string& name);
  // Reads what the selected server's logs gained since, the window
  // answering and Stop ending it; false when stopped.
  bool UpdateSightings();
  // Asks how long, then selects the list's names not seen since then.
  void SelectNotSeenSince(NameListBox* list);
  // Selects the names of `list` not seen since `since` (local time).
  void SelectNotSeenSince(NameListBox* list, gamefiles::LogTime since);

  // ---- event handlers ----
  void FormCreate();
  void FormActivate();
  bool FormCloseQuery();
  void FormClose();
  void cCharChange();
  void cFriendsClick();
  void cIgnoredClick();
  void cImportClick();
  void cFriendsDblClick();
  void cIgnoredDblClick();
  void cImportDblClick();
  void bAddFClick();
  void bAddGClick();
  void bEditFClick();
  void bEditGClick();
  void bDelFClick();
  void bDelGClick();
  void bImpFClick();
  void bImpGClick();
  void bSaveClick();
  void bCancelClick();
  void bExitClick();
  void bBuildClick();
  void bStopClick();
  void EscapePressed();
  void eFilterChange();
  void cImportFiltered();  // the import list shows the names of a new filter

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // One edited list (friends or ignored) with the controls that act on it
  // and its texts, so both lists run the same handlers.
  struct ListCommands {
    NameListBox* list;
    QLabel* counter;  // "N friends", red over the limit
    QPushButton* importButton;
    QPushButton* addButton;
    QPushButton* editButton;
    QPushButton* removeButton;
    QAction* importItem;
    QAction* addItem;
    QAction* editItem;
    QAction* removeItem;
    const char* counterNoun = nullptr;          // after the count: "friends"
    const char* addCaption = nullptr;           // the name dialog's title
    const char* editCaption = nullptr;
    const char* nameLabel = nullptr;            // the name dialog's caption
    const char* duplicate = nullptr;            // after the name that is already listed
    const char* severalDuplicates = nullptr;    // when more than one was
    const char* importHint = nullptr;           // button hints, before " for <character> on <server>"
    const char* addHint = nullptr;
    const char* editHint = nullptr;
    const char* removeHint = nullptr;
    const char* editNamedHint = nullptr;        // before the selected name
    const char* removeNamedHint = nullptr;
    const char* editSelectedHint = nullptr;     // with nothing selected
    const char* removeSelectedHint = nullptr;
    std::string limitWarning = {};              // "You can only have 100 friends!"
  };
  ListCommands friends_;
  ListCommands ignored_;

  void AddName(ListCommands& c);
  void EditName(ListCommands& c);
  void RemoveName(ListCommands& c);
  // `what`: the step's name in the history ("Import", or the drop it was).
  void ImportNames(ListCommands& c, const char* what = "Import");
  void AddImported(ListCommands& c, const gamefiles::ImportResult& result);
  void ListClick(ListCommands& c);
  void UpdateListControls(ListCommands& c, bool haveEntry, bool importSelection);
  void ShowPlayerInfo(const std::string& player);
  bool ConfirmSave(const std::string& entry);
  void RestoreServer(const std::string& entry);
  std::vector<std::string> ListFileNamesOf(const std::string& entry) const;
  gamefiles::ListNames ShownLists() const;
  // Shows the lists, keeping the selected names selected where they remain.
  void ShowLists(const gamefiles::ListNames& lists);
  void WatchShownFiles();
  // The status line's word on shown list files that could not be read, or
  // that a read found cut or part-way written with nobody writing them.
  // `before`: what the status line says first.
  void ShowFileProblems(const std::vector<gamefiles::ListFileState>& unreadable,
                        const std::vector<std::string>& damaged, bool atLoad,
                        const QString& before = QString());
  const gamefiles::WholeRead* LastWholeRead(const std::string& name) const;
  void FlushPendingImports();     // one chunk of the names found
  // All of them, the window breathing between chunks. Only the names a scan
  // found (in a chat log or a dropped text) are dropped on a stop; other
  // steps always add all.
  enum class StopEnds { Nothing, Scan };
  void FlushAllPendingImports(StopEnds stop = StopEnds::Nothing);
  void ImportName(std::string name);
  // The build state, entered and left by Build List and by names and files
  // given to the import list; `steps` run in it as one build. False when a
  // read failed, which the status line then says.
  bool RunAsBuild(const std::function<void()>& steps);
  // `forImport`: the build adds to the import list (a reading of the
  // sightings alone leaves it alone).
  void EnterBuildState(bool forImport = true);
  void LeaveBuildState();
  // Scans one chat log, or one text of names, as a build scans a log. A read
  // that fails midway ends the build as Stop does, keeping the names found.
  gamefiles::ScanResult ImportLogFile(const std::string& path, const QString& shownName);
  gamefiles::ScanResult ImportTextFile(const std::string& path, const QString& shownName);
  gamefiles::ScanResult ImportScanned(
      const QString& shownName,
      const std::function<gamefiles::ScanResult(const gamefiles::ScanCallbacks&)>& scan);

  // The history of list edits (pvmain_history.cpp).
  void ConnectHistory();
  // Runs `edit` on the lists and keeps what it changed as one step of the
  // history, named `what`; the caller then enters the unsaved state. A
  // command is a step even when it changed nothing (an Edit's OK counts as a
  // change); other changes only when they changed the lists.
  enum class Unchanged { Step, NoStep };
  void RecordListEdit(const char* what, const std::function<void()>& edit,
                      Unchanged unchanged = Unchanged::Step);
  // A new history: the lists shown are those loaded or saved.
  void StartHistory();
  // The lists shown are those on disk now (reloaded): the clean state.
  void MarkHistoryClean();
  // No state of the history is what the files hold (a file damaged, or a
  // merge that took in changes made on disk): the window stays unsaved.
  void ForgetCleanState();
  // The window clean again: the lists are back to what was loaded or saved.
  void LeaveUnsavedState();
  void StepHistory(bool redo);
  void UpdateHistoryItems();

  // Names in and out (pvmain_transfer.cpp).
  void ConnectNameTransfers();
  // Pasting and dropping do something only when Import and Add could.
  bool MayReceiveNames() const;
  void PasteNames(ListCommands& c, const std::vector<std::string>& names, NameListBox* from,
                  bool dropped);
  void AddNamesToImport(const std::vector<std::string>& names);
  void ImportDroppedFiles(const QStringList& paths);

  // The sightings: the store, opened at the first need (null when it cannot
  // be), and what it holds of the server last looked at. A build's readings
  // are stored by the writer's thread: the window waits for it before it
  // uses the store itself (Sightings).
  void ConnectSightings();
  gamefiles::SightingStore* Sightings();
  gamefiles::SightingStore* OpenSightings();
  void FinishStoring();
  void WatchStoring();
  std::string SelectedServer() const;
  void LoadSeenPlayers();
  // Has what a build's scan of a whole chat log found stored, after the
  // build.
  void StoreLogSightings(const std::string& entry, const std::string& path,
                         const platform::FileLook& before,
                         std::shared_ptr<gamefiles::PendingSightings> found);
  void SayStoreProblem(const std::string& words);
  std::unique_ptr<gamefiles::SightingStore> sightingStore_;
  std::unique_ptr<gamefiles::SightingWriter> sightingWriter_;  // goes before the store
  bool sightingStoreOpened_ = false;
  bool watchingWriter_ = false;
  std::string seenServer_;   // the server `seen_` holds
  bool seenLoaded_ = false;
  gamefiles::SeenPlayers seen_;

  bool activationQueued_ = false;
  bool building_ = false;
  bool closeAfterBuild_ = false;
  // The failed read of the running or the last build, as the status line
  // says it; empty when there was none.
  QString readFailure_;
  QString statusBeforeFailure_;  // the status line the failed read covers
  bool saveCancelBefore_[2] = {false, false};
  QUndoStack* history_ = nullptr;
  bool cleanSaveEnabled_ = false;  // Save's state in the clean state
  std::deque<std::string> pendingImports_;  // found, not yet in the import list
  gamefiles::LoadedLists loaded_;  // each shown list file's lists as loaded or saved
  gamefiles::WholeReads wholeReads_;  // each shown list file's last whole read
  // What a load found wrong with the files it read, said once it is done.
  std::vector<gamefiles::ListFileState> unreadableAtLoad_;
  std::vector<std::string> damagedAtLoad_;
  ListWatch* watch_ = nullptr;
  QTimer* unreadableLook_ = nullptr;
  std::vector<std::string> unreadableNamed_;  // said on the status line already
  QString problemStatus_;         // what the status line last said of file problems
  QString statusBeforeProblems_;  // and what it said before
  QTimer* gameCheck_ = nullptr;
  bool gameRunning_ = false;
  bool saving_ = false;  // a save or restore is writing (or waiting for) the files
  int lastSaveRestarts_ = 0;
  QString statusBeforeGame_;  // the status line the game's note covers
  QString captionBeforeBuild_;
  QPointer<QWidget> focusBeforeBuild_;
};

extern TfMain* fMain;
