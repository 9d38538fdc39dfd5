#include "ui/forms.h"

#include "ui/buttonkeys.h"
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

void CreateForms() {
  InstallButtonKeys();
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
