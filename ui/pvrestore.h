#pragma once
// TfRestore: picks one of the saves kept of the selected entry's lists,
// newest first.
#include <QDialog>
#include <QString>
#include <QStringList>

class QListWidget;
class QPushButton;

class TfRestore : public QDialog {
  Q_OBJECT
 public:
  explicit TfRestore(QWidget* parent);

  QListWidget* cSaves;
  QPushButton* bOK;
  QPushButton* bCancel;

  // One row per save, newest first; the first is selected.
  void SetRows(const QStringList& rows);
  // The row chosen, or -1.
  int Chosen() const;
};
