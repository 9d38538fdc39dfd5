#pragma once
// A dialog that is created once and shown again and again. Qt would centre
// it over its parent at every showing; this one opens first where the window
// system puts new windows (or at its designed place, when the dialog moves
// itself there before its first showing) and later where the user left it.
#include <QDialog>
#include <QPoint>

class PlacedDialog : public QDialog {
  Q_OBJECT
 public:
  using QDialog::QDialog;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  bool shownBefore_ = false;
  QPoint lastPlace_;
};
