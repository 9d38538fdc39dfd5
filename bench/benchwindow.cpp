/*
 * Gives the benches repeatable names, a real main window to list them in, and a meter of how long
 * events wait. The window's constructor does a program's start-up in order: it sets the
 * environment and writes the game folder's files, then starts Qt, then creates the forms and runs
 * events until the first activation is over.
 */
#include "bench/benchwindow.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <unordered_set>

#include "platform/registry.h"
#include "tarnlib/cmdline.h"
#include "tarnlib/settings.h"
#include "ui/forms.h"
#include "ui/modal.h"
#include "ui/pvmain.h"

std::string GeneratedNames(std::size_t count) {
  // The fixed seed gives the same names in every run, and a smaller count gives the first names of
  // a larger one.
  std::mt19937_64 rng(42);
  std::unordered_set<std::string> seen;
  std::string text;
  while (seen.size() < count) {
    std::string name(1, static_cast<char>('A' + rng() % 26));
    const std::size_t length = 3 + rng() % 9;
    for (std::size_t i = 0; i < length; ++i) name += static_cast<char>('a' + rng() % 26);
    if (seen.insert(name).second) text += name + "\n";
  }
  return text;
}

std::string BenchNames(int argc, char* argv[], std::size_t count) {
  if (argc < 2) return GeneratedNames(count);
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

void WriteBenchFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

BenchWindow::BenchWindow(int& argc, char* argv[]) {
  // Qt picks its platform when the QApplication is made, so this must come before it; a value
  // already set wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const std::string dir = work_.path().toStdString() + "/";
  qputenv("PALVANE_REGISTRY_DIR", QByteArray::fromStdString(dir + "registry"));
  WriteBenchFile(dir + "EverQuest.exe", "x");
  WriteBenchFile(dir + "eqclient.ini", "[Defaults]\r\n");
  WriteBenchFile(dir + "UI_Bench_zeta.ini", "[Main]\r\n");

  tarn::ParseCommandLine({"-p", dir});
  app_ = std::make_unique<QApplication>(argc, argv);
  modal::Install();
  modal::SetScripted(true);
  platform::OpenRegistryKey(platform::RegRoot::CurrentUser, tarn::kSettingsKey, true)
      ->WriteString("Character", "zeta_Bench");
  CreateForms();
  fMain->show();
  while (fMain->FirstActivation) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The forms go while app_ still lives: members are destroyed after this body, app_ before work_,
// so the folder outlasts both.
BenchWindow::~BenchWindow() { DestroyForms(); }

EventGaps::EventGaps() {
  ticker_.setInterval(0);
  QObject::connect(&ticker_, &QTimer::timeout, [this] {
    longest_ = std::max(longest_, sinceTick_.nsecsElapsed());
    sinceTick_.restart();
  });
}

void EventGaps::Start() {
  longest_ = 0;
  sinceTick_.start();
  ticker_.start();
}

double EventGaps::StopMs() {
  longest_ = std::max(longest_, sinceTick_.nsecsElapsed());
  ticker_.stop();
  return static_cast<double>(longest_) / 1e6;
}
