// A folder on the command line reaches the program with every letter, also
// where the system's code page lacks them (Windows hands `argv` over in the
// code page, with '?' for those).
#ifdef _WIN32
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "child_process.h"
#include "platform/commandline.h"
#include "platform/files.h"
#include "platform/widepath.h"
#include "support/testenv.h"

namespace {

const std::vector<std::string> kGiven = {"-p", "C:\\Игра EQ\\游戏", "plain"};

// In the child: the filter that keeps it from running tests, then these.
bool ReadsTheGivenParameters() {
  const std::vector<std::string> params = platform::CommandLineParameters(0, nullptr);
  return params.size() == kGiven.size() + 1 &&
         std::equal(kGiven.begin(), kGiven.end(), params.begin() + 1);
}
const childproc::Role kReads("command-line-letters", ReadsTheGivenParameters);

TEST(CommandLine, ParametersKeepLettersTheCodePageLacks) {
  testenv::ScopedEnv role(childproc::kRoleVar, "command-line-letters");
  std::wstring line = L"\"" + platform::WidePath(platform::ExecutablePath()) +
                      L"\" --gtest_filter=-* -p \"" + platform::WidePath(kGiven[1]) +
                      L"\" plain";
  STARTUPINFOW start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION child{};
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &start, &child));
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(child.hProcess, &status);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  EXPECT_EQ(status, static_cast<DWORD>(childproc::kTrue));
}

}  // namespace
#endif
