#include "platform/instancelock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "support/testenv.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#endif

namespace {

using platform::InstanceLock;

constexpr const char* kNameVar = "PALVANE_TEST_LOCK_NAME";

// The result; a problem must be told exactly when there is no lock, else
// the answer matches no expected one.
InstanceLock Take(const std::string& name) {
  std::string problem = "left over";
  InstanceLock result = platform::HoldInstanceLock(name, problem);
  if (problem.empty() != (result != InstanceLock::Unavailable))
    return static_cast<InstanceLock>(-1);
  return result;
}

InstanceLock TakeNamed() {
  const char* name = std::getenv(kNameVar);
  return Take(name ? name : "");
}
const childproc::Role kTakeLock("take-lock", [] { return TakeNamed() == InstanceLock::Held; });
const childproc::Role kSeeOther("see-other-copy",
                                [] { return TakeNamed() == InstanceLock::HeldByOther; });

int InChild(const char* role, const std::string& name, childproc::Env env = {}) {
  env.emplace_back(kNameVar, name);
  return childproc::RunSelf(role, env);
}

TEST(InstanceLock, OneProcessAtATime) {
  const std::string name = "palvane-test-one-at-a-time";
  // Each child takes the lock and exits; the next finds it free again.
  EXPECT_EQ(InChild("take-lock", name), childproc::kTrue);
  EXPECT_EQ(InChild("take-lock", name), childproc::kTrue);

  ASSERT_EQ(Take(name), InstanceLock::Held);
  EXPECT_EQ(InChild("see-other-copy", name), childproc::kTrue);
  // Asking again from the holder is a second copy too, told where the lock
  // lies (the mutex's name, the file's path).
  EXPECT_EQ(Take(name), InstanceLock::HeldByOther);
  std::string problem;
  std::vector<std::string> places;
  EXPECT_EQ(platform::HoldInstanceLock(name, problem, &places), InstanceLock::HeldByOther);
  ASSERT_EQ(places.size(), 1u);
#ifdef _WIN32
  EXPECT_EQ(places[0], name);
#else
  EXPECT_EQ(places[0], std::string(std::getenv("PALVANE_LOCK_DIR")) + "/" + name);
#endif
  // Another name is another lock.
  EXPECT_EQ(InChild("take-lock", name + "-other"), childproc::kTrue);
}

#ifndef _WIN32

namespace fs = std::filesystem;
using EnvVar = testenv::ScopedEnv;

// A program started by the holder must not inherit the lock: the child takes
// it, then replaces itself by a fresh image that asks for it again.
bool TakeLockThenExec() {
  if (TakeNamed() != InstanceLock::Held) return false;
  setenv(childproc::kRoleVar, "take-lock", 1);
  std::string exe = platform::ExecutablePath();
  std::string filter = "--gtest_filter=-*";
  char* argv[] = {exe.data(), filter.data(), nullptr};
  execv(exe.c_str(), argv);
  return false;
}
const childproc::Role kTakeLockThenExec("take-lock-then-exec", TakeLockThenExec);

TEST(InstanceLock, StartedProgramsDoNotInheritIt) {
  EXPECT_EQ(InChild("take-lock-then-exec", "palvane-test-exec"), childproc::kTrue);
}

mode_t Mode(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(InstanceLock, FileInTheLockFolder) {
  testenv::TempDir dir;
  EnvVar lockDir("PALVANE_LOCK_DIR", dir.path().c_str());
  ASSERT_EQ(Take("KS_PLVN"), InstanceLock::Held);
  EXPECT_EQ(Mode(dir.file("KS_PLVN")), 0600u);
  // A process with another lock folder is isolated from this one.
  testenv::TempDir other;
  EXPECT_EQ(InChild("take-lock", "KS_PLVN", {{"PALVANE_LOCK_DIR", other.path()}}),
            childproc::kTrue);
  EXPECT_EQ(InChild("see-other-copy", "KS_PLVN", {{"PALVANE_LOCK_DIR", dir.path()}}),
            childproc::kTrue);
}

// Without a test folder: the program's own private folder in the home's
// cache folder, and $XDG_RUNTIME_DIR as well when set; never the shared
// temporary folder.
class LockFolders : public ::testing::Test {
 protected:
  testenv::TempDir home, tmp;
  EnvVar noTestDir{"PALVANE_LOCK_DIR", nullptr};
  EnvVar homeVar{"HOME", home.path().c_str()};
  EnvVar tmpVar{"TMPDIR", tmp.path().c_str()};
  EnvVar noRuntime{"XDG_RUNTIME_DIR", nullptr};
  EnvVar noCache{"XDG_CACHE_HOME", nullptr};

  void TearDown() override { EXPECT_TRUE(fs::is_empty(tmp.path())); }
};

TEST_F(LockFolders, BothFoldersWithARuntimeFolder) {
  testenv::TempDir runtime;
  EnvVar xdg("XDG_RUNTIME_DIR", runtime.path().c_str());
  std::string problem;
  std::vector<std::string> places;
  ASSERT_EQ(platform::HoldInstanceLock("palvane-test-xdg", problem, &places), InstanceLock::Held);
  // Both are told, so the hand-over to this copy is found beside either.
  EXPECT_EQ(places, (std::vector<std::string>{home.file(".cache/palvane/palvane-test-xdg"),
                                              runtime.file("palvane-test-xdg")}));
  EXPECT_EQ(platform::HoldInstanceLock("palvane-test-xdg", problem, &places),
            InstanceLock::HeldByOther);
  EXPECT_EQ(places, (std::vector<std::string>{home.file(".cache/palvane/palvane-test-xdg")}));
  // The sticky bit keeps the runtime folder's clean-up away from the file.
  EXPECT_EQ(Mode(runtime.file("palvane-test-xdg")), 01600u);
  EXPECT_EQ(Mode(home.file(".cache/palvane/palvane-test-xdg")), 0600u);
  // Copies started with and without a runtime folder find this one.
  EXPECT_EQ(InChild("see-other-copy", "palvane-test-xdg"), childproc::kTrue);
  EXPECT_EQ(InChild("see-other-copy", "palvane-test-xdg", {{"XDG_RUNTIME_DIR", std::nullopt}}),
            childproc::kTrue);
  testenv::TempDir otherRuntime;
  EXPECT_EQ(InChild("see-other-copy", "palvane-test-xdg", {{"XDG_RUNTIME_DIR", otherRuntime.path()}}),
            childproc::kTrue);
}

TEST_F(LockFolders, OwnPrivateFolderInTheCacheFolder) {
  // Neither the cache folder nor the program's folder exists yet.
  ASSERT_EQ(Take("palvane-test-home"), InstanceLock::Held);
  EXPECT_TRUE(testenv::Exists(home.file(".cache/palvane/palvane-test-home")));
  EXPECT_EQ(Mode(home.file(".cache/palvane")), 0700u);
  EXPECT_EQ(InChild("see-other-copy", "palvane-test-home"), childproc::kTrue);
  // A copy started with a runtime folder, or another cache folder, finds it.
  testenv::TempDir runtime, cache;
  EXPECT_EQ(InChild("see-other-copy", "palvane-test-home", {{"XDG_RUNTIME_DIR", runtime.path()}}),
            childproc::kTrue);
  EXPECT_EQ(InChild("see-other-copy", "palvane-test-home", {{"XDG_CACHE_HOME", cache.path()}}),
            childproc::kTrue);
  EXPECT_TRUE(fs::is_empty(cache.path()));
}

TEST_F(LockFolders, ARuntimeFolderHeldByAnEarlierVersionIsAnotherCopy) {
  // Earlier versions locked in the runtime folder alone when they had one.
  testenv::TempDir runtime;
  {
    EnvVar lockDir("PALVANE_LOCK_DIR", runtime.path().c_str());
    ASSERT_EQ(Take("palvane-test-earlier"), InstanceLock::Held);
  }
  EXPECT_EQ(InChild("see-other-copy", "palvane-test-earlier", {{"XDG_RUNTIME_DIR", runtime.path()}}),
            childproc::kTrue);
}

TEST_F(LockFolders, MissingRuntimeFolderLeavesTheCacheFolder) {
  EnvVar xdg("XDG_RUNTIME_DIR", home.file("no-such-folder").c_str());
  ASSERT_EQ(Take("palvane-test-fallback"), InstanceLock::Held);
  EXPECT_TRUE(testenv::Exists(home.file(".cache/palvane/palvane-test-fallback")));
  EXPECT_FALSE(testenv::Exists(home.file("no-such-folder")));
}

TEST_F(LockFolders, UnusableCacheFolderLeavesTheRuntimeFolder) {
  testenv::WriteFile(home.file(".cache"), "a file where the folder would be");
  testenv::TempDir runtime;
  EnvVar xdg("XDG_RUNTIME_DIR", runtime.path().c_str());
  ASSERT_EQ(Take("palvane-test-runtime-only"), InstanceLock::Held);
  EXPECT_TRUE(testenv::Exists(runtime.file("palvane-test-runtime-only")));
  EXPECT_EQ(InChild("see-other-copy", "palvane-test-runtime-only"), childproc::kTrue);
}

TEST_F(LockFolders, OwnFolderOthersCanWriteIsNotUsed) {
  fs::create_directories(home.file(".cache/palvane"));
  for (mode_t mode : {0777, 0770, 0722}) {
    ASSERT_EQ(chmod(home.file(".cache/palvane").c_str(), mode), 0);
    std::string problem;
    EXPECT_EQ(platform::HoldInstanceLock("palvane-test-shared", problem),
              InstanceLock::Unavailable) << mode;
    EXPECT_EQ(problem, home.file(".cache/palvane") + ": other users can write to it");
    EXPECT_TRUE(fs::is_empty(home.file(".cache/palvane")));
  }
  // A private copy the user set up with other bits is fine.
  ASSERT_EQ(chmod(home.file(".cache/palvane").c_str(), 0755), 0);
  EXPECT_EQ(Take("palvane-test-shared"), InstanceLock::Held);
}

// Another user's folder or lock file: made here with root's right to give
// files away.
TEST_F(LockFolders, AnotherUsersFolderOrFileIsNotUsed) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  const std::string own = home.file(".cache/palvane");
  fs::create_directories(own);
  ASSERT_EQ(chmod(own.c_str(), 0700), 0);
  ASSERT_EQ(chown(own.c_str(), 4321, 4321), 0);
  std::string problem;
  EXPECT_EQ(platform::HoldInstanceLock("palvane-test-foreign", problem), InstanceLock::Unavailable);
  EXPECT_EQ(problem, own + ": belongs to another user");

  // A lock file someone else made first, even one everybody may write.
  testenv::TempDir runtime;
  EnvVar xdg("XDG_RUNTIME_DIR", runtime.path().c_str());
  testenv::WriteFile(runtime.file("KS_PLVN"), "");
  ASSERT_EQ(chmod(runtime.file("KS_PLVN").c_str(), 0666), 0);
  ASSERT_EQ(chown(runtime.file("KS_PLVN").c_str(), 4321, 4321), 0);
  EXPECT_EQ(platform::HoldInstanceLock("KS_PLVN", problem), InstanceLock::Unavailable);
  // Both places were tried, and both are named.
  EXPECT_EQ(problem, own + ": belongs to another user; " + runtime.file("KS_PLVN") +
                         ": belongs to another user");
}

TEST(InstanceLock, TestFolderIsTheOnlyOneTried) {
  testenv::TempDir home, runtime;
  EnvVar homeVar("HOME", home.path().c_str());
  EnvVar xdg("XDG_RUNTIME_DIR", runtime.path().c_str());
  EnvVar lockDir("PALVANE_LOCK_DIR", home.file("missing").c_str());
  std::string problem;
  EXPECT_EQ(platform::HoldInstanceLock("KS_PLVN", problem), InstanceLock::Unavailable);
  EXPECT_EQ(problem, home.file("missing") + ": No such file or directory");
  EXPECT_TRUE(fs::is_empty(runtime.path()));
  EXPECT_TRUE(fs::is_empty(home.path()));
}

TEST(InstanceLock, PlantedLinksAndFifosAreNoLock) {
  testenv::TempDir dir;
  EnvVar lockDir("PALVANE_LOCK_DIR", dir.path().c_str());
  ASSERT_EQ(symlink(dir.file("target").c_str(), dir.file("linked").c_str()), 0);
  EXPECT_EQ(Take("linked"), InstanceLock::Unavailable);
  EXPECT_FALSE(testenv::Exists(dir.file("target")));  // nothing made through it

  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
  EXPECT_EQ(Take("fifo"), InstanceLock::Unavailable);  // and no waiting for a writer
}

TEST(InstanceLock, NamesCannotLeadOutOfTheFolder) {
  testenv::TempDir dir;
  std::string inner = dir.path() + "lock/";
  ASSERT_EQ(mkdir(inner.c_str(), 0700), 0);
  EnvVar lockDir("PALVANE_LOCK_DIR", inner.c_str());
  for (const std::string& name : std::vector<std::string>{"", ".", "..", "../escaped", std::string("a\0b", 3)})
    EXPECT_EQ(Take(name), InstanceLock::Unavailable) << name;
  EXPECT_FALSE(testenv::Exists(dir.file("escaped")));
}

#endif

}  // namespace
