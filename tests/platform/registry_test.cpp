// The registry. Registry.* use the interface only, so they hold for the
// Windows registry as well; RegFiles.* check the .reg files that stand in
// for it elsewhere.
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/error.h"
#include "support/testenv.h"

#ifdef _WIN32
#include <windows.h>

#include "child_process.h"
#else
#include <stdlib.h>
#include <sys/stat.h>
#endif

namespace {

namespace fs = std::filesystem;
using platform::OpenRegistryKey;
using platform::PlatformError;
using platform::RegRoot;

// Exercises registry keys through OpenRegistryKey, whose third argument asks for the key to be
// created, and then through ReadString and WriteString on the key it returns. A key that cannot be
// opened is a null pointer, while a read or write that fails throws PlatformError, whose text
// ErrorOf turns into a string to compare. Both fixtures reset the registry before each test.
// Outside Windows, tests also plant and compare the bytes of user.reg and machine.reg, one file
// for each root. On Windows, values are planted with system calls, and a child process checks
// which view of HKEY_LOCAL_MACHINE is used.
const RegRoot kUser = RegRoot::CurrentUser;
const RegRoot kMachine = RegRoot::LocalMachine;

// Each test works below a key of its own, so the tests also run in a
// registry that is not emptied between them.
std::string TestKey(const std::string& sub = "") {
  // GoogleTest gives null here while no test is running, so TestKey may be called only from inside
  // a test. In the first test below, TestKey("A\\B") ends in
  // Registry.CreateMakesKeyThatOpensAfterwards\A\B.
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string path = std::string("Software\\Kessadyne\\PalvaneTests\\") +
                     info->test_suite_name() + "." + info->name();
  return sub.empty() ? path : path + "\\" + sub;
}

// Only PlatformError is turned into text. When nothing is thrown, the fixed answer makes the
// comparison fail and says why.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const PlatformError& e) {
    return e.what();
  }
  return "(no error)";
}

class Registry : public ::testing::Test {
 protected:
  // Several .reg tests compare a whole file or expect one to be absent, and the fixtures reset the
  // registry so that an earlier test leaves nothing to disturb that.
  void SetUp() override { testenv::ResetRegistry(); }
};

TEST_F(Registry, CreateMakesKeyThatOpensAfterwards) {
  // This has to come before the creating call: it proves that opening with false does not make the
  // key.
  EXPECT_EQ(OpenRegistryKey(kUser, TestKey("A\\B"), false), nullptr);
  ASSERT_NE(OpenRegistryKey(kUser, TestKey("A\\B"), true), nullptr);
  EXPECT_NE(OpenRegistryKey(kUser, TestKey("A\\B"), false), nullptr);
  // Creating A\B makes its parent A openable too, but not the sibling A\C.
  EXPECT_NE(OpenRegistryKey(kUser, TestKey("A"), false), nullptr);
  EXPECT_EQ(OpenRegistryKey(kUser, TestKey("A\\C"), false), nullptr);
  // A key name that merely starts like an existing one is another key.
  EXPECT_EQ(OpenRegistryKey(kUser, TestKey("A\\B2"), false), nullptr);
  // Each root has its own keys.
  EXPECT_EQ(OpenRegistryKey(kMachine, TestKey("A\\B"), false), nullptr);
}

TEST_F(Registry, AbsentAndEmptyValuesReadEmpty) {
  auto key = OpenRegistryKey(kUser, TestKey(), true);
  ASSERT_NE(key, nullptr);
  // ReadString gives the same empty text for a missing value and for one stored empty, so a caller
  // cannot tell them apart by it.
  EXPECT_EQ(key->ReadString("Left"), "");
  EXPECT_EQ(key->ReadString(""), "");
  key->WriteString("Top", "");
  EXPECT_EQ(key->ReadString("Top"), "");
}

TEST_F(Registry, NamesAndPathsIgnoreCase) {
  auto key = OpenRegistryKey(kUser, TestKey("PLVN\\Settings"), true);
  ASSERT_NE(key, nullptr);
  key->WriteString("Character", "zeta_Soandso");

  std::string other = TestKey("plvn\\SETTINGS");
  // This is a second handle to the same key. Each handle has to see what the other one wrote, so
  // neither may answer from a private copy made when it was opened.
  auto again = OpenRegistryKey(kUser, other, false);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->ReadString("CHARACTER"), "zeta_Soandso");

  // One value, whatever the case it is written in.
  again->WriteString("character", "kael_Arn");
  EXPECT_EQ(key->ReadString("Character"), "kael_Arn");
}

