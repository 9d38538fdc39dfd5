#include "ui/filterbox.h"

#include <QEvent>
#include <QKeyEvent>

namespace {

bool IsPlainEscape(const QKeyEvent* key) {
  return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
}

}  // namespace

FilterBox::FilterBox(QWidget* parent) : QLineEdit(parent) { setClearButtonEnabled(true); }

bool FilterBox::event(QEvent* event) {
  // The window's Escape is a shortcut, which would take the key first.
  if (event->type() == QEvent::ShortcutOverride &&
      IsPlainEscape(static_cast<QKeyEvent*>(event)) && !text().isEmpty()) {
    event->accept();
    return true;
  }
  return QLineEdit::event(event);
}

void FilterBox::keyPressEvent(QKeyEvent* event) {
  if (IsPlainEscape(event) && !text().isEmpty()) {
    clear();
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void FilterBox::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  emit focused();
}
