// Who the chat logs' who-listings showed, and when: kept in the sightings
// store per server, read on from where each log's last reading stopped, and
// shown in the lists' tooltips, the player info dialog and the selection of
// names not seen for a while.
#include <QAction>
#include <QApplication>
#include <QDate>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

#include <chrono>

#include "gamefiles/filenames.h"
#include "gamefiles/listrules.h"
#include "gamefiles/sightingline.h"
#include "gamefiles/sightingstore.h"
#include "gamefiles/sightingupdate.h"
#include "gamefiles/sightingwriter.h"
#include "platform/filelook.h"
#include "platform/files.h"
#include "tarnlib/entries.h"
#include "ui/namelistbox.h"
#include "ui/pvmain.h"
#include "ui/guard.h"
#include "ui/pvsince.h"
#include "ui/seentext.h"
#include "ui/text.h"

namespace {

constexpr auto kBreatheInterval = std::chrono::milliseconds(15);

}  // namespace

void TfMain::ConnectSightings() {
  const QKeySequence key(Qt::CTRL | Qt::SHIFT | Qt::Key_L);
  const struct {
    QAction*& item;
    QMenu* menu;
    NameListBox* list;
  } items[] = {{SelectUnseen1, PopupMenu1, cFriends}, {SelectUnseen2, PopupMenu2, cIgnored}};
  for (const auto& i : items) {
    QAction* const item = i.item = i.menu->addAction("Select Names Not Seen &Since...");
    NameListBox* const list = i.list;
    item->setShortcut(key);
    connect(item, &QAction::triggered, this, [this, list] { Guarded([&] { SelectNotSeenSince(list); }); });
    connect(i.menu, &QMenu::aboutToShow, this, [this, item, list] {
      item->setEnabled(!Building() && !SelectedEntry().empty() && list->Count() > 0);
    });
  }
  // The key acts on the list that has the focus, the friends list else.
  auto* shortcut = new QShortcut(key, this);
  connect(shortcut, &QShortcut::activated, this, [this] {
    if (Building()) return;
    Guarded([&] { SelectNotSeenSince(cIgnored->hasFocus() ? cIgnored : cFriends); });
  });
  for (NameListBox* list : {cFriends, cIgnored, cImport}) {
    list->SetToolTips([this](const std::string& name) { return LastSeenText(SeenOf(name), false); });
  }
}

std::string TfMain::SelectedServer() const {
  const std::string entry = SelectedEntry();
  return entry.empty() ? std::string() : tarn::ServerOfEntry(entry);
}

gamefiles::SightingStore* TfMain::OpenSightings() {
  if (!sightingStoreOpened_) {
    sightingStoreOpened_ = true;
    const std::string path = gamefiles::SightingStore::DefaultPath();
    if (path.empty()) return nullptr;
    gamefiles::SightingStore::OpenResult opened = gamefiles::SightingStore::Open(path);
    sightingStore_ = std::move(opened.store);
    if (!opened.note.empty()) SayStoreProblem(opened.note);
  }
  return sightingStore_.get();
}

gamefiles::SightingStore* TfMain::Sightings() {
  FinishStoring();
  return OpenSightings();
}

void TfMain::FinishStoring() {
  if (!sightingWriter_) return;
  for (const std::string& problem : sightingWriter_->Wait()) SayStoreProblem(problem);
}

// Says what the writer met once it is done, without waiting for it.
void TfMain::WatchStoring() {
  if (watchingWriter_) return;
  watchingWriter_ = true;
  QTimer::singleShot(50, this, [this] {
    watchingWriter_ = false;
    if (!sightingWriter_) return;
    if (sightingWriter_->Idle()) {
      FinishStoring();
    } else {
      WatchStoring();
    }
  });
}

void TfMain::SayStoreProblem(const std::string& words) {
  gStatusPanel->setText(" " + QString::fromStdString(words));
}

void TfMain::LoadSeenPlayers() {
  const std::string server = SelectedServer();
  seenServer_ = server;
  seenLoaded_ = true;
  gamefiles::SightingStore* store = server.empty() ? nullptr : Sightings();
  if (!store) {
    seen_.Clear();
    return;
  }
  try {
    seen_.Assign(store->PlayersOf(server));
  } catch (const gamefiles::SightingStoreError& e) {
    seen_.Clear();
    SayStoreProblem(e.what());
  }
  const std::string note = store->TakeNote();
  if (!note.empty()) SayStoreProblem(note);
}

