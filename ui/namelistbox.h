#pragma once
// A list control showing a name list. The names live in its model and
// nowhere else; the rules (order, uniqueness) are gamefiles::NameList's.
// Its selected names go out as text (Copy, a drag); names and files come in
// by Paste and drops, which it hands to the window as signals. A filter may
// narrow the names shown (gamefiles::NameFilter); the list's own indexes
// always count every name, shown or not.
#include <QAbstractListModel>
#include <QListView>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gamefiles/namefilter.h"
#include "gamefiles/namelist.h"

class QTimer;

class NameListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  using QAbstractListModel::QAbstractListModel;

  // Rows are the names shown, in the list's order.
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  // A drag carries the names as plain text, and only copies them.
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  Qt::DropActions supportedDragActions() const override;
  // Whether this model made the data of a drag (its names as text, and a
  // mark of the list they come from).
  bool Made(const QMimeData* data) const;

  const gamefiles::NameList& Names() const { return names_; }
  void RecordInto(gamefiles::ListChange* change) { names_.RecordInto(change); }
  int Add(std::string name);
  // Puts the name in at the index, not at its sorted place.
  int InsertAt(int index, std::string name);
  size_t AddMany(std::vector<std::string> names);
  void Replace(int index, std::string name);
  void Remove(int index);
  void Clear();

  // The filter shown, and the indexes of the names it lets through
  // (ascending); with none, every name is shown and rows are indexes.
  bool Filtered() const { return !filter_.Empty(); }
  const gamefiles::NameFilter& Filter() const { return filter_; }
  const std::vector<int>& ShownIndexes() const { return shown_; }
  int ShownCount() const;
  int IndexAt(int row) const { return Filtered() ? shown_[static_cast<size_t>(row)] : row; }
  // The row of a list index, or -1 when the name is not shown.
  int RowOf(int index) const;
  // Shows the names at `indexes`, those `filter` lets through (all for an
  // empty filter).
  void Show(gamefiles::NameFilter filter, std::vector<int> indexes);
  void SetToolTips(std::function<QString(const std::string& name)> toolTip) {
    toolTip_ = std::move(toolTip);
  }

 private:
  // Where a list index stands or would stand among the shown indexes.
  std::vector<int>::iterator ShownFrom(int index);
  int Insert(gamefiles::NameList::Placement place, std::string name);
  // Names added or removed at `index` move the shown indexes after it.
  void ShiftShown(std::vector<int>::iterator from, int by);

  gamefiles::NameList names_;
  gamefiles::NameFilter filter_;
  std::vector<int> shown_;  // while filtered
  std::function<QString(const std::string& name)> toolTip_;
};

class NameListBox : public QListView {
  Q_OBJECT
 public:
  NameListBox(QWidget* parent, bool multiSelect);

  // Every name of the list, shown or not; indexes are the list's.
  const gamefiles::NameList& Names() const { return model_->Names(); }
  int Count() const { return model_->Names().Count(); }
  const std::string& Item(int index) const { return model_->Names().At(index); }
  int IndexOf(std::string_view name) const { return model_->Names().IndexOf(name); }
  // Every change to the names from now on goes into `change` (none for
  // nullptr).
  void RecordInto(gamefiles::ListChange* change) { model_->RecordInto(change); }

  int Add(std::string name);
  // Puts the name in at the index, not at its sorted place (a removal taken
  // back); -1 for an index outside the list, or a name held already.
  int InsertAt(int index, std::string name);
  // Adds names in one merge, keeping the selected names selected.
  size_t AddMany(std::vector<std::string> names);
  void Replace(int index, std::string name);
  void Delete(int index);
  void Clear();

