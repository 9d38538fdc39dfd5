// Whole-file reads and the safe replacement of a file's content: the Windows
// side (attributes, files held open by other programs). The POSIX side has
// its own tests in safefile_test.cpp.
#ifdef _WIN32
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/testenv.h"

namespace {

namespace fs = std::filesystem;
using platform::ReadWholeFile;
using platform::ReplaceFileContent;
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

}  // namespace

#endif  // _WIN32
