#include "ui/placeddialog.h"

#include <QShowEvent>

void PlacedDialog::showEvent(QShowEvent* event) {
  if (!event->spontaneous() && shownBefore_) move(lastPlace_);
  // Not QDialog::showEvent: all it adds is the centring.
  QWidget::showEvent(event);
}

void PlacedDialog::hideEvent(QHideEvent* event) {
  if (!event->spontaneous()) {
    lastPlace_ = pos();
    shownBefore_ = true;
  }
  QDialog::hideEvent(event);
}
