// Drives a whole import-list build through the real main window, offscreen:
// Build List, "Other Players" with logs, OK, to the end of the build. Prints
// the build's wall time, the names listed, the longest gap between two rounds
// of event handling, and the growth of the process's resident memory; then
// how much later the build's sightings were stored.
//
//   window_build [--no-sightings] GAME_DIR ENTRY [PRELOAD_NAMES] [STOP_AFTER_MS]
// --no-sightings: the build keeps no sightings, to measure what they cost.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "tarnlib/cmdline.h"
#include "tarnlib/settings.h"
#include "ui/forms.h"
#include "ui/modal.h"
#include "ui/namelistbox.h"
#include "ui/pvbuild.h"
#include "ui/pvmain.h"

namespace {

// Resident set size and its peak, in KiB, from /proc/self/status.
long StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::string(field).size());
  return -1;
}

void ResetPeakRss() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

}  // namespace

int main(int argc, char* argv[]) {
  const bool sightings = !(argc > 1 && argv[1] == std::string("--no-sightings"));
  const int first = sightings ? 1 : 2;
  if (argc < first + 2) {
    std::fprintf(stderr, "usage: window_build [--no-sightings] GAME_DIR ENTRY [PRELOAD_NAMES] "
                         "[STOP_AFTER_MS]\n");
    return 2;
  }
  const std::string game = argv[first];
  const std::string entry = argv[first + 1];
  const int preload = argc > first + 2 ? std::atoi(argv[first + 2]) : 0;
  const int stopAfter = argc > first + 3 ? std::atoi(argv[first + 3]) : 0;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

  tarn::ParseCommandLine({"-p", game});
  QApplication app(argc, argv);
  QApplication::setApplicationName("Palvane");
  modal::Install();
  modal::SetScripted(true);
  platform::OpenRegistryKey(platform::RegRoot::CurrentUser, tarn::kSettingsKey, true)
      ->WriteString("Character", entry);
  CreateForms();
  fMain->KeepSightings = sightings;
  fMain->show();
  while (fMain->FirstActivation) QApplication::processEvents(QEventLoop::AllEvents, 20);

  if (preload > 0) {
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(preload));
    for (int i = 0; i < preload; ++i) names.push_back("Preloaded" + std::to_string(i * 7919 % preload));
    fMain->cImport->AddMany(std::move(names));
  }

  // A zero timer fires on every round of event handling: the longest gap
  // between two of its ticks is the longest time the window did not react.
  QElapsedTimer sinceTick;
  qint64 longestGap = 0;
  QTimer ticker;
  ticker.setInterval(0);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    if (fMain->Building()) longestGap = std::max(longestGap, sinceTick.nsecsElapsed());
    sinceTick.restart();
  });

  QElapsedTimer build;
  long rssBefore = 0;
  qint64 stopClicked = -1;
  QTimer stopper;
  stopper.setSingleShot(true);
  QObject::connect(&stopper, &QTimer::timeout, [&] {
    stopClicked = build.nsecsElapsed();
    fMain->bStop->click();
  });

  QTimer::singleShot(0, [&] {
    fBuild->xPlayers->setChecked(true);
    fBuild->xIncludeLog->setChecked(true);
    rssBefore = StatusKiB("VmRSS:");
    ResetPeakRss();
    sinceTick.start();
    ticker.start();
    build.start();
    if (stopAfter > 0) stopper.start(stopAfter);
    fBuild->bOK->click();
  });
  fMain->bBuildClick();
  const qint64 elapsed = build.nsecsElapsed();
  ticker.stop();
  // The window waits for the sightings' storing before it reads them.
  fMain->UpdateSightings();
  const qint64 stored = build.nsecsElapsed();
  const long peak = StatusKiB("VmHWM:");

  std::printf("build: %.3f s\n", elapsed / 1e9);
  std::printf("names listed: %d\n", fMain->cImport->Count());
  if (sightings) std::printf("sightings stored: %.3f s\n", stored / 1e9);
  std::printf("longest gap between event rounds: %.1f ms\n", longestGap / 1e6);
  std::printf("memory growth: %.1f MiB (rss before %.1f MiB, peak %.1f MiB)\n",
              (peak - rssBefore) / 1024.0, rssBefore / 1024.0, peak / 1024.0);
  if (stopClicked >= 0)
    std::printf("stop clicked at %.3f s, build ended %.1f ms later\n", stopClicked / 1e9,
                (elapsed - stopClicked) / 1e6);
  DestroyForms();
  return 0;
}
