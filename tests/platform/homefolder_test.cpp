// The home folder's one rule: an absolute $HOME, else the password database.
#ifndef _WIN32
#include "platform/homefolder.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/testenv.h"

namespace {

std::string PasswordHome() {
  const passwd* pw = getpwuid(getuid());
  std::string home = pw && pw->pw_dir ? pw->pw_dir : "";
  if (home.empty() || home[0] != '/') return "";
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  return home;
}

TEST(HomeFolder, AbsoluteHomeElseThePasswordDatabase) {
  struct Case {
    const char* home;  // nullptr: unset
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"/home/ann", "/home/ann"},
      {"/home/ann//", "/home/ann"},
      {"/", "/"},
      {"//", "/"},
      // A relative or empty $HOME would put files wherever the program was
      // started from.
      {"home/ann", PasswordHome()},
      {"~", PasswordHome()},
      {"", PasswordHome()},
      {nullptr, PasswordHome()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.home ? c.home : "(unset)");
    testenv::ScopedEnv home("HOME", c.home);
    EXPECT_EQ(platform::HomeFolder(), c.expected);
  }
}

}  // namespace
#endif  // !_WIN32