TEST_F(Registry, UnnamedValueIsItsOwnValue) {
  auto key = OpenRegistryKey(kMachine, TestKey("PLVN"), true);
  ASSERT_NE(key, nullptr);
  // The empty name is the key's unnamed value. A .reg file spells it as a bare @, so a value
  // really named "@" has to be kept apart from it.
  key->WriteString("", "Palvane");
  key->WriteString("@", "at sign");
  key->WriteString("Version", "1.3");
  EXPECT_EQ(key->ReadString(""), "Palvane");
  EXPECT_EQ(key->ReadString("@"), "at sign");
  EXPECT_EQ(key->ReadString("Version"), "1.3");
  // A value of the parent key is not one of the child, nor the other way.
  auto parent = OpenRegistryKey(kMachine, TestKey(), false);
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(parent->ReadString(""), "");
  // Parent and child now both hold a Version, and the child's must stay 1.3.
  parent->WriteString("Version", "parent's");
  EXPECT_EQ(key->ReadString("Version"), "1.3");
}

TEST_F(Registry, TextsComeBackByteForByte) {
  // These texts hold what a line-based file could mistake for its own syntax: quotes, a closing
  // backslash, line ends, a section header and a comment sign. The last one is 3101 bytes with a
  // line end inside, so length and line end are tried together.
  const std::string texts[] = {
      "C:\\Games\\\"EverQuest\"\\",
      "two\r\nlines\nand a CR\r",
      "\xe9t\xe9 \xff",
      "  blanks around  ",
      "[HKEY_CURRENT_USER\\x]",
      "\"quoted\"=\"value\"",
      "; not a comment",
      std::string(3000, 'x') + "\n" + std::string(100, 'y'),
  };
  auto key = OpenRegistryKey(kUser, TestKey(), true);
  ASSERT_NE(key, nullptr);
  int i = 0;
  for (const std::string& text : texts) {
    // The names carry a backslash and quotes as well, because names need escaping just as values
    // do.
    std::string name = "Value" + std::to_string(i++) + " \\ \"odd\" name";
    key->WriteString(name, text);
    EXPECT_EQ(key->ReadString(name), text) << name;
  }
  // Each write left the others alone.
  i = 0;
  for (const std::string& text : texts) {
    std::string name = "Value" + std::to_string(i++) + " \\ \"odd\" name";
    EXPECT_EQ(key->ReadString(name), text) << name;
  }
}

#ifndef _WIN32

// The folder is asked for on each call instead of being kept in a constant, since tests here also
// change the registry folder through the environment.
std::string RegFile(const char* name) { return testenv::RegistryDir() + "/" + name; }

// The tests that use this drop their file before they open a key, so the planted text is what the
// first open meets.
void DropRegFile(const char* name, const std::string& bytes) {
  testenv::WriteFile(RegFile(name), bytes);
}

using EnvChange = testenv::ScopedEnv;

class RegFiles : public ::testing::Test {
 protected:
  void SetUp() override { testenv::ResetRegistry(); }
};

