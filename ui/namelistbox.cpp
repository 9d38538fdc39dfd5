/*
 * Shows a list of names, narrowed by a filter if one is set, and lets them be selected, copied,
 * pasted and dragged. Two numberings run through the code: a list index counts all names, a row
 * only those shown; IndexAt and RowOf convert between them. The model holds the names and the
 * shown indexes, the view the selected indexes that the filter hides. A filter is applied in time
 * slices, from StartPass through PassSlice to ShowFound, and an edit restarts a pass under way.
 * While programmatic_ is above zero, selection changes are not signalled as the user's.
 */
#include "ui/namelistbox.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <iterator>

#include "platform/collation.h"
#include "ui/listtransfer.h"
#include "ui/text.h"

int NameListModel::rowCount(const QModelIndex& parent) const {
  // The list is flat: only the invalid root index has rows below it.
  return parent.isValid() ? 0 : ShownCount();
}

QVariant NameListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= ShownCount()) return QVariant();
  const std::string& name = names_.At(IndexAt(index.row()));
  if (role == Qt::ToolTipRole && toolTip_) return toolTip_(name);
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return FromCodePage(name);
  return QVariant();
}

namespace {

// Names looked at between two looks at the clock, when a filter is applied
// a slice at a time.
constexpr size_t kSliceStep = 2048;

// The mark a list's drag carries: which model of which process made it.
const char* const kListFormat = "application/x-palvane-list";

// The address alone could turn up in another process too, whose drag would then pass for this
// list's own; the process id tells them apart.
QByteArray MarkOf(const NameListModel* model) {
  return QByteArray::number(QCoreApplication::applicationPid()) + '/' +
         QByteArray::number(reinterpret_cast<quintptr>(model));
}

}  // namespace

Qt::ItemFlags NameListModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractListModel::flags(index);
  if (index.isValid()) f |= Qt::ItemIsDragEnabled;
  return f;
}

QStringList NameListModel::mimeTypes() const { return {"text/plain"}; }

QMimeData* NameListModel::mimeData(const QModelIndexList& indexes) const {
  std::vector<int> rows;
  for (const QModelIndex& i : indexes)
    if (i.isValid() && i.row() < ShownCount()) rows.push_back(i.row());
  // The indexes come in no promised order, so rows 5, 2, 5 become 2, 5 and the text holds each
  // name once, in the list's order.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  std::vector<std::string> names;
  for (int row : rows) names.push_back(names_.At(IndexAt(row)));
  auto* data = new QMimeData;
  data->setText(TextOfNames(names));
  data->setData(kListFormat, MarkOf(this));
  return data;
}

bool NameListModel::Made(const QMimeData* data) const {
  // Data without the format gives an empty array, which never equals a mark.
  return data && data->data(kListFormat) == MarkOf(this);
}

Qt::DropActions NameListModel::supportedDragActions() const { return Qt::CopyAction; }

int NameListModel::ShownCount() const {
  return Filtered() ? static_cast<int>(shown_.size()) : names_.Count();
}

std::vector<int>::iterator NameListModel::ShownFrom(int index) {
  return std::lower_bound(shown_.begin(), shown_.end(), index);
}

void NameListModel::ShiftShown(std::vector<int>::iterator from, int by) {
  for (auto i = from; i != shown_.end(); ++i) *i += by;
}

int NameListModel::RowOf(int index) const {
  if (index < 0 || index >= names_.Count()) return -1;
  if (!Filtered()) return index;
  // With shown_ at 2, 5, 9, index 5 is row 1, while index 6 finds the 9 and so has no row.
  const auto at = std::lower_bound(shown_.begin(), shown_.end(), index);
  return at != shown_.end() && *at == index ? static_cast<int>(at - shown_.begin()) : -1;
}

void NameListModel::Show(gamefiles::NameFilter filter, std::vector<int> indexes) {
  beginResetModel();
  filter_ = std::move(filter);
  // The indexes are taken as they are, not checked against the filter; the binary searches
  // elsewhere rely on their being ascending. With an empty filter they are dropped, as rows then
  // equal indexes.
  if (Filtered()) {
    shown_ = std::move(indexes);
  } else {
    shown_.clear();
  }
  endResetModel();
}

int NameListModel::Add(std::string name) {
  // The place is looked up first, because the name is moved away in the next call.
  gamefiles::NameList::Placement place = names_.PlaceOf(name);
  return Insert(std::move(place), std::move(name));
}

