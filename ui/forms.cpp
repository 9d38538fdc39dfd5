#include "ui/forms.h"

#include <QApplication>

#include "ui/pvbuild.h"
#include "ui/pvedit.h"
#include "ui/pvinfo.h"
#include "ui/pvmain.h"

QFont DialogFont() {
  QFont font;
#ifdef _WIN32
  font.setFamily("MS Shell Dlg 2");
#else
  font.setFamily("DejaVu Sans");
#endif
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(8);
  return font;
}

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 32, 48, 64, 128, 256})
    icon.addFile(QString(":/icons/%1x%1.png").arg(size), QSize(size, size));
  return icon;
}

void CreateForms() {
  QApplication::setWindowIcon(ProgramIcon());
  fMain = new TfMain;
  fEdit = new TfEdit(fMain);
  fBuild = new TfBuild(fMain);
  fInfo = new TfInfo(fMain);
}

void DestroyForms() {
  delete fMain;  // owns the dialogs
  fMain = nullptr;
  fEdit = nullptr;
  fBuild = nullptr;
  fInfo = nullptr;
}
