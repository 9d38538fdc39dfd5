// Types into the filter box over the import list of the real main window,
// offscreen, with 200,000 names listed. First one key typed the moment the
// box gets the focus, on names never readied for a filter, then right after
// the list changed. Then, the box having
// had the focus for a moment (as a user clicks it or presses Ctrl+F, then
// types), for each key: the time from the key to the list shown (the filter
// applied and the list painted), and the names shown. Then the same keys
// again, typed fast (one every 5 ms, whatever the window is doing): the
// longest time the window did not handle its events, and the time from the
// last key to the list shown.
//
//   filter_bench [NAMES_FILE]     (default: 200,000 generated names, one a line)
//
// It works in a game folder and registry folder of its own (temporary).
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/benchwindow.h"
#include "ui/filterbox.h"
#include "ui/namelistbox.h"
#include "ui/pvmain.h"

namespace {

struct Key {
  Qt::Key key;
  const char* text;
  const char* shown;  // as the report names it
};

// Narrowing letter by letter, widening again, a new start, clearing.
const Key kKeys[] = {
    {Qt::Key_K, "k", "k"},          {Qt::Key_E, "e", "e"},
    {Qt::Key_L, "l", "l"},          {Qt::Key_T, "t", "t"},
    {Qt::Key_Backspace, "\b", "Backspace"}, {Qt::Key_Backspace, "\b", "Backspace"},
    {Qt::Key_Backspace, "\b", "Backspace"}, {Qt::Key_Backspace, "\b", "Backspace"},
    {Qt::Key_A, "a", "a"},          {Qt::Key_R, "r", "r"},
    {Qt::Key_N, "n", "n"},          {Qt::Key_Escape, "\x1b", "Escape"},
};

void Press(QWidget* to, const Key& key) {
  QKeyEvent press(QEvent::KeyPress, key.key, Qt::NoModifier, QString::fromLatin1(key.text));
  QKeyEvent release(QEvent::KeyRelease, key.key, Qt::NoModifier, QString::fromLatin1(key.text));
  QApplication::sendEvent(to, &press);
  QApplication::sendEvent(to, &release);
}

// Notes when the import list was last painted.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(QElapsedTimer& clock) : clock_(clock) {}
  qint64 lastPaint = -1;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) lastPaint = clock_.nsecsElapsed();
    return QObject::eventFilter(watched, event);
  }

 private:
  QElapsedTimer& clock_;
};

double Ms(qint64 ns) { return static_cast<double>(ns) / 1e6; }

}  // namespace

int main(int argc, char* argv[]) {
  const std::string names = BenchNames(argc, argv, 200000);
  BenchWindow window(argc, argv);

  // The names come as a user adds them: pasted onto the import list.
  QApplication::clipboard()->setText(QString::fromLatin1(names.data(), qsizetype(names.size())));
  QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, "\x16");
  QApplication::sendEvent(fMain->cImport, &paste);
  std::printf("%d names listed\n", fMain->cImport->Count());

  QElapsedTimer clock;
  clock.start();
  PaintWatch paints(clock);
  fMain->cImport->viewport()->installEventFilter(&paints);
  qint64 applied = -1;
  QObject::connect(fMain->cImport, &NameListBox::shownChanged,
                   [&] { applied = clock.nsecsElapsed(); });
  // Waits until the filter is applied and the list painted after it.
  const auto waitShown = [&] {
    while (fMain->cImport->Filtering() || applied < 0 || paints.lastPaint < applied)
      QApplication::processEvents();
  };

  // The first key the moment the box got the focus: once on names never
  // readied for a filter (the list emptied and filled again in one merge,
  // as nothing in a window does between two events), once right after the
  // list changed.
  for (const bool cold : {true, false}) {
    if (cold) {
      fMain->cImport->setFocus();
      std::vector<std::string> all;
      for (std::size_t at = 0; at < names.size();) {
        const std::size_t end = names.find('\n', at);
        all.push_back(names.substr(at, end - at));
        at = end == std::string::npos ? names.size() : end + 1;
      }
      fMain->cImport->Clear();
      fMain->cImport->AddMany(std::move(all));
    }
    fMain->eFilter->setFocus();
    applied = -1;
    const qint64 start = clock.nsecsElapsed();
    Press(fMain->eFilter, kKeys[0]);
    waitShown();
    std::printf("first key the moment the box got the focus, %s: \"%s\" "
                "%.1f ms (filter applied after %.1f ms), %s\n",
                cold ? "on names never readied for a filter" : "after the list changed",
                fMain->eFilter->text().toStdString().c_str(), Ms(paints.lastPaint - start),
                Ms(applied - start), fMain->Label7->text().toStdString().c_str());
    applied = -1;
    fMain->eFilter->clear();
    waitShown();
  }
  // The list changes again (one more name), and the user comes back to the
  // box: clicks it, or presses Ctrl+F, and types a moment later.
  fMain->cImport->setFocus();
  QApplication::clipboard()->setText("Onemorename");
  QApplication::sendEvent(fMain->cImport, &paste);
  fMain->eFilter->setFocus();
  QElapsedTimer pause;
  pause.start();
  while (pause.elapsed() < 200) QApplication::processEvents();

  std::printf("one key at a time (key to list shown):\n");
  std::vector<double> latencies;
  for (const Key& key : kKeys) {
    applied = -1;
    const qint64 start = clock.nsecsElapsed();
    Press(fMain->eFilter, key);
    waitShown();
    const double ms = Ms(paints.lastPaint - start);
    latencies.push_back(ms);
    std::printf("  %-9s -> \"%s\": %5.1f ms (filter applied after %.1f ms), %s\n", key.shown,
                fMain->eFilter->text().toStdString().c_str(), ms, Ms(applied - start),
                fMain->Label7->text().toStdString().c_str());
  }
  std::sort(latencies.begin(), latencies.end());
  std::printf("  median %.1f ms, longest %.1f ms\n", latencies[latencies.size() / 2],
              latencies.back());

  // The same keys, one every 5 ms: how long the window kept a key waiting.
  EventGaps gaps;
  size_t next = 0;
  qint64 lastKey = 0;
  QTimer typist;
  typist.setInterval(5);
  QObject::connect(&typist, &QTimer::timeout, [&] {
    if (next == std::size(kKeys)) return;
    applied = -1;
    lastKey = clock.nsecsElapsed();
    Press(fMain->eFilter, kKeys[next++]);
  });
  // Up to the last key's filter: "arn", so that the list shown is a filter's.
  const size_t keys = std::size(kKeys) - 1;
  gaps.Start();
  typist.start();
  while (next < keys) QApplication::processEvents();
  typist.stop();
  waitShown();
  const double longestGap = gaps.StopMs();
  std::printf("typed fast (%zu keys, one every 5 ms): last key to list shown %.1f ms, "
              "longest gap between event rounds %.1f ms, %s\n",
              keys, Ms(paints.lastPaint - lastKey), longestGap,
              fMain->Label7->text().toStdString().c_str());
  return 0;
}
