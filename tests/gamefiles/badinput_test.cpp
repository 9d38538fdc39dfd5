// Game files as they may really come: chat logs with NUL bytes, bytes that no
// code page defines, Ctrl-Z in the middle and a line of 100 MB; known-players
// files with huge key names and broken section headers; list files with
// duplicate sections and keys, LF line ends, no final line end. Nothing here
// may crash, hang, or change a file that was only read.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "gamefiles/chatlog.h"
#include "gamefiles/knownplayers.h"
#include "gamefiles/listfile.h"
#include "support/testenv.h"

namespace {

using namespace std::string_literals;
using testenv::ReadFile;
using testenv::TempDir;
using testenv::WriteFile;

const std::string kStamp = "[Mon Jan 05 20:15:12 2004] ";

std::vector<std::string> ScanFile(const std::string& path) {
  std::vector<std::string> names;
  gamefiles::ScanCallbacks callbacks;
  callbacks.onNames = [&](std::vector<std::string> found) {
    names.insert(names.end(), found.begin(), found.end());
  };
  EXPECT_EQ(gamefiles::ScanChatLog(path, callbacks), gamefiles::ScanResult::Finished);
  return names;
}

#ifdef __linux__
// The process's resident memory now and at its peak, in KiB, from
// /proc/self/status; the peak can be reset through clear_refs.
long StatusKiB(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  return -1;
}

bool ResetPeakMemory() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  out.close();
  return static_cast<bool>(out);
}
#endif

}  // namespace

TEST(BadChatLog, NulBytesAndBytesOfNoCodePageAreCharacters) {
  TempDir tmp;
  const std::string log = tmp.file("eqlog_Soandso_zeta.txt");
  // 0x81, 0x8D, 0x8F, 0x90 and 0x9D are in no Windows code page; "\xC3\x28"
  // is not UTF-8 either. A NUL in the time stamp or in the name changes
  // nothing: the rules look at characters, not at text.
  const std::string odd = "\x81\x8D\x8F\x90\x9D\xC3\x28\xFF";
  const std::string text =
      std::string(27, '\0') + "[1] Nul\0Name (x)\r\n"s +
      kStamp + "[\0] "s + odd + " (x)\r\n" +
      kStamp + "[" + odd + "] Plain (" + odd + ")\r\n" +
      std::string(5, '\0') + "\r\n";
  WriteFile(log, text);
  EXPECT_EQ(ScanFile(log),
            (std::vector<std::string>{"Nul\0Name"s, odd, "Plain"}));
  EXPECT_EQ(ReadFile(log), text);
}

TEST(BadChatLog, CtrlZInTheMiddleEndsTheLog) {
  TempDir tmp;
  const std::string log = tmp.file("eqlog_Soandso_zeta.txt");
  WriteFile(log, kStamp + "[1] Arn (x)\r\n" + kStamp + "[1] Bob (x\x1a)\r\n" +
                     kStamp + "[1] Cid (x)\r\n");
  // The line cut by Ctrl-Z still counts as far as it goes.
  EXPECT_EQ(ScanFile(log), (std::vector<std::string>{"Arn", "Bob"}));
}

TEST(BadChatLog, HundredMegabyteLineIsScannedWithoutHoldingIt) {
  TempDir tmp;
  const std::string log = tmp.file("eqlog_Soandso_zeta.txt");
  {
    std::ofstream out(log, std::ios::binary);
    out << kStamp << "[1] Lost in a long line (x)";
    const std::string chunk(1 << 20, 'x');
    for (int i = 0; i < 100; ++i) out << chunk;
    out << " (y)\r\n" << kStamp << "[1] After (x)\r\n";
    ASSERT_TRUE(out.good());
  }
#ifdef __linux__
  const bool measured = ResetPeakMemory() && StatusKiB("VmHWM:") >= 0;
  const long before = StatusKiB("VmRSS:");
#endif
  EXPECT_EQ(ScanFile(log), (std::vector<std::string>{"Lost in a long line", "After"}));
#ifdef __linux__
  if (measured) {
    const long growth = StatusKiB("VmHWM:") - before;
    EXPECT_LT(growth, 16 * 1024) << "peak memory grew by " << growth << " KiB";
  }
#endif
  std::remove(log.c_str());
}

