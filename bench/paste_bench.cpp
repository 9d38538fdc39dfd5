// Pastes names onto the import list of the real main window, offscreen:
// the names go on the clipboard one a line, Ctrl+V reaches the import list,
// and the paste runs to its end. Prints the paste's wall time, the names
// listed, and the longest time the window did not handle its events; then
// the same paste again, when every name is listed already.
//
//   paste_bench [NAMES_FILE]         (default: 200,000 generated names)
//   paste_bench --write FILE [COUNT]  (writes the generated names, one a line)
//
// It works in a game folder and registry folder of its own (temporary).
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unordered_set>

#include "platform/registry.h"
#include "tarnlib/cmdline.h"
#include "tarnlib/settings.h"
#include "ui/forms.h"
#include "ui/modal.h"
#include "ui/namelistbox.h"
#include "ui/pvmain.h"

namespace {

// Distinct names as players have them: a capital and lower-case letters.
std::string GeneratedNames(size_t count) {
  std::mt19937_64 rng(42);
  std::unordered_set<std::string> seen;
  std::string text;
  while (seen.size() < count) {
    std::string name(1, static_cast<char>('A' + rng() % 26));
    const size_t length = 3 + rng() % 9;
    for (size_t i = 0; i < length; ++i) name += static_cast<char>('a' + rng() % 26);
    if (seen.insert(name).second) text += name + "\n";
  }
  return text;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc >= 3 && std::string(argv[1]) == "--write") {
    WriteFile(argv[2], GeneratedNames(argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 200000));
    return 0;
  }
  std::string names;
  if (argc > 1) {
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    names = all.str();
  } else {
    names = GeneratedNames(200000);
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

  QTemporaryDir work;
  const std::string dir = work.path().toStdString() + "/";
  qputenv("PALVANE_REGISTRY_DIR", QByteArray::fromStdString(dir + "registry"));
  WriteFile(dir + "EverQuest.exe", "x");
  WriteFile(dir + "eqclient.ini", "[Defaults]\r\n");
  WriteFile(dir + "UI_Bench_zeta.ini", "[Main]\r\n");

  tarn::ParseCommandLine({"-p", dir});
  QApplication app(argc, argv);
  modal::Install();
  modal::SetScripted(true);
  platform::OpenRegistryKey(platform::RegRoot::CurrentUser, tarn::kSettingsKey, true)
      ->WriteString("Character", "zeta_Bench");
  CreateForms();
  fMain->show();
  while (fMain->FirstActivation) QApplication::processEvents(QEventLoop::AllEvents, 20);

  QApplication::clipboard()->setText(QString::fromLatin1(names.data(), qsizetype(names.size())));
  fMain->cImport->setFocus();

  // A zero timer fires on every round of event handling: the longest gap
  // between two of its ticks is the longest time the window did not react.
  QElapsedTimer sinceTick;
  qint64 longestGap = 0;
  QTimer ticker;
  ticker.setInterval(0);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    longestGap = std::max(longestGap, sinceTick.nsecsElapsed());
    sinceTick.restart();
  });

  for (const char* round : {"paste", "paste again (all listed)"}) {
    longestGap = 0;
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, "\x16");
    QElapsedTimer took;
    sinceTick.start();
    ticker.start();
    QApplication::processEvents();
    took.start();
    QApplication::sendEvent(fMain->cImport, &paste);
    const qint64 elapsed = took.nsecsElapsed();
    longestGap = std::max(longestGap, sinceTick.nsecsElapsed());
    ticker.stop();
    std::printf("%s: %.3f s, %d names listed, longest gap between event rounds %.1f ms\n", round,
                elapsed / 1e9, fMain->cImport->Count(), longestGap / 1e6);
  }
  DestroyForms();
  return 0;
}
