// Building the import list from the characters' lists, the known-players
// file and the chat logs, on the window's thread (the scans of chat logs and
// dropped texts read on threads of their own).
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>

#include "gamefiles/chatlog.h"
#include "gamefiles/filenames.h"
#include "gamefiles/knownplayers.h"
#include "gamefiles/listrules.h"
#include "gamefiles/nametextfile.h"
#include "platform/filelook.h"
#include "platform/files.h"
#include "tarnlib/entries.h"
#include "tarnlib/settings.h"
#include "ui/apptitle.h"
#include "ui/cursor.h"
#include "ui/namelistbox.h"
#include "ui/pvbuild.h"
#include "ui/pvinfo.h"
#include "ui/pvmain.h"
#include "ui/text.h"

namespace {

// How often the window handles its events during a build.
constexpr auto kBreatheInterval = std::chrono::milliseconds(15);

// Found names join the import list in chunks between two rounds, so that no
// round waits long on a merge into a large list: a chunk grows while its
// merge takes less than the shorter time and shrinks while it takes more than
// the longer one. A chat log's scan finds names far faster than one chunk a
// round, so the chunk's size decides how soon the build is done.
constexpr auto kFlushFast = std::chrono::milliseconds(2);
constexpr auto kFlushSlow = std::chrono::milliseconds(6);
constexpr size_t kFirstFlushChunk = 1024;
constexpr size_t kMinFlushChunk = 256;
constexpr size_t kMaxFlushChunk = 65536;

std::chrono::steady_clock::time_point g_lastBreath;
size_t g_flushChunk = kFirstFlushChunk;

}  // namespace

void TfMain::bStopClick() { StopRequested = true; }

void TfMain::bBuildClick() {
  if (fBuild->exec() != QDialog::Accepted) return;
  RunAsBuild([this] {
    std::exception_ptr error;
    try {
      if (fBuild->xPlayers->isChecked()) {
        ImportOwnLists();
        ImportPlayersKnownToSelected();
      } else {
        ImportOtherFriends();
      }
      if (fBuild->xAllOthers->isChecked()) ImportAllKnownPlayers();
    } catch (...) {
      error = std::current_exception();
    }
    // The options are kept after a stopped or failed build too.
    try {
      tarn::WriteBuildOptions(fBuild->ChosenOption(), fBuild->xIncludeLog->isChecked());
    } catch (...) {
      if (!error) error = std::current_exception();
    }
    if (error) std::rethrow_exception(error);
  });
}

bool TfMain::RunAsBuild(const std::function<void()>& steps) {
  EnterBuildState();
  std::exception_ptr error;
  try {
    steps();
  } catch (...) {
    error = std::current_exception();
  }
  LeaveBuildState();
  const bool readFailed = !readFailure_.isEmpty();
  if (readFailed) {
    statusBeforeFailure_ = gStatusPanel->text();
    gStatusPanel->setText(readFailure_);
  }
  if (error) std::rethrow_exception(error);
  return !readFailed;
}

void TfMain::EnterBuildState(bool forImport) {
  SetScreenCursor(ScreenCursor::AppStart);
  building_ = true;
  captionBeforeBuild_ = windowTitle();
  // The focus goes back where it was at the end. On Build List it moves to
  // Stop for the build, so Space or Enter stops it and the focus never lands
  // on the selector.
  focusBeforeBuild_ = focusWidget();
  bBuild->setEnabled(false);
  bStop->setEnabled(true);
  if (focusBeforeBuild_ == bBuild) bStop->setFocus(Qt::OtherFocusReason);
  cChar->setEnabled(false);
  for (QWidget* w : {static_cast<QWidget*>(cFriends), static_cast<QWidget*>(cImport),
                     static_cast<QWidget*>(cIgnored)})
    w->setEnabled(false);
  for (QPushButton* b : {bImpF, bAddF, bEditF, bDelF, bImpG, bAddG, bEditG, bDelG, bExit})
    b->setEnabled(false);
  for (QAction* a : {Add1, Edit1, Remove1, Add2, Edit2, Remove2, Import1, Import2})
    a->setEnabled(false);
  // Saving or reloading under a running build would change what it adds to.
  saveCancelBefore_[0] = bSave->isEnabled();
  saveCancelBefore_[1] = bCancel->isEnabled();
  bSave->setEnabled(false);
  bCancel->setEnabled(false);
  if (forImport) {
    if (ImportListStale) cImport->Clear();
    ImportListStale = false;
  }
  // This build reads again: an earlier one's failed read is no longer news.
  if (!readFailure_.isEmpty() && gStatusPanel->text() == readFailure_)
    gStatusPanel->setText(statusBeforeFailure_);
  readFailure_.clear();
  g_lastBreath = std::chrono::steady_clock::now();
  g_flushChunk = kFirstFlushChunk;
}

