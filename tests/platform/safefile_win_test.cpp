// Whole-file reads and the safe replacement of a file's content: the Windows
// side (attributes, files held open by other programs). The POSIX side has
// its own tests in safefile_test.cpp.
#ifdef _WIN32
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/systemerror.h"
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
using Names = std::vector<std::string>;

Names NamesIn(const std::string& dir) {
  Names names;
  for (const auto& e : fs::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

DWORD Attributes(const std::string& path) { return GetFileAttributesA(path.c_str()); }

// Another program's handle on a file, with the sharing it allows.
class OpenedElsewhere {
 public:
  OpenedElsewhere(const std::string& path, DWORD access, DWORD share)
      : h_(CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~OpenedElsewhere() {
    if (ok()) CloseHandle(h_);
  }
  bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE handle() const { return h_; }

 private:
  HANDLE h_;
};

TEST(ReadWholeFile, ReadsEveryByteAndFailsOnMissingOrFolder) {
  TempDir tmp;
  const std::string bytes("a\0b\r\n\xff\rz\x1a" "after", 14);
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
  // A device is no file, and reading the console would wait for input.
  EXPECT_FALSE(ReadWholeFile("CONIN$", got));
}

TEST(ReadWholeFile, ReadsWhileAnotherProgramWrites) {
  TempDir tmp;
  WriteFile(tmp.file("f.ini"), "[Friends]\r\n");
  OpenedElsewhere writer(tmp.file("f.ini"), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_TRUE(writer.ok());
  std::string got;
  ASSERT_TRUE(ReadWholeFile(tmp.file("f.ini"), got));
  EXPECT_EQ(got, "[Friends]\r\n");
}

TEST(ReplaceFileContent, CreatesAndReplacesWithNoLeftovers) {
  TempDir tmp;
  ASSERT_TRUE(ReplaceFileContent(tmp.file("new.ini"), "hello\r\n"));
  EXPECT_EQ(ReadFile(tmp.file("new.ini")), "hello\r\n");
  ASSERT_TRUE(ReplaceFileContent(tmp.file("new.ini"), "short"));
  EXPECT_EQ(ReadFile(tmp.file("new.ini")), "short");
  ASSERT_TRUE(ReplaceFileContent(tmp.file("empty"), ""));
  EXPECT_EQ(ReadFile(tmp.file("empty")), "");
  // Forward slashes name the same folder.
  std::string forward = tmp.file("slash.ini");
  std::replace(forward.begin(), forward.end(), '\\', '/');
  ASSERT_TRUE(ReplaceFileContent(forward, "x"));
  EXPECT_EQ(NamesIn(tmp.path()), (Names{"empty", "new.ini", "slash.ini"}));
}

TEST(ReplaceFileContent, KeepsTheFilesAttributes) {
  TempDir tmp;
  const std::string f = tmp.file("f.ini");
  WriteFile(f, "old content that is longer than the new one");
  ASSERT_TRUE(SetFileAttributesA(f.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  ASSERT_TRUE(ReplaceFileContent(f, "new"));
  EXPECT_EQ(ReadFile(f), "new");
  EXPECT_TRUE(Attributes(f) & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(NamesIn(tmp.path()), Names{"f.ini"});
}

// Each refusal leaves the file (or its absence) exactly as it was and no
// temporary file behind.
TEST(ReplaceFileContent, RefusesWithoutChangingAnything) {
  TempDir tmp;
  const std::string ro = tmp.file("readonly.ini");
  WriteFile(ro, "keep me");
  ASSERT_TRUE(SetFileAttributesA(ro.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(ReplaceFileContent(ro, "changed"));
  EXPECT_EQ(ReadFile(ro), "keep me");
  SetFileAttributesA(ro.c_str(), FILE_ATTRIBUTE_NORMAL);

  fs::create_directory(tmp.file("folder.ini"));
  EXPECT_FALSE(ReplaceFileContent(tmp.file("folder.ini"), "x"));
  EXPECT_TRUE(fs::is_directory(tmp.file("folder.ini")));

  EXPECT_FALSE(ReplaceFileContent(tmp.file("missing\\f.ini"), "x"));
  EXPECT_FALSE(ReplaceFileContent(tmp.path(), "x"));
  EXPECT_FALSE(ReplaceFileContent("", "x"));

  EXPECT_EQ(NamesIn(tmp.path()), (Names{"folder.ini", "readonly.ini"}));
}

// A program that holds the file open without letting others change it (the
// game with its own files open) makes the replacement fail cleanly.
TEST(ReplaceFileContent, FileHeldOpenIsRefusedUnchanged) {
  TempDir tmp;
  const std::string f = tmp.file("held.ini");
  WriteFile(f, "old");
  {
    OpenedElsewhere holder(f, GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(holder.ok());
    EXPECT_FALSE(ReplaceFileContent(f, "new"));
  }
  EXPECT_EQ(ReadFile(f), "old");
  EXPECT_EQ(NamesIn(tmp.path()), Names{"held.ini"});
  // Once it is closed, the file can be written again.
  EXPECT_TRUE(ReplaceFileContent(f, "new"));
  EXPECT_EQ(ReadFile(f), "new");
}

// Another program rewrites the file with other bytes of the same size and
// sets its time back: only the content tells.
void RewriteKeepingMarks(const std::string& f, const FileSnapshot& snap) {
  WriteFile(f, std::string(snap.bytes.size(), 'z'));
  OpenedElsewhere file(f, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ);
  ASSERT_TRUE(file.ok());
  const std::uint64_t ticks =
      static_cast<std::uint64_t>(snap.marks.modified / 100 + 116444736000000000);
  const FILETIME t{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  ASSERT_TRUE(SetFileTime(file.handle(), nullptr, nullptr, &t));
}

// The file is replaced only while it still is what the snapshot read; else
// it keeps what the other program left and no temporary file stays behind.
TEST(ReplaceFileContentChecked, ReplacesOnlyTheFileAsRead) {
  using Meanwhile = std::function<void(const std::string&, const FileSnapshot&)>;
  struct Row {
    const char* what;
    bool there;  // a file is there when the snapshot is taken
    Meanwhile meanwhile;
    ReplaceOutcome outcome;
  };
  const Row rows[] = {
      {"unchanged", true, [](const std::string&, const FileSnapshot&) {},
       ReplaceOutcome::Replaced},
      {"same size and time", true, RewriteKeepingMarks, ReplaceOutcome::Changed},
      {"grown", true,
       [](const std::string& f, const FileSnapshot& snap) {
         WriteFile(f, snap.bytes + "Friend1=Bob\r\n");
       },
       ReplaceOutcome::Changed},
      {"removed", true, [](const std::string& f, const FileSnapshot&) { fs::remove(f); },
       ReplaceOutcome::Changed},
      {"appeared", false,
       [](const std::string& f, const FileSnapshot&) { WriteFile(f, "[Friends]\r\n"); },
       ReplaceOutcome::Changed},
  };
  const std::string next = "[Friends]\r\nFriend0=Cal\r\n";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir tmp;
    const std::string f = tmp.file("f.ini");
    if (row.there) WriteFile(f, "[Friends]\r\nFriend0=Arn\r\n");
    const FileSnapshot snap = ReadFileSnapshot(f);
    ASSERT_EQ(snap.exists, row.there);
    row.meanwhile(f, snap);
    const bool left = testenv::Exists(f);
    const std::string leftBytes = left ? ReadFile(f) : "";

    const platform::ReplaceResult result = ReplaceFileContentChecked(f, next, &snap);
    EXPECT_EQ(result.outcome, row.outcome);
    EXPECT_EQ(result.reason, "");
    if (row.outcome == ReplaceOutcome::Replaced) {
      EXPECT_EQ(ReadFile(f), next);
    } else {
      EXPECT_EQ(testenv::Exists(f), left);
      if (left) {
        EXPECT_EQ(ReadFile(f), leftBytes);
      }
    }
    EXPECT_EQ(NamesIn(tmp.path()), left || row.outcome == ReplaceOutcome::Replaced
                                       ? Names{"f.ini"}
                                       : Names{});
  }
}

// A refusal says why: a file another program holds open in a way that
// stops the replacement is in use by another program (and may be free in a
// moment), whether it lets nobody write, nobody read, or nobody delete; a
// read-only file is said plainly; other errors in the system's words.
TEST(ReplaceFileContentChecked, SaysWhyItFailed) {
  TempDir tmp;
  const std::string f = tmp.file("f.ini");
  WriteFile(f, "[Friends]\r\n");
  const FileSnapshot snap = ReadFileSnapshot(f);
  struct Holder {
    const char* what;
    DWORD access, share;
  } const holders[] = {
      {"no writing", GENERIC_READ, FILE_SHARE_READ},
      {"no reading", GENERIC_READ | GENERIC_WRITE, 0},
      {"no deleting", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE},
  };
  for (const Holder& h : holders) {
    SCOPED_TRACE(h.what);
    OpenedElsewhere holder(f, h.access, h.share);
    ASSERT_TRUE(holder.ok());
    for (const FileSnapshot* expected : {&snap, static_cast<const FileSnapshot*>(nullptr)}) {
      const platform::ReplaceResult held = ReplaceFileContentChecked(f, "new", expected);
      EXPECT_EQ(held.outcome, ReplaceOutcome::Unchanged);
      EXPECT_EQ(held.reason, "in use by another program");
      EXPECT_TRUE(held.transient);
    }
  }

  ASSERT_TRUE(SetFileAttributesA(f.c_str(), FILE_ATTRIBUTE_READONLY));
  const platform::ReplaceResult readOnly = ReplaceFileContentChecked(f, "new", &snap);
  SetFileAttributesA(f.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(readOnly.outcome, ReplaceOutcome::Unchanged);
  EXPECT_EQ(readOnly.reason, "the file is read-only");
  EXPECT_FALSE(readOnly.transient);

  const platform::ReplaceResult noFolder =
      ReplaceFileContentChecked(tmp.file("missing\\f.ini"), "new", nullptr);
  EXPECT_EQ(noFolder.outcome, ReplaceOutcome::Unchanged);
  EXPECT_EQ(noFolder.reason, platform::SystemErrorText(ERROR_PATH_NOT_FOUND));
  EXPECT_FALSE(noFolder.transient);

  EXPECT_EQ(ReadFile(f), "[Friends]\r\n");
  EXPECT_EQ(NamesIn(tmp.path()), Names{"f.ini"});
}

}  // namespace

#endif  // _WIN32
