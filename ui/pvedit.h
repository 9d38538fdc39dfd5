#pragma once
// TfEdit: the name entry dialog of Add and Edit.
#include <string>

#include "ui/placeddialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class NameListBox;

class TfEdit : public PlacedDialog {
  Q_OBJECT
 public:
  explicit TfEdit(QWidget* parent = nullptr);

  QLabel* Label2;
  QLineEdit* eName;
  QPushButton* bOK;
  QPushButton* bCan;

  // Set by the caller before every use.
  const NameListBox* TargetList = nullptr;
  int EditIndex = -1;
  QString DuplicateMessage;

  // The typed name in the system code page, exactly as typed.
  std::string Name() const;

  void eNameChange();
  void bOKClick();

 protected:
  void showEvent(QShowEvent* event) override;
};

extern TfEdit* fEdit;
