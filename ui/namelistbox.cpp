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

#include "platform/collation.h"
#include "ui/listtransfer.h"
#include "ui/text.h"

int NameListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : names_.Count();
}

QVariant NameListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= names_.Count()) return QVariant();
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
    return FromCodePage(names_.At(index.row()));
  return QVariant();
}

namespace {

// The mark a list's drag carries: which model of which process made it.
const char* const kListFormat = "application/x-palvane-list";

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
    if (i.isValid() && i.row() < names_.Count()) rows.push_back(i.row());
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  std::vector<std::string> names;
  for (int row : rows) names.push_back(names_.At(row));
  auto* data = new QMimeData;
  data->setText(TextOfNames(names));
  data->setData(kListFormat, MarkOf(this));
  return data;
}

bool NameListModel::Made(const QMimeData* data) const {
  return data && data->data(kListFormat) == MarkOf(this);
}

Qt::DropActions NameListModel::supportedDragActions() const { return Qt::CopyAction; }

int NameListModel::Add(std::string name) {
  // The list decides; the model announces just the row it will insert.
  gamefiles::NameList::Placement place = names_.PlaceOf(name);
  if (place.index < 0) return -1;
  beginInsertRows(QModelIndex(), place.index, place.index);
  const int index = names_.Insert(std::move(place), std::move(name));
  endInsertRows();
  return index;
}

size_t NameListModel::AddMany(std::vector<std::string> names) {
  if (names.empty()) return 0;
  if (names.size() == 1) return Add(std::move(names.front())) >= 0 ? 1 : 0;
  beginResetModel();
  size_t added = names_.AddMany(std::move(names));
  endResetModel();
  return added;
}

void NameListModel::Replace(int index, std::string name) {
  if (!names_.Replace(index, std::move(name))) return;
  QModelIndex i = this->index(index);
  emit dataChanged(i, i);
}

void NameListModel::Remove(int index) {
  if (index < 0 || index >= names_.Count()) return;
  beginRemoveRows(QModelIndex(), index, index);
  names_.Remove(index);
  endRemoveRows();
}

void NameListModel::Clear() {
  beginResetModel();
  names_.Clear();
  endResetModel();
}

NameListBox::NameListBox(QWidget* parent, bool multiSelect)
    : QListView(parent), model_(new NameListModel(this)) {
  setModel(model_);
  setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection
                               : QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
  setLayoutMode(QListView::Batched);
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
  int index = model_->Add(std::move(name));
  --programmatic_;
  return index;
}

size_t NameListBox::AddMany(std::vector<std::string> names) {
  ++programmatic_;
  // A merge resets the model; the selected names are selected again after.
  std::vector<std::string> selected;
  for (const QModelIndex& i : selectionModel()->selectedIndexes())
    selected.push_back(Item(i.row()));
  std::string current =
      currentIndex().isValid() ? Item(currentIndex().row()) : std::string();
  size_t added = model_->AddMany(std::move(names));
  if (!selected.empty() || !current.empty()) {
    QItemSelection selection;
    for (const std::string& name : selected) {
      int row = IndexOf(name);
      if (row >= 0) selection.select(model_->index(row), model_->index(row));
    }
    selectionModel()->select(selection, QItemSelectionModel::Select);
    if (!current.empty()) {
      int row = IndexOf(current);
      if (row >= 0)
        selectionModel()->setCurrentIndex(model_->index(row),
                                          QItemSelectionModel::NoUpdate);
    }
  }
  --programmatic_;
  return added;
}

void NameListBox::Replace(int index, std::string name) {
  ++programmatic_;
  model_->Replace(index, std::move(name));
  --programmatic_;
}

void NameListBox::Delete(int index) {
  ++programmatic_;
  model_->Remove(index);
  --programmatic_;
}

void NameListBox::Clear() {
  ++programmatic_;
  model_->Clear();
  --programmatic_;
}

int NameListBox::ItemIndex() const {
  const QModelIndexList rows = selectionModel()->selectedIndexes();
  return rows.isEmpty() ? -1 : rows.first().row();
}

void NameListBox::SetItemIndex(int index) {
  ++programmatic_;
  if (index < 0 || index >= Count()) {
    selectionModel()->clear();
  } else {
    selectionModel()->setCurrentIndex(model_->index(index),
                                      QItemSelectionModel::ClearAndSelect);
  }
  --programmatic_;
}

bool NameListBox::Selected(int index) const {
  return selectionModel()->isSelected(model_->index(index));
}

int NameListBox::SelCount() const {
  return static_cast<int>(selectionModel()->selectedIndexes().size());
}

void NameListBox::ClearSelection() {
  ++programmatic_;
  selectionModel()->clearSelection();
  --programmatic_;
}

std::vector<std::string> NameListBox::SelectedNames() const {
  std::vector<int> rows;
  for (const QModelIndex& i : selectionModel()->selectedIndexes()) rows.push_back(i.row());
  std::sort(rows.begin(), rows.end());
  std::vector<std::string> names;
  names.reserve(rows.size());
  for (int row : rows) names.push_back(Item(row));
  return names;
}

void NameListBox::CopySelected() {
  const std::vector<std::string> names = SelectedNames();
  if (!names.empty()) QApplication::clipboard()->setText(TextOfNames(names));
}

void NameListBox::PasteClipboard() {
  if (!mayReceive_ || !mayReceive_()) return;
  std::vector<std::string> names = NamesOfText(QApplication::clipboard()->text());
  if (!names.empty()) emit namesArrived(names, nullptr);
}

void NameListBox::SetReceiving(std::function<bool()> mayReceive, bool takesFiles) {
  mayReceive_ = std::move(mayReceive);
  takesFiles_ = takesFiles;
}

void NameListBox::keyPressEvent(QKeyEvent* event) {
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
  if (!LocalFilesOf(data).isEmpty()) return takesFiles_;
  return data->hasText();
}

NameListBox* NameListBox::SourceOf(const QMimeData* data) const {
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
  event->setDropAction(Qt::CopyAction);
  event->accept();
  return true;
}

void NameListBox::dragEnterEvent(QDragEnterEvent* event) { TakeAsCopy(event); }

void NameListBox::dragMoveEvent(QDragMoveEvent* event) { TakeAsCopy(event); }

void NameListBox::dropEvent(QDropEvent* event) {
  if (!TakeAsCopy(event)) return;
  // The work waits until the drag has ended, so the program the names or
  // files came from is not held up by a long read.
  const QStringList files = LocalFilesOf(event->mimeData());
  if (!files.isEmpty()) {
    QTimer::singleShot(0, this, [this, files] { emit filesArrived(files); });
    return;
  }
  std::vector<std::string> names = NamesOfText(event->mimeData()->text());
  if (names.empty()) return;
  QPointer<NameListBox> from = SourceOf(event->mimeData());
  QTimer::singleShot(0, this, [this, names = std::move(names), from] {
    emit namesArrived(names, from.data());
  });
}
