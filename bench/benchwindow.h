#pragma once
// What the benches through the main window share: the names they list and
// the window they list them in, in a game folder and registry folder of
// their own (temporary), offscreen unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstddef>
#include <memory>
#include <string>

// Distinct names as players have them, one a line: a capital and lower-case
// letters; always the same ones for a count.
std::string GeneratedNames(std::size_t count);

// The names of NAMES_FILE when given (argv[1]), else `count` generated ones.
std::string BenchNames(int argc, char* argv[], std::size_t count);

void WriteBenchFile(const std::string& path, const std::string& bytes);

// The main window shown on one character, its start-up work done.
class BenchWindow {
 public:
  BenchWindow(int& argc, char* argv[]);
  ~BenchWindow();

 private:
  QTemporaryDir work_;
  std::unique_ptr<QApplication> app_;
};

// The longest time the window left its events waiting: a zero timer ticks on
// every round of event handling, so the longest gap between its ticks (and
// the one still open when it stops) is the longest the window did not react.
class EventGaps {
 public:
  EventGaps();
  void Start();
  // The longest gap since Start, in milliseconds.
  double StopMs();

 private:
  QTimer ticker_;
  QElapsedTimer sinceTick_;
  qint64 longest_ = 0;
};