int NameListModel::InsertAt(int index, std::string name) {
  gamefiles::NameList::Placement place = names_.PlaceOf(name);
  if (place.index < 0 || index < 0 || index > names_.Count()) return -1;
  // PlaceOf has had its say on whether the name may go in; only the sorted position is overridden.
  // An index equal to the count appends.
  place.index = index;
  return Insert(std::move(place), std::move(name));
}

int NameListModel::Insert(gamefiles::NameList::Placement place, std::string name) {
  // The list decides; the model announces just the row it will insert, if
  // any: a name the filter hides only moves the shown names after it.
  if (place.index < 0) return -1;
  // The row is found before the list changes. With shown_ at 2, 5, 9 and a matching name placed at
  // 5, the row is 1; the shift gives 2, 6, 10, and putting in the 5 gives 2, 5, 6, 10.
  const int row = Filtered() ? static_cast<int>(ShownFrom(place.index) - shown_.begin())
                             : place.index;
  const bool shown = !Filtered() || filter_.Matches(name);
  // Qt wants the insertion announced before the data changes and closed after it, so `shown` is
  // settled while the name is still here to be matched.
  if (shown) beginInsertRows(QModelIndex(), row, row);
  const int index = names_.Insert(std::move(place), std::move(name));
  if (Filtered()) {
    ShiftShown(shown_.begin() + row, 1);
    if (shown) shown_.insert(shown_.begin() + row, index);
  }
  if (shown) endInsertRows();
  return index;
}

size_t NameListModel::AddMany(std::vector<std::string> names) {
  if (names.empty()) return 0;
  // A single name is inserted as a row, which spares the view a reset and the loss of its
  // selection.
  if (names.size() == 1) return Add(std::move(names.front())) >= 0 ? 1 : 0;
  beginResetModel();
  size_t added = names_.AddMany(std::move(names));
  // The merge moves the names: the filter looks at all of them again.
  if (Filtered() && added > 0) {
    gamefiles::FilterPass pass(names_, filter_);
    // The largest count makes one step go through all the names, since shown_ has to fit the
    // merged list before the reset ends.
    pass.Step(static_cast<size_t>(-1));
    shown_ = pass.Found();
  }
  endResetModel();
  return added;
}

void NameListModel::Replace(int index, std::string name) {
  if (!names_.Replace(index, std::move(name))) return;
  // `row` tells whether the old name was shown, `shown` whether the new one is to be. Both: redraw
  // the row; only the old: drop it; only the new: add one; neither: nothing to tell. The index
  // itself stays the same, so no shown index shifts.
  const int row = RowOf(index);
  const bool shown = !Filtered() || filter_.Matches(names_.At(index));
  if (row >= 0 && shown) {
    QModelIndex i = this->index(row);
    emit dataChanged(i, i);
  } else if (row >= 0) {
    beginRemoveRows(QModelIndex(), row, row);
    shown_.erase(shown_.begin() + row);
    endRemoveRows();
  } else if (shown) {
    const auto at = ShownFrom(index);
    const int newRow = static_cast<int>(at - shown_.begin());
    beginInsertRows(QModelIndex(), newRow, newRow);
    shown_.insert(at, index);
    endInsertRows();
  }
}

void NameListModel::Remove(int index) {
  if (index < 0 || index >= names_.Count()) return;
  // Asked while the name is still in the list; afterwards the index belongs to the next name.
  const int row = RowOf(index);
  if (row >= 0) beginRemoveRows(QModelIndex(), row, row);
  names_.Remove(index);
  if (Filtered()) {
    if (row >= 0) shown_.erase(shown_.begin() + row);
    // With shown_ at 2, 5, 9, removing index 5 erases row 1 and leaves 2, 8; removing the hidden
    // index 4 erases nothing and leaves 2, 4, 8.
    ShiftShown(ShownFrom(index), -1);
  }
  if (row >= 0) endRemoveRows();
}

void NameListModel::Clear() {
  beginResetModel();
  // The filter stays set, so names added later are still matched against it.
  names_.Clear();
  shown_.clear();
  endResetModel();
}

