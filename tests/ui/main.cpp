// The window tests drive the real windows offscreen; every message box is
// answered through the modal seam.
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

#include "ui/modal.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  modal::Install();
  return RUN_ALL_TESTS();
}
