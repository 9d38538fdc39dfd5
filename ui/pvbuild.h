#pragma once
// TfBuild: the build options dialog. It keeps its choices between openings;
// the builder reads them from its controls.
#include "tarnlib/settings.h"
#include "ui/placeddialog.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

class TfBuild : public PlacedDialog {
  Q_OBJECT
 public:
  explicit TfBuild(QWidget* parent = nullptr);

  QGroupBox* gOptions;
  QRadioButton* xFriends;
  QRadioButton* xPlayers;
  QRadioButton* xAllOthers;
  QCheckBox* xIncludeLog;
  QPushButton* bOK;
  QPushButton* bCan;

  // The settings' "BuildOptions" and "IncludeLogFile" applied to the controls.
  void RestoreOptions(tarn::BuildOption buildOption, bool includeLog);
  // The option whose button is checked.
  tarn::BuildOption ChosenOption() const;

  void FormActivate();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QRadioButton* ButtonOf(tarn::BuildOption option) const;
};

extern TfBuild* fBuild;
