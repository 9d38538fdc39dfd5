// Saving the lists without losing anything: what the game (or anything else)
// wrote to a list file meanwhile is merged, a file is replaced only while it
// still is what the save read, damage to a file never counts as names
// removed, the game running is flagged before a save, and every file a save
// replaces is kept first, so that an earlier save can be put back. The
// sequence itself is gamefiles/listwrite.h; this file asks and shows.
#include <algorithm>
#include <chrono>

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
#include "gamefiles/listchange.h"
#include "gamefiles/listfile.h"
#include "gamefiles/listmerge.h"
#include "gamefiles/listrules.h"
#include "gamefiles/listwrite.h"
#include "gamefiles/restore.h"
#include "platform/datafiles.h"
#include "platform/error.h"
#include "platform/files.h"
#include "tarnlib/entries.h"
#include "tarnlib/messages.h"
#include "tarnlib/servernames.h"
#include "ui/cursor.h"
#include "ui/guard.h"
#include "ui/listhistory.h"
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

// When a save was made, in local date and time.
QString SaveTime(const gamefiles::Backups::Save& save) {
  QDateTime time = QDateTime::fromString(QString::fromStdString(save.stamp), "yyyy-MM-dd HH-mm-ss");
  if (!time.isValid()) return QString::fromStdString(save.stamp);
  if (save.utc) {
    time.setTimeSpec(Qt::UTC);
    time = time.toLocalTime();
  }
  return QLocale().toString(time.date(), QLocale::ShortFormat) + " " + time.toString("HH:mm:ss");
}

// A row of the restore dialog: when, and what the lists held before; a copy
// of a file found cut short is marked.
QString SaveRow(const gamefiles::Backups::Save& save, const gamefiles::ListNames& lists,
                bool whole) {
  return SaveTime(save) + "  -  " + QString::number(lists.friends.size()) + " friends, " +
         QString::number(lists.ignored.size()) + " ignored" + (whole ? "" : " (damaged)");
}

// The restore dialog over `rows`: the row chosen, or -1.
int ChooseSave(QWidget* parent, const QStringList& rows) {
  TfRestore dialog(parent);
  dialog.SetRows(rows);
  return dialog.exec() == QDialog::Accepted ? dialog.Chosen() : -1;
}

