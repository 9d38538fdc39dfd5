// Registry files that are not what a writer of REGEDIT4 would leave: binary
// junk, NUL bytes, a 1 MB line, values cut short at the end of the file. They
// read without harm, and every line survives the next write.
#include <gtest/gtest.h>

#include <string>

#include "platform/error.h"
#include "platform/registry.h"
#include "support/testenv.h"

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

#endif  // !_WIN32
