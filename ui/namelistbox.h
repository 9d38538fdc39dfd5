#pragma once
// A list control showing a name list. The names live in its model and
// nowhere else; the rules (order, uniqueness) are gamefiles::NameList's.
#include <QAbstractListModel>
#include <QListView>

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

 signals:
  // The selection changed by mouse or keyboard.
  void userSelectionChanged();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  NameListModel* model_;
  int programmatic_ = 0;
};
