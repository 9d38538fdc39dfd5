#include "platform/files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/testenv.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "child_process.h"
#include "platform/systemerror.h"
#ifdef _WIN32
#include "platform/wine.h"
#endif

namespace {

namespace fs = std::filesystem;
using platform::FindFile;
using platform::IsPlainFile;
using platform::ListFiles;
using Names = std::vector<std::string>;

void MakeFolder(const std::string& path) { fs::create_directories(path); }

// A hidden file: a dot file off Windows, the hidden attribute on Windows.
void MakeHidden(const std::string& path) {
  testenv::WriteFile(path, "");
#ifdef _WIN32
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN));
#endif
}

// Runs the test body in another current folder and returns to the old one.
class InFolder {
 public:
  explicit InFolder(const std::string& dir) : old_(fs::current_path()) { fs::current_path(dir); }
  ~InFolder() { fs::current_path(old_); }

 private:
  fs::path old_;
};

class GameFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"UI_Soandso_zeta.ini", "ui_miri_Zeta.INI", "UI_Arn_kael.ini",
                             "Soandso_zeta.ini", "UI_nounderscore.ini", "eqlog_Arn_kael.txt"})
      testenv::WriteFile(dir.file(name), name);
    // Hidden files and folders never show, whatever their names.
    MakeHidden(dir.file(".UI_hidden_zeta.ini"));
    MakeFolder(dir.file("UI_folder_zeta.ini"));
  }
  std::string Pattern(const std::string& p) const { return dir.path() + p; }
  testenv::TempDir dir;
};

TEST_F(GameFolder, ListsMatchingPlainFilesIgnoringCase) {
  EXPECT_EQ(ListFiles(Pattern("UI_*_*.ini")),
            (Names{"UI_Arn_kael.ini", "ui_miri_Zeta.INI", "UI_Soandso_zeta.ini"}));
}

TEST_F(GameFolder, Patterns) {
  const std::pair<const char*, Names> cases[] = {
      {"*", {"eqlog_Arn_kael.txt", "Soandso_zeta.ini", "UI_Arn_kael.ini", "ui_miri_Zeta.INI",
             "UI_nounderscore.ini", "UI_Soandso_zeta.ini"}},
      {"*.TXT", {"eqlog_Arn_kael.txt"}},
      {"soandso_ZETA.ini", {"Soandso_zeta.ini"}},  // no star: the whole name
      {"Soandso_zeta.ini*", {"Soandso_zeta.ini"}},  // the empty run
      {"*zeta*", {"Soandso_zeta.ini", "ui_miri_Zeta.INI", "UI_Soandso_zeta.ini"}},
      {"u*i*i", {"UI_Arn_kael.ini", "ui_miri_Zeta.INI", "UI_nounderscore.ini",
                 "UI_Soandso_zeta.ini"}},
      {"u*O*i", {"UI_nounderscore.ini", "UI_Soandso_zeta.ini"}},
      {"UI_*", {"UI_Arn_kael.ini", "ui_miri_Zeta.INI", "UI_nounderscore.ini",
                "UI_Soandso_zeta.ini"}},
      {"UI_", {}},
      {"**_kael*", {"eqlog_Arn_kael.txt", "UI_Arn_kael.ini"}},
      {"*.ini.ini", {}},
  };
  for (const auto& [pattern, expected] : cases)
    EXPECT_EQ(ListFiles(Pattern(pattern)), expected) << pattern;
}

TEST(Listing, OrderIgnoresLetterCase) {
  testenv::TempDir dir;
  for (const char* name : {"Zed.txt", "alpha.txt", "Beta.txt", "10.txt", "abc.txt", "ab.txt",
                           "ALPHA2.txt"})
    testenv::WriteFile(dir.file(name), "");
  EXPECT_EQ(ListFiles(dir.path() + "*"),
            (Names{"10.txt", "ab.txt", "abc.txt", "alpha.txt", "ALPHA2.txt", "Beta.txt",
                   "Zed.txt"}));
}

TEST(Listing, EmptyFolderPartMeansTheCurrentFolder) {
  testenv::TempDir dir;
  testenv::WriteFile(dir.file("here.txt"), "");
  InFolder in(dir.path());
  EXPECT_EQ(ListFiles("*.txt"), Names{"here.txt"});
}