NameListBox::NameListBox(QWidget* parent, bool multiSelect)
    : QListView(parent),
      model_(new NameListModel(this)),
      passTimer_(new QTimer(this)),
      prepareTimer_(new QTimer(this)) {
  // A filter's next slice comes after the events that wait, keys included.
  passTimer_->setSingleShot(true);
  passTimer_->setInterval(0);
  connect(passTimer_, &QTimer::timeout, this, [this] { PassSlice(); });
  // Not single shot: it fires again on each idle turn of the event loop until PackSome reports
  // that all is ready, and then stops itself.
  prepareTimer_->setInterval(0);
  connect(prepareTimer_, &QTimer::timeout, this, [this] {
    const auto until = std::chrono::steady_clock::now() + filterSlice_;
    while (!Names().PackSome(kSliceStep)) {
      if (std::chrono::steady_clock::now() >= until) return;
    }
    prepareTimer_->stop();
  });
  setModel(model_);
  setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection
                               : QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
  setLayoutMode(QListView::Batched);
  // Rows are laid out 5000 at a time, so a long list does not hold up the window.
  setBatchSize(5000);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setContextMenuPolicy(Qt::CustomContextMenu);
  // Names are dragged out as text and never moved; what is dropped is taken
  // here, not by the model.
  setDragEnabled(true);
  setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDefaultDropAction(Qt::CopyAction);
  setDropIndicatorShown(false);
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] {
            // The methods below raise the counter around their own changes, so what gets through
            // here comes from mouse or keyboard.
            if (programmatic_ == 0) emit userSelectionChanged();
          });
}

// The secondary button only opens the popup menu: in a list of several
// selected names it must not narrow the selection that the menu acts on.
void NameListBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton &&
      selectionMode() == QAbstractItemView::ExtendedSelection) {
    event->accept();
    return;
  }
  QListView::mousePressEvent(event);
}

// Goes with the press handler: without it the view would get a release for a press it never saw.
void NameListBox::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton &&
      selectionMode() == QAbstractItemView::ExtendedSelection) {
    event->accept();
    return;
  }
  QListView::mouseReleaseEvent(event);
}

int NameListBox::Add(std::string name) {
  ++programmatic_;
  const int index = model_->Add(std::move(name));
  --programmatic_;
  return Inserted(index);
}

int NameListBox::InsertAt(int at, std::string name) {
  ++programmatic_;
  const int index = model_->InsertAt(at, std::move(name));
  --programmatic_;
  return Inserted(index);
}

int NameListBox::Inserted(int index) {
  if (index >= 0) {
    // An entry equal to `index` moves as well, since the new name took its place: 3, 7 becomes 4,
    // 8 when a name goes in at 3.
    for (auto i = std::lower_bound(hiddenSelected_.begin(), hiddenSelected_.end(), index);
         i != hiddenSelected_.end(); ++i)
      ++*i;
  }
  RestartPass();
  return index;
}

size_t NameListBox::AddMany(std::vector<std::string> names) {
  ++programmatic_;
  // A merge resets the model; the selected names are selected again after,
  // those the filter hides as well.
  std::vector<std::string> selected;
  // Kept by name, not index, because the merge can move every name.
  for (int index : AllSelected()) selected.push_back(Item(index));
  std::string current =
      currentIndex().isValid() ? Item(IndexAt(currentIndex().row())) : std::string();
  size_t added = model_->AddMany(std::move(names));
  if (!selected.empty() || !current.empty()) {
    std::vector<int> indexes;
    for (const std::string& name : selected) {
      const int index = IndexOf(name);
      if (index >= 0) indexes.push_back(index);
    }
    // SelectIndexes needs ascending indexes, and the merge may have changed the order the names
    // were collected in.
    std::sort(indexes.begin(), indexes.end());
    SelectIndexes(indexes);
    const int row = current.empty() ? -1 : model_->RowOf(IndexOf(current));
    // NoUpdate moves the current item without touching the selection just restored.
    if (row >= 0)
      selectionModel()->setCurrentIndex(model_->index(row), QItemSelectionModel::NoUpdate);
  }
  --programmatic_;
  RestartPass();
  return added;
}

void NameListBox::Replace(int index, std::string name) {
  ++programmatic_;
  // A name the filter shows or hides after the edit keeps its selection.
  const bool selected =
      Selected(index) || std::binary_search(hiddenSelected_.begin(), hiddenSelected_.end(), index);
  // The edit may take the row away, and the view's selection with it, which is why `selected` is
  // read before.
  model_->Replace(index, std::move(name));
  if (selected) {
    const int row = model_->RowOf(index);
    const auto hidden = std::lower_bound(hiddenSelected_.begin(), hiddenSelected_.end(), index);
    const bool wasHidden = hidden != hiddenSelected_.end() && *hidden == index;
    // The selection is held in one of two places, the view for a shown name and hiddenSelected_
    // for a hidden one. It moves across only when the edit changed which applies.
    if (row >= 0 && wasHidden) {
      hiddenSelected_.erase(hidden);
      selectionModel()->select(model_->index(row), QItemSelectionModel::Select);
    } else if (row < 0 && !wasHidden) {
      // `hidden` is the lower bound of the index, so inserting there keeps the order.
      hiddenSelected_.insert(hidden, index);
    }
  }
  --programmatic_;
  RestartPass();
}