// The window's turn while a save waits for a file the game is writing: it
// repaints and answers, but takes no clicks or keys meanwhile.
gamefiles::WaitHooks WindowWaits() {
  gamefiles::WaitHooks hooks;
  hooks.breathe = [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
  return hooks;
}

// `done`: "saved"; `again`: "save".
QString BusyStatus(const std::string& file, const char* done, const char* again) {
  return " " + FromFileName(file) + " is being written: nothing was " + done + ", " + again +
         " again in a moment";
}

// What the status line says of files that lost their lists while the window
// showed them.
QString DamageStatus(const std::vector<std::string>& damaged, bool server) {
  const QString verb = damaged.size() == 1 ? " lost its lists" : " lost their lists";
  return " " + FilesNamed(damaged) + verb +
         (server ? ": the shown names stay, and Save writes them to the characters' files"
                 : ": Save puts the shown names back");
}

// Files a load found cut short (or caught part-way with nobody writing).
QString CutAtLoadStatus(const std::vector<std::string>& damaged) {
  return " " + FilesNamed(damaged) +
         (damaged.size() == 1 ? " is cut short: the names of its whole lines are shown"
                              : " are cut short: the names of their whole lines are shown");
}

// Files that could not be read, with the system's reason for the first.
QString UnreadableStatus(const std::vector<gamefiles::ListFileState>& files) {
  std::vector<std::string> names;
  for (const gamefiles::ListFileState& file : files) names.push_back(file.name);
  const QString reason = FromFileName(files.front().file.error);
  if (files.size() == 1)
    return " Unable to read " + FilesNamed(names) + ": " + reason +
           ". Its lists are not shown until it can be read";
  return " Unable to read " + FilesNamed(names) + " (" + FromFileName(names.front()) + ": " +
         reason + "). Their lists are not shown until they can be read";
}

// The first paragraph of a message, for the status line.
QString FirstParagraph(const QString& text) {
  const qsizetype end = text.indexOf("\n\n");
  return end < 0 ? text : text.left(end);
}

bool Holds(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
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
  // The names as a load shows them (in order, each once), reached by taking
  // out and putting in only the names that differ: the history's step is
  // the difference, not the whole list.
  const auto show = [](NameListBox* list, const std::vector<std::string>& names) {
    gamefiles::NameList shown;
    shown.AddMany(names);
    const gamefiles::ListChange change =
        gamefiles::ListChange::Between(list->Names().Names(), shown.Names());
    MakeSteps(list, change.Steps(), StepSelection::Kept);
  };
  show(cFriends, lists.friends);
  show(cIgnored, lists.ignored);
}

const gamefiles::WholeRead* TfMain::LastWholeRead(const std::string& name) const {
  const auto it = wholeReads_.find(name);
  return it == wholeReads_.end() ? nullptr : &it->second;
}

void TfMain::ShowFileProblems(const std::vector<gamefiles::ListFileState>& unreadable,
                              const std::vector<std::string>& damaged, bool atLoad,
                              const QString& before) {
  QString status = before;
  if (!damaged.empty())
    status += (status.isEmpty() ? "" : ";") +
              (atLoad ? CutAtLoadStatus(damaged)
                      : DamageStatus(damaged, tarn::IsServerEntry(SelectedEntry())));
  // An unreadable file is named once, not at every look; a load names it
  // anew.
  std::vector<std::string> names;
  for (const gamefiles::ListFileState& file : unreadable) names.push_back(file.name);
  if (!unreadable.empty() && (atLoad || names != unreadableNamed_))
    status += (status.isEmpty() ? "" : ";") + UnreadableStatus(unreadable);
  unreadableNamed_ = names;
  if (unreadable.empty())
    unreadableLook_->stop();
  else
    unreadableLook_->start();
  if (!status.isEmpty()) {
    if (gStatusPanel->text() != problemStatus_) statusBeforeProblems_ = gStatusPanel->text();
    gStatusPanel->setText(status);
    problemStatus_ = status;
  } else if (atLoad && !problemStatus_.isEmpty() && gStatusPanel->text() == problemStatus_) {
    // The files shown now have none of the problems it named.
    gStatusPanel->setText(statusBeforeProblems_);
    problemStatus_.clear();
  }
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

  const gamefiles::ListNames shown = ShownLists();
  gamefiles::SavePlan plan;
  std::vector<gamefiles::ListFileState> leftAlone;  // never read, still unreadable
  gamefiles::WriteJob job;
  job.gameDir = GameDir;
  job.fileNames = ListFileNamesOf(e);
  job.backupRoot = platform::data::BackupRoot();
  job.label = server ? gamefiles::ServerSaveLabel(tarn::ServerOfEntry(e))
                     : tarn::CharacterOfEntry(e) + "_" + tarn::ServerOfEntry(e);
  job.wholeReads = wholeReads_;
  job.plan = [&](const std::vector<gamefiles::ListFileState>& files,
                 const gamefiles::LoadedLists& rebased) {
    gamefiles::LoadedLists base = loaded_;
    for (const auto& [name, file] : rebased) base[name] = file;
    plan = gamefiles::PlanSave(base, shown, files);
    leftAlone.clear();
    gamefiles::WritePlan write;
    write.stop = plan.overLimit;
    for (size_t i = 0; i < files.size() && !write.stop; ++i) {
      // A server's character whose file is gone gets none made: it may have
      // been moved away on purpose. A single character's file is made again.
      if (server && Holds(plan.vanishedFiles, files[i].name)) continue;
      // A file whose lists could never be read is left alone until they can;
      // one read before and unreadable now stops the save with the reason.
      const auto it = base.find(files[i].name);
      if (files[i].exists() && !files[i].readable() && it != base.end() &&
          it->second.unreadable) {
        leftAlone.push_back(files[i]);
        continue;
      }
      write.writes.push_back({i, plan.lists});
    }
    return write;
  };

  if (server) {
    bExit->setEnabled(false);
    DisableListControls();
  } else {
    SetScreenCursor(ScreenCursor::AppStart);
  }
  // The window stays unsaved, with its lists, whenever nothing or not all
  // was written.
  const auto stayUnsaved = [this] {
    saving_ = false;
    bSave->setEnabled(true);
    UpdateControls();
    cChar->setEnabled(false);
    bCancel->setEnabled(true);
  };
  gamefiles::WriteResult result;
  saving_ = true;
  try {
    result = gamefiles::RunListWrite(job, WindowWaits());
  } catch (const platform::PlatformError& error) {
    // Files written before the failure hold the new lists: going back in
    // the history no longer reaches what the files hold.
    ForgetCleanState();
    stayUnsaved();
    // The status line says what this save did, not what an earlier one did.
    gStatusPanel->setText(" " + FirstParagraph(FromFileName(error.what())));
    throw;
  } catch (...) {
    ForgetCleanState();
    stayUnsaved();
    throw;
  }
  saving_ = false;
  lastSaveRestarts_ = result.restarts;
  wholeReads_ = result.wholeReads;

  if (result.kind == gamefiles::WriteResult::Kind::Busy) {
    stayUnsaved();
    gStatusPanel->setText(BusyStatus(result.busyFile, "saved", "save"));
    return false;
  }
  if (result.kind == gamefiles::WriteResult::Kind::Stopped) {
    // Nothing (more) is written: the user decides which names go. The
    // files' changes are in the shown lists now; damaged files keep their
    // base.
    for (const gamefiles::ListFileState& file : result.files)
      if (!Holds(plan.damagedFiles, file.name)) loaded_[file.name] = gamefiles::LoadedFrom(file);
    // The merge is a step the user can take back, the files' changes with
    // it; what the files hold now is no state of the history.
    RecordListEdit("Merge", [&] { ShowLists(plan.lists); });
    ForgetCleanState();
    stayUnsaved();
    const std::string written = gamefiles::AlreadyWrittenNote(result);
    const QString what = written.empty() ? QString(" Nothing was saved.")
                                         : QString(" Nothing more was saved.");
    gStatusPanel->setText(" The merged lists hold more than " + QString::number(MaxListEntries) +
                          " names:" + what);
    tarn::ShowWarning(ToFileName(
        "Merged with the changes made meanwhile to " + FilesNamed(plan.changedFiles) +
        ", the lists hold more than " + QString::number(MaxListEntries) + " names." + what) +
        (written.empty() ? std::string() : "\n\n" + written));
    return false;
  }

  // The base is what the written bytes read back, so this save is never
  // taken for a change made meanwhile.
  for (const auto& [name, file] : result.written) loaded_[name] = file;
  QString status;
  if (!plan.changedFiles.empty()) {
    ShowLists(plan.lists);
    status = " Merged with changes made meanwhile to " + FilesNamed(plan.changedFiles);
  }
  std::vector<std::string> repaired;  // damaged, there, and written again
  for (const std::string& name : plan.damagedFiles)
    if (result.written.count(name) && !Holds(plan.vanishedFiles, name)) repaired.push_back(name);
  if (!repaired.empty())
    status += (status.isEmpty() ? " " : "; ") + FilesNamed(repaired) +
              (repaired.size() == 1 ? " had lost its lists" : " had lost their lists") +
              ", now written back";
  if (!plan.vanishedFiles.empty()) {
    const QString gone = FilesNamed(plan.vanishedFiles);
    status += (status.isEmpty() ? " " : "; ") +
              (server ? gone + (plan.vanishedFiles.size() == 1 ? " is" : " are") +
                            " gone and got no lists"
                      : gone + " was gone: it was made again with the lists");
    // Named once: a file this save did not write is no loss to show again.
    if (server)
      for (const std::string& name : plan.vanishedFiles) loaded_[name] = gamefiles::LoadedFile{};
  }
  if (status.isEmpty()) {
    std::vector<std::string> saved;
    for (const auto& [name, file] : result.written) saved.push_back(name);
    status = !saved.empty()      ? " Saved the lists to " + FilesNamed(saved)
             : leftAlone.empty() ? QString(" Nothing to save")
                                 : QString(" Nothing was saved");
  }
  if (!leftAlone.empty()) {
    status += ";" + UnreadableStatus(leftAlone);
    gStatusPanel->setText(status);
    ForgetCleanState();  // some files hold the lists now
    stayUnsaved();
    return false;
  }
  gStatusPanel->setText(status);
  UpdateControls();  // the counters of merged lists; a server's busy state ends
  cChar->setEnabled(true);
  bSave->setEnabled(false);
  bCancel->setEnabled(false);
  StartHistory();
  return true;
}

// ---------------------------------------------------------------- changed on disk

void TfMain::ListFilesChanged() {
  if (loaded_.empty()) return;
  // The lists busy, a save under way, or a dialog open over them that may
  // hold a row's index: look again later.
  if (building_ || saving_ || !bExit->isEnabled() || QApplication::activeModalWidget()) {
    watch_->Retry();
    return;
  }
  const std::string e = SelectedEntry();
  std::vector<gamefiles::ListFileState> files, unreadable;
  for (const std::string& name : ListFileNamesOf(e)) {
    gamefiles::ListFileState file;
    // Still being written: one look, never a wait here; the watcher says so
    // again once it has been quiet.
    if (!gamefiles::ReadWhenDone(GameDir, name, LastWholeRead(name), {},
                                 std::chrono::milliseconds(0), file)) {
      watch_->Retry();
      return;
    }
    gamefiles::NoteWholeRead(wholeReads_, file);
    // Said once; looked at again when it changes or at Save.
    if (file.exists() && !file.readable()) unreadable.push_back(file);
    files.push_back(std::move(file));
  }
  std::vector<std::string> damaged;
  for (const gamefiles::ListFileState& file : files) {
    const auto it = loaded_.find(file.name);
    if (gamefiles::DamageOf(it == loaded_.end() ? nullptr : &it->second, file) !=
        gamefiles::Damage::None)
      damaged.push_back(file.name);
  }
  const std::vector<std::string> changed = gamefiles::ChangedFiles(loaded_, files);
  if (!damaged.empty()) {
    // A damaged file tells nothing of the names wanted: they stay shown, and
    // Save writes them back. The base stays as loaded, so Save still merges
    // what the other files gained.
    if (!HasUnsavedChanges()) EnterUnsavedState();
    ForgetCleanState();
    ShowFileProblems(unreadable, damaged, false);
    return;
  }
  if (changed.empty()) {
    ShowFileProblems(unreadable, {}, false);
    return;
  }
  if (HasUnsavedChanges()) {
    ShowFileProblems(unreadable, {}, false,
                     " " + FilesNamed(changed) + " changed meanwhile: the changes are merged at Save");
    return;
  }
  std::vector<gamefiles::ListNames> lists;
  for (const gamefiles::ListFileState& file : files) {
    loaded_[file.name] = gamefiles::LoadedFrom(file);
    lists.push_back(file.lists);
  }
  const bool saveEnabled = bSave->isEnabled();
  // A step of the history like an edit, so the game's change can be taken
  // back; the lists now shown are those on disk.
  RecordListEdit("Reload", [&] { ShowLists(gamefiles::UnionOfLists(lists)); },
                 Unchanged::NoStep);
  UpdateControls();
  // A server's lists stay savable as they were; over the limit they are not.
  if (saveEnabled && gamefiles::FitsListFile(cFriends->Count()) &&
      gamefiles::FitsListFile(cIgnored->Count()))
    bSave->setEnabled(true);
  MarkHistoryClean();
  ShowFileProblems(unreadable, {}, false,
                   " Reloaded the lists changed meanwhile in " + FilesNamed(changed));
}

// ---------------------------------------------------------------- restore

bool TfMain::RestoreAllowed() const {
  const std::string e = SelectedEntry();
  // A server's unsaved lists are asked about before a restore reloads them
  // (after a failed save, the restore its message offers is right here).
  return !e.empty() && !building_ && !saving_ && bExit->isEnabled();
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
  QStringList rows;
  for (const gamefiles::Backups::Save& save : saves) {
    const gamefiles::KeptFile copy = gamefiles::KeptCopyOf(backups, save, name);
    rows << SaveRow(save, copy.lists, copy.whole);
  }
  const int chosen = ChooseSave(this, rows);
  if (chosen < 0) return;
  const gamefiles::Backups::Save& save = saves[static_cast<size_t>(chosen)];
  // Read whole before anything changes: a copy that cannot be read stops here.
  const std::vector<gamefiles::KeptFile> kept = gamefiles::KeptListsOf(backups, save, {name});
  if (kept.empty()) return;
  if (HasUnsavedChanges() &&
      modal::Show(this, "Warning",
                  "Replace the unsaved changes to the lists with the lists as they were before "
                  "the save of " + SaveTime(save) + "?",
                  modal::Icon::Warning, modal::Yes | modal::No) != modal::Yes)
    return;
  // Unsaved changes: Save writes them the usual way, keeping what they replace.
  RecordListEdit("Restore", [&] { ShowLists(kept.front().lists); });
  EnterUnsavedState();
  gStatusPanel->setText(" Restored the lists as they were before the save of " + SaveTime(save) +
                        ": Save writes them back");
}

void TfMain::RestoreServer(const std::string& e) {
  gamefiles::Backups backups(platform::data::BackupRoot(), GameDir);
  const std::string label = gamefiles::ServerSaveLabel(tarn::ServerOfEntry(e));
  const std::vector<std::string> entryFiles = ListFileNamesOf(e);
  const std::vector<gamefiles::Backups::Save> saves = backups.SavesLabelled(label);
  QStringList rows;
  for (const gamefiles::Backups::Save& save : saves) {
    std::vector<gamefiles::ListNames> files;
    bool whole = true;
    for (const std::string& name : entryFiles)
      for (const std::string& file : save.files)
        if (platform::SameFileName(file, name)) {
          const gamefiles::KeptFile copy = gamefiles::KeptCopyOf(backups, save, file);
          files.push_back(copy.lists);
          whole = whole && copy.whole;
        }
    rows << SaveRow(save, gamefiles::UnionOfLists(files), whole);
  }
  const int chosen = ChooseSave(this, rows);
  if (chosen < 0) return;
  const gamefiles::Backups::Save& save = saves[static_cast<size_t>(chosen)];
  const std::vector<gamefiles::KeptFile> kept = gamefiles::KeptListsOf(backups, save, entryFiles);
  if (kept.empty())
    throw platform::PlatformError("The save of " + ToFileName(SaveTime(save)) +
                                  " kept no list file of this server's characters");
  CheckGameRunning();
  // One question, the game's note folded into it, as Save asks.
  const QString question =
      "Put back the Friends/Ignored lists of " + QString::number(static_cast<qsizetype>(kept.size())) +
      " characters' files as they were before the save of " + SaveTime(save) + "?" +
      (HasUnsavedChanges() ? QString("\n\nThe unsaved changes to the lists are dropped.")
                           : QString()) +
      (gameRunning_ ? QString("\n\n") + kGameRunningWarning : QString());
  if (modal::Show(this, "Warning", question, modal::Icon::Warning, modal::Yes | modal::No) !=
      modal::Yes)
    return;

  gamefiles::WriteJob job;
  job.gameDir = GameDir;
  for (const gamefiles::KeptFile& file : kept) job.fileNames.push_back(file.name);
  job.backupRoot = platform::data::BackupRoot();
  job.label = label;  // the files as they are now are kept, so the restore can be undone
  job.wholeReads = wholeReads_;
  job.plan = [&](const std::vector<gamefiles::ListFileState>& files, const gamefiles::LoadedLists&) {
    gamefiles::WritePlan write;
    for (size_t i = 0; i < files.size(); ++i) write.writes.push_back({i, kept[i].lists});
    return write;
  };
  bExit->setEnabled(false);
  DisableListControls();
  // The restore ends with the files' lists shown as they are then, saved.
  const auto reload = [this] {
    saving_ = false;
    LoadServerCharacters();
    cChar->setEnabled(true);
    bCancel->setEnabled(false);
  };
  gamefiles::WriteResult result;
  saving_ = true;
  try {
    result = gamefiles::RunListWrite(job, WindowWaits());
  } catch (const platform::PlatformError& error) {
    reload();
    gStatusPanel->setText(" " + FirstParagraph(FromFileName(error.what())));
    throw;
  } catch (...) {
    reload();
    throw;
  }
  reload();
  if (result.kind == gamefiles::WriteResult::Kind::Busy) {
    gStatusPanel->setText(BusyStatus(result.busyFile, "restored", "restore"));
    return;
  }
  std::vector<std::string> names;
  for (const gamefiles::KeptFile& file : kept) names.push_back(file.name);
  gStatusPanel->setText(" Restored the lists of " + FilesNamed(names) +
                        " as they were before the save of " + SaveTime(save));
}
