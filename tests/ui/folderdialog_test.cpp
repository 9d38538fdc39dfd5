// The folder picker: its results after OK and Cancel, and its browse flags.
#include <gtest/gtest.h>

#include <QDir>

#include "folderdialog/folderdialog.h"
#include "ui/modal.h"

TEST(FolderDialog, ResultsAfterOkAndCancel) {
  modal::SetScripted(true);
  TBrowseForFolderDialog dialog;
  dialog.Title = "Please Select the Folder where EverQuest is Installed:";
  EXPECT_TRUE(dialog.Folder().isEmpty());
  EXPECT_EQ(dialog.Options, 0);

  struct Case {
    QString chosen, folder, displayName;
  } cases[] = {
      {"/games/EverQuest/", "/games/EverQuest", "EverQuest"},
      {"/", "/", "/"},  // a root keeps its separator
      {"", "", ""},     // Cancel empties both, whatever came before
  };
  // One dialog runs all the cases, so the empty answer meets the results "/" left behind and must
  // clear them.
  for (const Case& c : cases) {
    // Queued before Execute, which takes it as the user's choice.
    modal::QueueFolder(c.chosen);
    dialog.Execute();
    // On Windows the expected "/games/EverQuest" becomes "\games\EverQuest", so one table serves
    // every platform.
    EXPECT_EQ(dialog.Folder(), QDir::toNativeSeparators(c.folder)) << c.chosen.toStdString();
    EXPECT_EQ(dialog.DisplayName(), QDir::toNativeSeparators(c.displayName));
  }
  const QList<modal::Shown> shown = modal::TakeShown();
  // One record for each Execute; asserted, since shown[0] must exist below.
  ASSERT_EQ(shown.size(), 3);
  EXPECT_EQ(shown[0].caption, dialog.Title);
  modal::SetScripted(false);
}

TEST(FolderDialog, OptionsCombineTheirFlags) {
  TBrowseForFolderDialog dialog;
  EXPECT_EQ(dialog.BrowseFlags(), 0u);
  dialog.Options = OptionBit(bfoDriveOnly);
  EXPECT_EQ(dialog.BrowseFlags(), 0x0001u);
  // 0x0001 as above, and 0x0004 added by the status text.
  dialog.Options = OptionBit(bfoDriveOnly) | OptionBit(bfoStatusText);
  EXPECT_EQ(dialog.BrowseFlags(), 0x0005u);
  // Assignment replaces the earlier set, so 0x0005 is gone and these four bits make 0x300A.
  dialog.Options = OptionBit(bfoDriveServerOnly) | OptionBit(bfoComputerOnly) |
                   OptionBit(bfoPrinterOnly) | OptionBit(bfoDontGoBelowDomain);
  EXPECT_EQ(dialog.BrowseFlags(), 0x0008u | 0x1000u | 0x2000u | 0x0002u);
}