void TfMain::LeaveBuildState() {
  pendingImports_.clear();
  SetApplicationTitle(tarn::kProductName);
  setWindowTitle(captionBeforeBuild_);
  StopRequested = false;
  SetListedCounter();
  bSave->setEnabled(saveCancelBefore_[0]);
  bCancel->setEnabled(saveCancelBefore_[1]);
  // Unsaved changes keep the selector locked; otherwise it is free again.
  cChar->setEnabled(!bCancel->isEnabled());
  cFriends->setEnabled(true);
  cIgnored->setEnabled(true);
  cImport->setEnabled(true);
  UpdateControls();
  bExit->setEnabled(true);
  bStop->setEnabled(false);
  bBuild->setEnabled(true);
  if (focusBeforeBuild_ && focusBeforeBuild_->isEnabled() && focusWidget() != focusBeforeBuild_)
    focusBeforeBuild_->setFocus(Qt::OtherFocusReason);
  SetScreenCursor(ScreenCursor::Default);
  building_ = false;
  if (closeAfterBuild_) {
    closeAfterBuild_ = false;
    QTimer::singleShot(0, this, &QWidget::close);
  }
}

void TfMain::ImportOtherFriends() {
  for (const std::string& entry : gamefiles::CharactersOfServer(Entries(), SelectedEntry()))
    AddListFileToImport(gamefiles::ListFileName(entry));
}

void TfMain::ImportOwnLists() { AddListFileToImport(SelectedListFileName()); }

void TfMain::ImportPlayersKnownToSelected() {
  const std::string selected = SelectedEntry();
  ImportKnownPlayers(selected);
  if (fBuild->xIncludeLog->isChecked()) ImportFromLog(selected);
}

void TfMain::ImportAllKnownPlayers() {
  const std::vector<std::string> characters =
      gamefiles::CharactersOfServer(Entries(), SelectedEntry());
  // The server's known-players file, read once for all its characters.
  const gamefiles::KnownPlayers known(
      platform::FindFile(GameDir, gamefiles::KnownPlayersFileName(SelectedEntry())));
  const int count = static_cast<int>(characters.size());
  pGraph->setMaximum(count);
  pGraph->setValue(0);
  pGraph->show();
  for (int i = 0; i < count; ++i) {
    if (StopRequested) break;
    ImportKnownPlayers(characters[i], &known);
    if (fBuild->xIncludeLog->isChecked()) ImportFromLog(characters[i]);
    pGraph->setValue(i + 1);
  }
  pGraph->hide();
  pGraph->setValue(0);
}

void TfMain::ImportKnownPlayers(const std::string& entry, const gamefiles::KnownPlayers* known) {
  const std::string fileName = gamefiles::KnownPlayersFileName(entry);
  Label9->setText("Reading " + FromFileName(fileName) + "...");
  Label9->show();
  // A character whose server is spelt in another case may name another file.
  const std::string path = platform::FindFile(GameDir, fileName);
  std::optional<gamefiles::KnownPlayers> own;
  if (!known || known->Path() != path) known = &own.emplace(path);
  // The entry is cut from file names; the file keys the character in the
  // game's code page.
  std::vector<std::string> names =
      known->PlayersKnownTo(ToCodePage(FromFileName(tarn::CharacterOfEntry(entry))));
  for (std::string& name : names) {
    if (!name.empty()) ImportName(std::move(name));
    if (std::chrono::steady_clock::now() - g_lastBreath >= kBreatheInterval) Breathe();
  }
  FlushAllPendingImports();
  Label9->hide();
}

void TfMain::ImportFromLog(const std::string& entry) {
  const std::string fileName = gamefiles::LogFileName(entry);
  const std::string path = platform::FindFile(GameDir, fileName);
  // The same pass keeps what the log's listings tell of each player.
  const platform::FileLook before = platform::LookAtFile(path);
  gamefiles::SightingsRequest sightings;
  // They are put together and stored after the names are out.
  sightings.later = true;
  const gamefiles::ScanResult result =
      ImportScanned(FromFileName(fileName), [&](const gamefiles::ScanCallbacks& callbacks) {
        gamefiles::ScanCallbacks withSightings = callbacks;
        if (KeepSightings) withSightings.sightings = &sightings;
        return gamefiles::ScanChatLog(path, withSightings);
      });
  if (result == gamefiles::ScanResult::Finished && before.exists && sightings.pending) {
    StoreLogSightings(entry, path, before, std::move(sightings.pending));
  }
}

