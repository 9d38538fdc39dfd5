/*
 * Shows one player's details in read-only fields, taken from the known-players file or, failing a
 * record there, from the log listings. The caller sets InfoFile, PlayerName and Seen before
 * showing; showEvent then has FormActivate set the title and fill the fields. Seen is only
 * borrowed, so it must stay valid while the dialog is being filled.
 */
#include "ui/pvinfo.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "gamefiles/knownplayers.h"
#include "gamefiles/sightingline.h"
#include "ui/forms.h"
#include "ui/guard.h"
#include "ui/icons.h"
#include "ui/seentext.h"
#include "ui/text.h"

TfInfo* fInfo = nullptr;

namespace {

QLineEdit* Row(QWidget* parent, const char* label, int labelLeft, int top,
               int left, int width, const char* name, int labelWidth = 50) {
  auto* l = new QLabel(label, parent);
  // Four pixels down centres the 13-pixel caption on the 21-pixel field: for top 12 it spans 16 to
  // 29 within 12 to 33.
  l->setGeometry(labelLeft, top + 4, labelWidth, 13);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setGeometry(left, top, width, 21);
  e->setReadOnly(true);
  l->setBuddy(e);
  return e;
}

}  // namespace

TfInfo::TfInfo(QWidget* parent) : PlacedDialog(parent) {
  setObjectName("fInfo");
  setWindowTitle("Player Info");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                 Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFont(DialogFont());
  setFixedSize(351, 233);
  // Holds for the first showing only; after that PlacedDialog moves the dialog to where it was
  // last hidden.
  move(394, 275);

  eName = Row(this, "Name:", 8, 12, 64, 275, "eName");
  eClass = Row(this, "Class:", 8, 40, 64, 170, "eClass");
  eLevel = Row(this, "Level:", 236, 40, 290, 49, "eLevel");
  eRace = Row(this, "Race:", 8, 68, 64, 275, "eRace");
  eGuild = Row(this, "Guild:", 8, 96, 64, 275, "eGuild");
  eLogDate = Row(this, "As of:", 8, 124, 64, 275, "eLogDate");
  // The longer caption needs 62 pixels, so it starts at 0 and still ends before the field at 64.
  eLastSeen = Row(this, "Last seen:", 0, 152, 64, 275, "eLastSeen", 62);

  BitBtn1 = PictureButton(ButtonPicture::Ok, "OK", this);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setGeometry(138, 192, 75, 25);
  BitBtn1->setDefault(true);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

void TfInfo::ReadPlayerInfo() {
  gamefiles::PlayerInfo info = gamefiles::ReadPlayerInfo(InfoFile, PlayerName);
  // Without a record of the file, the latest listing that showed the
  // player openly speaks for them.
  if (!info.recorded && Seen && Seen->hasFields) {
    // An empty field of the listing reads "unknown": level "50" with no guild shows 50 and
    // unknown. The name is not replaced and stays as ReadPlayerInfo returned it.
    const auto orUnknown = [](const std::string& text) {
      return text.empty() ? std::string("unknown") : text;
    };
    info.playerClass = orUnknown(Seen->fields.playerClass);
    info.level = orUnknown(Seen->fields.level);
    info.race = orUnknown(Seen->fields.race);
    info.guild = orUnknown(Seen->fields.guild);
    // Dated by fieldsSeen, which belongs to the listed fields, so "As of" matches the values
    // above.
    info.logDate = orUnknown(gamefiles::DateText(Seen->fieldsSeen));
  }
  eName->setText(FromCodePage(info.name));
  eClass->setText(FromCodePage(info.playerClass));
  eLevel->setText(FromCodePage(info.level));
  eRace->setText(FromCodePage(info.race));
  eGuild->setText(FromCodePage(info.guild));
  eLogDate->setText(FromCodePage(info.logDate));
  // Filled with or without a file record; Seen may be null here.
  eLastSeen->setText(LastSeenText(Seen, true));
  // setText leaves the cursor at the end, which would scroll a long text to its tail.
  eLastSeen->setCursorPosition(0);
}

void TfInfo::FormActivate() {
  setWindowTitle(PlayerName.empty()
                     ? QString("Player Info")
                     : "Player Info - " + FromCodePage(PlayerName));
  ReadPlayerInfo();
}

void TfInfo::showEvent(QShowEvent* event) {
  PlacedDialog::showEvent(event);
  Guarded([this] { FormActivate(); });
}
