// Whole-file reads and the safe replacement of a file's content: the POSIX
// side (modes, owners, links, full disks). The Windows side has its own tests
// in safefile_win_test.cpp.
#ifndef _WIN32
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "support/testenv.h"

namespace {

namespace fs = std::filesystem;
using platform::FileSnapshot;
using platform::ReadFileSnapshot;
using platform::ReadWholeFile;
using platform::ReplaceFileContent;
using platform::ReplaceFileContentChecked;
using platform::ReplaceOutcome;
using testenv::ReadFile;
using testenv::TempDir;
using testenv::WriteFile;

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct stat Stat(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st;
}

using testenv::SetImmutable;

// Faults injected into the platform library's writes: this test program is
// linked with --wrap for pwrite, ftruncate, fsync and fsetxattr
// (tests/CMakeLists.txt),
// so those calls come here first. Armed, the Nth call fails; a failing write
// first writes half of its bytes, as on a disk that fills up part-way.
// `duringSync`, when set, runs at the sync of a file: another program's
// moment to write while the new content is being made.
namespace fault {
int failAt = 0;  // 0: no fault
int failAlso = 0;  // a second call to fail, or 0
int calls = 0;
std::string failed;  // the call that failed
std::function<void()> duringSync;
std::function<void()> afterRename;  // at the sync of the folder that follows a rename
// Extended attributes whose names start so may not be set (as trusted.* for
// a user who is not root).
std::string refusedAttributes;

void Arm(int nth, int alsoNth = 0) {
  failAt = nth;
  failAlso = alsoNth;
  calls = 0;
  failed.clear();
}
// The call that failed (the last, of two), or empty when none came.
std::string Disarm() {
  failAt = failAlso = 0;
  return failed;
}
bool Trip(const char* call) {
  if (failAt == 0) return false;
  ++calls;
  if (calls != failAt && calls != failAlso) return false;
  failed = call;
  return true;
}
}  // namespace fault

}  // namespace

extern "C" {
ssize_t __real_pwrite(int fd, const void* buf, size_t n, off_t offset);
int __real_ftruncate(int fd, off_t length);
int __real_fsync(int fd);
int __real_fsetxattr(int fd, const char* name, const void* value, size_t size, int flags);

int __wrap_fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
  if (!fault::refusedAttributes.empty() &&
      std::string(name).rfind(fault::refusedAttributes, 0) == 0) {
    errno = EPERM;
    return -1;
  }
  return __real_fsetxattr(fd, name, value, size, flags);
}

ssize_t __wrap_pwrite(int fd, const void* buf, size_t n, off_t offset) {
  if (!fault::Trip("pwrite")) return __real_pwrite(fd, buf, n, offset);
  if (n > 1) (void)__real_pwrite(fd, buf, n / 2, offset);
  errno = ENOSPC;
  return -1;
}
int __wrap_ftruncate(int fd, off_t length) {
  if (!fault::Trip("ftruncate")) return __real_ftruncate(fd, length);
  errno = EIO;
  return -1;
}
int __wrap_fsync(int fd) {
  // The sync of the folder after a rename comes once the file is complete.
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    if (fault::afterRename) fault::afterRename();
    return __real_fsync(fd);
  }
  if (fault::duringSync) fault::duringSync();
  if (!fault::Trip("fsync")) return __real_fsync(fd);
  errno = EIO;
  return -1;
}
}

