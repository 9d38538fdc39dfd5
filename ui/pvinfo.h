#pragma once
// TfInfo: what the known-players file records about one player.
#include <string>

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

  QLineEdit* eName;
  QLineEdit* eClass;
  QLineEdit* eLevel;
  QLineEdit* eRace;
  QLineEdit* eGuild;
  QLineEdit* eLogDate;
  QPushButton* BitBtn1;

  void ReadPlayerInfo();
  void FormActivate();

 protected:
  void showEvent(QShowEvent* event) override;
};

extern TfInfo* fInfo;