TEST(Listing, MissingFolderListsNothing) {
  testenv::TempDir dir;
  EXPECT_TRUE(ListFiles(dir.path() + "missing" + platform::PathSeparator() + "*").empty());
}

// Each star may have to try many places; a matcher that retries every
// combination would not come back from this one.
TEST(Listing, ManyStarsOnALongName) {
  testenv::TempDir dir;
  const std::string name(200, 'a');
  testenv::WriteFile(dir.file(name), "");
  EXPECT_TRUE(ListFiles(dir.path() + "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b").empty());
  EXPECT_EQ(ListFiles(dir.path() + "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*A"), Names{name});
}

#ifdef _WIN32
TEST(Listing, LeavesOutHiddenAndSystemFiles) {
  testenv::TempDir dir;
  for (const char* name : {"UI_Shown_zeta.ini", "UI_Hidden_zeta.ini", "UI_System_zeta.ini"})
    testenv::WriteFile(dir.file(name), "");
  ASSERT_TRUE(SetFileAttributesA(dir.file("UI_Hidden_zeta.ini").c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(SetFileAttributesA(dir.file("UI_System_zeta.ini").c_str(), FILE_ATTRIBUTE_SYSTEM));
  MakeFolder(dir.file("UI_Hiddenfolder_zeta.ini"));
  ASSERT_TRUE(SetFileAttributesA(dir.file("UI_Hiddenfolder_zeta.ini").c_str(),
                                 FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY));
  // Read-only and archived files are plain files all the same.
  testenv::WriteFile(dir.file("UI_Readonly_zeta.ini"), "");
  ASSERT_TRUE(SetFileAttributesA(dir.file("UI_Readonly_zeta.ini").c_str(),
                                 FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(ListFiles(dir.path() + "UI_*_*.ini"),
            (Names{"UI_Readonly_zeta.ini", "UI_Shown_zeta.ini"}));
  SetFileAttributesA(dir.file("UI_Readonly_zeta.ini").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The system also matches a pattern against 8.3 short names: "*.tex" finds
// CHATLO~1.TEX, the short name of chatlog.text, and "UI_*.ini" finds
// UI_SOA~1.INI, the short name of UI_Soandso.inifile. Only the names
// themselves count.
TEST(Listing, ShortNamesDoNotMatch) {
  testenv::TempDir dir;
  testenv::WriteFile(dir.file("chatlog.text"), "");
  testenv::WriteFile(dir.file("UI_Soandso.inifile"), "");
  EXPECT_TRUE(ListFiles(dir.path() + "*.tex").empty());
  EXPECT_TRUE(ListFiles(dir.path() + "UI_*.ini").empty());
  EXPECT_EQ(ListFiles(dir.path() + "*.text"), Names{"chatlog.text"});
}
#else
TEST(Listing, FollowsLinksAndKeepsCaseTwinsInByteOrder) {
  testenv::TempDir dir, other;
  testenv::WriteFile(other.file("target.ini"), "");
  ASSERT_EQ(symlink(other.file("target.ini").c_str(), dir.file("UI_Link_zeta.ini").c_str()), 0);
  ASSERT_EQ(symlink(other.file("gone").c_str(), dir.file("UI_Dangling_zeta.ini").c_str()), 0);
  ASSERT_EQ(symlink(other.path().c_str(), dir.file("UI_Folderlink_zeta.ini").c_str()), 0);
  testenv::WriteFile(dir.file("UI_b_zeta.ini"), "");
  testenv::WriteFile(dir.file("UI_B_zeta.ini"), "");
  EXPECT_EQ(ListFiles(dir.path() + "UI_*_*.ini"),
            (Names{"UI_B_zeta.ini", "UI_b_zeta.ini", "UI_Link_zeta.ini"}));
}
#endif

TEST(FindFile, FindsTheNameInAnyCase) {
  testenv::TempDir dir;
  testenv::WriteFile(dir.file("Soandso_zeta.ini"), "");
  MakeFolder(dir.file("Logs"));
  const std::pair<const char*, const char*> cases[] = {
      {"Soandso_zeta.ini", "Soandso_zeta.ini"},
      {"SOANDSO_ZETA.INI", "Soandso_zeta.ini"},
      {"soandso_zeta.ini", "Soandso_zeta.ini"},
      {"logs", "Logs"},
      {"Miri_zeta.ini", "Miri_zeta.ini"},  // missing: unchanged
      {"Soandso_zeta.in", "Soandso_zeta.in"},
  };
  for (const auto& [name, found] : cases)
    EXPECT_EQ(FindFile(dir.path(), name), dir.path() + found) << name;
}

TEST(FindFile, EmptyFolderMeansTheCurrentFolder) {
  testenv::TempDir dir;
  testenv::WriteFile(dir.file("Arn_kael.ini"), "");
  InFolder in(dir.path());
  EXPECT_EQ(FindFile("", "ARN_KAEL.INI"), "Arn_kael.ini");
  EXPECT_EQ(FindFile("", "none.ini"), "none.ini");
}

#ifndef _WIN32
TEST(FindFile, ExactNameWinsAndCaseTwinsPickTheSmallest) {
  testenv::TempDir dir;
  // Every case variant of arn.ini but the one asked for: the folder's own
  // order must not decide which one is found.
  const std::string lower = "arn.ini";
  for (int bits = 0; bits < 64; ++bits) {
    std::string name = lower;
    for (int i = 0, letter = 0; i < 7; ++i)
      if (name[i] != '.' && (bits >> letter++ & 1)) name[i] = static_cast<char>(name[i] - 32);
    if (name != "aRN.INI") testenv::WriteFile(dir.file(name), "");
  }
  EXPECT_EQ(FindFile(dir.path(), "arn.ini"), dir.file("arn.ini"));
  EXPECT_EQ(FindFile(dir.path(), "aRN.INI"), dir.file("ARN.INI"));
}
#endif

TEST(IsPlainFile, OnlyFiles) {
  testenv::TempDir dir;
  testenv::WriteFile(dir.file("file.ini"), "x");
  testenv::WriteFile(dir.file("empty.ini"), "");
  MakeFolder(dir.file("folder"));
  EXPECT_TRUE(IsPlainFile(dir.file("file.ini")));
  EXPECT_TRUE(IsPlainFile(dir.file("empty.ini")));
  EXPECT_FALSE(IsPlainFile(dir.file("folder")));
  EXPECT_FALSE(IsPlainFile(dir.file("missing.ini")));
}

TEST(ExecutablePath, NamesThisProgram) {
  const std::string path = platform::ExecutablePath();
  EXPECT_TRUE(fs::path(path).is_absolute()) << path;
  EXPECT_TRUE(IsPlainFile(path)) << path;
  EXPECT_NE(fs::path(path).filename().string().find("platform_tests"), std::string::npos);
}

// Sets a file's last modification, in nanoseconds since 1970.
bool SetModified(const std::string& path, std::int64_t ns) {
#ifdef _WIN32
  const std::uint64_t ticks = static_cast<std::uint64_t>(ns / 100 + 116444736000000000);
  FILETIME t{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool ok = SetFileTime(h, nullptr, nullptr, &t);
  CloseHandle(h);
  return ok;
#else
  const timespec t[2] = {{0, UTIME_OMIT}, {ns / 1000000000, ns % 1000000000}};
  return utimensat(AT_FDCWD, path.c_str(), t, 0) == 0;
#endif
}

TEST(StatFile, MarksOnTheScaleOfTheClock) {
  testenv::TempDir dir;
  const std::string f = dir.file("f.ini");
  testenv::WriteFile(f, "12345");
  EXPECT_LE(platform::StatFile(f).modified, platform::NowNanoseconds());

  // 2021-01-02 03:04:05.1234567 UTC, a whole number of the coarsest ticks (100 ns).
  const std::int64_t when = 1609556645123456700;
  ASSERT_TRUE(SetModified(f, when));
  EXPECT_EQ(platform::StatFile(f), (platform::FileMarks{true, 5, when}));
  testenv::WriteFile(f, "123456");
  EXPECT_NE(platform::StatFile(f), (platform::FileMarks{true, 5, when}));

  MakeFolder(dir.file("folder"));
  EXPECT_EQ(platform::StatFile(dir.file("folder")), platform::FileMarks{});
  EXPECT_EQ(platform::StatFile(dir.file("missing")), platform::FileMarks{});
}

TEST(ReadFileSnapshot, ReadsAFileWithItsMarks) {
  testenv::TempDir dir;
  const std::string f = dir.file("f.ini");
  const std::string bytes("[Friends]\r\nFriend0=Arn\0\xff", 24);
  testenv::WriteFile(f, bytes);
  const platform::FileSnapshot snap = platform::ReadFileSnapshot(f);
  EXPECT_TRUE(snap.exists);
  EXPECT_EQ(snap.error, "");
  EXPECT_TRUE(snap.bytes == bytes);
  EXPECT_EQ(snap.marks, platform::StatFile(f));
  EXPECT_EQ(snap.marks.size, 24u);

  // Empty is a file all the same.
  testenv::WriteFile(f, "");
  const platform::FileSnapshot empty = platform::ReadFileSnapshot(f);
  EXPECT_TRUE(empty.exists);
  EXPECT_EQ(empty.bytes, "");
  EXPECT_EQ(empty.marks, platform::StatFile(f));
  EXPECT_TRUE(empty.marks.exists);
}

// Nothing there, or nothing that is a plain file: not there, and no error.
TEST(ReadFileSnapshot, NoFileIsNotThere) {
  testenv::TempDir dir;
  MakeFolder(dir.file("folder.ini"));
  std::vector<std::string> paths = {dir.file("missing.ini"), dir.file("folder.ini"),
                                    dir.file("missing") + platform::PathSeparator() + "f.ini"};
#ifdef _WIN32
  paths.push_back("NUL");  // a device
#else
  // A FIFO without a writer would block a plain open for ever.
  ASSERT_EQ(mkfifo(dir.file("fifo.ini").c_str(), 0600), 0);
  paths.push_back(dir.file("fifo.ini"));
#endif
  for (const std::string& path : paths) {
    const platform::FileSnapshot snap = platform::ReadFileSnapshot(path);
    EXPECT_FALSE(snap.exists) << path;
    EXPECT_EQ(snap.error, "") << path;
    EXPECT_EQ(snap.bytes, "") << path;
  }
}

#ifndef _WIN32
// Reads the file PALVANE_TEST_FILE as the user nobody (the test runs as
// root, who reads any file): true when it is there and refused with exactly
// the system's words.
const childproc::Role readAsNobody("read-as-nobody", [] {
  const char* path = std::getenv("PALVANE_TEST_FILE");
  if (!path || setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
      setresuid(65534, 65534, 65534) != 0)
    return false;
  const platform::FileSnapshot snap = platform::ReadFileSnapshot(path);
  return snap.exists && snap.error == "Permission denied" && snap.bytes.empty();
});
#endif

// A file that is there but may not be read says why: the system's words for
// a file this user may not read; on Windows, for a file another program
// holds open without letting others read it, or whose bytes it has locked,
// that it is in use by another program.
TEST(ReadFileSnapshot, AFileThatCannotBeReadIsThereWithTheReason) {
  testenv::TempDir dir;
  const std::string f = dir.file("f.ini");
  testenv::WriteFile(f, "[Friends]\r\n");
#ifdef _WIN32
  for (const bool locked : {false, true}) {
    SCOPED_TRACE(locked ? "locked" : "held without read sharing");
    // Wine lets a read through bytes another handle has locked.
    if (locked && platform::RunsUnderWine()) continue;
    HANDLE holder = CreateFileA(f.c_str(), GENERIC_READ | GENERIC_WRITE,
                                locked ? FILE_SHARE_READ | FILE_SHARE_WRITE : 0, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    if (locked) {
      ASSERT_TRUE(LockFile(holder, 0, 0, 4, 0));
    }
    const platform::FileSnapshot snap = platform::ReadFileSnapshot(f);
    if (locked) UnlockFile(holder, 0, 0, 4, 0);
    CloseHandle(holder);
    EXPECT_TRUE(snap.exists);
    EXPECT_EQ(snap.error, "in use by another program");
    EXPECT_EQ(snap.bytes, "");
  }
#else
  ASSERT_EQ(chmod(f.c_str(), 0), 0);
  if (geteuid() == 0) {
    // As another user; the folder lets anyone in.
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    EXPECT_EQ(childproc::RunSelf("read-as-nobody", {{"PALVANE_TEST_FILE", f}}), childproc::kTrue);
    return;
  }
  const platform::FileSnapshot snap = platform::ReadFileSnapshot(f);
  chmod(f.c_str(), 0600);
  EXPECT_TRUE(snap.exists);
  EXPECT_EQ(snap.error, "Permission denied");
  EXPECT_EQ(snap.bytes, "");
#endif
}

// Every spelling of one folder resolves to one text, ending in one
// separator; another folder to another. A folder that is not there is
// tidied alike.
TEST(ResolvedFolder, EverySpellingOfAFolderGivesOneText) {
  testenv::TempDir tmp;
  fs::create_directories(tmp.file("EQ"));
  fs::create_directories(tmp.file("other"));
  const std::string base = tmp.path();
  const char sep = platform::PathSeparator();
  std::string slashed = base;
  for (char& c : slashed)
    if (c == '\\') c = '/';
  const std::string eq = platform::ResolvedFolder(base + "EQ");
  ASSERT_FALSE(eq.empty());
  EXPECT_EQ(eq.back(), sep);
  EXPECT_NE(eq[eq.size() - 2], sep);
  EXPECT_EQ(eq.find('/') == std::string::npos, sep == '\\');  // one kind of separator

  struct Row {
    std::string spelling;
    bool same;
  } rows[] = {
      {base + "EQ" + sep, true},
      {base + "EQ" + sep + sep, true},
      {base + "." + sep + "EQ", true},
      {base + "other" + sep + ".." + sep + "EQ" + sep, true},
      {slashed + "EQ/", true},
      {base + "other", false},
      {base + "EQ" + sep + "inside", false},
#ifdef _WIN32
      {base + "eq\\", true},  // the file system ignores case
      {slashed + "Eq", true},
#else
      {base + "eq/", false},  // two names here
#endif
  };
#ifndef _WIN32
  fs::create_directory_symlink(base + "EQ", base + "link");
  for (const std::string& link : {base + "link", base + "link/", base + "link/../EQ"})
    EXPECT_EQ(platform::ResolvedFolder(link), eq) << link;
#else
  // The 8.3 short name, where the file system keeps one.
  wchar_t shortName[MAX_PATH];
  const std::wstring wide(fs::path(base + "EQ").wstring());
  if (GetShortPathNameW(wide.c_str(), shortName, MAX_PATH) > 0) {
    EXPECT_EQ(platform::ResolvedFolder(fs::path(shortName).string()), eq);
  }
#endif
  for (const Row& row : rows)
    EXPECT_EQ(platform::ResolvedFolder(row.spelling) == eq, row.same) << row.spelling;

  const std::string gone = platform::ResolvedFolder(base + "gone" + sep + "eq");
  EXPECT_EQ(gone, platform::ResolvedFolder(base + "gone" + sep + "x" + sep + ".." + sep + "eq" + sep));
  EXPECT_EQ(gone, platform::ResolvedFolder(slashed + "gone/./eq//"));
  EXPECT_EQ(gone.substr(0, eq.size() - 3), eq.substr(0, eq.size() - 3));  // the part that is there
}

std::string ReadAll(platform::SharedReader& reader, size_t chunk) {
  std::string out;
  std::vector<char> buffer(chunk);
  while (size_t n = reader.Read(buffer.data(), buffer.size())) out.append(buffer.data(), n);
  return out;
}

TEST(SharedReader, ReadsTheWholeFileInChunks) {
  testenv::TempDir dir;
  std::string content;
  for (int i = 0; i < 5000; ++i) content += static_cast<char>(i * 7);
  testenv::WriteFile(dir.file("eqlog.txt"), content);
  for (size_t chunk : {1, 7, 4096, 100000}) {
    platform::SharedReader reader;
    ASSERT_TRUE(reader.Open(dir.file("eqlog.txt")));
    EXPECT_TRUE(reader.IsOpen());
    EXPECT_EQ(ReadAll(reader, chunk), content) << chunk;
    char c;
    EXPECT_EQ(reader.Read(&c, 1), 0u);  // stays at the end
    reader.Close();
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(reader.Read(&c, 1), 0u);
  }
}

// The chat-log scan's threads read their blocks by position, side by side.
TEST(SharedReader, ReadsAtAPlaceFromSeveralThreads) {
  testenv::TempDir dir;
  std::string content;
  for (int i = 0; i < 300000; ++i) content += static_cast<char>(i * 13);
  testenv::WriteFile(dir.file("eqlog.txt"), content);
  platform::SharedReader reader;
  ASSERT_TRUE(reader.Open(dir.file("eqlog.txt")));

  const auto readAt = [&](std::uint64_t offset, size_t size) {
    std::string bytes(size, '\0');
    bytes.resize(reader.ReadAt(offset, bytes.data(), size));
    return bytes;
  };
  EXPECT_TRUE(readAt(12345, 70000) == content.substr(12345, 70000));
  // Short at the end, nothing after it.
  EXPECT_TRUE(readAt(content.size() - 5, 100) == content.substr(content.size() - 5));
  EXPECT_EQ(readAt(content.size(), 100), "");
  EXPECT_EQ(readAt(content.size() + 4096, 100), "");

  // Two threads at once, each its own half.
  std::string halves[2];
  std::thread other([&] { halves[1] = readAt(150000, 150000); });
  halves[0] = readAt(0, 150000);
  other.join();
  EXPECT_TRUE(halves[0] + halves[1] == content);

  reader.Close();
  EXPECT_EQ(readAt(0, 10), "");
}

TEST(SharedReader, RefusesMissingFilesAndFolders) {
  testenv::TempDir dir;
  platform::SharedReader reader;
  EXPECT_FALSE(reader.Open(dir.file("missing.txt")));
  EXPECT_FALSE(reader.IsOpen());
  MakeFolder(dir.file("folder"));
  EXPECT_FALSE(reader.Open(dir.file("folder")));
  EXPECT_FALSE(reader.IsOpen());
}

#ifndef _WIN32
// A failed read ends a read like the end of the file does; only the error
// text tells them apart. (Reading this process's memory at address 0 fails.)
TEST(SharedReader, TellsAReadErrorFromTheEnd) {
  platform::SharedReader reader;
  ASSERT_TRUE(reader.Open("/proc/self/mem"));
  char buffer[16];
  std::string error;
  EXPECT_EQ(reader.Read(buffer, sizeof buffer, &error), 0u);
  EXPECT_EQ(error, "Input/output error");
  EXPECT_EQ(reader.ReadAt(0, buffer, sizeof buffer, &error), 0u);
  EXPECT_EQ(error, "Input/output error");

  testenv::TempDir dir;
  testenv::WriteFile(dir.file("eqlog.txt"), "abc");
  ASSERT_TRUE(reader.Open(dir.file("eqlog.txt")));
  error = "stale";
  EXPECT_EQ(reader.ReadAt(1, buffer, sizeof buffer, &error), 2u);
  EXPECT_EQ(error, "");
  error = "stale";
  EXPECT_EQ(reader.Read(buffer, sizeof buffer, &error), 3u);
  EXPECT_EQ(reader.Read(buffer, sizeof buffer, &error), 0u);
  EXPECT_EQ(error, "");
}
#endif

// The game keeps its log open for writing and appends to it while the
// program reads.
TEST(SharedReader, ReadsWhileAnotherProgramWrites) {
  testenv::TempDir dir;
  const std::string path = dir.file("eqlog_Arn_kael.txt");
  std::ofstream writer(path, std::ios::binary);
  writer << "first line\r\n" << std::flush;
  platform::SharedReader reader;
  ASSERT_TRUE(reader.Open(path));
  EXPECT_EQ(ReadAll(reader, 64), "first line\r\n");
  writer << "second line\r\n" << std::flush;
  EXPECT_EQ(ReadAll(reader, 64), "second line\r\n");
  // Reopening starts again from the beginning.
  ASSERT_TRUE(reader.Open(path));
  EXPECT_EQ(ReadAll(reader, 3), "first line\r\nsecond line\r\n");
}

// A buffer 16 bytes off a cache line made the kernel's copy into it five
// times slower on one machine: every size is page-aligned.
TEST(ReadBuffer, IsAlignedToThePage) {
  for (size_t size : {size_t{1}, size_t{65536}, size_t{1} << 20}) {
    const platform::ReadBuffer buffer(size);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.data()) % 4096, 0u) << size;
    EXPECT_EQ(buffer.size(), size);
  }
}

}  // namespace