namespace {

// A file system of 64 KiB, to run out of space on purpose.
class SmallDisk {
 public:
  SmallDisk() : dir_(tmp_.path() + "disk") {
    fs::create_directory(dir_);
    mounted_ = mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  ~SmallDisk() {
    if (mounted_) umount(dir_.c_str());
  }
  bool mounted() const { return mounted_; }
  std::string file(const std::string& name) const { return dir_ + "/" + name; }
  const std::string& dir() const { return dir_; }

 private:
  TempDir tmp_;
  std::string dir_;
  bool mounted_ = false;
};

TEST(ReadWholeFile, ReadsEveryByteAndFailsOnMissingOrFolder) {
  TempDir tmp;
  const std::string bytes("a\0b\r\n\xff\rz", 8);
  WriteFile(tmp.file("f"), bytes);
  std::string got;
  ASSERT_TRUE(ReadWholeFile(tmp.file("f"), got));
  EXPECT_EQ(got, bytes);

  WriteFile(tmp.file("empty"), "");
  EXPECT_TRUE(ReadWholeFile(tmp.file("empty"), got));
  EXPECT_EQ(got, "");

  EXPECT_FALSE(ReadWholeFile(tmp.file("missing"), got));
  fs::create_directory(tmp.file("dir"));
  EXPECT_FALSE(ReadWholeFile(tmp.file("dir"), got));
  // A FIFO without a writer would block a plain open for ever.
  ASSERT_EQ(mkfifo(tmp.file("fifo").c_str(), 0600), 0);
  EXPECT_FALSE(ReadWholeFile(tmp.file("fifo"), got));
}

TEST(ReplaceFileContent, CreatesNewFileWithUmaskModeAndNoLeftovers) {
  TempDir tmp;
  mode_t old = umask(027);
  bool ok = ReplaceFileContent(tmp.file("new.ini"), "hello\r\n");
  umask(old);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ReadFile(tmp.file("new.ini")), "hello\r\n");
  EXPECT_EQ(Stat(tmp.file("new.ini")).st_mode & 07777, 0640u);
  EXPECT_EQ(Names(tmp.path()), std::vector<std::string>{"new.ini"});

  ASSERT_TRUE(ReplaceFileContent(tmp.file("empty"), ""));
  EXPECT_TRUE(testenv::Exists(tmp.file("empty")));
  EXPECT_EQ(ReadFile(tmp.file("empty")), "");
}

TEST(ReplaceFileContent, KeepsModeOwnerAndGroup) {
  TempDir tmp;
  const std::string f = tmp.file("f");
  WriteFile(f, "old content that is longer than the new one");
  ASSERT_EQ(chmod(f.c_str(), 0604), 0);
  bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(f.c_str(), 1234, 5678), 0);
  }

  ASSERT_TRUE(ReplaceFileContent(f, "new"));
  EXPECT_EQ(ReadFile(f), "new");
  struct stat st = Stat(f);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  if (root) {
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 5678u);
  }
  EXPECT_EQ(Names(tmp.path()), std::vector<std::string>{"f"});
}

TEST(ReplaceFileContent, FollowsSymbolicLinksAndKeepsThem) {
  TempDir tmp;
  fs::create_directory(tmp.file("real"));
  WriteFile(tmp.file("real/target.ini"), "old");
  // A relative link, reached through a second link.
  fs::create_symlink("real/target.ini", tmp.file("link1"));
  fs::create_symlink(tmp.file("link1"), tmp.file("link2"));

  ASSERT_TRUE(ReplaceFileContent(tmp.file("link2"), "new"));
  EXPECT_TRUE(fs::is_symlink(tmp.file("link1")));
  EXPECT_TRUE(fs::is_symlink(tmp.file("link2")));
  EXPECT_EQ(ReadFile(tmp.file("real/target.ini")), "new");
  EXPECT_EQ(Names(tmp.file("real")), std::vector<std::string>{"target.ini"});

  // A link to a file not made yet makes the file.
  fs::create_symlink("real/later.ini", tmp.file("dangling"));
  ASSERT_TRUE(ReplaceFileContent(tmp.file("dangling"), "made"));
  EXPECT_TRUE(fs::is_symlink(tmp.file("dangling")));
  EXPECT_EQ(ReadFile(tmp.file("real/later.ini")), "made");

  fs::create_symlink("loop", tmp.file("loop"));
  EXPECT_FALSE(ReplaceFileContent(tmp.file("loop"), "x"));
}

TEST(ReplaceFileContent, RewritesHardLinkedFileInPlace) {
  TempDir tmp;
  WriteFile(tmp.file("a"), "old old old");
  fs::create_hard_link(tmp.file("a"), tmp.file("b"));
  ino_t inode = Stat(tmp.file("a")).st_ino;

  ASSERT_TRUE(ReplaceFileContent(tmp.file("a"), "new"));
  EXPECT_EQ(ReadFile(tmp.file("a")), "new");
  EXPECT_EQ(ReadFile(tmp.file("b")), "new");
  EXPECT_EQ(Stat(tmp.file("b")).st_ino, inode);

  ASSERT_TRUE(ReplaceFileContent(tmp.file("b"), "a longer content than before"));
  EXPECT_EQ(ReadFile(tmp.file("a")), "a longer content than before");
  EXPECT_EQ(Names(tmp.path()), (std::vector<std::string>{"a", "b"}));
}

