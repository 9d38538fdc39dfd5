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
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/benchwindow.h"
#include "ui/namelistbox.h"
#include "ui/pvmain.h"

int main(int argc, char* argv[]) {
  if (argc >= 3 && std::string(argv[1]) == "--write") {
    WriteBenchFile(argv[2], GeneratedNames(argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 200000));
    return 0;
  }
  const std::string names = BenchNames(argc, argv, 200000);
  BenchWindow window(argc, argv);

  QApplication::clipboard()->setText(QString::fromLatin1(names.data(), qsizetype(names.size())));
  fMain->cImport->setFocus();

  EventGaps gaps;

  for (const char* round : {"paste", "paste again (all listed)"}) {
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, "\x16");
    QElapsedTimer took;
    gaps.Start();
    QApplication::processEvents();
    took.start();
    QApplication::sendEvent(fMain->cImport, &paste);
    const qint64 elapsed = took.nsecsElapsed();
    const double longestGap = gaps.StopMs();
    std::printf("%s: %.3f s, %d names listed, longest gap between event rounds %.1f ms\n", round,
                elapsed / 1e9, fMain->cImport->Count(), longestGap);
  }
  return 0;
}
