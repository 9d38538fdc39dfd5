#pragma once
// The box over a name list where the user types a filter. Escape empties a
// box that holds text, and is left to the window (its Cancel or Stop) when
// the box is empty already.
#include <QLineEdit>

class FilterBox : public QLineEdit {
  Q_OBJECT
 public:
  explicit FilterBox(QWidget* parent);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};
