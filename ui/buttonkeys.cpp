#include "ui/buttonkeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace {

// A held key repeats at least every few hundred milliseconds (Windows' slowest
// rate is about 2.5 a second, its longest delay before the first repeat one
// second), and only while no other key goes down.
constexpr quint64 kLongestRepeatGapMs = 1100;

bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }
bool IsModifier(int key) {
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
         key == Qt::Key_Meta || key == Qt::Key_AltGr;
}

// Qt presses a focused button on Enter only when it is a dialog's
// auto-default button; elsewhere Enter falls through to the dialog's default
// button or is lost. This filter sees each key before the focused widget.
class ButtonKeys : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // One press passes here once for each object it is sent to.
    if (key->timestamp() != pressTime_ || key->key() != pressKey_) {
      pressTime_ = key->timestamp();
      pressKey_ = key->key();
      NewPress(*key);
    }
    if (!IsEnter(key->key())) return false;
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    auto* button = qobject_cast<QPushButton*>(watched);
    if (!button || !button->isEnabled() || !button->isVisible()) return false;
    // A held key does not press one button after another.
    if (!enterHeld_) button->click();
    return true;
  }

 private:
  // A press marked as a repeat is taken for one only when it follows the
  // last Enter closely with no other key between. Otherwise it is a new
  // press whose release the program never saw. Qt's Windows platform takes
  // a key for held from the press until it sees the key's release, and under
  // Wine with a window manager the release of the Enter that closed a dialog
  // can reach no window of the program.
  void NewPress(const QKeyEvent& key) {
    if (!IsEnter(key.key())) {
      if (!IsModifier(key.key())) otherKeySinceEnter_ = true;
      return;
    }
    enterHeld_ = key.isAutoRepeat() && lastEnter_ != 0 && !otherKeySinceEnter_ &&
                 key.timestamp() - lastEnter_ <= kLongestRepeatGapMs;
    lastEnter_ = key.timestamp();
    otherKeySinceEnter_ = false;
  }

  quint64 pressTime_ = 0;
  int pressKey_ = 0;
  quint64 lastEnter_ = 0;
  bool otherKeySinceEnter_ = false;
  bool enterHeld_ = false;
};

}  // namespace

void InstallButtonKeys() {
  static QObject* installed = nullptr;
  if (installed) return;
  installed = new ButtonKeys(qApp);
  qApp->installEventFilter(installed);
}
