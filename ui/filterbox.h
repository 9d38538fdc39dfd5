#pragma once
// The box over a name list where the user types a filter. Escape empties a
// box that holds text, and is left to the window (its Cancel or Stop) when
// the box is empty already. Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z stay the box's
// own, for its text.
#include <QLineEdit>

class FilterBox : public QLineEdit {
  Q_OBJECT
 public:
  explicit FilterBox(QWidget* parent);

 signals:
  // The box got the keyboard focus: a filter may soon be typed.
  void focused();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
};