// A write, truncation or sync that fails at any step leaves the old content
// under every name of the file: the temporary file of a replacement is
// dropped, and a file rewritten in place (here: one with two hard links) gets
// its old bytes back. Both a longer and a shorter new content.
TEST(ReplaceFileContent, FaultAtAnyStepLeavesTheOldContent) {
  struct Case {
    bool linked;
    std::set<std::string> steps;  // the calls a save goes through
  };
  const std::string old = "[Friends]\r\nFriend0=Arn\r\nFriend1=Bob\r\n";
  for (const Case& c : {Case{false, {"pwrite", "fsync"}},
                        Case{true, {"pwrite", "ftruncate", "fsync"}}}) {
    for (const std::string& next : {std::string("[Friends]\r\nFriend0=Cal\r\nFriend1=Dee\r\nFriend2=Eve\r\n"),
                                    std::string("[Friends]\r\n")}) {
      TempDir tmp;
      const std::string f = tmp.file("f.ini");
      WriteFile(f, old);
      if (c.linked) fs::create_hard_link(f, tmp.file("g.ini"));
      const ino_t inode = Stat(f).st_ino;
      std::set<std::string> failedSteps;
      for (int nth = 1;; ++nth) {
        fault::Arm(nth);
        const bool ok = ReplaceFileContent(f, next);
        const std::string failed = fault::Disarm();
        if (failed.empty()) {  // no Nth call: the save went through
          EXPECT_TRUE(ok);
          EXPECT_EQ(ReadFile(f), next);
          break;
        }
        failedSteps.insert(failed);
        SCOPED_TRACE("linked " + std::to_string(c.linked) + ", " + std::to_string(next.size()) +
                     " bytes, call " + std::to_string(nth) + " (" + failed + ") failed");
        EXPECT_FALSE(ok);
        EXPECT_EQ(ReadFile(f), old);
        if (c.linked) {
          EXPECT_EQ(ReadFile(tmp.file("g.ini")), old);
          EXPECT_EQ(Stat(f).st_ino, inode);
        }
        EXPECT_EQ(Names(tmp.path()).size(), c.linked ? 2u : 1u);
      }
      EXPECT_EQ(failedSteps, c.steps);
    }
  }
}

// A rewrite in place that fails, and whose writing back of the old content
// fails too, says so apart: the file holds neither content.
TEST(ReplaceFileContent, ARewriteThatCannotBeUndoneIsReportedAsDamage) {
  TempDir tmp;
  const std::string f = tmp.file("f.ini");
  WriteFile(f, "[Friends]\r\nFriend0=Arn\r\n");
  fs::create_hard_link(f, tmp.file("g.ini"));
  fault::Arm(1, 2);  // the new content's write, then the old content's
  EXPECT_EQ(platform::ReplaceFileContentOutcome(f, "[Friends]\r\nFriend0=Cal\r\n"),
            platform::ReplaceOutcome::Damaged);
  fault::Disarm();

  fault::Arm(1, 2);
  platform::ProfileEdit edit(f);
  edit.WriteString("Friends", "Friend0", "Dee");
  try {
    edit.Commit();
    ADD_FAILURE() << "no error";
  } catch (const platform::DamagedFileError& e) {
    EXPECT_EQ(e.Path(), f);
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + f);
  }
  fault::Disarm();
}

// Each refusal leaves the file (or its absence) exactly as it was and no
// temporary file behind.
TEST(ReplaceFileContent, RefusesWithoutChangingAnything) {
  TempDir tmp;
  const std::string ro = tmp.file("readonly.ini");
  WriteFile(ro, "keep me");
  ASSERT_EQ(chmod(ro.c_str(), 0444), 0);
  // Refused by its permission bits even for root, who could write it.
  EXPECT_FALSE(ReplaceFileContent(ro, "changed"));
  EXPECT_EQ(ReadFile(ro), "keep me");

  // The same through a symbolic link and with a second hard link.
  fs::create_symlink(ro, tmp.file("to-readonly"));
  EXPECT_FALSE(ReplaceFileContent(tmp.file("to-readonly"), "changed"));
  fs::create_hard_link(ro, tmp.file("second-name"));
  EXPECT_FALSE(ReplaceFileContent(tmp.file("second-name"), "changed"));
  EXPECT_EQ(ReadFile(ro), "keep me");

  fs::create_directory(tmp.file("folder.ini"));
  EXPECT_FALSE(ReplaceFileContent(tmp.file("folder.ini"), "x"));
  EXPECT_TRUE(fs::is_directory(tmp.file("folder.ini")));

  EXPECT_FALSE(ReplaceFileContent(tmp.file("missing/f.ini"), "x"));
  EXPECT_FALSE(ReplaceFileContent("", "x"));

  EXPECT_EQ(Names(tmp.path()),
            (std::vector<std::string>{"folder.ini", "readonly.ini",
                                      "second-name", "to-readonly"}));
}

