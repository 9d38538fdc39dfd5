/*
 * Builds a fixed-size dialog around one list, in which OK or a double-click on a row accepts and
 * Cancel rejects. The caller fills it with SetRows and, once it is accepted, reads Chosen, which
 * is an index into the rows passed in, so their order must still match the caller's own data.
 */
#include "ui/pvrestore.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "ui/forms.h"
#include "ui/icons.h"

TfRestore::TfRestore(QWidget* parent) : QDialog(parent) {
  setObjectName("fRestore");
  setWindowTitle("Restore Earlier Lists");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFont(DialogFont());
  // Wide enough for a row of 100 friends and 100 ignored of a copy marked
  // damaged.
  setFixedSize(440, 260);

  auto* label = new QLabel("&Lists as they were before the save of:", this);
  label->setGeometry(12, 10, 416, 16);
  cSaves = new QListWidget(this);
  cSaves->setObjectName("cSaves");
  cSaves->setGeometry(12, 30, 416, 180);
  label->setBuddy(cSaves);

  bOK = PictureButton(ButtonPicture::Ok, "OK", this);
  bOK->setObjectName("bOK");
  bOK->setGeometry(142, 222, 75, 25);
  bOK->setDefault(true);
  bCancel = PictureButton(ButtonPicture::Cancel, "Cancel", this);
  bCancel->setObjectName("bCancel");
  bCancel->setGeometry(224, 222, 75, 25);
  // With autoDefault off, Enter goes to OK even while Cancel has the focus.
  bCancel->setAutoDefault(false);
  connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(cSaves, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

void TfRestore::SetRows(const QStringList& rows) {
  cSaves->clear();
  cSaves->addItems(rows);
  // Chosen returns -1 without a current row, so row 0 is preset, and OK is disabled when there are
  // no rows.
  if (!rows.isEmpty()) cSaves->setCurrentRow(0);
  bOK->setEnabled(!rows.isEmpty());
  cSaves->setFocus();
}

int TfRestore::Chosen() const { return cSaves->currentRow(); }
