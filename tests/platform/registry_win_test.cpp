// The Windows registry for a standard user: HKEY_LOCAL_MACHINE refuses
// writes, so the product family's values go to the user's virtual store and
// are read back from there; App Paths writes are skipped.
#ifdef _WIN32
#include <windows.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/registry.h"
#include "support/testenv.h"

namespace {

using platform::OpenRegistryKey;
using platform::RegRoot;

constexpr const char* kFamily = "Software\\Kessadyne\\Tarnwell";
constexpr const char* kStore =
    "Software\\Classes\\VirtualStore\\MACHINE\\SOFTWARE\\WOW6432Node\\Kessadyne\\Tarnwell";
constexpr const char* kAppPaths =
    "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\PLVN.exe";

// HKEY_LOCAL_MACHINE (the test's own key) as a standard user sees it while
// this lives: every key there grants reading only, so opening one for
// writing, and writing a value, are refused. (Wine does not refuse making a
// new subkey below such a key, so the tests refuse existing keys only.)
class StandardUser {
 public:
  StandardUser() {
    Lock(HKEY_LOCAL_MACHINE, "");
    for (HKEY key : locked_) SetDacl(key, "D:P(A;;KR;;;WD)");
  }
  ~StandardUser() {
    for (HKEY key : locked_) {
      SetDacl(key, "D:P(A;;KA;;;WD)");
      RegCloseKey(key);
    }
  }
  StandardUser(const StandardUser&) = delete;
  StandardUser& operator=(const StandardUser&) = delete;

 private:
  void Lock(HKEY base, const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(base, path.empty() ? nullptr : path.c_str(), 0, KEY_READ | WRITE_DAC,
                      &key) != ERROR_SUCCESS)
      return;
    locked_.push_back(key);
    char name[256];
    for (DWORD i = 0;; ++i) {
      DWORD size = sizeof name;
      if (RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        break;
      Lock(HKEY_LOCAL_MACHINE, path.empty() ? name : path + "\\" + name);
    }
  }
  static void SetDacl(HKEY key, const char* sddl) {
    PSECURITY_DESCRIPTOR sd = nullptr;
    ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &sd, nullptr);
    RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, sd);
    LocalFree(sd);
  }
  std::vector<HKEY> locked_;
};

// A value read straight from a key, bypassing the program's registry layer.
std::string RawValue(HKEY root, const char* path, const char* name) {
  char buf[256] = {};
  DWORD size = sizeof buf;
  if (RegGetValueA(root, path, name, RRF_RT_REG_SZ, nullptr, buf, &size) != ERROR_SUCCESS)
    return "<none>";
  return buf;
}

class VirtualStore : public ::testing::Test {
 protected:
  void SetUp() override { testenv::ResetRegistry(); }
};

TEST_F(VirtualStore, RefusedWritesGoToTheStoreAndReadsLookThereFirst) {
  OpenRegistryKey(RegRoot::LocalMachine, kFamily, true)->WriteString("EverQuestPath", "C:\\Old");
  ASSERT_NE(OpenRegistryKey(RegRoot::LocalMachine, std::string(kFamily) + "\\Servers", true),
            nullptr);
  {
    StandardUser user;
    auto key = OpenRegistryKey(RegRoot::LocalMachine, kFamily, true);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->ReadString("EverQuestPath"), "C:\\Old");
    key->WriteString("EverQuestPath", "C:\\New");
    EXPECT_EQ(key->ReadString("EverQuestPath"), "C:\\New");
    EXPECT_EQ(OpenRegistryKey(RegRoot::LocalMachine, kFamily, false)->ReadString("EverQuestPath"),
              "C:\\New");
    // A key that HKEY_LOCAL_MACHINE holds but will not let be written.
    auto fresh = OpenRegistryKey(RegRoot::LocalMachine, std::string(kFamily) + "\\Servers", true);
    ASSERT_NE(fresh, nullptr);
    fresh->WriteString("", "1");
    EXPECT_NE(OpenRegistryKey(RegRoot::LocalMachine, std::string(kFamily) + "\\Servers", false),
              nullptr);
  }
  EXPECT_EQ(RawValue(HKEY_CURRENT_USER, kStore, "EverQuestPath"), "C:\\New");
  EXPECT_EQ(RawValue(HKEY_CURRENT_USER, (std::string(kStore) + "\\Servers").c_str(), ""), "1");
  EXPECT_EQ(RawValue(HKEY_LOCAL_MACHINE, kFamily, "EverQuestPath"), "C:\\Old");

  // With write access again, HKEY_LOCAL_MACHINE takes the write and the
  // store's copy follows, so no older value hides the new one.
  auto key = OpenRegistryKey(RegRoot::LocalMachine, kFamily, true);
  key->WriteString("EverQuestPath", "C:\\Admin");
  EXPECT_EQ(key->ReadString("EverQuestPath"), "C:\\Admin");
  EXPECT_EQ(RawValue(HKEY_LOCAL_MACHINE, kFamily, "EverQuestPath"), "C:\\Admin");
}

TEST_F(VirtualStore, OtherKeysAreNotRedirected) {
  ASSERT_NE(OpenRegistryKey(RegRoot::LocalMachine, kAppPaths, true), nullptr);
  ASSERT_NE(OpenRegistryKey(RegRoot::LocalMachine, "Software\\KessadyneOther", true), nullptr);
  StandardUser user;
  EXPECT_EQ(OpenRegistryKey(RegRoot::LocalMachine, kAppPaths, true), nullptr);
  // Not the family: "Software\KessadyneOther" is another vendor's key.
  EXPECT_EQ(OpenRegistryKey(RegRoot::LocalMachine, "Software\\KessadyneOther", true), nullptr);
  HKEY store = nullptr;
  EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Classes\\VirtualStore", 0, KEY_READ,
                          &store),
            ERROR_SUCCESS);
}

// The family's other tools read and write with the "A" functions, in the
// code page (1252 in the test prefix): a folder they stored reads as UTF-8,
// one stored here reads for them in their code page, and a folder the code
// page cannot hold is stored whole.
TEST(RegistryPaths, StoredWideAndReadAsTheFamilysToolsReadThem) {
  if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is " << GetACP();
  testenv::ResetRegistry();
  auto key = OpenRegistryKey(RegRoot::LocalMachine, kFamily, true);
  ASSERT_NE(key, nullptr);
  const char peer[] = "C:\\Spiele\\\xDC" "ber";  // "Über", as a peer writes it
  ASSERT_EQ(RegSetKeyValueA(HKEY_LOCAL_MACHINE, kFamily, "EverQuestPath", REG_SZ, peer,
                            sizeof peer),
            ERROR_SUCCESS);
  EXPECT_EQ(key->ReadPath("EverQuestPath"), "C:\\Spiele\\\xC3\x9C" "ber");
  EXPECT_EQ(key->ReadString("EverQuestPath"), peer);

  key->WritePath("EverQuestPath", "D:\\\xC3\x9C" "ber");
  EXPECT_EQ(RawValue(HKEY_LOCAL_MACHINE, kFamily, "EverQuestPath"), "D:\\\xDC" "ber");
  key->WritePath("EverQuestPath", "D:\\\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0");  // "Игра"
  wchar_t wide[64] = {};
  DWORD size = sizeof wide;
  ASSERT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, L"Software\\Kessadyne\\Tarnwell", L"EverQuestPath",
                         RRF_RT_REG_SZ, nullptr, wide, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(wide), L"D:\\\x0418\x0433\x0440\x0430");
  EXPECT_EQ(key->ReadPath("EverQuestPath"), "D:\\\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0");
}

}  // namespace
#endif  // _WIN32
