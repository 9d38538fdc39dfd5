// Palvane: the start-up sequence.
#include <QApplication>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/just1fix.h"
#include "platform/commandline.h"
#include "platform/handover.h"
#include "tarnlib/cmdline.h"
#include "tarnlib/settings.h"
#include "ui/apptitle.h"
#include "ui/comeforward.h"
#include "ui/forms.h"
#include "ui/modal.h"
#include "ui/pvmain.h"

namespace {

// A second copy hands over to the running one and ends; its command line is
// not passed on. Only when the running copy does not answer does the player
// hear of it, and this copy still ends: two copies never run at once.
int HandOver(int argc, char* argv[], const std::vector<std::string>& lockPlaces) {
  // Read before Qt starts: Qt takes the desktop's startup id for itself.
  const platform::ForwardRequest request = platform::ForwardRequestFromEnvironment();
  const std::string lock = lockPlaces.empty() ? "KS_PLVN" : lockPlaces.front();
  std::string problem;
  if (platform::AskToComeForward(lock, request, kForwardTimeout, problem)) return 0;
  std::fprintf(stderr, "palvane: the running copy does not answer (%s); ending.\n",
               problem.c_str());
  QApplication app(argc, argv);
  SetApplicationTitle(tarn::kProductName);
  modal::Install();
  TellRunningCopyDoesNotAnswer(lock);
  return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  tarn::ParseCommandLine(platform::CommandLineParameters(argc, argv));
  std::vector<std::string> lockPlaces;
  if (AlreadyRunning("KS_PLVN", &lockPlaces)) return HandOver(argc, argv, lockPlaces);
  // Open at once, so that a copy started while this one starts up is
  // answered as soon as the event loop runs.
  std::unique_ptr<platform::ForwardListener> channel;
  if (!lockPlaces.empty()) {
    std::string problem;
    channel = platform::ForwardListener::Open(lockPlaces, problem);
    if (!channel)
      std::fprintf(stderr,
                   "palvane: cannot open the hand-over channel (%s); a copy started later "
                   "will say that this one does not answer.\n",
                   problem.c_str());
  }

  PrepareTextDrawing();
  PrepareScaling();
  QApplication app(argc, argv);
  QApplication::setApplicationName(tarn::kProductName);
  // The application title is the program's own value, not Qt's display
  // name, which Qt would append to every title bar.
  SetApplicationTitle(tarn::kProductName);
  // The installed desktop entry's name: desktops match the windows to it.
  QGuiApplication::setDesktopFileName("net.kessadyne.Palvane");
  modal::Install();
  std::unique_ptr<ForwardServer> forward;
  if (channel) forward = std::make_unique<ForwardServer>(std::move(channel));
  CreateForms();
  if (forward) forward->SetWindow(fMain);
  fMain->show();
  int status = app.exec();
  forward.reset();
  DestroyForms();
  tarn::CommandArgs.clear();
  return status;
}
