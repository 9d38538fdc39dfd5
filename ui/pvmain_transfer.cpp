// Names in and out of the main window's three lists: Copy, Paste, drags and
// drops, and files dropped on the import list. The lists turn keys, the
// clipboard and drops into names and files (ui/namelistbox, ui/listtransfer);
// here they meet the rules the lists already have: the friends and ignored
// lists take them as Import does, the import list as a build does.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMimeData>

#include <numeric>

#include "gamefiles/chatlog.h"
#include "gamefiles/listfile.h"
#include "gamefiles/listrules.h"
#include "gamefiles/namelist.h"
#include "ui/guard.h"
#include "ui/listtransfer.h"
#include "ui/menuitems.h"
#include "ui/namelistbox.h"
#include "ui/pvmain.h"
#include "ui/text.h"

using gamefiles::MaxListEntries;

namespace {

bool ClipboardHasText() {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  return data && data->hasText() && !data->text().isEmpty();
}

// The status line after a drop of files: what they added, and which gave
// nothing and why.
QString DropReport(int added, int read, const QStringList& refused) {
  QString report;
  if (read > 0)
    report = QString(" %1 new %2 from the dropped %3")
                 .arg(added)
                 .arg(added == 1 ? "name" : "names")
                 .arg(read == 1 ? "file" : "files");
  if (!refused.isEmpty())
    report += (read > 0 ? "; nothing added from " : " Nothing added from ") + refused.join(", ");
  return report;
}

}  // namespace

bool TfMain::MayReceiveNames() const { return !building_ && !SelectedEntry().empty(); }

void TfMain::ConnectNameTransfers() {
  Copy1 = MakeItem(PopupMenu1, "&Copy", {QKeySequence::Copy});
  Paste1 = MakeItem(PopupMenu1, "&Paste names", {QKeySequence::Paste});
  Copy2 = MakeItem(PopupMenu2, "&Copy", {QKeySequence::Copy});
  Paste2 = MakeItem(PopupMenu2, "&Paste names", {QKeySequence::Paste});
  Copy3 = MakeItem(PopupMenu3, "&Copy", {QKeySequence::Copy});
  Paste3 = MakeItem(PopupMenu3, "P&aste names", {QKeySequence::Paste});
  InsertAfter(PopupMenu1, Remove1, {Copy1, Paste1});
  InsertAfter(PopupMenu2, Remove2, {Copy2, Paste2});
  InsertAfter(PopupMenu3, Import2, {Copy3, Paste3});

  const struct {
    NameListBox* list;
    QMenu* menu;
    QAction* copy;
    QAction* paste;
  } lists[] = {{cFriends, PopupMenu1, Copy1, Paste1},
               {cIgnored, PopupMenu2, Copy2, Paste2},
               {cImport, PopupMenu3, Copy3, Paste3}};
  for (const auto& l : lists) {
    l.list->SetReceiving([this] { return MayReceiveNames(); }, l.list == cImport);
    NameListBox* list = l.list;
    connect(l.copy, &QAction::triggered, this, [list] { Guarded([list] { list->CopySelected(); }); });
    connect(l.paste, &QAction::triggered, this,
            [list] { Guarded([list] { list->PasteClipboard(); }); });
    connect(l.menu, &QMenu::aboutToShow, this, [this, l] {
      l.copy->setEnabled(l.list->SelCount() > 0);
      l.paste->setEnabled(MayReceiveNames() && ClipboardHasText());
    });
  }

  connect(cFriends, &NameListBox::namesArrived, this,
          [this](const std::vector<std::string>& names, NameListBox* from, bool dropped) {
            Guarded([&] { PasteNames(friends_, names, from, dropped); });
          });
  connect(cIgnored, &NameListBox::namesArrived, this,
          [this](const std::vector<std::string>& names, NameListBox* from, bool dropped) {
            Guarded([&] { PasteNames(ignored_, names, from, dropped); });
          });
  connect(cImport, &NameListBox::namesArrived, this,
          [this](const std::vector<std::string>& names) {
            Guarded([&] { AddNamesToImport(names); });
          });
  connect(cImport, &NameListBox::filesArrived, this,
          [this](const QStringList& paths) { Guarded([&] { ImportDroppedFiles(paths); }); });
}

void TfMain::PasteNames(ListCommands& c, const std::vector<std::string>& names,
                        NameListBox* from, bool dropped) {
  if (!MayReceiveNames() || names.empty()) return;
  const char* what = dropped ? "Drop" : "Paste";
  // Names dragged from the import list are its selection: the drop is that
  // list's Import.
  if (from == cImport && cImport->SelCount() > 0) {
    ImportNames(c, what);
    return;
  }
  // Otherwise the names stand in for a selected import list of their own.
  gamefiles::NameList pasted;
  pasted.AddMany(names);
  std::vector<int> all(static_cast<size_t>(pasted.Count()));
  std::iota(all.begin(), all.end(), 0);
  RecordListEdit(what, [&] {
    AddImported(c, gamefiles::ImportPicked(c.list->Names(), pasted, all, MaxListEntries));
  });
  EnterUnsavedState();
}

void TfMain::AddNamesToImport(const std::vector<std::string>& names) {
  if (!MayReceiveNames() || names.empty()) return;
  RunAsBuild([&] {
    for (const std::string& name : names) ImportName(name);
    FlushAllPendingImports();
  });
}

void TfMain::ImportDroppedFiles(const QStringList& paths) {
  if (!MayReceiveNames() || paths.isEmpty()) return;
  int added = 0, read = 0;
  QStringList refused;
  const bool readFailed = !RunAsBuild([&] {
    const int before = cImport->Count();
    for (const QString& path : paths) {
      // A stop, or a read that fails, during a scan ends the whole drop, as
      // it ends a build.
      if (StopRequested) break;
      DroppedFile file = ReadDroppedFile(path);
      if (file.kind == DroppedFile::Kind::ChatLog || file.kind == DroppedFile::Kind::Text) {
        const gamefiles::ScanResult result =
            file.kind == DroppedFile::Kind::ChatLog ? ImportLogFile(ToFileName(path), file.name)
                                                    : ImportTextFile(ToFileName(path), file.name);
        const QString refusal = ScanRefusal(result);
        if (refusal.isEmpty())
          ++read;
        else
          refused << file.name + " (" + refusal + ")";
      } else if (file.kind == DroppedFile::Kind::Names) {
        Label9->setText("Reading " + file.name + "...");
        Label9->show();
        for (std::string& name : file.names) ImportName(std::move(name));
        FlushAllPendingImports();
        Label9->hide();
        ++read;
      } else {
        refused << file.name + " (" + file.refusal + ")";
      }
    }
    added = cImport->Count() - before;
  });
  // A failed read has the status line to itself.
  if (!readFailed) gStatusPanel->setText(DropReport(added, read, refused));
}