TEST_F(RegFiles, WritesRegedit4) {
  auto key = OpenRegistryKey(kUser, "Software\\Kessadyne\\Tarnwell\\PLVN", true);
  ASSERT_NE(key, nullptr);
  // Only the full path gets a section. Its parents are not listed, though they count as existing
  // keys.
  EXPECT_EQ(testenv::ReadFile(RegFile("user.reg")),
            "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kessadyne\\Tarnwell\\PLVN]\n");
  key->WriteString("Left", "250");
  key->WriteString("", "C:\\a \"b\"");
  // A quoted value has to fit on one line, so a text with line ends is written as hex(1) bytes: x,
  // CR, LF, y and a closing zero become 78,0d,0a,79,00.
  key->WriteString("Notes", "x\r\ny");
  ASSERT_NE(OpenRegistryKey(kUser, "Software\\Kessadyne\\Tarnwell\\PLVN\\Settings",
                            true),
            nullptr);
  EXPECT_EQ(testenv::ReadFile(RegFile("user.reg")),
            "REGEDIT4\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Kessadyne\\Tarnwell\\PLVN]\n"
            "\"Left\"=\"250\"\n"
            "@=\"C:\\\\a \\\"b\\\"\"\n"
            "\"Notes\"=hex(1):78,0d,0a,79,00\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Kessadyne\\Tarnwell\\PLVN\\Settings]\n");
  EXPECT_FALSE(testenv::Exists(RegFile("machine.reg")));

  // Creating a key that exists leaves the file alone.
  std::string before = testenv::ReadFile(RegFile("user.reg"));
  // This key is known only through the longer paths below it. That is enough for it to exist, so
  // opening it with true must not add a section.
  ASSERT_NE(OpenRegistryKey(kUser, "software\\kessadyne", true), nullptr);
  EXPECT_EQ(testenv::ReadFile(RegFile("user.reg")), before);
}

TEST_F(RegFiles, LongBinaryTextIsWrappedAndReadBack) {
  auto key = OpenRegistryKey(kMachine, "K", true);
  ASSERT_NE(key, nullptr);
  // The text is 121 bytes, or 122 with the closing zero, and its line end forces the hex form.
  std::string text = std::string(60, 'a') + "\n" + std::string(60, 'b');
  key->WriteString("Long", text);
  std::string file = testenv::ReadFile(RegFile("machine.reg"));
  EXPECT_NE(file.find("\"Long\"=hex(1):61,61,"), std::string::npos);
  // A wrapped line ends in a comma and a backslash, and the next one starts with two blanks. As 61
  // is the code of "a", this finds a break within the first 60 bytes.
  EXPECT_NE(file.find(",\\\n  61,61,"), std::string::npos) << file;
  EXPECT_EQ(key->ReadString("long"), text);
}

TEST_F(RegFiles, ReadsStringsOfEveryForm) {
  // The planted values cover escapes, blanks around the parts, both cases of hex digits, continued
  // lines and texts with or without a closing zero.
  DropRegFile("machine.reg",
              "REGEDIT4\r\n"
              "\r\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Kessadyne\\Tarnwell]\r\n"
              "\"Plain\"=\"a\\\\b\\\"c\"\r\n"
              "  \"Spaced\" = \"x\"  \r\n"
              "\"Expand\"=hex(2):25,53,59,53,25,5c,45,51,00\r\n"
              "\"ExpandNoEnd\"=hex(2):41,42\r\n"
              "\"ExpandUpper\"=HEX(2):4A,4b,00,43\r\n"
              "\"Continued\"=hex(2):41,42,\\\r\n"
              "  43,44,\\\r\n"
              "  00\r\n"
              "\"After\"=\"still read\"\r\n"
              "\"Binary1\"=hex(1):6c,0a,6d,00\r\n"
              "\"EmptyHex\"=hex(2):\r\n"
              "\"Colon:Name\"=hex(2):41,00\r\n");
  auto key = OpenRegistryKey(kMachine, "SOFTWARE\\Kessadyne\\Tarnwell", false);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->ReadString("plain"), "a\\b\"c");
  EXPECT_EQ(key->ReadString("Spaced"), "x");
  // The bytes 25,53,59,53,25 spell %SYS%, and it comes back as written, without being expanded.
  EXPECT_EQ(key->ReadString("Expand"), "%SYS%\\EQ");
  EXPECT_EQ(key->ReadString("ExpandNoEnd"), "AB");
  // The text ends at the first zero: 4A,4b,00,43 gives JK, and the 43 after the zero is dropped.
  EXPECT_EQ(key->ReadString("ExpandUpper"), "JK");
  EXPECT_EQ(key->ReadString("Continued"), "ABCD");
  // This line follows a value spread over three lines, so it is found only if the continued lines
  // were counted as part of that value.
  EXPECT_EQ(key->ReadString("After"), "still read");
  EXPECT_EQ(key->ReadString("Binary1"), "l\nm");
  EXPECT_EQ(key->ReadString("EmptyHex"), "");
  // The colon in this name comes before the one of hex(2):, so the name has to be split off by its
  // quotes and not at the first colon.
  EXPECT_EQ(key->ReadString("Colon:Name"), "A");
}

