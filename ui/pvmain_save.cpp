// Saving the lists without losing anything: what the game (or anything else)
// wrote to a list file meanwhile is merged, the game running is flagged
// before a save, and every file a save replaces is kept first, so that an
// earlier save can be put back.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimer>

#include "gamefiles/backups.h"
#include "gamefiles/filenames.h"
#include "gamefiles/gameprocess.h"
#include "gamefiles/listfile.h"
#include "gamefiles/listmerge.h"
#include "gamefiles/listrules.h"
#include "platform/datafiles.h"
#include "platform/error.h"
#include "platform/files.h"
#include "tarnlib/entries.h"
#include "tarnlib/messages.h"
#include "tarnlib/servernames.h"
#include "ui/cursor.h"
#include "ui/guard.h"
#include "ui/listwatch.h"
#include "ui/modal.h"
#include "ui/namelistbox.h"
#include "ui/pvmain.h"
#include "ui/pvrestore.h"
#include "ui/text.h"

using gamefiles::MaxListEntries;

namespace {

const char* const kGameRunningStatus =
    " EverQuest is running: a character logged in now writes its lists back to its file";
const char* const kGameRunningWarning =
    "EverQuest is running: a character logged in now will write its lists back over this "
    "save when it camps or zones.";

// One file by its name, several by their number.
QString FilesNamed(const std::vector<std::string>& names) {
  if (names.size() == 1) return FromFileName(names.front());
  return QString::number(static_cast<qsizetype>(names.size())) + " files";
}

// The local time a save is named by.
std::string SaveStamp() {
  return QDateTime::currentDateTime().toString("yyyy-MM-dd HH-mm-ss").toStdString();
}

QString SaveTime(const std::string& stamp) {
  const QDateTime time =
      QDateTime::fromString(QString::fromStdString(stamp), "yyyy-MM-dd HH-mm-ss");
  return time.isValid()
             ? QLocale().toString(time.date(), QLocale::ShortFormat) + " " + time.toString("HH:mm:ss")
             : QString::fromStdString(stamp);
}

// The file a list file is saved into, as a file in the data folder: for
// messages naming it.
QString BackupPath(const std::string& saveFolder, const std::string& fileName) {
  return FromFileName(platform::data::Utf8ToGameName(
      saveFolder + platform::data::Separator() + platform::data::GameNameToUtf8(fileName)));
}

// A row of the restore dialog: when, and what the lists held before.
QString SaveRow(const std::string& stamp, const gamefiles::ListNames& lists) {
  return SaveTime(stamp) + "  -  " + QString::number(lists.friends.size()) + " friends, " +
         QString::number(lists.ignored.size()) + " ignored";
}

// The restore dialog over `rows`: the row chosen, or -1.
int ChooseSave(QWidget* parent, const QStringList& rows) {
  TfRestore dialog(parent);
  dialog.SetRows(rows);
  return dialog.exec() == QDialog::Accepted ? dialog.Chosen() : -1;
}

gamefiles::ListNames AtMostLimit(gamefiles::ListNames lists) {
  if (lists.friends.size() > MaxListEntries) lists.friends.resize(MaxListEntries);
  if (lists.ignored.size() > MaxListEntries) lists.ignored.resize(MaxListEntries);
  return lists;
}

}  // namespace

// ---------------------------------------------------------------- shown lists

std::vector<std::string> TfMain::ListFileNamesOf(const std::string& entry) const {
  std::vector<std::string> names;
  if (entry.empty()) return names;
  if (!tarn::IsServerEntry(entry)) return {gamefiles::ListFileName(entry)};
  for (const std::string& character : gamefiles::CharactersOfServer(Entries(), entry))
    names.push_back(gamefiles::ListFileName(character));
  return names;
}

gamefiles::ListNames TfMain::ShownLists() const {
  return {cFriends->Names().Names(), cIgnored->Names().Names()};
}

void TfMain::ShowLists(const gamefiles::ListNames& lists) {
  const auto show = [](NameListBox* list, const std::vector<std::string>& names) {
    const int selected = list->ItemIndex();
    const std::string name = selected >= 0 ? list->Item(selected) : std::string();
    list->Clear();
    list->AddMany(names);
    list->SetItemIndex(name.empty() ? -1 : list->IndexOf(name));
  };
  show(cFriends, lists.friends);
  show(cIgnored, lists.ignored);
}

void TfMain::WatchShownFiles() {
  std::vector<std::string> paths;
  for (const auto& [name, lists] : loaded_) paths.push_back(platform::FindFile(GameDir, name));
  watch_->Watch(paths);
}

// ---------------------------------------------------------------- the game

void TfMain::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && !FirstActivation)
    Guarded([this] { CheckGameRunning(); });
}

