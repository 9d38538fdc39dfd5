// Renders the main window on a game folder to a PNG, offscreen, for the
// README: screenshot OUT.png GAME_FOLDER
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTimer>

#include <cstdio>

#include "tarnlib/cmdline.h"
#include "ui/forms.h"
#include "ui/modal.h"
#include "ui/namelistbox.h"
#include "ui/pvmain.h"

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: screenshot OUT.png GAME_FOLDER\n");
    return 2;
  }
  tarn::ParseCommandLine({"-p", argv[2]});
  PrepareTextDrawing();
  PrepareScaling();
  QApplication app(argc, argv);
  QApplication::setApplicationName("Palvane");
  modal::Install();
  modal::SetScripted(true);
  CreateForms();
  fMain->show();
  QElapsedTimer clock;
  clock.start();
  while (fMain->FirstActivation && clock.elapsed() < 10000)
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  // Show a selection, as a user would see the window in use.
  if (fMain->cFriends->Count() > 0) fMain->cFriends->SetItemIndex(0);
  if (fMain->cImport->Count() > 1) {
    fMain->cImport->SetItemIndex(1);
    fMain->cImportClick();
  }
  QApplication::processEvents();
  bool saved = fMain->grab().save(QString::fromLocal8Bit(argv[1]));
  DestroyForms();
  return saved ? 0 : 1;
}