void NameListBox::Delete(int index) {
  ++programmatic_;
  model_->Remove(index);
  // With 3, 7, 9 hidden and selected, deleting 7 erases it and moves 9 down, leaving 3, 8.
  auto i = std::lower_bound(hiddenSelected_.begin(), hiddenSelected_.end(), index);
  if (i != hiddenSelected_.end() && *i == index) i = hiddenSelected_.erase(i);
  for (; i != hiddenSelected_.end(); ++i) --*i;
  --programmatic_;
  RestartPass();
}

void NameListBox::Clear() {
  ++programmatic_;
  model_->Clear();
  hiddenSelected_.clear();
  --programmatic_;
  RestartPass();
}

// ---------------------------------------------------------------- filter

void NameListBox::SetFilter(std::string_view text) {
  // This is only the request; the model goes on with its former filter until a pass for the new
  // one has finished.
  wanted_ = gamefiles::NameFilter(text);
  StartPass();
}

void NameListBox::PrepareFilter() { prepareTimer_->start(); }

void NameListBox::StartPass() {
  // A slice still due belongs to the pass being replaced.
  passTimer_->stop();
  if (wanted_.Empty()) {
    pass_.reset();
    // An empty filter needs no pass, and when nothing was filtered the view is spared a reset.
    if (Filtered()) ShowFound(wanted_, {});
    return;
  }
  // A longer text shows fewer names: a pass still under way goes on with
  // the names it found and those it has not looked at, else only the names
  // shown need a look.
  if (pass_ && wanted_.Narrows(pass_->Filter())) {
    pass_ = pass_->Narrowed(wanted_);
  } else if (Filtered() && wanted_.Narrows(model_->Filter())) {
    pass_.emplace(Names(), wanted_, &model_->ShownIndexes());
  } else {
    pass_.emplace(Names(), wanted_);
  }
  // The first slice at once: a short list shows the names before the key
  // that asked returns.
  PassSlice();
}

void NameListBox::RestartPass() {
  if (!pass_) return;
  // Dropped first, so that StartPass does not build on indexes found before the edit. The model's
  // shown indexes were brought up to date by the edit itself and can still serve as a start.
  pass_.reset();
  StartPass();
}

void NameListBox::PassSlice() {
  if (!pass_) return;
  const auto until = std::chrono::steady_clock::now() + filterSlice_;
  // The clock is read after each step, so a slice may overrun by one step, and even a slice of no
  // length gets some names done.
  while (!pass_->Step(kSliceStep)) {
    if (std::chrono::steady_clock::now() >= until) {
      passTimer_->start();
      return;
    }
  }
  // The pass is taken out before the result is shown, so listeners of shownChanged find
  // Filtering() false and may set a new filter.
  gamefiles::FilterPass done = std::move(*pass_);
  pass_.reset();
  ShowFound(done.Filter(), done.Found());
}

void NameListBox::ShowFound(gamefiles::NameFilter filter, std::vector<int> indexes) {
  ++programmatic_;
  // Both are read as list indexes while the old filter still maps the rows. The reset in Show
  // loses the view's selection, but the list indexes stay good.
  const std::vector<int> selected = AllSelected();
  const int current = currentIndex().isValid() ? IndexAt(currentIndex().row()) : -1;
  model_->Show(std::move(filter), std::move(indexes));
  SelectIndexes(selected);
  // Without a current item `current` is -1, for which RowOf gives -1, as it does for a name now
  // hidden; then nothing is made current or scrolled to.
  const int row = model_->RowOf(current);
  if (row >= 0) {
    selectionModel()->setCurrentIndex(model_->index(row), QItemSelectionModel::NoUpdate);
    scrollTo(model_->index(row));
  }
  --programmatic_;
  emit shownChanged();
}

