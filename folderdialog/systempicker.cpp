#include "folderdialog/systempicker.h"

#include <QFileDialog>

QString ShowQtFolderPicker(QWidget* owner, const QString& prompt) {
  QFileDialog dialog(owner, prompt);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  dialog.setFileMode(QFileDialog::Directory);
  // Qt's own dialog shows the prompt over the folders too, not only as its
  // title.
  dialog.setLabelText(QFileDialog::LookIn, prompt);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return QString();
  return dialog.selectedFiles().first();
}

#ifndef _WIN32
QString ShowSystemFolderPicker(QWidget* owner, const QString& prompt) {
  return ShowQtFolderPicker(owner, prompt);
}
#endif