TEST(ReplaceFileContent, ImmutableFileIsRefusedUnchanged) {
  TempDir tmp;
  const std::string f = tmp.file("f");
  WriteFile(f, "old");
  if (!SetImmutable(f, true))
    GTEST_SKIP() << "no immutable flag here (needs root and a file system with it)";
  bool ok = ReplaceFileContent(f, "new");
  SetImmutable(f, false);
  EXPECT_FALSE(ok);
  EXPECT_EQ(ReadFile(f), "old");
  EXPECT_EQ(Names(tmp.path()), std::vector<std::string>{"f"});
}

TEST(ReplaceFileContent, FolderWithoutNewFilesIsRewrittenInPlace) {
  TempDir tmp;
  fs::create_directory(tmp.file("locked"));
  const std::string f = tmp.file("locked/f");
  WriteFile(f, "old");
  // An immutable folder takes no new names, even from root, but its files'
  // content can still change.
  if (!SetImmutable(tmp.file("locked"), true))
    GTEST_SKIP() << "no immutable flag here (needs root and a file system with it)";
  bool ok = ReplaceFileContent(f, "new and longer");
  bool created = ReplaceFileContent(tmp.file("locked/other"), "x");
  SetImmutable(tmp.file("locked"), false);
  EXPECT_TRUE(ok);
  EXPECT_EQ(ReadFile(f), "new and longer");
  EXPECT_FALSE(created);
  EXPECT_EQ(Names(tmp.file("locked")), std::vector<std::string>{"f"});
}

TEST(ReplaceFileContent, FullDiskFailsWithFileUnchanged) {
  SmallDisk disk;
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs (needs root)";
  const std::string big(200 * 1024, 'x');

  const std::string f = disk.file("f.ini");
  WriteFile(f, "old");
  EXPECT_FALSE(ReplaceFileContent(f, big));
  EXPECT_EQ(ReadFile(f), "old");
  EXPECT_EQ(Names(disk.dir()), std::vector<std::string>{"f.ini"});

  // In place (hard links): the reservation fails before anything changes.
  fs::create_hard_link(f, disk.file("g.ini"));
  EXPECT_FALSE(ReplaceFileContent(f, big));
  EXPECT_EQ(fs::file_size(f), 3u);
  EXPECT_EQ(ReadFile(f).substr(0, 10), "old");

  EXPECT_FALSE(ReplaceFileContent(disk.file("new.ini"), big));
  EXPECT_FALSE(testenv::Exists(disk.file("new.ini")));
  EXPECT_EQ(Names(disk.dir()), (std::vector<std::string>{"f.ini", "g.ini"}));

  // The disk is usable again afterwards.
  EXPECT_TRUE(ReplaceFileContent(f, "fits"));
  EXPECT_EQ(ReadFile(disk.file("g.ini")), "fits");
}