TEST_F(RegFiles, OtherTypesCannotBeRead) {
  DropRegFile("user.reg",
              "REGEDIT4\n\n[HKEY_CURRENT_USER\\K]\n"
              "\"Count\"=dword:00000007\n"
              "\"Blob\"=hex:01,02,\\\n  03\n"
              "\"Multi\"=hex(7):41,00,00,00\n"
              "\"None\"=hex(0):\n"
              "\"Next\"=\"ok\"\n");
  auto key = OpenRegistryKey(kUser, "K", false);
  ASSERT_NE(key, nullptr);
  // The error names the value as the caller spelled it: "count" is asked for and reported,
  // although the file says "Count".
  for (const char* name : {"count", "Blob", "Multi", "None"})
    EXPECT_EQ(ErrorOf([&] { key->ReadString(name); }),
              std::string("Invalid data type for '") + name + "'");
  // An unreadable type must not spoil its neighbours, even after the continued line of Blob.
  EXPECT_EQ(key->ReadString("Next"), "ok");
}

TEST_F(RegFiles, LinesNotUnderstoodSurviveARewrite) {
  // The file is cut in two where the new value is expected to land: behind the continued line of
  // "Wrapped", which closes the first section's content, and before the blank line that opens the
  // tail.
  const std::string head =
      "REGEDIT4\r\n"
      "; kept comment\r\n"
      "\r\n"
      "[HKEY_CURRENT_USER\\Software\\K]\r\n"
      "\"Left\"=\"1\"\r\n"
      "garbage line\r\n"
      "\"Broken\"=\"no end\r\n"
      "\"Odd\"=str(2):\"x\"\r\n"
      "\"Bad\"=hex(2):zz,00\r\n"
      "\"Wrapped\"=hex:01,\\\r\n"
      "   02\r\n";
  // Of the three sections here only the last belongs to the key under test, as its path matches
  // when case is ignored. The one of the other root and the one marked with a minus must be
  // neither read nor changed.
  const std::string tail =
      "\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\K]\r\n"
      "\"Left\"=\"other root\"\r\n"
      "[-HKEY_CURRENT_USER\\Software\\Gone]\r\n"
      "\"Left\"=\"deleted key\"\r\n"
      "[HKEY_CURRENT_USER\\Software\\k]\r\n"
      "\"Left\"=\"second section of the key\"\r\n"
      "\"Top\"=\"second\"\r\n"
      "trailing line without end";
  DropRegFile("user.reg", head + tail);
  auto key = OpenRegistryKey(kUser, "Software\\K", false);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->ReadString("Top"), "second");
  // The quoted text has no closing quote, so the line does not count as a value, and the name
  // reads as absent.
  EXPECT_EQ(key->ReadString("Broken"), "");

  // Both sections of the key hold a Left. The first one counts, so the second keeps its old text.
  key->WriteString("Left", "250");
  key->WriteString("Top", "180");  // where it was read from
  key->WriteString("New", "v");    // after the first section's last line
  // Replaces the first match only. If the text is not there, find gives npos and replace throws,
  // so a mistyped expectation cannot pass unnoticed.
  auto replaced = [](std::string text, const std::string& from,
                     const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
  };
  // Three edits separate this from the planted bytes: Left in the first section, the added New,
  // and Top in the second section. The other lines must come back exactly, including those that
  // could not be parsed.
  const std::string expected =
      replaced(head, "\"Left\"=\"1\"", "\"Left\"=\"250\"") + "\"New\"=\"v\"\r\n" +
      replaced(tail, "\"Top\"=\"second\"", "\"Top\"=\"180\"");
  EXPECT_EQ(testenv::ReadFile(RegFile("user.reg")), expected);
  EXPECT_EQ(key->ReadString("Top"), "180");
  EXPECT_EQ(key->ReadString("left"), "250");

  // A new key goes at the end, after a line end for the unended last line.
  ASSERT_NE(OpenRegistryKey(kUser, "Software\\New", true), nullptr);
  EXPECT_EQ(testenv::ReadFile(RegFile("user.reg")),
            expected + "\r\n\r\n[HKEY_CURRENT_USER\\Software\\New]\r\n");
}