gamefiles::ScanResult TfMain::ImportLogFile(const std::string& path, const QString& shownName) {
  return ImportScanned(shownName, [&](const gamefiles::ScanCallbacks& callbacks) {
    return gamefiles::ScanChatLog(path, callbacks);
  });
}

gamefiles::ScanResult TfMain::ImportTextFile(const std::string& path, const QString& shownName) {
  return ImportScanned(shownName, [&](const gamefiles::ScanCallbacks& callbacks) {
    return gamefiles::ScanNameTextFile(path, callbacks);
  });
}

gamefiles::ScanResult TfMain::ImportScanned(
    const QString& shownName,
    const std::function<gamefiles::ScanResult(const gamefiles::ScanCallbacks&)>& scan) {
  Label9->setText("Reading " + shownName + "...");
  Label9->show();
  gamefiles::ScanCallbacks callbacks;
  // Each batch is the names of the lines scanned since the window's last
  // turn, in file order.
  callbacks.onNames = [this](std::vector<std::string> names) {
    pendingImports_.insert(pendingImports_.end(), std::make_move_iterator(names.begin()),
                           std::make_move_iterator(names.end()));
  };
  callbacks.breathe = [this] { Breathe(); };
  callbacks.breatheEvery = kBreatheInterval;
  callbacks.stopRequested = &StopRequested;
  std::string readError;
  callbacks.readError = &readError;
  const gamefiles::ScanResult result = scan(callbacks);
  FlushAllPendingImports(StopEnds::Scan);
  Label9->hide();
  if (result == gamefiles::ScanResult::ReadFailed && readFailure_.isEmpty()) {
    // The names read before the failure stay, and the build ends there as
    // a stop ends it, saying why: the import list is known to be partial.
    readFailure_ = " Could not read " + shownName + " to its end: " + FromFileName(readError);
    StopRequested = true;
  }
  return result;
}

void TfMain::ImportName(std::string name) { pendingImports_.push_back(std::move(name)); }

void TfMain::FlushPendingImports() {
  if (pendingImports_.empty()) return;
  // The oldest names first: a name found twice in other letter cases keeps
  // the form found first.
  const size_t count = std::min(pendingImports_.size(), g_flushChunk);
  std::vector<std::string> names(std::make_move_iterator(pendingImports_.begin()),
                                 std::make_move_iterator(pendingImports_.begin() + count));
  pendingImports_.erase(pendingImports_.begin(), pendingImports_.begin() + count);
  const auto start = std::chrono::steady_clock::now();
  cImport->AddMany(std::move(names));
  const auto took = std::chrono::steady_clock::now() - start;
  if (took < kFlushFast && count == g_flushChunk)
    g_flushChunk = std::min(2 * g_flushChunk, kMaxFlushChunk);
  else if (took > kFlushSlow)
    g_flushChunk = std::max(g_flushChunk / 2, kMinFlushChunk);
}

void TfMain::FlushAllPendingImports(StopEnds stop) {
  while (!pendingImports_.empty()) {
    // The scan finds names faster than a large list takes them in. A stop
    // keeps those already listed, the names of the file's first lines up to
    // some line, as a stop at that line would, and ends the build at once.
    if (stop == StopEnds::Scan && StopRequested) {
      pendingImports_.clear();
      break;
    }
    if (pendingImports_.size() > g_flushChunk)
      Breathe();
    else
      FlushPendingImports();
  }
}

void TfMain::Breathe() {
  FlushPendingImports();
  SetListedCounter();
  ShowBuildTitle();
  QApplication::processEvents(QEventLoop::AllEvents);
  g_lastBreath = std::chrono::steady_clock::now();
}

// ---------------------------------------------------------------- player info

void TfMain::ShowPlayerInfo(const std::string& player) {
  fInfo->InfoFile = platform::FindFile(
      GameDir, gamefiles::KnownPlayersFileName(SelectedEntry()));
  fInfo->PlayerName = player;
  UpdateSightings();
  fInfo->Seen = SeenOf(player);
  fInfo->exec();
  fInfo->Seen = nullptr;
}

void TfMain::cFriendsDblClick() {
  if (cFriends->ItemIndex() >= 0) ShowPlayerInfo(cFriends->Item(cFriends->ItemIndex()));
}

void TfMain::cIgnoredDblClick() {
  if (cIgnored->ItemIndex() >= 0) ShowPlayerInfo(cIgnored->Item(cIgnored->ItemIndex()));
}

void TfMain::cImportDblClick() {
  const QModelIndex current = cImport->currentIndex();
  if (cImport->SelCount() == 1 && current.isValid())
    ShowPlayerInfo(cImport->Item(cImport->IndexAt(current.row())));
}