TEST(BadKnownPlayers, HugeKeyNamesAndBrokenSectionHeaders) {
  TempDir tmp;
  const std::string path = tmp.file("PLVN_zeta.lst");
  const std::string huge(1 << 20, 'K');
  const std::string text =
      "no section yet=1\r\n"
      "[PlayersKnownTo.Soandso\r\n"  // no "]": the name runs to the line end
      "Arn=1\r\n" + huge + "=1\r\n"
      "=nameless\r\n"
      "no equals sign\r\n"
      "PlayersKnownTo.Soandso]\r\n"  // no "[": not a header
      "Bob=1\r\n"
      "[\r\n"                        // a section without a name ends it
      "Lost=1\r\n"
      "[PlayersKnownTo.Soandso]\r\n"  // a second one is never read
      "Late=1\r\n"
      "[PlayerInfo." + huge + "\r\n"
      "Class=" + huge + "\r\n"
      "Level\r\n";
  WriteFile(path, text);
  EXPECT_EQ(gamefiles::PlayersKnownTo(path, "Soandso"),
            (std::vector<std::string>{"Arn", huge, "Bob"}));

  const gamefiles::PlayerInfo info = gamefiles::ReadPlayerInfo(path, huge);
  EXPECT_EQ(info.name, huge);
  EXPECT_EQ(info.playerClass, huge);
  EXPECT_EQ(info.level, "unknown");  // a line without "=" is no key
  EXPECT_EQ(ReadFile(path), text);
}

TEST(BadListFile, DuplicatesLineFeedsAndNoFinalLineEnd) {
  TempDir tmp;
  const std::string path = tmp.file("Soandso_zeta.ini");
  const std::string tail = "[Friends]\nFriend2=Late\n[friends]\nFriend3=Later";
  WriteFile(path,
            "[Friends]\nFriend0=Arn\nFriend0=Dup\nFriend1=Bob\n"
            "[Ignored]\nIgnored0=Grub\n" + tail);

  std::vector<gamefiles::ListSlot> slots = gamefiles::ReadListFile(path);
  EXPECT_EQ(slots[0].friendName, "Arn");  // the first key of a name counts
  EXPECT_EQ(slots[1].friendName, "Bob");
  EXPECT_EQ(slots[2].friendName, "");     // only the first section counts
  EXPECT_EQ(slots[3].friendName, "");
  EXPECT_EQ(slots[0].ignoredName, "Grub");

  gamefiles::WriteListFile(path, {"Cid"}, {});
  const std::string after = ReadFile(path);
  // New lines end like the file's lines; the lines it does not own stay.
  EXPECT_EQ(after.find('\r'), std::string::npos);
  EXPECT_EQ(after.rfind("[Friends]\nFriend0=Cid\nFriend0=Dup\nFriend1=*NULL*\n", 0), 0u);
  EXPECT_EQ(after.substr(after.size() - tail.size()), tail);
  slots = gamefiles::ReadListFile(path);
  EXPECT_EQ(slots[0].friendName, "Cid");
  EXPECT_EQ(slots[99].ignoredName, "");
  EXPECT_NE(after.find("\nIgnored99=*NULL*\n"), std::string::npos);
}

TEST(BadListFile, BinaryGarbageReadsAsNoNamesAndIsKeptOnWrite) {
  TempDir tmp;
  const std::string path = tmp.file("Soandso_zeta.ini");
  std::string garbage;
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 7919) & 0xFF);
  // No "[" opens a line of it, so it stays outside every section.
  for (char& c : garbage)
    if (c == '[') c = '(';
  WriteFile(path, garbage);
  for (const gamefiles::ListSlot& slot : gamefiles::ReadListFile(path)) {
    EXPECT_EQ(slot.friendName, "");
    EXPECT_EQ(slot.ignoredName, "");
  }
  gamefiles::WriteListFile(path, {"Arn"}, {"Grub"});
  const std::string after = ReadFile(path);
  EXPECT_EQ(after.substr(0, garbage.size()), garbage);
  EXPECT_EQ(gamefiles::ReadListFile(path)[0].friendName, "Arn");
}