std::vector<NameListBox::Run> NameListBox::SelectedRuns() const {
  std::vector<Run> runs;
  for (const QItemSelectionRange& range : selectionModel()->selection())
    runs.push_back({range.top(), range.bottom()});
  std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.first < b.first; });
  // Ranges may overlap; runs do not.
  std::vector<Run> merged;
  for (const Run& run : runs) {
    // Touching runs are joined too: 2 to 4 and 5 to 7 become 2 to 7, while 2 to 4 and 6 to 7 stay
    // apart.
    if (!merged.empty() && run.first <= merged.back().last + 1) {
      // The maximum matters when a run lies inside the one before: 2 to 9 followed by 3 to 5 must
      // still end at 9.
      merged.back().last = std::max(merged.back().last, run.last);
    } else {
      merged.push_back(run);
    }
  }
  return merged;
}

std::vector<int> NameListBox::AllSelected() const {
  std::vector<int> shown = SelectedIndexes();
  std::vector<int> all;
  all.reserve(shown.size() + hiddenSelected_.size());
  // Both lists ascend and an index is either shown or hidden, so the result ascends without
  // repeats, as SelectIndexes needs.
  std::merge(shown.begin(), shown.end(), hiddenSelected_.begin(), hiddenSelected_.end(),
             std::back_inserter(all));
  return all;
}

void NameListBox::SelectAsUser(const std::vector<int>& indexes) {
  ++programmatic_;
  // If the first index is hidden, or there is none, the current item and the scroll position are
  // left alone.
  const int row = indexes.empty() ? -1 : model_->RowOf(indexes.front());
  if (row >= 0) selectionModel()->setCurrentIndex(model_->index(row), QItemSelectionModel::NoUpdate);
  SelectIndexes(indexes);
  if (row >= 0) scrollTo(model_->index(row));
  --programmatic_;
  // Sent by hand, once, since the steps above were kept quiet; it is sent even when the selection
  // ends up as it was.
  emit userSelectionChanged();
}

void NameListBox::SetToolTips(std::function<QString(const std::string& name)> toolTip) {
  model_->SetToolTips(std::move(toolTip));
}

