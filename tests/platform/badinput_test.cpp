// Files that are not what a careful writer would leave: registry files with
// binary junk, NUL bytes, a 1 MB line or a value cut short at the end, profile
// files whose last line ends in a lone CR. They read without harm, and every
// line, and every value the write does not own, survives the next write.
#include <gtest/gtest.h>

#include <string>

#include "platform/error.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "support/testenv.h"

// Found by fuzzing: a write after an unended last line ending in CR turned
// that CR into a line end, cutting it off the value of another key.
TEST(BadProfileText, CrEndingTheUnendedLastLineStaysInItsValue) {
  platform::ProfileText inSection("[S]\nRace=Barbarian\r");
  inSection.Set("S", "Class", "Paladin");
  EXPECT_EQ(inSection.Bytes(), "[S]\nRace=Barbarian\r\r\nClass=Paladin\n");
  EXPECT_EQ(inSection.Value("S", "Race"), "Barbarian\r");
  EXPECT_EQ(inSection.Value("S", "Class"), "Paladin");

  platform::ProfileText newSection("[S]\nRace=Barbarian\r");
  newSection.Set("T", "Class", "Paladin");
  EXPECT_EQ(newSection.Bytes(), "[S]\nRace=Barbarian\r\r\n[T]\nClass=Paladin\n");
  EXPECT_EQ(newSection.Value("S", "Race"), "Barbarian\r");
}

#ifndef _WIN32

namespace {

using namespace std::string_literals;
using platform::OpenRegistryKey;
using platform::RegRoot;

}  // namespace

TEST(BadRegFile, JunkReadsAsNothingAndSurvivesAWrite) {
  testenv::ResetRegistry();
  std::string junk;
  for (int i = 0; i < 2048; ++i) junk += static_cast<char>((i * 131) & 0xFF);
  const std::string head =
      junk + "\r\n"
      "[HKEY_CURRENT_USER\\K]\r\n"
      "\"Nul\0Name\"=\"a\0b\"\r\n"s
      "\"Huge\"=\"" + std::string(1 << 20, 'h') + "\r\n"
      "\"Cut\"=hex(2):41,42,\\\r\n"
      "\"Last\"=hex(1):4x";
  const std::string file = testenv::RegistryDir() + "/user.reg";
  testenv::WriteFile(file, head);

  auto key = OpenRegistryKey(RegRoot::CurrentUser, "K", false);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->ReadString("Huge"), "");  // no closing quote: not a value
  EXPECT_EQ(key->ReadString("Last"), "");
  EXPECT_EQ(key->ReadString("Nul"s + '\0' + "Name"), "a"s + '\0' + "b");

  key->WriteString("New", "v");
  const std::string after = testenv::ReadFile(file);
  EXPECT_EQ(after.substr(0, head.size()), head);
  EXPECT_EQ(key->ReadString("New"), "v");
}

// Found by fuzzing: a value whose last line ends in '\\' at the end of the
// file took the next value written as its continuation, and the written value
// could not be read back.
TEST(BadRegFile, ValueLeftAskingForMoreDoesNotSwallowTheNextWrite) {
  for (const std::string ending : {"", "\n"}) {
    testenv::ResetRegistry();
    const std::string file = testenv::RegistryDir() + "/user.reg";
    const std::string before =
        "REGEDIT4\n\n[HKEY_CURRENT_USER\\K]\n\"Blob\"=hex:01,02,\\" + ending;
    testenv::WriteFile(file, before);
    auto key = OpenRegistryKey(RegRoot::CurrentUser, "K", true);
    ASSERT_NE(key, nullptr);
    key->WriteString("Count", "a\rb");
    key->WriteString("Plain", "x");
    EXPECT_EQ(key->ReadString("Count"), "a\rb") << "ending " << ending.size();
    EXPECT_EQ(key->ReadString("Plain"), "x");
    EXPECT_EQ(testenv::ReadFile(file).substr(0, before.size()), before);
  }
}

#endif  // !_WIN32