// Another program rewrites the file with other bytes of the same size and
// sets its time back: only the content tells.
void RewriteKeepingMarks(const std::string& f, const FileSnapshot& snap) {
  WriteFile(f, std::string(snap.bytes.size(), 'z'));
  const std::int64_t ns = snap.marks.modified;
  const timespec times[2] = {{0, UTIME_OMIT}, {ns / 1000000000, ns % 1000000000}};
  ASSERT_EQ(utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
  ASSERT_EQ(platform::StatFile(f), snap.marks);
}

// The file is replaced only while it still is what the snapshot read; else
// it keeps what the other program left and no temporary file stays behind.
// Linked rows have a second hard link, so they are rewritten in place.
TEST(ReplaceFileContentChecked, ReplacesOnlyTheFileAsRead) {
  using Meanwhile = std::function<void(const std::string&, const FileSnapshot&)>;
  const Meanwhile nothing = [](const std::string&, const FileSnapshot&) {};
  const Meanwhile grow = [](const std::string& f, const FileSnapshot& snap) {
    WriteFile(f, snap.bytes + "Friend1=Bob\r\n");
  };
  const Meanwhile remove = [](const std::string& f, const FileSnapshot&) { fs::remove(f); };
  const Meanwhile create = [](const std::string& f, const FileSnapshot&) {
    WriteFile(f, "[Friends]\r\n");
  };
  struct Row {
    const char* what;
    bool there;  // a file is there when the snapshot is taken
    bool linked;
    Meanwhile meanwhile;
    ReplaceOutcome outcome;
  };
  const Row rows[] = {
      {"unchanged", true, false, nothing, ReplaceOutcome::Replaced},
      {"unchanged, in place", true, true, nothing, ReplaceOutcome::Replaced},
      {"still missing", false, false, nothing, ReplaceOutcome::Replaced},
      {"same size and time", true, false, RewriteKeepingMarks, ReplaceOutcome::Changed},
      {"same size and time, in place", true, true, RewriteKeepingMarks, ReplaceOutcome::Changed},
      {"grown", true, false, grow, ReplaceOutcome::Changed},
      {"grown, in place", true, true, grow, ReplaceOutcome::Changed},
      {"removed", true, false, remove, ReplaceOutcome::Changed},
      {"appeared", false, false, create, ReplaceOutcome::Changed},
  };
  const std::string next = "[Friends]\r\nFriend0=Cal\r\n";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir tmp;
    const std::string f = tmp.file("f.ini");
    if (row.there) WriteFile(f, "[Friends]\r\nFriend0=Arn\r\n");
    if (row.linked) fs::create_hard_link(f, tmp.file("g.ini"));
    const FileSnapshot snap = ReadFileSnapshot(f);
    ASSERT_EQ(snap.exists, row.there);
    row.meanwhile(f, snap);
    const bool left = testenv::Exists(f);
    const std::string leftBytes = left ? ReadFile(f) : "";
    std::vector<std::string> names = Names(tmp.path());

    const platform::ReplaceResult result = ReplaceFileContentChecked(f, next, &snap);
    EXPECT_EQ(result.outcome, row.outcome);
    EXPECT_EQ(result.reason, "");
    if (row.outcome == ReplaceOutcome::Replaced) {
      EXPECT_EQ(ReadFile(f), next);
      if (row.linked) {
        EXPECT_EQ(ReadFile(tmp.file("g.ini")), next);
      }
      if (!left) names = {"f.ini"};
    } else {
      EXPECT_EQ(testenv::Exists(f), left);
      if (left) {
        EXPECT_EQ(ReadFile(f), leftBytes);
      }
      if (row.linked) {
        EXPECT_EQ(ReadFile(tmp.file("g.ini")), leftBytes);
      }
    }
    EXPECT_EQ(Names(tmp.path()), names);
  }
}

// The check comes after the new content was written and synced, right
// before the rename: a write by the game during that time is found too.
TEST(ReplaceFileContentChecked, AWriteWhileTheNewContentIsMadeIsFound) {
  TempDir tmp;
  const std::string f = tmp.file("f.ini");
  WriteFile(f, "[Friends]\r\nFriend0=Arn\r\n");
  const FileSnapshot snap = ReadFileSnapshot(f);
  bool wrote = false;
  fault::duringSync = [&] {
    if (!wrote) WriteFile(f, "[Friends]\r\nFriend0=Arn\r\nFriend1=Bob\r\n");
    wrote = true;
  };
  const platform::ReplaceResult result =
      ReplaceFileContentChecked(f, "[Friends]\r\nFriend0=Cal\r\n", &snap);
  fault::duringSync = nullptr;
  ASSERT_TRUE(wrote);
  EXPECT_EQ(result.outcome, ReplaceOutcome::Changed);
  EXPECT_EQ(ReadFile(f), "[Friends]\r\nFriend0=Arn\r\nFriend1=Bob\r\n");
  EXPECT_EQ(Names(tmp.path()), std::vector<std::string>{"f.ini"});
}