const gamefiles::PlayerSeen* TfMain::SeenOf(const std::string& name) {
  if (!seenLoaded_ || seenServer_ != SelectedServer()) LoadSeenPlayers();
  return seen_.Find(name);
}

bool TfMain::UpdateSightings() {
  const std::string server = SelectedServer();
  gamefiles::SightingStore* store = server.empty() ? nullptr : Sightings();
  if (!store) return true;
  std::vector<gamefiles::CharacterLog> logs;
  for (const std::string& entry : gamefiles::CharactersOfServer(Entries(), SelectedEntry())) {
    logs.push_back({tarn::CharacterOfEntry(entry),
                    platform::FindFile(GameDir, gamefiles::LogFileName(entry))});
  }
  // The window answers while the logs are read, as in a build; the state
  // is entered only once a log has something to read.
  bool entered = false;
  gamefiles::ScanCallbacks callbacks;
  // The window's turns, without a build's counter and caption: no name
  // joins the import list.
  callbacks.breathe = [] { QApplication::processEvents(QEventLoop::AllEvents); };
  callbacks.breatheEvery = kBreatheInterval;
  callbacks.stopRequested = &StopRequested;
  gamefiles::UpdateEnd end = gamefiles::UpdateEnd::Done;
  const auto leave = [&] {
    if (!entered) return;
    Label9->hide();
    LeaveBuildState();
  };
  try {
    end = gamefiles::UpdateSightings(*store, server, logs, callbacks, [&](const std::string& path) {
      if (!entered) {
        entered = true;
        EnterBuildState(false);
      }
      Label9->setText("Reading " + FromFileName(path.substr(path.find_last_of("/\\") + 1)) +
                      "...");
      Label9->show();
    });
  } catch (const gamefiles::SightingStoreError& e) {
    SayStoreProblem(e.what());
  } catch (...) {
    // The window leaves the reading state whatever ends the reading.
    leave();
    throw;
  }
  leave();
  // The players are read again only when a log gave something new.
  if (entered || !seenLoaded_ || seenServer_ != server) LoadSeenPlayers();
  return end == gamefiles::UpdateEnd::Done;
}

void TfMain::StoreLogSightings(const std::string& entry, const std::string& path,
                               const platform::FileLook& before,
                               std::shared_ptr<gamefiles::PendingSightings> found) {
  const std::string server = tarn::ServerOfEntry(entry);
  gamefiles::SightingStore* store = server.empty() ? nullptr : OpenSightings();
  if (!store) return;
  if (!sightingWriter_) sightingWriter_ = std::make_unique<gamefiles::SightingWriter>(*store);
  sightingWriter_->Add(server, {tarn::CharacterOfEntry(entry), path}, before, std::move(found));
  WatchStoring();
  if (server == seenServer_) seenLoaded_ = false;
}

void TfMain::SelectNotSeenSince(NameListBox* list) {
  if (SelectedEntry().empty() || list->Count() == 0) return;
  TfSince dialog(this, QDate::currentDate());
  if (dialog.exec() != QDialog::Accepted) return;
  const QDate since = dialog.Since();
  if (!UpdateSightings()) return;  // stopped: the question is not answered
  SelectNotSeenSince(list, gamefiles::TimeOfDate(since.year(), since.month(), since.day()));
}

void TfMain::SelectNotSeenSince(NameListBox* list, gamefiles::LogTime since) {
  if (!seenLoaded_ || seenServer_ != SelectedServer()) LoadSeenPlayers();
  std::vector<std::string> names;
  names.reserve(static_cast<size_t>(list->Count()));
  for (int i = 0; i < list->Count(); ++i) names.push_back(list->Item(i));
  const std::vector<int> stale = seen_.NotSeenSince(names, since);
  list->SelectAsUser(stale);
  list->setFocus(Qt::OtherFocusReason);
  gStatusPanel->setText(" " + QString::number(stale.size()) + " of " +
                        QString::number(names.size()) + " not seen since " +
                        QString::fromStdString(gamefiles::DateText(since)));
}
