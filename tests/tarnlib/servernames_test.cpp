/*
 * Checks how server names are copied from the program's data file into the machine's registry, and
 * how an entry's display name is looked up there. The value with the empty name holds the version
 * of the last copy, and rows are copied only when the file's version is higher. Tests write a data
 * file, seed rows, run the sync and read the rows back. The registry is emptied before each test,
 * which puts the stored version back to nothing.
 */
#include "tarnlib/servernames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/registry.h"
#include "support/testenv.h"
#include "tarnlib/settings.h"

namespace {

using platform::OpenRegistryKey;
using platform::RegRoot;

class ServerNames : public ::testing::Test {
 protected:
  void SetUp() override { testenv::ResetRegistry(); }

  void WriteData(const std::string& version, const std::string& rows) {
    // Replaces the whole file, so a test can call it again with another version. The rows carry
    // their own line ends.
    testenv::WriteFile(program.file("Tarnwell.ini"),
                       "[ServerData]\r\nVersion=" + version + "\r\n\r\n[ServerNames]\r\n" + rows);
  }

  static void SetRow(const std::string& name, const std::string& value) {
    auto k = OpenRegistryKey(RegRoot::LocalMachine, tarn::kServerNamesKey, true);
    ASSERT_TRUE(k);
    k->WriteString(name, value);
  }

  static std::string Row(const std::string& name) {
    auto k = OpenRegistryKey(RegRoot::LocalMachine, tarn::kServerNamesKey, false);
    // "<no key>" against "" lets a test see whether the sync created the key.
    return k ? k->ReadString(name) : "<no key>";
  }