// The game opened the file just before the rename and writes into it just
// after: that write went to the file the rename took away. It is put back,
// and the caller told to start over.
TEST(ReplaceFileContentChecked, AWriteIntoTheReplacedFileIsPutBack) {
  TempDir tmp;
  const std::string f = tmp.file("f.ini");
  WriteFile(f, "[Friends]\r\nFriend0=Arn\r\n");
  const FileSnapshot snap = ReadFileSnapshot(f);
  const int game = open(f.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(game, 0);
  const std::string theirs = "[Friends]\r\nFriend0=Arn\r\nFriend1=Bob\r\n";
  fault::afterRename = [&] {
    fault::afterRename = nullptr;
    ASSERT_EQ(pwrite(game, theirs.data(), theirs.size(), 0), static_cast<ssize_t>(theirs.size()));
  };
  const platform::ReplaceResult result =
      ReplaceFileContentChecked(f, "[Friends]\r\nFriend0=Cal\r\n", &snap);
  fault::afterRename = nullptr;
  close(game);
  EXPECT_EQ(result.outcome, ReplaceOutcome::Changed);
  EXPECT_EQ(ReadFile(f), theirs);
  EXPECT_EQ(Names(tmp.path()), std::vector<std::string>{"f.ini"});
}

// A replacement that fails says why, in the system's words where it has
// them; the file is as it was, but for the damage a failed write-back leaves.
TEST(ReplaceFileContentChecked, SaysWhyItFailed) {
  struct Row {
    const char* what;
    std::function<std::string(const TempDir&)> make;  // the path to replace
    int failAt, failAlso;                                // fault::Arm
    ReplaceOutcome outcome;
    const char* reason;
  };
  const auto file = [](bool linked, mode_t mode) {
    return [=](const TempDir& tmp) {
      WriteFile(tmp.file("f.ini"), "[Friends]\r\nFriend0=Arn\r\n");
      if (linked) fs::create_hard_link(tmp.file("f.ini"), tmp.file("g.ini"));
      EXPECT_EQ(chmod(tmp.file("f.ini").c_str(), mode), 0);
      return tmp.file("f.ini");
    };
  };
  const Row rows[] = {
      {"missing folder", [](const TempDir& tmp) { return tmp.file("missing/f.ini"); }, 0, 0,
       ReplaceOutcome::Unchanged, "No such file or directory"},
      {"folder",
       [](const TempDir& tmp) {
         fs::create_directory(tmp.file("f.ini"));
         return tmp.file("f.ini");
       },
       0, 0, ReplaceOutcome::Unchanged, "Is a directory"},
      {"read-only", file(false, 0444), 0, 0, ReplaceOutcome::Unchanged, "the file is read-only"},
      {"read-only, in place", file(true, 0444), 0, 0, ReplaceOutcome::Unchanged,
       "the file is read-only"},
      {"write fails", file(false, 0644), 1, 0, ReplaceOutcome::Unchanged,
       "No space left on device"},
      {"sync fails", file(false, 0644), 2, 0, ReplaceOutcome::Unchanged, "Input/output error"},
      {"write fails in place", file(true, 0644), 1, 0, ReplaceOutcome::Unchanged,
       "No space left on device"},
      {"write and write-back fail in place", file(true, 0644), 1, 2, ReplaceOutcome::Damaged,
       "No space left on device"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir tmp;
    const std::string f = row.make(tmp);
    const FileSnapshot snap = ReadFileSnapshot(f);
    const std::string old = snap.bytes;
    fault::Arm(row.failAt, row.failAlso);
    const platform::ReplaceResult result = ReplaceFileContentChecked(f, "[Friends]\r\n", &snap);
    fault::Disarm();
    EXPECT_EQ(result.outcome, row.outcome);
    EXPECT_EQ(result.reason, row.reason);
    EXPECT_FALSE(result.transient);  // none of these passes by waiting
    if (snap.exists && row.outcome == ReplaceOutcome::Unchanged) {
      EXPECT_EQ(ReadFile(f), old);
    }
  }

  // A snapshot that could not read the file confirms nothing.
  TempDir tmp;
  WriteFile(tmp.file("f.ini"), "[Friends]\r\n");
  FileSnapshot unread;
  unread.exists = true;
  unread.error = "Permission denied";
  const platform::ReplaceResult result = ReplaceFileContentChecked(tmp.file("f.ini"), "x", &unread);
  EXPECT_EQ(result.outcome, ReplaceOutcome::Unchanged);
  EXPECT_EQ(result.reason, "Permission denied");
  EXPECT_EQ(ReadFile(tmp.file("f.ini")), "[Friends]\r\n");
  EXPECT_EQ(Names(tmp.path()), std::vector<std::string>{"f.ini"});
}

// The extended attributes a user or Wine gave the file (Wine keeps a file's
// hidden, system and read-only flags in user.DOSATTRIB) come with a
// replacement, values with zero bytes in them included; one that may not be
// set keeps the file itself, rewritten in place, with all of them.
TEST(ReplaceFileContent, KeepsExtendedAttributes) {
  const std::string binary("a\0b\xff", 4);
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "one refused" : "all allowed");
    TempDir tmp;
    const std::string f = tmp.file("f.ini");
    WriteFile(f, "[Friends]\r\n");
    ASSERT_EQ(chmod(f.c_str(), 0640), 0);
    if (setxattr(f.c_str(), "user.DOSATTRIB", "0x22", 4, 0) != 0)
      GTEST_SKIP() << "no user attributes on this file system: " << std::strerror(errno);
    ASSERT_EQ(setxattr(f.c_str(), "user.palvane.note", binary.data(), binary.size(), 0), 0);
    const ino_t inode = Stat(f).st_ino;

    fault::refusedAttributes = refused ? "user.palvane" : "";
    const bool ok = ReplaceFileContent(f, "[Friends]\r\nFriend0=Arn\r\n");
    fault::refusedAttributes.clear();
    ASSERT_TRUE(ok);
    EXPECT_EQ(ReadFile(f), "[Friends]\r\nFriend0=Arn\r\n");
    EXPECT_EQ(Stat(f).st_mode & 07777, 0640u);
    EXPECT_EQ(Stat(f).st_ino == inode, refused);  // in place only when refused
    char value[16];
    const ssize_t dos = getxattr(f.c_str(), "user.DOSATTRIB", value, sizeof value);
    EXPECT_EQ(std::string(value, dos > 0 ? static_cast<size_t>(dos) : 0), "0x22");
    const ssize_t note = getxattr(f.c_str(), "user.palvane.note", value, sizeof value);
    EXPECT_EQ(std::string(value, note > 0 ? static_cast<size_t>(note) : 0), binary);
    EXPECT_EQ(Names(tmp.path()), std::vector<std::string>{"f.ini"});
  }
}

