#pragma once
// A list control showing a name list. The names live in its model and
// nowhere else; the rules (order, uniqueness) are gamefiles::NameList's.
// Its selected names go out as text (Copy, a drag); names and files come in
// by Paste and drops, which it hands to the window as signals.
#include <QAbstractListModel>
#include <QListView>
#include <QStringList>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "gamefiles/namelist.h"

class NameListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  using QAbstractListModel::QAbstractListModel;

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
  int Add(std::string name);
  size_t AddMany(std::vector<std::string> names);
  void Replace(int index, std::string name);
  void Remove(int index);
  void Clear();

 private:
  gamefiles::NameList names_;
};

class NameListBox : public QListView {
  Q_OBJECT
 public:
  NameListBox(QWidget* parent, bool multiSelect);

  const gamefiles::NameList& Names() const { return model_->Names(); }
  int Count() const { return model_->Names().Count(); }
  const std::string& Item(int index) const { return model_->Names().At(index); }
  int IndexOf(std::string_view name) const { return model_->Names().IndexOf(name); }

  int Add(std::string name);
  // Adds names in one merge, keeping the selected names selected.
  size_t AddMany(std::vector<std::string> names);
  void Replace(int index, std::string name);
  void Delete(int index);
  void Clear();

  // The selected index of a single-selection list, or -1.
  int ItemIndex() const;
  // Selects one entry (or none for -1) as the program does: no
  // user-selection signal.
  void SetItemIndex(int index);
  bool Selected(int index) const;
  int SelCount() const;
  void ClearSelection();

  // The selected names in the order shown.
  std::vector<std::string> SelectedNames() const;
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
  // Names pasted or dropped; `from` is the list they were dragged from, if
  // they come from one. A drop arrives after the drag has ended.
  void namesArrived(const std::vector<std::string>& names, NameListBox* from);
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

  NameListModel* model_;
  int programmatic_ = 0;
  std::function<bool()> mayReceive_;
  bool takesFiles_ = false;
};
