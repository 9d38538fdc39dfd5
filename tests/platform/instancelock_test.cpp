#include "platform/instancelock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "child_process.h"
#include "support/testenv.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using platform::HoldInstanceLock;

constexpr const char* kNameVar = "PALVANE_TEST_LOCK_NAME";

bool TakeLock() {
  const char* name = std::getenv(kNameVar);
  return name && HoldInstanceLock(name);
}
const childproc::Role kTakeLock("take-lock", TakeLock);

int TakeInChild(const std::string& name) {
  return childproc::RunSelf("take-lock", {{kNameVar, name}});
}

TEST(InstanceLock, OneProcessAtATime) {
  const std::string name = "palvane-test-one-at-a-time";
  // Each child takes the lock and exits; the next finds it free again.
  EXPECT_EQ(TakeInChild(name), childproc::kTrue);
  EXPECT_EQ(TakeInChild(name), childproc::kTrue);

  ASSERT_TRUE(HoldInstanceLock(name));
  EXPECT_EQ(TakeInChild(name), childproc::kFalse);
  // Asking again from the holder is a second copy too.
  EXPECT_FALSE(HoldInstanceLock(name));
  // Another name is another lock.
  EXPECT_EQ(TakeInChild(name + "-other"), childproc::kTrue);
}

#ifndef _WIN32

using EnvVar = testenv::ScopedEnv;

// A program started by the holder must not inherit the lock: the child takes
// it, then replaces itself by a fresh image that asks for it again.
bool TakeLockThenExec() {
  if (!TakeLock()) return false;
  setenv(childproc::kRoleVar, "take-lock", 1);
  std::string exe = platform::ExecutablePath();
  std::string filter = "--gtest_filter=-*";
  char* argv[] = {exe.data(), filter.data(), nullptr};
  execv(exe.c_str(), argv);
  return false;
}
const childproc::Role kTakeLockThenExec("take-lock-then-exec", TakeLockThenExec);

TEST(InstanceLock, StartedProgramsDoNotInheritIt) {
  EXPECT_EQ(childproc::RunSelf("take-lock-then-exec", {{kNameVar, "palvane-test-exec"}}),
            childproc::kTrue);
}

TEST(InstanceLock, FileInTheLockFolder) {
  testenv::TempDir dir;
  EnvVar lockDir("PALVANE_LOCK_DIR", dir.path().c_str());
  ASSERT_TRUE(HoldInstanceLock("KS_PLVN"));
  struct stat st;
  ASSERT_EQ(stat(dir.file("KS_PLVN").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A process with another lock folder is isolated from this one.
  testenv::TempDir other;
  EXPECT_EQ(childproc::RunSelf("take-lock", {{kNameVar, "KS_PLVN"},
                                             {"PALVANE_LOCK_DIR", other.path()}}),
            childproc::kTrue);
  EXPECT_EQ(childproc::RunSelf("take-lock", {{kNameVar, "KS_PLVN"},
                                             {"PALVANE_LOCK_DIR", dir.path()}}),
            childproc::kFalse);
}

TEST(InstanceLock, FallbackFolders) {
  testenv::TempDir runtime, tmp;
  EnvVar lockDir("PALVANE_LOCK_DIR", nullptr);
  EnvVar tmpDir("TMPDIR", tmp.path().c_str());
  {
    EnvVar xdg("XDG_RUNTIME_DIR", runtime.path().c_str());
    ASSERT_TRUE(HoldInstanceLock("palvane-test-xdg"));
    EXPECT_TRUE(testenv::Exists(runtime.file("palvane-test-xdg")));
  }
  EnvVar xdg("XDG_RUNTIME_DIR", nullptr);
  ASSERT_TRUE(HoldInstanceLock("palvane-test-tmp"));
  EXPECT_TRUE(testenv::Exists(tmp.file("palvane-test-tmp-" + std::to_string(getuid()))));
}

TEST(InstanceLock, RefusesPlantedLinksAndFifos) {
  testenv::TempDir dir;
  EnvVar lockDir("PALVANE_LOCK_DIR", dir.path().c_str());
  ASSERT_EQ(symlink(dir.file("target").c_str(), dir.file("linked").c_str()), 0);
  EXPECT_FALSE(HoldInstanceLock("linked"));
  EXPECT_FALSE(testenv::Exists(dir.file("target")));  // nothing made through it

  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
  EXPECT_FALSE(HoldInstanceLock("fifo"));  // and does not wait for a writer
}

TEST(InstanceLock, NamesCannotLeadOutOfTheFolder) {
  testenv::TempDir dir;
  std::string inner = dir.path() + "lock/";
  ASSERT_EQ(mkdir(inner.c_str(), 0700), 0);
  EnvVar lockDir("PALVANE_LOCK_DIR", inner.c_str());
  for (const std::string& name : std::vector<std::string>{"", ".", "..", "../escaped", std::string("a\0b", 3)})
    EXPECT_FALSE(HoldInstanceLock(name)) << name;
  EXPECT_FALSE(testenv::Exists(dir.file("escaped")));
}

#endif

}  // namespace