TEST_F(RegFiles, KeyExistsWhenAKeyBelowItIsListed) {
  // Paths have to be compared by whole parts. Software\Micro is only the start of a name, and
  // Software2 is a neighbour of Software, not something below it.
  DropRegFile("machine.reg",
              "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\"
              "CurrentVersion\\App Paths\\Everquest.exe]\n"
              "\"Path\"=\"C:\\\\EverQuest\\\\\"\n"
              "[HKEY_LOCAL_MACHINE\\Software2]\n");
  EXPECT_NE(OpenRegistryKey(kMachine, "Software\\Microsoft", false), nullptr);
  EXPECT_EQ(OpenRegistryKey(kMachine, "Software\\Micro", false), nullptr);
  auto key = OpenRegistryKey(
      kMachine, "software\\microsoft\\windows\\currentversion\\app paths\\EVERQUEST.EXE",
      false);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->ReadString("path"), "C:\\EverQuest\\");
  // Listed under the other root, so not a key of this one.
  EXPECT_EQ(OpenRegistryKey(kUser, "Software\\Microsoft", false), nullptr);

  // A key known only through a key below it gets a section of its own.
  auto parent = OpenRegistryKey(kMachine, "Software", true);
  ASSERT_NE(parent, nullptr);
  // The value needs a section of exactly this path to go under. Placed below the Everquest.exe
  // header it would belong to that key.
  parent->WriteString("x", "1");
  EXPECT_EQ(parent->ReadString("X"), "1");
}

TEST_F(RegFiles, FileThatCannotBeWrittenIsOnlyRead) {
  auto key = OpenRegistryKey(kUser, "Software\\Kessadyne\\Tarnwell\\PLVN", true);
  ASSERT_NE(key, nullptr);
  key->WriteString("Left", "250");
  const std::string before = testenv::ReadFile(RegFile("user.reg"));
  // The write bits go after the key was opened, so WriteString itself has to notice that the file
  // can no longer be changed.
  ASSERT_EQ(chmod(RegFile("user.reg").c_str(), 0444), 0);

  // One value exists and the other would be new, so both replacing a line and adding one must be
  // refused.
  EXPECT_EQ(ErrorOf([&] { key->WriteString("Left", "300"); }),
            "Failed to set data for 'Left'");
  EXPECT_EQ(ErrorOf([&] { key->WriteString("Top", "1"); }),
            "Failed to set data for 'Top'");
  EXPECT_EQ(testenv::ReadFile(RegFile("user.reg")), before);

  // Opening for writing fails; opening to read works.
  EXPECT_EQ(OpenRegistryKey(kUser, "Software\\Kessadyne\\Tarnwell\\PLVN", true),
            nullptr);
  // The call before this one asked for a key that exists and this one asks for a new one. Both
  // give null, so asking with true needs a writable file even when there is nothing to create.
  EXPECT_EQ(OpenRegistryKey(kUser, "Software\\Other", true), nullptr);
  auto reader = OpenRegistryKey(kUser, "Software\\Kessadyne\\Tarnwell\\PLVN", false);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->ReadString("left"), "250");
  EXPECT_EQ(testenv::ReadFile(RegFile("user.reg")), before);

  // The other root's file is not affected.
  EXPECT_NE(OpenRegistryKey(kMachine, "Software\\Kessadyne", true), nullptr);
}

TEST_F(RegFiles, NamesThatWouldBreakALineAreRefused) {
  // The key is made first so that user.reg exists and its bytes can be compared after the refused
  // calls.
  auto key = OpenRegistryKey(kUser, "K", true);
  ASSERT_NE(key, nullptr);
  const std::string before = testenv::ReadFile(RegFile("user.reg"));
  // A line end in a name would split the value's line in two. The error text still carries the raw
  // line end, as the name is quoted unchanged.
  EXPECT_EQ(ErrorOf([&] { key->WriteString("a\nb", "x"); }),
            "Failed to set data for 'a\nb'");
  // A line end in a path would break the section header in the same way. Opening reports it with
  // null and not with an error.
  EXPECT_EQ(OpenRegistryKey(kUser, "K\\a\r\nb", true), nullptr);
  EXPECT_EQ(testenv::ReadFile(RegFile("user.reg")), before);
}

