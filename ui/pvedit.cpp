/*
 * Takes one name and accepts it only if it fits the list file and is not a duplicate in the target
 * list. Each text change sets the OK button through eNameChange, and bOKClick makes the duplicate
 * check before accepting. The caller sets the target, index and message first and reads Name()
 * afterwards.
 */
#include "ui/pvedit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <limits>

#include "gamefiles/namelist.h"
#include "tarnlib/cut.h"
#include "ui/forms.h"
#include "ui/guard.h"
#include "ui/icons.h"
#include "ui/modal.h"
#include "ui/namelistbox.h"
#include "ui/text.h"

TfEdit* fEdit = nullptr;

TfEdit::TfEdit(QWidget* parent) : PlacedDialog(parent) {
  setObjectName("fEdit");
  setWindowTitle("Add/Edit");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                 Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFont(DialogFont());
  setFixedSize(260, 99);

  Label2 = new QLabel("Name:", this);
  Label2->setGeometry(8, 24, 57, 13);
  Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  eName = new QLineEdit(this);
  eName->setObjectName("eName");
  eName->setGeometry(72, 20, 161, 21);
  // No limit of its own: a long name read from a file comes back whole.
  eName->setMaxLength(std::numeric_limits<int>::max());
  Label2->setBuddy(eName);
  bOK = PictureButton(ButtonPicture::Ok, "OK", this);
  bOK->setObjectName("bOK");
  bOK->setGeometry(72, 52, 75, 25);
  bOK->setDefault(true);
  bOK->setAutoDefault(true);
  // The field starts empty and no textChanged has come yet, so the matching state is set by hand.
  bOK->setEnabled(false);
  bCan = PictureButton(ButtonPicture::Cancel, "Cancel", this);
  bCan->setObjectName("bCan");
  bCan->setGeometry(160, 52, 75, 25);
  bCan->setAutoDefault(false);

  connect(eName, &QLineEdit::textChanged, this, [this] { Guarded([this] { eNameChange(); }); });
  connect(bOK, &QPushButton::clicked, this, [this] { Guarded([this] { bOKClick(); }); });
  connect(bCan, &QPushButton::clicked, this, &QDialog::reject);
}

std::string TfEdit::Name() const { return ToCodePage(eName->text()); }

// Also runs when the caller fills in a different text with setText, so a preset name is tested
// like a typed one.
void TfEdit::eNameChange() {
  // A line break or NUL would change the list file's structure.
  bOK->setEnabled(!eName->text().isEmpty() &&
                  gamefiles::IsAcceptableName(Name()));
}

void TfEdit::bOKClick() {
  if (!bOK->isEnabled()) return;
  std::string name = Name();
  int i = TargetList ? TargetList->IndexOf(name) : -1;
  // A name may match itself: editing item 3, a hit at 3 is accepted and a hit at 5 refused. With
  // EditIndex at -1 any hit is refused, and without a TargetList none is found.
  if (i >= 0 && i != EditIndex) {
    modal::Show(this, "Error", (eName->text() + DuplicateMessage).left(tarn::kMaxCut),
                modal::Icon::Warning, modal::Ok);
    return;  // stays open with the typed text
  }
  accept();
}

void TfEdit::showEvent(QShowEvent* event) {
  PlacedDialog::showEvent(event);
  eName->setFocus(Qt::ActiveWindowFocusReason);
  // With the old text selected, the first key typed replaces it.
  eName->selectAll();
}
