// The history of the friends and ignored lists: every change since the entry
// was loaded or saved can be taken back (Ctrl+Z) and made again (Ctrl+Y,
// Ctrl+Shift+Z), in the order made, across both lists. Going back to the
// lists as loaded or saved makes the window clean again.
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QUndoStack>

#include "gamefiles/listchange.h"
#include "ui/guard.h"
#include "ui/listhistory.h"
#include "ui/menuitems.h"
#include "ui/namelistbox.h"
#include "ui/pvmain.h"

namespace {

const QList<QKeySequence> kUndoKeys{QKeySequence(Qt::CTRL | Qt::Key_Z)};
const QList<QKeySequence> kRedoKeys{QKeySequence(Qt::CTRL | Qt::Key_Y),
                                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)};

}  // namespace

void TfMain::ConnectHistory() {
  history_ = new QUndoStack(this);
  Undo1 = MakeItem(PopupMenu1, "&Undo", kUndoKeys);
  Redo1 = MakeItem(PopupMenu1, "Red&o", kRedoKeys);
  Undo2 = MakeItem(PopupMenu2, "&Undo", kUndoKeys);
  Redo2 = MakeItem(PopupMenu2, "Red&o", kRedoKeys);
  InsertAfter(PopupMenu1, Paste1, {Undo1, Redo1});
  InsertAfter(PopupMenu2, Paste2, {Undo2, Redo2});
  for (QAction* item : {Undo1, Undo2})
    connect(item, &QAction::triggered, this, [this] { Guarded([this] { UndoListEdit(); }); });
  for (QAction* item : {Redo1, Redo2})
    connect(item, &QAction::triggered, this, [this] { Guarded([this] { RedoListEdit(); }); });
  for (QMenu* menu : {PopupMenu1, PopupMenu2})
    connect(menu, &QMenu::aboutToShow, this, [this] { UpdateHistoryItems(); });
  connect(history_, &QUndoStack::indexChanged, this, [this] { UpdateHistoryItems(); });
  UpdateHistoryItems();

  // The window's keys, wherever the focus is in it; a text box keeps them
  // for its own text.
  for (const QKeySequence& key : kUndoKeys)
    connect(new QShortcut(key, this), &QShortcut::activated, this,
            [this] { Guarded([this] { UndoListEdit(); }); });
  for (const QKeySequence& key : kRedoKeys)
    connect(new QShortcut(key, this), &QShortcut::activated, this,
            [this] { Guarded([this] { RedoListEdit(); }); });
}

bool TfMain::HistoryAllowed() const {
  // Not while a build, a save or a server load holds the lists.
  return !building_ && !saving_ && bExit->isEnabled() && !SelectedEntry().empty();
}

void TfMain::UpdateHistoryItems() {
  const bool allowed = HistoryAllowed();
  const QString undo = history_->undoText(), redo = history_->redoText();
  for (QAction* item : {Undo1, Undo2}) {
    item->setText(history_->canUndo() ? "&Undo " + undo : QString("&Undo"));
    item->setEnabled(allowed && history_->canUndo());
  }
  for (QAction* item : {Redo1, Redo2}) {
    item->setText(history_->canRedo() ? "Red&o " + redo : QString("Red&o"));
    item->setEnabled(allowed && history_->canRedo());
  }
}

void TfMain::RecordListEdit(const char* what, const std::function<void()>& edit,
                            Unchanged unchanged) {
  // The lists write down what they do: no copy of them is made.
  gamefiles::ListChange friends, ignored;
  cFriends->RecordInto(&friends);
  cIgnored->RecordInto(&ignored);
  // What was changed before a failure is a step too, so the history always
  // matches the lists.
  const auto record = [&] {
    cFriends->RecordInto(nullptr);
    cIgnored->RecordInto(nullptr);
    if (unchanged == Unchanged::NoStep && friends.Empty() && ignored.Empty()) return;
    history_->push(new ListsStep(what, {{cFriends, std::move(friends)},
                                        {cIgnored, std::move(ignored)}}));
  };
  try {
    edit();
  } catch (...) {
    record();
    throw;
  }
  record();
}

void TfMain::StartHistory() {
  history_->clear();
  MarkHistoryClean();
}

void TfMain::MarkHistoryClean() {
  history_->setClean();
  cleanSaveEnabled_ = bSave->isEnabled();
}

void TfMain::ForgetCleanState() { history_->resetClean(); }

void TfMain::UndoListEdit() { StepHistory(false); }
void TfMain::RedoListEdit() { StepHistory(true); }

void TfMain::StepHistory(bool redo) {
  if (!HistoryAllowed() || !(redo ? history_->canRedo() : history_->canUndo())) return;
  if (redo)
    history_->redo();
  else
    history_->undo();
  if (history_->isClean())
    LeaveUnsavedState();
  else
    EnterUnsavedState();
}

void TfMain::LeaveUnsavedState() {
  bSave->setEnabled(cleanSaveEnabled_);
  UpdateControls();  // Save refuses lists over the limit
  cChar->setEnabled(true);
  bCancel->setEnabled(false);
}
