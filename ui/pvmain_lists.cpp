// The character selector, the list files and the list commands of the main
// window.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "gamefiles/filenames.h"
#include "gamefiles/listfile.h"
#include "gamefiles/listrules.h"
#include "platform/files.h"
#include "tarnlib/entries.h"
#include "tarnlib/messages.h"
#include "tarnlib/servernames.h"
#include "tarnlib/settings.h"
#include "ui/cursor.h"
#include "ui/modal.h"
#include "ui/namelistbox.h"
#include "ui/pvbuild.h"
#include "ui/pvedit.h"
#include "ui/pvmain.h"
#include "ui/text.h"

using gamefiles::FitsListFile;
using gamefiles::MaxListEntries;

// ---------------------------------------------------------------- entries

std::string TfMain::SelectedEntry() const {
  // An index of -1 means that nothing is selected, and the empty string returned for it is what
  // callers test before they touch a list or file. The entry comes from the item's data, not its
  // text, because FillCharacterList stores the raw bytes there and shows a converted name.
  int i = cChar->currentIndex();
  if (i < 0) return std::string();
  return cChar->itemData(i).toByteArray().toStdString();
}

std::string TfMain::SelectedListFileName() const {
  return gamefiles::ListFileName(SelectedEntry());
}

std::vector<std::string> TfMain::Entries() const {
  std::vector<std::string> entries;
  entries.reserve(static_cast<size_t>(cChar->count()));
  for (int i = 0; i < cChar->count(); ++i)
    entries.push_back(cChar->itemData(i).toByteArray().toStdString());
  return entries;
}

void TfMain::FillCharacterList() {
  const std::vector<std::string> entries = gamefiles::SelectorEntries(
      platform::ListFiles(GameDir + gamefiles::kUiFilePattern));
  {
    // The selector's signals are held back while it is emptied and refilled, since clear, addItem
    // and setCurrentIndex would each announce a changed selection. The block ends with the braces,
    // and cCharChange is then called once by hand for the final selection.
    QSignalBlocker block(cChar);
    cChar->clear();
    for (const std::string& entry : entries)
      cChar->addItem(FromFileName(entry), QByteArray::fromStdString(entry));
    cChar->setCurrentIndex(gamefiles::StartSelection(entries, SavedEntry));
  }
  cCharChange();
  cChar->update();
}

// ---------------------------------------------------------------- list files

void TfMain::SetListedCounter() {
  // With 40 names of which a filter leaves 3, the label reads "3 of 40 listed"; without a filter
  // it reads "40 listed".
  if (cImport->Filtered()) {
    Label7->setText(QString("%1 of %2 listed").arg(cImport->ShownCount()).arg(cImport->Count()));
  } else {
    Label7->setText(QString::number(cImport->Count()) + " listed");
  }
}

// Adds to what the lists already hold and clears nothing, so a server load can call it once per
// character and end with the union. The callers empty the lists, loaded_, wholeReads_ and the two
// problem lists first.
void TfMain::LoadCharacterLists(const std::string& entry) {
  if (entry.empty()) return;
  const std::string fileName = gamefiles::ListFileName(entry);
  const gamefiles::ListFileState file = gamefiles::ReadListFileState(GameDir, fileName);
  // What the file held, for telling at Save whether it changed meanwhile.
  loaded_[fileName] = gamefiles::LoadedFrom(file);
  gamefiles::NoteWholeRead(wholeReads_, file);
  // A file that could not be read is no empty lists, and one caught or left
  // part-way gives the names of its whole lines only: the status line says
  // so, and its lists load once it can be read whole.
  if (file.exists() && !file.readable())
    unreadableAtLoad_.push_back(file);
  else if (file.exists() && !file.whole)
    damagedAtLoad_.push_back(file.name);
  // An unreadable file gives slots without names, which the loop below passes over, so nothing is
  // added for it.
  const std::vector<gamefiles::ListSlot> fileSlots =
      file.readable() ? gamefiles::ParseListFile(std::string(gamefiles::WholeLines(file.file.bytes)))
                      : std::vector<gamefiles::ListSlot>(gamefiles::MaxListEntries);
  std::vector<std::string> friends, ignored, imports;
  for (const gamefiles::ListSlot& slot : fileSlots) {
    // A stop request ends the collecting, but the names gathered up to then are still added below.
    if (StopRequested) break;
    if (!slot.friendName.empty()) {
      friends.push_back(slot.friendName);
      imports.push_back(slot.friendName);
    }
    if (!slot.ignoredName.empty()) {
      ignored.push_back(slot.ignoredName);
      imports.push_back(slot.ignoredName);
    }
  }
  // One merge per list: the first form of a name read wins, as added one by one.
  cFriends->AddMany(std::move(friends));
  cIgnored->AddMany(std::move(ignored));
  cImport->AddMany(std::move(imports));
  SetListedCounter();
}

