/*
 * Asks for a cutoff day, either a number of months back or a date picked in the edit field. The
 * radio buttons share one parent and so exclude each other, and Since turns the checked one into a
 * date when the caller asks. Months are counted from the day given to the constructor, so the
 * answer does not shift if midnight passes while the dialog is open.
 */
#include "ui/pvsince.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "ui/forms.h"
#include "ui/icons.h"

namespace {

// Index i ties these to rMonths and to the button texts in the constructor, so all three must
// change together.
constexpr int kMonths[4] = {3, 6, 12, 24};

}  // namespace

TfSince::TfSince(QWidget* parent, QDate today) : QDialog(parent), today_(today) {
  setObjectName("fSince");
  setWindowTitle("Select Names Not Seen Since");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFont(DialogFont());
  setFixedSize(300, 214);

  auto* label = new QLabel("Select the names not seen in the chat logs for:", this);
  label->setGeometry(12, 10, 276, 16);
  const char* texts[4] = {"&3 months", "&6 months", "&12 months", "&24 months"};
  for (int i = 0; i < 4; ++i) {
    rMonths[i] = new QRadioButton(texts[i], this);
    rMonths[i]->setObjectName(QString("rMonths%1").arg(kMonths[i]));
    rMonths[i]->setGeometry(20, 32 + 22 * i, 220, 20);
  }
  rDate = new QRadioButton("&Since:", this);
  rDate->setObjectName("rDate");
  rDate->setGeometry(20, 122, 70, 20);
  eDate = new QDateEdit(today.addMonths(-12), this);
  eDate->setObjectName("eDate");
  eDate->setDisplayFormat("yyyy-MM-dd");
  eDate->setCalendarPopup(true);
  eDate->setMaximumDate(today);
  eDate->setGeometry(92, 120, 120, 22);
  // Matches rDate, which starts unchecked: toggled fires only on a change, so the connection below
  // would not set this first state.
  eDate->setEnabled(false);
  connect(rDate, &QRadioButton::toggled, eDate, &QWidget::setEnabled);
  rMonths[2]->setChecked(true);
  // A mnemonic checks its button only once the click's animation is over,
  // a tenth of a second later: an Enter typed right after it must already
  // find the choice made.
  for (QRadioButton* r : {rMonths[0], rMonths[1], rMonths[2], rMonths[3], rDate}) {
    connect(r, &QAbstractButton::pressed, r, [r] { r->setChecked(true); });
  }

  bOK = PictureButton(ButtonPicture::Ok, "OK", this);
  bOK->setObjectName("bOK");
  bOK->setGeometry(68, 174, 75, 25);
  bOK->setDefault(true);
  bCancel = PictureButton(ButtonPicture::Cancel, "Cancel", this);
  bCancel->setObjectName("bCancel");
  bCancel->setGeometry(156, 174, 75, 25);
  bCancel->setAutoDefault(false);
  connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
  rMonths[2]->setFocus();
}

QDate TfSince::Since() const {
  if (rDate->isChecked()) return eDate->date();
  for (int i = 0; i < 4; ++i) {
    // addMonths falls back to the month's last day where needed: with 6 months checked, 2024-08-31
    // gives 2024-02-29.
    if (rMonths[i]->isChecked()) return today_.addMonths(-kMonths[i]);
  }
  return today_;
}
