// Palvane: the start-up sequence.
#include <QApplication>

#include "app/just1fix.h"
#include "platform/commandline.h"
#include "tarnlib/cmdline.h"
#include "tarnlib/settings.h"
#include "ui/apptitle.h"
#include "ui/forms.h"
#include "ui/modal.h"
#include "ui/pvmain.h"

int main(int argc, char* argv[]) {
  tarn::ParseCommandLine(platform::CommandLineParameters(argc, argv));
  // A second copy ends at once, silently.
  if (AlreadyRunning("KS_PLVN")) return 0;

  PrepareTextDrawing();
  QApplication app(argc, argv);
  QApplication::setApplicationName(tarn::kProductName);
  // The application title is the program's own value, not Qt's display
  // name, which Qt would append to every title bar.
  SetApplicationTitle(tarn::kProductName);
  // The installed desktop entry's name: desktops match the windows to it.
  QGuiApplication::setDesktopFileName("net.kessadyne.Palvane");
  modal::Install();
  CreateForms();
  fMain->show();
  int status = app.exec();
  DestroyForms();
  tarn::CommandArgs.clear();
  return status;
}
