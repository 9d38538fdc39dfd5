#pragma once
// TfInfo: what the known-players file records about one player, and what
// the chat logs' who-listings showed of them.
#include <string>

#include "gamefiles/sightings.h"

#include "ui/placeddialog.h"

class QLineEdit;
class QPushButton;

class TfInfo : public PlacedDialog {
  Q_OBJECT
 public:
  explicit TfInfo(QWidget* parent = nullptr);

  // Set by the main window before every showing.
  std::string InfoFile;    // full path of the known-players file
  std::string PlayerName;  // exactly as the list item reads
  // What the logs tell of the player: null when they never showed them.
  const gamefiles::PlayerSeen* Seen = nullptr;

  QLineEdit* eName;
  QLineEdit* eClass;
  QLineEdit* eLevel;
  QLineEdit* eRace;
  QLineEdit* eGuild;
  QLineEdit* eLogDate;
  QLineEdit* eLastSeen;
  QPushButton* BitBtn1;

  void ReadPlayerInfo();
  void FormActivate();

 protected:
  void showEvent(QShowEvent* event) override;
};

extern TfInfo* fInfo;