void TfMain::CheckGameRunning() {
  const bool running = gamefiles::IsGameRunning();
  if (running == gameRunning_) return;
  gameRunning_ = running;
  if (running) {
    statusBeforeGame_ = gStatusPanel->text();
    gStatusPanel->setText(kGameRunningStatus);
  } else if (gStatusPanel->text() == kGameRunningStatus) {
    gStatusPanel->setText(statusBeforeGame_);
  }
}

// ---------------------------------------------------------------- save

void TfMain::bSaveClick() { SaveLists(); }

bool TfMain::ConfirmSave(const std::string& e) {
  CheckGameRunning();
  const QString running = gameRunning_ ? QString("\n\n") + kGameRunningWarning : QString();
  if (tarn::IsServerEntry(e)) {
    // One question for a server, the game's note folded into it.
    const QString question =
        "Saving the current Friends/Ignored lists to All Characters on Server " +
        FromCodePage(tarn::ServerDisplayName(e)) +
        "\nwill replace any existing lists for those characters." + running +
        "\n\nAre you sure this is what you want to do?";
    return modal::Show(this, "Warning", question, modal::Icon::Warning,
                       modal::Yes | modal::No) == modal::Yes;
  }
  if (!gameRunning_) return true;
  return modal::Show(this, "Warning", QString(kGameRunningWarning) + "\n\nSave anyway?",
                     modal::Icon::Warning, modal::Yes | modal::No) == modal::Yes;
}

bool TfMain::SaveLists() {
  const std::string e = SelectedEntry();
  if (e.empty()) return false;
  const bool server = tarn::IsServerEntry(e);
  if (!ConfirmSave(e)) return false;

  std::vector<gamefiles::ListFileState> files;
  for (const std::string& name : ListFileNamesOf(e))
    files.push_back(gamefiles::ReadListFileState(GameDir, name));
  const gamefiles::SavePlan plan =
      gamefiles::PlanSave(loaded_, ShownLists(), files);

  if (plan.overLimit) {
    // Nothing is written: the user decides which names go.
    for (const gamefiles::ListFileState& file : files) loaded_[file.name] = file.lists;
    ShowLists(plan.lists);
    EnterUnsavedState();
    tarn::ShowWarning(ToFileName(
        "Merged with the changes made meanwhile to " + FilesNamed(plan.changedFiles) +
        ", the lists hold more than " + QString::number(MaxListEntries) +
        " names. Nothing was saved."));
    return false;
  }

  try {
    if (server) {
      bExit->setEnabled(false);
      DisableListControls();
    } else {
      SetScreenCursor(ScreenCursor::AppStart);
    }
    // Every file is kept before the first one changes: a backup that cannot
    // be made stops the save with every file as it was.
    gamefiles::Backups backups(platform::data::BackupRoot(), GameDir);
    std::vector<gamefiles::Backups::File> kept;
    for (const gamefiles::ListFileState& file : files)
      if (file.exists) kept.push_back({file.name, file.bytes});
    const std::string label = server ? gamefiles::ServerSaveLabel(tarn::ServerOfEntry(e))
                                     : tarn::CharacterOfEntry(e) + "_" + tarn::ServerOfEntry(e);
    const std::string saveFolder = backups.Keep(SaveStamp(), label, kept);
    for (const gamefiles::ListFileState& file : files) {
      try {
        gamefiles::WriteListFile(file.path, plan.lists.friends, plan.lists.ignored);
      } catch (const platform::DamagedFileError& damaged) {
        throw platform::PlatformError(
            std::string(damaged.what()) + ", and it could not be restored: its previous content is kept in " +
            ToFileName(BackupPath(saveFolder, file.name)));
      }
      loaded_[file.name] = AtMostLimit(plan.lists);
    }
    backups.Prune(ListFileNamesOf(e));
  } catch (...) {
    // The files written before the failing one hold the new lists; the
    // window keeps its lists and stays in the unsaved-changes state.
    bSave->setEnabled(true);
    UpdateControls();
    cChar->setEnabled(false);
    bCancel->setEnabled(true);
    throw;
  }

  if (!plan.changedFiles.empty()) {
    ShowLists(plan.lists);
    gStatusPanel->setText(" Merged with changes made meanwhile to " +
                          FilesNamed(plan.changedFiles));
  }
  UpdateControls();  // the counters of merged lists; a server's busy state ends
  cChar->setEnabled(true);
  bSave->setEnabled(false);
  bCancel->setEnabled(false);
  return true;
}

// ---------------------------------------------------------------- changed on disk

