#pragma once
// TfSince: asks how long a name must have gone unseen in the chat logs for
// "Select Names Not Seen Since...": 3, 6, 12 or 24 months, or since a date.
#include <QDate>
#include <QDialog>

class QDateEdit;
class QPushButton;
class QRadioButton;

class TfSince : public QDialog {
  Q_OBJECT
 public:
  // `today`: the day the spans count back from.
  TfSince(QWidget* parent, QDate today);

  QRadioButton* rMonths[4];  // 3, 6, 12 and 24 months; 12 is chosen first
  QRadioButton* rDate;
  QDateEdit* eDate;
  QPushButton* bOK;
  QPushButton* bCancel;

  // The first day a name must have been seen on (or after) to stay
  // unselected.
  QDate Since() const;

 private:
  QDate today_;
};
