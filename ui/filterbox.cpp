#include "ui/filterbox.h"

#include <QEvent>
#include <QKeyEvent>

namespace {

bool IsPlainEscape(const QKeyEvent* key) {
  return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
}

// The keys of the window's list history: in the box they take back and
// make again what was typed.
bool IsUndoKey(const QKeyEvent* key) {
  return key->key() == Qt::Key_Z && key->modifiers() == Qt::ControlModifier;
}
bool IsRedoKey(const QKeyEvent* key) {
  return (key->key() == Qt::Key_Y && key->modifiers() == Qt::ControlModifier) ||
         (key->key() == Qt::Key_Z && key->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier));
}

}  // namespace

FilterBox::FilterBox(QWidget* parent) : QLineEdit(parent) { setClearButtonEnabled(true); }

bool FilterBox::event(QEvent* event) {
  // The window's Escape and history keys are shortcuts, which would take
  // the key first.
  if (event->type() == QEvent::ShortcutOverride) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((IsPlainEscape(key) && !text().isEmpty()) || IsUndoKey(key) || IsRedoKey(key)) {
      event->accept();
      return true;
    }
  }
  return QLineEdit::event(event);
}

void FilterBox::keyPressEvent(QKeyEvent* event) {
  if (IsPlainEscape(event) && !text().isEmpty()) {
    clear();
    event->accept();
    return;
  }
  if (IsUndoKey(event) || IsRedoKey(event)) {
    if (IsUndoKey(event))
      undo();
    else
      redo();
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void FilterBox::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  emit focused();
}