TEST_F(RegFiles, FolderThatCannotBeMadeRefusesCreation) {
  testenv::TempDir tmp;
  testenv::WriteFile(tmp.file("plain-file"), "x");
  // The wanted folder lies below a plain file, so no call can create it.
  EnvChange env("PALVANE_REGISTRY_DIR", (tmp.file("plain-file") + "/reg").c_str());
  // Whether or not creation is asked for, the result is null and not an exception.
  EXPECT_EQ(OpenRegistryKey(kUser, "Software\\Kessadyne", true), nullptr);
  EXPECT_EQ(OpenRegistryKey(kUser, "Software\\Kessadyne", false), nullptr);
}

TEST_F(RegFiles, FolderIsMadeWhenMissing) {
  testenv::TempDir tmp;
  // Three folder levels, a, b and c, are missing and all have to be made. The variable is set
  // after the fixture's SetUp, so the folder has to be looked up when a key is opened.
  EnvChange env("PALVANE_REGISTRY_DIR", (tmp.file("a") + "/b/c").c_str());
  auto key = OpenRegistryKey(kMachine, "Software\\Kessadyne", true);
  ASSERT_NE(key, nullptr);
  key->WriteString("EverQuestPath", "C:\\EQ");
  EXPECT_NE(testenv::ReadFile(tmp.file("a/b/c/machine.reg")).find("\"EverQuestPath\""),
            std::string::npos);
}

TEST_F(RegFiles, FolderFallsBackToConfigHome) {
  testenv::TempDir tmp;
  // The search goes from PALVANE_REGISTRY_DIR to XDG_CONFIG_HOME and then to .config below HOME,
  // with a Kessadyne folder added in the last two cases. This object has to live to the end of the
  // test, or the first choice would win again.
  EnvChange noDir("PALVANE_REGISTRY_DIR", nullptr);
  {
    // The inner block ends this change before the next part removes the same variable, so the two
    // do not overlap.
    EnvChange xdg("XDG_CONFIG_HOME", tmp.file("xdg").c_str());
    ASSERT_NE(OpenRegistryKey(kUser, "Software\\X", true), nullptr);
    EXPECT_TRUE(testenv::Exists(tmp.file("xdg/Kessadyne/user.reg")));
  }
  EnvChange noXdg("XDG_CONFIG_HOME", nullptr);
  // With both earlier variables gone, only HOME is left to decide the folder.
  EnvChange home("HOME", tmp.file("home").c_str());
  ASSERT_NE(OpenRegistryKey(kMachine, "Software\\X", true), nullptr);
  EXPECT_TRUE(testenv::Exists(tmp.file("home/.config/Kessadyne/machine.reg")));
}

#else  // _WIN32

// The tests' registry roots are keys of HKEY_CURRENT_USER (see testenv), so
// values of every type can be planted there with the registry's own calls.
void Plant(const std::string& path, const char* name, DWORD type, const std::string& data) {
  // Going past the interface allows types and byte counts that WriteString has no argument for.
  // Exactly data.size() bytes are stored, so a closing zero is there only if the caller put it
  // into data.
  HKEY key = nullptr;
  // A failed ASSERT returns from Plant only. The calling test goes on, and its own checks fail
  // later.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                           static_cast<DWORD>(data.size())),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(Registry, OtherTypesCannotBeRead) {
  const std::string path = TestKey();
  // The explicit length keeps the zero bytes. Built from the literal alone, the string would end
  // after the first byte.
  Plant(path, "Count", REG_DWORD, std::string("\x07\0\0\0", 4));
  Plant(path, "Blob", REG_BINARY, "\x01\x02");
  Plant(path, "Multi", REG_MULTI_SZ, std::string("A\0\0", 3));
  Plant(path, "None", REG_NONE, "");
  Plant(path, "Expand", REG_EXPAND_SZ, std::string("%SYSTEMROOT%\\EQ\0", 15));
  Plant(path, "NoEnd", REG_SZ, "ABC");  // stored without its closing zero
  Plant(path, "Inner", REG_SZ, std::string("AB\0CD\0", 6));
  auto key = OpenRegistryKey(kUser, path, false);
  ASSERT_NE(key, nullptr);
  // These have to be refused with the same words as in the .reg files, again with the caller's
  // spelling of the name.
  for (const char* name : {"count", "Blob", "Multi", "None"})
    EXPECT_EQ(ErrorOf([&] { key->ReadString(name); }),
              std::string("Invalid data type for '") + name + "'");
  EXPECT_EQ(key->ReadString("expand"), "%SYSTEMROOT%\\EQ");  // not expanded
  EXPECT_EQ(key->ReadString("NoEnd"), "ABC");
  EXPECT_EQ(key->ReadString("Inner"), "AB");  // a text ends at its first zero
}