// Feeds the import list only: nothing is noted in loaded_, so the file becomes no part of what
// Save merges against or what is watched. The listed counter is not refreshed here either.
void TfMain::AddListFileToImport(const std::string& fileName) {
  std::vector<std::string> names;
  for (const gamefiles::ListSlot& slot :
       gamefiles::ReadListFile(platform::FindFile(GameDir, fileName))) {
    if (!slot.friendName.empty()) names.push_back(slot.friendName);
    if (!slot.ignoredName.empty()) names.push_back(slot.ignoredName);
  }
  cImport->AddMany(std::move(names));
}

// ---------------------------------------------------------------- loading

void TfMain::cCharChange() {
  const std::string e = SelectedEntry();
  // Must come before CurrentEntry is overwritten, as it compares the old entry with the new one.
  // The import list survives a switch between characters of one server; after a change of server
  // the load that follows clears it and resets the flag.
  if (!tarn::SameServer(CurrentEntry, e)) ImportListStale = true;
  CurrentEntry = e;
  RebuildHints();
  const bool server = tarn::IsServerEntry(e);
  // A single character has nothing to save until an edit calls EnterUnsavedState, while a server's
  // lists can be saved as soon as they are loaded.
  bSave->setEnabled(server);
  fBuild->xFriends->setEnabled(!server);
  fBuild->xPlayers->setEnabled(!server);
  if (server)
    LoadServerCharacters();
  else
    LoadSelectedCharacter();
  // SavedEntry moves on only if the write succeeds; FillCharacterList uses it to choose the entry
  // to start with.
  if (tarn::WriteCharacter(e)) SavedEntry = e;
}

void TfMain::LoadSelectedCharacter() {
  SetScreenCursor(ScreenCursor::AppStart);
  cFriends->Clear();
  cIgnored->Clear();
  if (ImportListStale) cImport->Clear();
  ImportListStale = false;
  // The steps of the lists shown before mean nothing to the new ones.
  StartHistory();
  loaded_.clear();
  wholeReads_.clear();
  unreadableAtLoad_.clear();
  damagedAtLoad_.clear();
  LoadCharacterLists(SelectedEntry());
  ShowFileProblems(unreadableAtLoad_, damagedAtLoad_, true);
  // Has to follow the load, because the paths to watch are taken from the keys of loaded_.
  WatchShownFiles();
  UpdateControls();
  // Marked again after UpdateControls because it also remembers whether Save is enabled now, and
  // that is what undoing back to this point restores.
  MarkHistoryClean();
}

void TfMain::LoadServerCharacters() {
  for (const ListCommands* c : {&friends_, &ignored_})
    c->counter->setText(QString("0 ") + c->counterNoun);
  Label7->setText("0 listed");
  Label8->setText("0 selected");
  DisableListControls();
  cFriends->Clear();
  cIgnored->Clear();
  if (ImportListStale) cImport->Clear();
  ImportListStale = false;
  // The steps of the lists shown before mean nothing to the new ones.
  StartHistory();
  loaded_.clear();
  wholeReads_.clear();
  unreadableAtLoad_.clear();
  damagedAtLoad_.clear();
  // Every character's file goes into the same two lists, so a name found in several files is shown
  // once, in the first form read.
  for (const std::string& entry : gamefiles::CharactersOfServer(Entries(), SelectedEntry()))
    LoadCharacterLists(entry);
  ShowFileProblems(unreadableAtLoad_, damagedAtLoad_, true);
  WatchShownFiles();
  // Save is offered without any edit, but not when either merged list is longer than one file can
  // hold. This precedes MarkHistoryClean so that the clean state remembers it.
  if (FitsListFile(cFriends->Count()) && FitsListFile(cIgnored->Count()))
    bSave->setEnabled(true);
  UpdateControls();
  MarkHistoryClean();
}

// ---------------------------------------------------------------- commands

bool TfMain::HasUnsavedChanges() const { return bCancel->isEnabled(); }

// The Cancel button is itself the flag that HasUnsavedChanges reads. Save is enabled before
// UpdateControls so that the latter can still refuse lists over the limit, and the selector is
// locked so that no other entry can be loaded over the edits.
void TfMain::EnterUnsavedState() {
  bSave->setEnabled(true);
  UpdateControls();
  cChar->setEnabled(false);
  bCancel->setEnabled(true);
}

void TfMain::AddName(ListCommands& c) {
  NameListBox* list = c.list;
  // The count is tested with the new name included, so a full list does not even open the dialog.
  if (!FitsListFile(list->Count() + 1) || SelectedEntry().empty()) return;
  fEdit->setWindowTitle(c.addCaption);
  fEdit->Label2->setText(c.nameLabel);
  fEdit->eName->setText(QString());
  fEdit->EditIndex = -1;
  fEdit->DuplicateMessage = c.duplicate;
  fEdit->TargetList = list;
  // Called directly because setting a line edit to the text it already has emits no change signal,
  // and last because the fields above must describe this list first.
  fEdit->eNameChange();
  if (fEdit->exec() != QDialog::Accepted) return;
  RecordListEdit("Add", [&] { list->Add(fEdit->Name()); });
  EnterUnsavedState();
}

