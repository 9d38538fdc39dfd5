#include "ui/forms.h"

#include <QApplication>
#include <QGuiApplication>
#ifdef _WIN32
#include <QSettings>

#include "platform/wine.h"
#endif

#include "ui/buttonkeys.h"
#include "ui/icons.h"
#include "ui/pvbuild.h"
#include "ui/pvedit.h"
#include "ui/pvinfo.h"
#include "ui/pvmain.h"

#ifdef _WIN32
namespace {

// "MS Shell Dlg 2" is no font of its own but a name that Windows maps to one
// (Tahoma) through its font substitutes. Qt's font list holds real families
// only and, not finding the name, takes the first family it knows (a serif
// one under Wine). So map the name as Windows does; after that, Arial's
// look-alikes, for a Wine prefix that lacks Wine's own fonts.
void MapShellDialogFont() {
  const QSettings substitutes(
      "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes",
      QSettings::NativeFormat);
  QStringList families;
  const QString mapped = substitutes.value("MS Shell Dlg 2").toString();
  if (!mapped.isEmpty()) families << mapped;
  families << "Arial" << "Liberation Sans" << "DejaVu Sans";
  QFont::insertSubstitutions("MS Shell Dlg 2", families);
}

}  // namespace
#endif

void PrepareTextDrawing() {
#ifdef _WIN32
  // Under Wine, the system's text drawing drops letters of some Linux fonts:
  // in a Wine prefix with no Windows fonts the dialog font falls to
  // Liberation Sans, and at 8 points no "I" (nor "!") is drawn, it seems
  // from the font's own hinting run in full. Qt's own FreeType drawing hints
  // lightly, as Linux desktops do, and draws every letter. (Wine does not
  // pass QT_ variables from Linux on, so this is the program's own value.)
  if (platform::RunsUnderWine() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "windows:fontengine=freetype");
#endif
}

void PrepareScaling() {
  // Rounding 1.5 to 2 would draw a window of fixed size a third larger than
  // the user asked for, and down to 1 a third smaller; the pictures come at
  // 1.5 too, so nothing is stretched either way. (Qt 6's default, written
  // down so a change of default does not change the program.)
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
      Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

QFont DialogFont() {
  QFont font;
#ifdef _WIN32
  static const bool mapped = (MapShellDialogFont(), true);
  (void)mapped;
  font.setFamily("MS Shell Dlg 2");
#else
  font.setFamily("DejaVu Sans");
#endif
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(8);
  return font;
}

void CreateForms() {
  QApplication::setWindowIcon(ProgramIcon());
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
