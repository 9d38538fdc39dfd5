// The window tests drive the real windows offscreen; every message box is
// answered through the modal seam.
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

#include "ui/modal.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // A run at another screen scale; Wine hands no QT_ variable on to the
  // Windows program, so it comes under a name of the program's own.
  if (!qEnvironmentVariableIsEmpty("PALVANE_TEST_SCALE"))
    qputenv("QT_SCALE_FACTOR", qgetenv("PALVANE_TEST_SCALE"));
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  modal::Install();
  return RUN_ALL_TESTS();
}
