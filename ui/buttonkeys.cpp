#include "ui/buttonkeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace {

// Qt presses a focused button on Enter only when it is a dialog's
// auto-default button; elsewhere Enter falls through to the dialog's default
// button or is lost. This filter sees each key before the focused widget.
class ButtonKeys : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    auto* button = qobject_cast<QPushButton*>(watched);
    if (!button || !button->isEnabled() || !button->isVisible()) return false;
    // A held key does not press one button after another.
    if (!key->isAutoRepeat()) button->click();
    return true;
  }
};

}  // namespace

void InstallButtonKeys() {
  static QObject* installed = nullptr;
  if (installed) return;
  installed = new ButtonKeys(qApp);
  qApp->installEventFilter(installed);
}