void NameListBox::SelectIndexes(const std::vector<int>& indexes) {
  // Both ascending: one walk finds each index's row.
  hiddenSelected_.clear();
  QItemSelection selection;
  const std::vector<int>& shown = model_->ShownIndexes();
  auto at = shown.begin();
  int runFirst = -1, runLast = -1;
  const auto flush = [&] {
    if (runFirst >= 0) selection.select(model_->index(runFirst), model_->index(runLast));
  };
  // With 2, 5, 6, 9 shown and 5, 6, 7, 9 asked for, 5 and 6 open a run at rows 1 and 2, 7 goes to
  // hiddenSelected_, and 9 at row 3 extends the run: one range, rows 1 to 3.
  for (const int index : indexes) {
    int row = index;
    if (Filtered()) {
      // The search goes on from the last hit, which finds every index only because they ascend.
      at = std::lower_bound(at, shown.end(), index);
      if (at == shown.end() || *at != index) {
        hiddenSelected_.push_back(index);
        continue;
      }
      row = static_cast<int>(at - shown.begin());
    } else if (index >= Count()) {
      continue;
    }
    // At the start runLast + 1 is 0, so without the check on runFirst row 0 would extend a run
    // that was never opened.
    if (row == runLast + 1 && runFirst >= 0) {
      runLast = row;
    } else {
      flush();
      runFirst = runLast = row;
    }
  }
  flush();
  // One call with whole ranges replaces the old selection and signals once; an empty selection
  // clears it.
  selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

// ---------------------------------------------------------------- selection

int NameListBox::ItemIndex() const {
  const std::vector<Run> runs = SelectedRuns();
  // With several names selected this is the topmost one shown.
  return runs.empty() ? -1 : IndexAt(runs.front().first);
}

void NameListBox::SetItemIndex(int index) {
  ++programmatic_;
  // A name the filter hides has no row, so it is treated like -1: the selection and the current
  // item are both cleared.
  const int row = model_->RowOf(index);
  if (row < 0) {
    selectionModel()->clear();
  } else {
    selectionModel()->setCurrentIndex(model_->index(row), QItemSelectionModel::ClearAndSelect);
  }
  hiddenSelected_.clear();
  --programmatic_;
}

bool NameListBox::Selected(int index) const {
  const int row = model_->RowOf(index);
  return row >= 0 && selectionModel()->isSelected(model_->index(row));
}

int NameListBox::SelCount() const {
  int count = 0;
  // Runs never overlap, so no row is counted twice; a run from 2 to 4 adds 3.
  for (const Run& run : SelectedRuns()) count += run.last - run.first + 1;
  return count;
}

std::vector<int> NameListBox::SelectedIndexes() const {
  std::vector<int> indexes;
  for (const Run& run : SelectedRuns())
    for (int row = run.first; row <= run.last; ++row) indexes.push_back(IndexAt(row));
  return indexes;
}

void NameListBox::ClearSelection() {
  ++programmatic_;
  // hiddenSelected_ is left alone, so a hidden selected name is selected again once the filter
  // shows it. The current item stays too.
  selectionModel()->clearSelection();
  --programmatic_;
}

std::vector<std::string> NameListBox::SelectedNames() const {
  std::vector<std::string> names;
  for (int index : SelectedIndexes()) names.push_back(Item(index));
  return names;
}

void NameListBox::CopySelected() {
  const std::vector<std::string> names = SelectedNames();
  // With nothing selected the clipboard keeps what it held.
  if (!names.empty()) QApplication::clipboard()->setText(TextOfNames(names));
}

void NameListBox::PasteClipboard() {
  // A list for which SetReceiving was never called takes nothing.
  if (!mayReceive_ || !mayReceive_()) return;
  std::vector<std::string> names = NamesOfText(QApplication::clipboard()->text());
  if (!names.empty()) emit namesArrived(names, nullptr, false);
}

void NameListBox::SetReceiving(std::function<bool()> mayReceive, bool takesFiles) {
  mayReceive_ = std::move(mayReceive);
  takesFiles_ = takesFiles;
}

void NameListBox::keyPressEvent(QKeyEvent* event) {
  // Handled ahead of the view, whose own copy would take just the current item.
  if (event->matches(QKeySequence::Copy)) {
    CopySelected();
    event->accept();
  } else if (event->matches(QKeySequence::Paste)) {
    PasteClipboard();
    event->accept();
  } else {
    QListView::keyPressEvent(event);
  }
}

// Local files go to the import list only; text to every list. Names
// dragged within one list would only meet themselves.
bool NameListBox::Accepts(const QDropEvent* event) const {
  const QMimeData* data = event->mimeData();
  if (!data || !isEnabled() || !mayReceive_ || !mayReceive_() || model_->Made(data)) return false;
  // Files decide before text: a drag that carries both is refused by a list that takes no files,
  // even though its text could be read.
  if (!LocalFilesOf(data).isEmpty()) return takesFiles_;
  return data->hasText();
}

NameListBox* NameListBox::SourceOf(const QMimeData* data) const {
  // Only lists under this window are searched, so names from elsewhere have no source and give
  // nullptr.
  for (NameListBox* list : window()->findChildren<NameListBox*>())
    if (list->model_->Made(data)) return list;
  return nullptr;
}

// Takes what is dragged as a copy, or refuses it; true when taken.
bool NameListBox::TakeAsCopy(QDropEvent* event) const {
  if (!Accepts(event)) {
    event->ignore();
    return false;
  }
  // Set whatever action was proposed, so that the source does not take the drag for a move and
  // delete its names.
  event->setDropAction(Qt::CopyAction);
  event->accept();
  return true;
}

// The view's own drag handlers are not called, as they would let the model decide what may be
// dropped.
void NameListBox::dragEnterEvent(QDragEnterEvent* event) { TakeAsCopy(event); }

void NameListBox::dragMoveEvent(QDragMoveEvent* event) { TakeAsCopy(event); }

void NameListBox::dropEvent(QDropEvent* event) {
  if (!TakeAsCopy(event)) return;
  // The work waits until the drag has ended, so the program the names or
  // files came from is not held up by a long read.
  const QStringList files = LocalFilesOf(event->mimeData());
  if (!files.isEmpty()) {
    // The list of files is captured by value because the event is gone when the timer fires. With
    // `this` as context, the call is dropped if the list box is destroyed first.
    QTimer::singleShot(0, this, [this, files] { emit filesArrived(files); });
    return;
  }
  std::vector<std::string> names = NamesOfText(event->mimeData()->text());
  if (names.empty()) return;
  // The source is looked up now, while the drag's data exists. Should that list be destroyed
  // before the timer fires, the pointer turns null and the names arrive as if from outside.
  QPointer<NameListBox> from = SourceOf(event->mimeData());
  QTimer::singleShot(0, this, [this, names = std::move(names), from] {
    emit namesArrived(names, from.data(), true);
  });
}
