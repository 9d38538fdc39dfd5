// The windows as the Windows program draws them: Qt's Windows platform (under
// Wine, with its window driver drawing nowhere), with the program's own
// choice of text drawing, not the offscreen platform of the other window
// tests.
#include <QApplication>
#include <QFontDatabase>
#include <gtest/gtest.h>

#include "ui/forms.h"
#include "ui/modal.h"

int main(int argc, char** argv) {
  qunsetenv("QT_QPA_PLATFORM");
  PrepareTextDrawing();
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  // The font list, read now: the tests' own registry, set up next, hides the
  // system's list of font files.
  for (const QString& family : QFontDatabase::families()) QFontDatabase::styles(family);
  modal::Install();
  modal::SetScripted(true);
  return RUN_ALL_TESTS();
}