  // Shows only the names that hold `text` (the lists' letter case ignored);
  // an empty text shows every name. The names are looked at a slice at a
  // time between the window's events, a short list at once; a new text
  // takes over from one still being looked for. Names added meanwhile show
  // at once if they match. The selection is kept: a selected name that the
  // filter hides stays selected, unseen, until it shows again, and counts
  // nowhere meanwhile.
  void SetFilter(std::string_view text);
  // Readies the names for a filter while the window is idle, so that the
  // first key finds them ready (the box where filters are typed got the
  // focus). Once ready, they stay so through the list's changes.
  void PrepareFilter();
  // How long a slice may look before the window's events get their turn
  // (tests make it short, so that every filter takes several).
  void SetFilterSlice(std::chrono::milliseconds slice) { filterSlice_ = slice; }
  bool Filtered() const { return model_->Filtered(); }  // the names shown are a filter's
  bool Filtering() const { return pass_.has_value(); }  // a filter is being applied
  int ShownCount() const { return model_->ShownCount(); }
  // The list index of a row shown.
  int IndexAt(int row) const { return model_->IndexAt(row); }

  // The selected index of a single-selection list, or -1.
  int ItemIndex() const;
  // Selects one entry (or none for -1) as the program does: no
  // user-selection signal.
  void SetItemIndex(int index);
  // Selection among the names shown.
  bool Selected(int index) const;
  int SelCount() const;
  std::vector<int> SelectedIndexes() const;  // ascending
  // Clears the selection of the names shown.
  void ClearSelection();

  // The selected names shown, in their order.
  std::vector<std::string> SelectedNames() const;
  // Selects exactly these list indexes (ascending), as a user's selection,
  // the first of them current.
  void SelectAsUser(const std::vector<int>& indexes);
  // The tooltip over a name; without one, the name itself.
  void SetToolTips(std::function<QString(const std::string& name)> toolTip);
  // Puts them on the clipboard, one a line (Ctrl+C); nothing when none is
  // selected.
  void CopySelected();
  // Hands the clipboard's names to namesArrived (Ctrl+V).
  void PasteClipboard();
  // Names and files are taken only while `mayReceive` says so; files only
  // when `takesFiles`.
  void SetReceiving(std::function<bool()> mayReceive, bool takesFiles);

 signals:
  // The selection changed by mouse or keyboard.
  void userSelectionChanged();
  // A filter was applied: the names shown changed.
  void shownChanged();
  // Names pasted or dropped; `from` is the list they were dragged from, if
  // they come from one. A drop arrives after the drag has ended.
  void namesArrived(const std::vector<std::string>& names, NameListBox* from, bool dropped);
  // Local files (or folders) dropped, after the drag has ended.
  void filesArrived(const QStringList& paths);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  bool Accepts(const QDropEvent* event) const;
  bool TakeAsCopy(QDropEvent* event) const;
  // The list of this window that a drag's names come from, or none.
  NameListBox* SourceOf(const QMimeData* data) const;

  // The selected rows as runs of rows, ascending and apart.
  struct Run {
    int first;
    int last;
  };
  std::vector<Run> SelectedRuns() const;
  // Every selected list index, shown or hidden.
  std::vector<int> AllSelected() const;
  // Selects the indexes (ascending) that are shown; the others stay
  // selected unseen.
  void SelectIndexes(const std::vector<int>& indexes);

  // A name was put in at `index` (-1: none): what follows it moves up.
  int Inserted(int index);

  void StartPass();
  void PassSlice();
  void ShowFound(gamefiles::NameFilter filter, std::vector<int> indexes);
  // The list changed under a pass: it starts over.
  void RestartPass();

  NameListModel* model_;
  int programmatic_ = 0;
  std::function<bool()> mayReceive_;
  bool takesFiles_ = false;
  gamefiles::NameFilter wanted_;  // the filter last asked for
  std::chrono::milliseconds filterSlice_{8};
  std::optional<gamefiles::FilterPass> pass_;  // a filter being applied
  QTimer* passTimer_;
  QTimer* prepareTimer_;
  std::vector<int> hiddenSelected_;  // selected list indexes not shown, ascending
};
