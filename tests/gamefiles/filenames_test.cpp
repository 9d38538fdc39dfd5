#include "gamefiles/filenames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using gamefiles::EntryFromUiFileName;

TEST(EntryFromUiFileName, Table) {
  const struct {
    const char* fileName;
    const char* entry;
  } cases[] = {
      {"UI_Soandso_zeta.ini", "zeta_Soandso"},
      {"ui_Soandso_zeta.ini", "zeta_Soandso"},
      {"uI_Soandso_zeta.ini", "zeta_Soandso"},
      {"UI_Soandso_zeta.INI", ""},  // the extension only in lower case
      {"UI_Soandso_zeta.ini.ini", "zeta_Soandso"},
      {"UI_Soandso_7.ini", ""},  // a server that reads as a number
      {"UI_Soandso_-7.ini", ""},
      {"UI_Soandso_$1F.ini", ""},
      {"UI_Soandso_0.ini", "0_Soandso"},
      {"UI_Soandso_7x.ini", "7x_Soandso"},
      {"UI_Soandso_7 .ini", "7 _Soandso"},
      {"UI__zeta.ini", ""},
      {"UI_Soandso_.ini", ""},
      {"UI_Soandso_my_srv.ini", "my_srv_Soandso"},
      {"UIX_Soandso_zeta.ini", ""},
      {"Soandso_zeta.ini", ""},
      {"UI_Soandso.ini", ""},  // no second "_"
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EntryFromUiFileName(c.fileName), c.entry) << c.fileName;
  }
}

TEST(EntryFromUiFileName, OverlongNamesAreCutBeforeTheExtensionIsSought) {
  // 255 characters after "UI_" hold the name, "_" and the server but not
  // ".ini", so the name gives no entry; one character less and it fits.
  const std::string name(250, 'a');
  EXPECT_EQ(EntryFromUiFileName("UI_" + name + "_zeta.ini"), "");
  const std::string shorter(246, 'a');
  EXPECT_EQ(EntryFromUiFileName("UI_" + shorter + "_zeta.ini"),
            "zeta_" + shorter);
}

TEST(FileNames, OfEntries) {
  const struct {
    const char* entry;
    const char* list;
    const char* log;
    const char* known;
  } cases[] = {
      {"zeta_Soandso", "Soandso_zeta.ini", "eqlog_Soandso_zeta.txt",
       "PLVN_zeta.lst"},
      {"zeta: All Characters", "All Characters_zeta.ini",
       "eqlog_All Characters_zeta.txt", "PLVN_zeta.lst"},
      {"zeta_ Soandso", "Soandso_zeta.ini", "eqlog_Soandso_zeta.txt",
       "PLVN_zeta.lst"},
      {"zeta_Soa_ndso", "Soa_ndso_zeta.ini", "eqlog_Soa_ndso_zeta.txt",
       "PLVN_zeta.lst"},
      {"zeta", "zeta_zeta.ini", "eqlog_zeta_zeta.txt", "PLVN_zeta.lst"},
      {"", "_.ini", "eqlog__.txt", "PLVN_.lst"},
      {"my_srv_Soandso", "srv_Soandso_my.ini", "eqlog_srv_Soandso_my.txt",
       "PLVN_my.lst"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gamefiles::ListFileName(c.entry), c.list) << c.entry;
    EXPECT_EQ(gamefiles::LogFileName(c.entry), c.log) << c.entry;
    EXPECT_EQ(gamefiles::KnownPlayersFileName(c.entry), c.known) << c.entry;
  }
}

// What a file dropped on the import list is taken for, by its name.
TEST(FileNames, KindsOfDroppedFiles) {
  const struct {
    const char* name;
    bool log;
    bool list;
  } cases[] = {
      {"eqlog_Soandso_zeta.txt", true, false},
      {"EQLOG_Soandso_Zeta.TXT", true, false},  // any letter case
      {"eqlog_Soandso.txt", false, false},      // no server part
      {"eqlog_Soandso_zeta.txt.bak", false, false},
      {"Soandso_zeta.ini", false, true},
      {"SOANDSO_ZETA.INI", false, true},
      {"UI_Soandso_zeta.ini", false, true},  // its sections decide
      {"eqclient.ini", false, false},
      {"names.txt", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gamefiles::IsChatLogName(c.name), c.log) << c.name;
    EXPECT_EQ(gamefiles::IsListFileName(c.name), c.list) << c.name;
  }
}

}  // namespace
