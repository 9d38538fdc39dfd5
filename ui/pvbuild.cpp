/*
 * Lets the user pick how large an import list to build and whether log files are read too.
 * RestoreOptions puts stored settings into the controls and ChosenOption reads the choice back.
 * Showing the dialog runs FormActivate, which moves the choice off a disabled button and places
 * the focus. OK and Cancel only close the dialog and set its result; the controls keep what was
 * clicked.
 */
#include "ui/pvbuild.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "tarnlib/settings.h"
#include "ui/forms.h"
#include "ui/guard.h"
#include "ui/icons.h"

TfBuild* fBuild = nullptr;

TfBuild::TfBuild(QWidget* parent) : PlacedDialog(parent) {
  setObjectName("fBuild");
  setWindowTitle("Build Import List");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                 Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFont(DialogFont());
  setFixedSize(231, 190);

  gOptions = new QGroupBox(" List &Options ", this);
  gOptions->setObjectName("gOptions");
  gOptions->setGeometry(8, 8, 215, 133);
  xFriends = new QRadioButton("Other &Friends (smallest list)", gOptions);
  xFriends->setObjectName("xFriends");
  xFriends->setGeometry(12, 22, 195, 17);
  xFriends->setToolTip("Your Other Character's Friends on Same Server");
  xFriends->setChecked(true);
  xPlayers = new QRadioButton("Other &Players (bigger list)", gOptions);
  xPlayers->setObjectName("xPlayers");
  xPlayers->setGeometry(12, 48, 195, 17);
  xPlayers->setToolTip("Other Players Known to This Character on Same Server");
  xAllOthers = new QRadioButton("&All Other Players (biggest list)", gOptions);
  xAllOthers->setObjectName("xAllOthers");
  xAllOthers->setGeometry(12, 74, 195, 17);
  xAllOthers->setToolTip("All Other Players Known to All Your Characters on Same Server");
  xIncludeLog = new QCheckBox("Include &Log Files (slower)", gOptions);
  xIncludeLog->setObjectName("xIncludeLog");
  xIncludeLog->setGeometry(12, 104, 195, 17);
  xIncludeLog->setToolTip("Include Log Files for Option selected");

  bOK = PictureButton(ButtonPicture::Ok, "OK", this);
  bOK->setObjectName("bOK");
  bOK->setGeometry(30, 153, 75, 25);
  bOK->setDefault(true);
  bCan = PictureButton(ButtonPicture::Cancel, "Cancel", this);
  bCan->setObjectName("bCan");
  bCan->setGeometry(126, 153, 75, 25);
  bCan->setAutoDefault(false);
  connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(bCan, &QPushButton::clicked, this, &QDialog::reject);
}

// Never returns null: the friends option and a value outside the enumeration both reach the last
// return, so callers use the result untested.
QRadioButton* TfBuild::ButtonOf(tarn::BuildOption option) const {
  switch (option) {
    case tarn::kOtherPlayers: return xPlayers;
    case tarn::kAllOthers: return xAllOthers;
    case tarn::kOtherFriends: break;
  }
  return xFriends;
}

void TfBuild::RestoreOptions(tarn::BuildOption buildOption, bool includeLog) {
  // The three buttons share gOptions as parent, which makes them exclusive: checking one clears
  // the others.
  ButtonOf(buildOption)->setChecked(true);
  xIncludeLog->setChecked(includeLog);
}

tarn::BuildOption TfBuild::ChosenOption() const {
  if (xPlayers->isChecked()) return tarn::kOtherPlayers;
  if (xAllOthers->isChecked()) return tarn::kAllOthers;
  return tarn::kOtherFriends;
}

void TfBuild::FormActivate() {
  // All others is the fallback and so is not tested itself. With xPlayers checked but disabled,
  // xAllOthers becomes checked and ChosenOption then gives kAllOthers.
  if ((!xFriends->isEnabled() && xFriends->isChecked()) ||
      (!xPlayers->isEnabled() && xPlayers->isChecked()))
    xAllOthers->setChecked(true);
  gOptions->setFocus(Qt::ActiveWindowFocusReason);
  // Asks for the option again because the fallback above may have changed it; the focus must land
  // on the checked button.
  ButtonOf(ChosenOption())->setFocus(Qt::ActiveWindowFocusReason);
}

void TfBuild::showEvent(QShowEvent* event) {
  PlacedDialog::showEvent(event);
  Guarded([this] { FormActivate(); });
}
