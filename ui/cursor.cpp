/*
 * Keeps at most one override cursor of its own on Qt's stack. A change pops the old one before
 * pushing the next; Default pushes nothing, so nothing is popped after it.
 */
#include "ui/cursor.h"

#include <QApplication>
#include <QCursor>

namespace {
ScreenCursor g_cursor = ScreenCursor::Default;
}

void SetScreenCursor(ScreenCursor cursor) {
  if (cursor == g_cursor) return;
  if (g_cursor != ScreenCursor::Default) QApplication::restoreOverrideCursor();
  if (cursor == ScreenCursor::AppStart)
    QApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
  else if (cursor == ScreenCursor::HourGlass)
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  g_cursor = cursor;
}

ScreenCursor CurrentScreenCursor() { return g_cursor; }
