// Strange files met by the real window: malformed .reg files, a list file
// with duplicates and LF line ends, a chat log and a known-players file full
// of bytes no code page defines. The window starts, works, and writes only
// what it was asked to, keeping the lines it could not read.
#include <QCheckBox>
#include <QRadioButton>

#include "window_fixture.h"

namespace {

using namespace std::string_literals;

const std::string kStamp = "[Mon Jan 05 20:15:12 2004] ";

// True when every line of `before` stands in `after`, in the same order.
bool KeepsLines(const std::string& before, const std::string& after) {
  size_t from = 0, at = 0;
  while (from < before.size()) {
    size_t end = before.find('\n', from);
    std::string line = before.substr(from, end == std::string::npos ? end : end - from + 1);
    at = after.find(line, at);
    if (at == std::string::npos) return false;
    at += line.size();
    from = end == std::string::npos ? before.size() : end + 1;
  }
  return true;
}

}  // namespace

TEST_F(WindowTest, MalformedRegFilesStartTheProgramAndSurviveItsWrites) {
#ifdef _WIN32
  GTEST_SKIP() << "the registry is no file on Windows";
#endif
  AddCharacter("Soandso", "zeta", {"Arn"});
  const std::string user =
      "REGEDIT4\r\n"
      "\x01\x02\xff binary \0 junk\r\n"s
      "[HKEY_CURRENT_USER\\Software\\Kessadyne\\Tarnwell\\PLVN\\Settings\r\n"
      "[HKEY_CURRENT_USER\\Software\\Kessadyne\\Tarnwell\\PLVN\\Settings]\r\n"
      "\"Character\"=hex(2):zz,00\r\n"
      "\"Left\"=\"no end\r\n"
      "\"Top\"=hex(1):41,\\\r\n"
      "\"=\"\r\n"
      "@\r\n"
      "[]\r\n"
      "\"Width\"=\"" + std::string(100000, 'w') + "\"\r\n"
      "[HKEY_CURRENT_USER\\Software\\Kessadyne\\Tarnwell\\PLVN\\Settings]\r\n"
      "\"Extra\"=hex(1):41,\\";
  const std::string machine = "\0\0\0REGEDIT4\n[HKEY_LOCAL_MACHINE\\\n\"x\"=\"\\\"\n"s;
  testenv::WriteFile(testenv::RegistryDir() + "/user.reg", user);
  testenv::WriteFile(testenv::RegistryDir() + "/machine.reg", machine);

  Start();
  EXPECT_EQ(fMain->cChar->currentText(), "zeta: All Characters");
  EXPECT_EQ(Names(fMain->cFriends), std::vector<std::string>{"Arn"});
  EXPECT_TRUE(modal::TakeShown().isEmpty());
  fMain->close();
  QApplication::processEvents();

  const std::string after = testenv::ReadFile(testenv::RegistryDir() + "/user.reg");
  EXPECT_NE(after, user);  // the program did write its settings
  EXPECT_TRUE(KeepsLines(user, after));
  EXPECT_NE(after.find("\"Character\"=\"zeta: All Characters\""), std::string::npos);
  EXPECT_TRUE(KeepsLines(machine, testenv::ReadFile(testenv::RegistryDir() + "/machine.reg")));
}

TEST_F(WindowTest, ListFileWithDuplicatesAndLineFeedsLoadsAndSaves) {
  testenv::WriteFile(game.file("UI_Soandso_zeta.ini"), "[Main]\r\n");
  const std::string tail = "[Friends]\nFriend3=Late\n[IGNORED]\nIgnored4=Later";
  testenv::WriteFile(ListFile("Soandso", "zeta"),
                     "[Friends]\nFriend0=Arn\nFriend0=Dup\nFriend1=ARN\nFriend2=Bob\n"
                     "[Ignored]\nIgnored0=Grub\n" + tail);
  Start("zeta_Soandso");
  EXPECT_EQ(Names(fMain->cFriends), (std::vector<std::string>{"Arn", "Bob"}));
  EXPECT_EQ(Names(fMain->cIgnored), std::vector<std::string>{"Grub"});

  ClickRow(fMain->cFriends, 0);
  Click(fMain->bDelF);
  Click(fMain->bSave);
  EXPECT_TRUE(modal::TakeShown().isEmpty());
  const std::string after = testenv::ReadFile(ListFile("Soandso", "zeta"));
  EXPECT_EQ(after.find('\r'), std::string::npos);
  EXPECT_EQ(after.rfind("[Friends]\nFriend0=Bob\nFriend0=Dup\nFriend1=*NULL*\nFriend2=*NULL*\n", 0), 0u);
  EXPECT_EQ(after.substr(after.size() - tail.size()), tail);
}

TEST_F(WindowTest, OddBytesInChatLogAndKnownPlayersReachTheImportList) {
  AddCharacter("Soandso", "zeta", {"Arn"});
  const std::string odd = "\x81\x8D\x8F\x90\x9D\xC3\x28";
  const std::string log = std::string(27, '\0') + "[1] Nul\0Name (x)\r\n"s +
                          kStamp + "[1] " + odd + " (x)\r\n" +
                          kStamp + "[1] Cut (x\x1a" + kStamp + "[1] Lost (x)\r\n";
  testenv::WriteFile(game.file("eqlog_Soandso_zeta.txt"), log);
  const std::string known = "[PlayersKnownTo.Soandso\r\n" + odd + "x=1\r\n\0=1\r\n"s +
                            std::string(60000, 'K') + "=1\r\n";
  testenv::WriteFile(game.file("PLVN_zeta.lst"), known);
  const auto before = testenv::ReadFile(game.file("eqlog_Soandso_zeta.txt"));

  Start("zeta_Soandso");
  BuildWithLogs(fBuild->xPlayers);
  ASSERT_TRUE(WaitFor([] { return fMain->bBuild->isEnabled(); }));
  for (const std::string& name : {odd, "Cut"s, odd + "x", std::string(60000, 'K')})
    EXPECT_GE(fMain->cImport->IndexOf(name), 0) << name.size() << " bytes";
  // A name holding NUL could not be written into a list file: it is left out.
  EXPECT_LT(fMain->cImport->IndexOf("Nul\0Name"s), 0);
  EXPECT_LT(fMain->cImport->IndexOf("\0"s), 0);
  EXPECT_LT(fMain->cImport->IndexOf("Lost"), 0);  // after Ctrl-Z
  EXPECT_TRUE(modal::TakeShown().isEmpty());
  EXPECT_EQ(testenv::ReadFile(game.file("eqlog_Soandso_zeta.txt")), before);
  EXPECT_EQ(testenv::ReadFile(game.file("PLVN_zeta.lst")), known);
}