  testenv::TempDir program;
};

TEST_F(ServerNames, NewerFileVersionCopiesRowsThenVersion) {
  WriteData("05", "bristle=Bristlebane\r\nzek=Zek\r\n");
  // The file's "05" counts as 5 and so beats 3. Versions are compared as numbers but stored as
  // text.
  SetRow("", "3");
  SetRow("zek", "Old Zek");
  SetRow("gone", "Gone Server");
  tarn::SyncServerNames(program.path());
  EXPECT_EQ(Row("bristle"), "Bristlebane");
  EXPECT_EQ(Row("zek"), "Zek");
  EXPECT_EQ(Row("gone"), "Gone Server");  // rows are never deleted
  EXPECT_EQ(Row(""), "05");                // the version text as the file has it
}

TEST_F(ServerNames, SameOrOlderFileVersionWritesNothing) {
  WriteData("5", "zek=Zek\r\n");
  // Equal, higher, and higher in hexadecimal: "$7" is read as 7, so the file's 5 is not newer.
  for (const char* stored : {"5", "7", "$7"}) {
    SetRow("", stored);
    SetRow("zek", "Old Zek");
    tarn::SyncServerNames(program.path());
    EXPECT_EQ(Row("zek"), "Old Zek") << stored;
    EXPECT_EQ(Row(""), stored);
  }
}

TEST_F(ServerNames, EmptyTableIsFilledAndEmptyRowsTouchNothing) {
  WriteData("1", "bristle=Bristlebane\r\nzek=\r\nvox=Vox\r\n");
  SetRow("zek", "Zek");
  SetRow("", "not a number");  // counts as 0
  tarn::SyncServerNames(program.path());
  EXPECT_EQ(Row("bristle"), "Bristlebane");
  EXPECT_EQ(Row("vox"), "Vox");
  // The file's empty zek row did not wipe the name already stored.
  EXPECT_EQ(Row("zek"), "Zek");
  EXPECT_EQ(Row(""), "1");

  testenv::ResetRegistry();
  tarn::SyncServerNames(program.path());
  EXPECT_EQ(Row(""), "1");
  EXPECT_EQ(Row("zek"), "");
}

TEST_F(ServerNames, NoUsableFileVersionCopiesNothingButCreatesTheKey) {
  // These all count as 0 or less, which is not above the 0 of an empty table, so there is no copy.
  for (const char* version : {"", "0", "-3", "two"}) {
    testenv::ResetRegistry();
    WriteData(version, "bristle=Bristlebane\r\n");
    tarn::SyncServerNames(program.path());
    EXPECT_EQ(Row("bristle"), "") << version;
    // "" rather than "<no key>" shows that the key was created, with no version in it.
    EXPECT_EQ(Row(""), "") << version;
  }
  testenv::ResetRegistry();
  tarn::SyncServerNames(program.path() + "no-such-folder/");
  EXPECT_EQ(Row(""), "");  // the key exists, empty
}

#ifndef _WIN32
// An installed program: <prefix>/bin/palvane with its data in
// <prefix>/share/palvane/; a file beside the program still comes first.
TEST_F(ServerNames, InstalledProgramReadsTheSharedDataFile) {
  const std::string bin = program.file("bin/");
  const std::string shared = program.file("share/palvane/Tarnwell.ini");
  std::filesystem::create_directories(bin);
  EXPECT_EQ(tarn::ServerDataFile(bin), bin + "Tarnwell.ini");  // neither: the usual name

  std::filesystem::create_directories(program.file("share/palvane"));
  testenv::WriteFile(shared, "[ServerData]\r\nVersion=2\r\n[ServerNames]\r\nzek=Zek\r\n");
  // The path is compared as text and keeps its "..", so the bin folder must exist for the file to
  // be reached through it.
  EXPECT_EQ(tarn::ServerDataFile(bin), bin + "../share/palvane/Tarnwell.ini");
  tarn::SyncServerNames(bin);
  EXPECT_EQ(Row("zek"), "Zek");
  EXPECT_EQ(Row(""), "2");

  // Version 3 has to beat the 2 just stored; with an equal version the sync would leave Zek in
  // place.
  testenv::WriteFile(bin + "Tarnwell.ini", "[ServerData]\r\nVersion=3\r\n[ServerNames]\r\nzek=Beside\r\n");
  EXPECT_EQ(tarn::ServerDataFile(bin), bin + "Tarnwell.ini");
  tarn::SyncServerNames(bin);
  EXPECT_EQ(Row("zek"), "Beside");
}
#endif

TEST_F(ServerNames, DisplayNameLooksUpTheCodeIgnoringCase) {
  // With no name to show, the code from the entry follows the word Server.
  EXPECT_EQ(tarn::ServerDisplayName("zeta_Soandso"), "Server zeta");  // no table yet
  SetRow("Bristle", "Bristlebane");
  EXPECT_EQ(tarn::ServerDisplayName("bristle_Soandso"), "Bristlebane");
  EXPECT_EQ(tarn::ServerDisplayName("BRISTLE: All Characters"), "Bristlebane");
  EXPECT_EQ(tarn::ServerDisplayName("zeta: All Characters"), "Server zeta");
  // An empty name counts as none, so the same fallback is used.
  SetRow("zeta", "");
  EXPECT_EQ(tarn::ServerDisplayName("zeta_Miri"), "Server zeta");
}

TEST_F(ServerNames, ShippedDataFileFillsTheTable) {
  const std::string data = testenv::ReadFile(PALVANE_SOURCE_DIR "/data/Tarnwell.ini");
  ASSERT_FALSE(data.empty());
  // Written as Windows writes it: every line ends in CR LF.
  for (std::size_t i = data.find('\n'); i != std::string::npos; i = data.find('\n', i + 1))
    ASSERT_TRUE(i > 0 && data[i - 1] == '\r') << "line end at byte " << i;

  tarn::SyncServerNames(PALVANE_SOURCE_DIR "/data/");
  // Tied to the version in the shipped file: raising it there means changing it here.
  EXPECT_EQ(Row(""), "1");
  EXPECT_EQ(tarn::ServerDisplayName("bristle_Soandso"), "Bristlebane");
  EXPECT_EQ(tarn::ServerDisplayName("firiona_Soandso"), "Firiona Vie");
  EXPECT_EQ(tarn::ServerDisplayName("cazic_Soandso"), "Cazic-Thule");
}

}  // namespace