// A POSIX ACL stays the file's own: the one it has comes along, and a
// folder's default ACL, which the new file would inherit, is not added to a
// file that had none.
TEST(ReplaceFileContent, KeepsTheFilesAclAndAddsNone) {
  TempDir tmp;
  const std::string withAcl = tmp.file("a_zeta.ini");
  const std::string without = tmp.file("b_zeta.ini");
  WriteFile(withAcl, "[Friends]\r\n");
  WriteFile(without, "[Friends]\r\n");
  const std::string setAcl = "setfacl -m u:nobody:rw '" + withAcl + "' 2>/dev/null";
  const std::string setDefault = "setfacl -d -m u:nobody:r '" + tmp.path() + "' 2>/dev/null";
  if (std::system(setAcl.c_str()) != 0 || std::system(setDefault.c_str()) != 0)
    GTEST_SKIP() << "no setfacl, or no ACLs on this file system";
  const auto acl = [](const std::string& path) {
    std::string value(256, '\0');
    const ssize_t n = getxattr(path.c_str(), "system.posix_acl_access", value.data(), value.size());
    value.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return value;
  };
  const std::string before = acl(withAcl);
  const mode_t mode = Stat(withAcl).st_mode;
  ASSERT_FALSE(before.empty());
  ASSERT_EQ(acl(without), "");

  ASSERT_TRUE(ReplaceFileContent(withAcl, "[Friends]\r\nFriend0=Arn\r\n"));
  ASSERT_TRUE(ReplaceFileContent(without, "[Friends]\r\nFriend0=Arn\r\n"));
  EXPECT_EQ(acl(withAcl), before);
  EXPECT_EQ(Stat(withAcl).st_mode, mode);
  EXPECT_EQ(acl(without), "");
}

}  // namespace

#endif  // !_WIN32