void TfMain::EditName(ListCommands& c) {
  NameListBox* list = c.list;
  // The row is read before the dialog opens and used after it closes. It still fits then, because
  // ListFilesChanged puts off a reload while a modal dialog is open.
  const int index = list->ItemIndex();
  if (index < 0) return;
  fEdit->setWindowTitle(c.editCaption);
  fEdit->Label2->setText(c.nameLabel);
  fEdit->eName->setText(FromCodePage(list->Item(index)));
  fEdit->EditIndex = index;
  fEdit->DuplicateMessage = c.duplicate;
  fEdit->TargetList = list;
  fEdit->eNameChange();
  if (fEdit->exec() != QDialog::Accepted) return;
  RecordListEdit("Edit", [&] { list->Replace(index, fEdit->Name()); });
  list->SetItemIndex(index);
  EnterUnsavedState();
}

void TfMain::RemoveName(ListCommands& c) {
  NameListBox* list = c.list;
  // Every selected name goes, in one step: a selection of names not seen
  // for a year is removed at once.
  const std::vector<int> indexes = list->SelectedIndexes();
  if (indexes.empty()) return;
  // A removed name stays on offer in the import list.
  bool offered = false;
  // The names are read before anything is deleted, while the indexes still match the rows.
  for (const int index : indexes) {
    const std::string& name = list->Item(index);
    if (!name.empty() && !cImport->Names().Contains(name)) {
      // This happens outside RecordListEdit, so undoing the removal brings the name back to its
      // list but does not take it out of the import list.
      cImport->Add(name);
      offered = true;
    }
  }
  if (offered) SetListedCounter();
  RecordListEdit("Remove", [&] {
    // Deletes from the back, which relies on ascending indexes: with rows 2 and 5 selected, 5 goes
    // first and 2 stays valid, whereas deleting 2 first would move the other name to row 4.
    for (auto i = indexes.rbegin(); i != indexes.rend(); ++i) list->Delete(*i);
  });
  list->SetItemIndex(gamefiles::SelectionAfterRemoval(indexes.front(), list->Count()));
  EnterUnsavedState();
}

void TfMain::ImportNames(ListCommands& c, const char* what) {
  NameListBox* list = c.list;
  if (SelectedEntry().empty()) return;
  // The names selected among those shown: a filter's hidden ones stay.
  const std::vector<int> picked = cImport->SelectedIndexes();
  // However many names are picked, they make one history step, labelled with the text in what.
  // ImportPicked gets the names already in the list and the limit, and its result says what to add
  // and what to warn of.
  RecordListEdit(what, [&] {
    AddImported(c, gamefiles::ImportPicked(list->Names(), cImport->Names(), picked, MaxListEntries));
  });
  cImport->ClearSelection();
  Label8->setText(QString::number(cImport->SelCount()) + " selected");
  EnterUnsavedState();
}

// What an import takes into the list, with its warnings; pasted and dropped
// names come this way too.
void TfMain::AddImported(ListCommands& c, const gamefiles::ImportResult& result) {
  for (const std::string& name : result.added) c.list->Add(name);
  if (result.limitReached) tarn::ShowWarning(c.limitWarning);
  // A single duplicate is named in the warning; from two on, one general text covers them. The
  // limit warning is separate, so both can appear for one import.
  if (result.duplicates > 1)
    tarn::ShowWarning(c.severalDuplicates);
  else if (result.duplicates == 1)
    tarn::ShowWarning(ToFileName(FromCodePage(result.lastDuplicate)) + c.duplicate);
}

// The friends and ignored buttons share the same commands; the list, captions and warnings that
// differ are in the ListCommands passed.
void TfMain::bAddFClick() { AddName(friends_); }
void TfMain::bAddGClick() { AddName(ignored_); }
void TfMain::bEditFClick() { EditName(friends_); }
void TfMain::bEditGClick() { EditName(ignored_); }
void TfMain::bDelFClick() { RemoveName(friends_); }
void TfMain::bDelGClick() { RemoveName(ignored_); }
void TfMain::bImpFClick() { ImportNames(friends_); }
void TfMain::bImpGClick() { ImportNames(ignored_); }

// ---------------------------------------------------------------- cancel

void TfMain::bCancelClick() {
  // Cancel reads the files again instead of undoing step by step, so it also picks up what was
  // written to them meanwhile, and the history starts afresh.
  if (tarn::IsServerEntry(SelectedEntry()))
    LoadServerCharacters();
  else
    LoadSelectedCharacter();
  cChar->setEnabled(true);
  bSave->setEnabled(false);
  bCancel->setEnabled(false);
  // The load has already marked the history clean, for a server possibly with Save enabled.
  // Marking it again after Save is disabled makes a later undo to this point leave Save disabled
  // too.
  MarkHistoryClean();
}