void TfMain::ListFilesChanged() {
  if (loaded_.empty()) return;
  // The lists busy, or a dialog open over them that may hold a row's index:
  // look again later.
  if (building_ || !bExit->isEnabled() || QApplication::activeModalWidget()) {
    watch_->Retry();
    return;
  }
  std::vector<gamefiles::ListFileState> files;
  for (const std::string& name : ListFileNamesOf(SelectedEntry()))
    files.push_back(gamefiles::ReadListFileState(GameDir, name));
  const std::vector<std::string> changed = gamefiles::ChangedFiles(loaded_, files);
  if (changed.empty()) return;
  if (HasUnsavedChanges()) {
    gStatusPanel->setText(" " + FilesNamed(changed) +
                          " changed meanwhile: the changes are merged at Save");
    return;
  }
  std::vector<gamefiles::ListNames> lists;
  for (const gamefiles::ListFileState& file : files) {
    loaded_[file.name] = file.lists;
    lists.push_back(file.lists);
  }
  const bool saveEnabled = bSave->isEnabled();
  ShowLists(gamefiles::UnionOfLists(lists));
  UpdateControls();
  // A server's lists stay savable as they were; over the limit they are not.
  if (saveEnabled && gamefiles::FitsListFile(cFriends->Count()) &&
      gamefiles::FitsListFile(cIgnored->Count()))
    bSave->setEnabled(true);
  gStatusPanel->setText(" Reloaded the lists changed meanwhile in " + FilesNamed(changed));
}

// ---------------------------------------------------------------- restore

bool TfMain::RestoreAllowed() const {
  const std::string e = SelectedEntry();
  // Putting back a server's files reloads its lists: not over unsaved edits.
  return !e.empty() && !building_ && bExit->isEnabled() &&
         !(tarn::IsServerEntry(e) && HasUnsavedChanges());
}

void TfMain::RestoreEarlierLists() {
  if (!RestoreAllowed()) return;
  const std::string e = SelectedEntry();
  if (tarn::IsServerEntry(e)) {
    RestoreServer(e);
    return;
  }
  const std::string name = gamefiles::ListFileName(e);
  gamefiles::Backups backups(platform::data::BackupRoot(), GameDir);
  const std::vector<gamefiles::Backups::Save> saves = backups.SavesOfFile(name);
  std::vector<gamefiles::ListNames> lists;
  QStringList rows;
  for (const gamefiles::Backups::Save& save : saves) {
    lists.push_back(backups.ListsOf(save, name));
    rows << SaveRow(save.stamp, lists.back());
  }
  const int chosen = ChooseSave(this, rows);
  if (chosen < 0) return;
  // Unsaved changes: Save writes them the usual way, keeping what they replace.
  ShowLists(lists[static_cast<size_t>(chosen)]);
  EnterUnsavedState();
  gStatusPanel->setText(" Restored the lists as they were before the save of " +
                        SaveTime(saves[static_cast<size_t>(chosen)].stamp) +
                        ": Save writes them back");
}

void TfMain::RestoreServer(const std::string& e) {
  gamefiles::Backups backups(platform::data::BackupRoot(), GameDir);
  const std::string label = gamefiles::ServerSaveLabel(tarn::ServerOfEntry(e));
  const std::vector<gamefiles::Backups::Save> saves = backups.SavesLabelled(label);
  QStringList rows;
  for (const gamefiles::Backups::Save& save : saves) {
    std::vector<gamefiles::ListNames> files;
    for (const std::string& name : save.files) files.push_back(backups.ListsOf(save, name));
    rows << SaveRow(save.stamp, gamefiles::UnionOfLists(files));
  }
  const int chosen = ChooseSave(this, rows);
  if (chosen < 0) return;
  const gamefiles::Backups::Save& save = saves[static_cast<size_t>(chosen)];
  const QString question = "Put back the Friends/Ignored lists of " +
                           QString::number(static_cast<qsizetype>(save.files.size())) +
                           " characters' files as they were before the save of " +
                           SaveTime(save.stamp) + "?";
  if (modal::Show(this, "Warning", question, modal::Icon::Warning, modal::Yes | modal::No) !=
      modal::Yes)
    return;

  // The files as they are now are kept first, so the restore can be undone.
  std::vector<gamefiles::ListFileState> files;
  std::vector<gamefiles::Backups::File> kept;
  for (const std::string& name : save.files) {
    files.push_back(gamefiles::ReadListFileState(GameDir, name));
    if (files.back().exists) kept.push_back({name, files.back().bytes});
  }
  bExit->setEnabled(false);
  DisableListControls();
  try {
    backups.Keep(SaveStamp(), label, kept);
    // The lists go back; whatever else the game keeps in the files stays.
    for (const gamefiles::ListFileState& file : files) {
      const gamefiles::ListNames lists = backups.ListsOf(save, file.name);
      gamefiles::WriteListFile(file.path, lists.friends, lists.ignored);
    }
    backups.Prune(save.files);
  } catch (...) {
    LoadServerCharacters();
    throw;
  }
  LoadServerCharacters();
  gStatusPanel->setText(" Restored the lists of " + FilesNamed(save.files) +
                        " as they were before the save of " + SaveTime(save.stamp));
}
