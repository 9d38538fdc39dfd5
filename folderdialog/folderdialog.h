#pragma once
// TBrowseForFolderDialog: lets the user choose a folder in a modal directory
// chooser and hands back its path.
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

class QWidget;

enum TBrowseForFolderDialogOption : uint8_t {
  bfoDriveServerOnly = 0,
  bfoDriveOnly = 1,
  bfoDontGoBelowDomain = 2,
  bfoComputerOnly = 3,
  bfoPrinterOnly = 4,
  bfoStatusText = 5,
};

// A set of options, bit n for the option of ordinal n.
using TBrowseForFolderDialogOptions = uint8_t;

constexpr TBrowseForFolderDialogOptions OptionBit(TBrowseForFolderDialogOption o) {
  return static_cast<TBrowseForFolderDialogOptions>(1u << o);
}

class TBrowseForFolderDialog : public QObject {
  Q_OBJECT
 public:
  // Shows the chooser over `owner` with the prompt; gives the chosen folder
  // or empty on Cancel.
  using Chooser = std::function<QString(QWidget* owner, const QString& title)>;

  explicit TBrowseForFolderDialog(QObject* owner = nullptr);

  QString Title;
  TBrowseForFolderDialogOptions Options = 0;
  const QString& Folder() const { return folder_; }
  const QString& DisplayName() const { return displayName_; }

  // The browse flags the options stand for (BIF_RETURNONLYFSDIRS 0x0001 ...).
  unsigned BrowseFlags() const;

  // Shows the chooser modally and sets Folder and DisplayName (both empty
  // after Cancel). Folder has no trailing separator except for a root.
  void Execute();

  static void SetChooser(Chooser chooser);

 private:
  QString folder_;
  QString displayName_;
};