TEST_F(Registry, RefusedWriteRaisesAnError) {
  auto key = OpenRegistryKey(kUser, TestKey(), true);
  ASSERT_NE(key, nullptr);
  // Value names are limited to 16383 characters.
  const std::string name(20000, 'n');
  EXPECT_EQ(ErrorOf([&] { key->WriteString(name, "x"); }),
            "Failed to set data for '" + name + "'");
  // Reading under the same impossible name raises no error. It counts as an absent value.
  EXPECT_EQ(key->ReadString(name), "");
}

// HKEY_LOCAL_MACHINE is used in its 32-bit view, where 32-bit programs (the
// product family's tools, the game's installer) keep their keys. The child
// process runs before the tests' registry roots are set up, so it sees the
// real registry; it works under a key of its own and removes it.
constexpr int kNoAccess = 12;

// Does the child's work in a constructor, so that it runs during static initialization, before
// main. Without the role variable it returns at once and the program goes on as the normal test
// run. With it the constructor never returns: it makes a key, looks for it in both views, removes
// it and ends the process with the answer as its exit status.
struct MachineViewRole {
  MachineViewRole() {
    const char* role = std::getenv(childproc::kRoleVar);
    if (!role || std::string(role) != "machine-view") return;
    // No test is running at this point, so TestKey cannot supply the name. The process id keeps
    // children that run at the same time apart.
    const std::string name = "PalvaneTests-" + std::to_string(GetCurrentProcessId());
    auto key = OpenRegistryKey(kMachine, "Software\\" + name, true);
    // Not being allowed to create the key says nothing about the view, so it gets a status of its
    // own, which the test turns into a skip.
    if (!key) std::_Exit(kNoAccess);
    key->WriteString("EverQuestPath", "C:\\EQ");
    // Lets go of the key before it is looked up again and deleted.
    key.reset();
    // Asks the system directly, with the view named in the call, so the answer does not depend on
    // the code under test.
    auto opens = [&](REGSAM view) {
      HKEY k = nullptr;
      bool ok = RegOpenKeyExA(HKEY_LOCAL_MACHINE, ("Software\\" + name).c_str(), 0,
                              KEY_READ | view, &k) == ERROR_SUCCESS;
      if (ok) RegCloseKey(k);
      return ok;
    };
    // Both answers have to be taken before the cleanup below, since afterwards neither view would
    // hold the key.
    bool in32 = opens(KEY_WOW64_32KEY), in64 = opens(KEY_WOW64_64KEY);
    HKEY software = nullptr;
    // Software is opened in the 32-bit view, because that is where the key is expected and
    // deletion has to reach the same place.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY,
                      &software) == ERROR_SUCCESS) {
      RegDeleteTreeA(software, name.c_str());
      RegDeleteKeyA(software, name.c_str());
      RegCloseKey(software);
    }
    // The key has to be in the 32-bit view and missing from the 64-bit one. If both views showed
    // it, the test could not tell which was used, and that counts as false. _Exit ends the process
    // without running destructors or exit handlers, so no test starts in the child.
    std::_Exit(in32 && !in64 ? childproc::kTrue : childproc::kFalse);
  }
};
// Defining this object is what runs the constructor. Nothing else refers to it, but without it the
// child would have no role to play.
const MachineViewRole kMachineViewRole;

TEST(RegistryView, MachineKeysAreInThe32BitView) {
  // Starts this program again in the given role, which must match the text the constructor
  // compares with.
  int status = childproc::RunSelf("machine-view");
  if (status == kNoAccess) GTEST_SKIP() << "no write access to HKEY_LOCAL_MACHINE";
  EXPECT_EQ(status, childproc::kTrue);
}

#endif  // _WIN32

}  // namespace
