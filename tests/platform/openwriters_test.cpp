// Whether a program holds a file open for writing: this one, another one, or
// through another name of the same file.
#include "platform/openwriters.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "child_process.h"
#include "support/testenv.h"

namespace {

using platform::OpenWriters;
using platform::WritersOf;
using testenv::TempDir;

// Keeps a file open for the length of a scope. The open may fail and leave f null, so users check
// it first, and the destructor skips fclose, which must not be given a null pointer.
struct Opened {
  std::FILE* f;
  Opened(const std::string& path, const char* mode) : f(std::fopen(path.c_str(), mode)) {}
  ~Opened() {
    if (f) std::fclose(f);
  }
};

TEST(WritersOf, TellsWritingFromReading) {
  TempDir tmp;
  const std::string f = tmp.file("a_zeta.ini");
  testenv::WriteFile(f, "[Friends]\r\n");
  EXPECT_EQ(WritersOf(f), OpenWriters::None);
  // A missing file, or one in a missing folder, has no writers; it is not an error.
  EXPECT_EQ(WritersOf(tmp.file("missing.ini")), OpenWriters::None);
  EXPECT_EQ(WritersOf(tmp.file("missing/a.ini")), OpenWriters::None);

  struct Row {
    const char* mode;
    OpenWriters held;
  } const rows[] = {{"rb", OpenWriters::None},
                    {"ab", OpenWriters::Some},
                    {"r+b", OpenWriters::Some},
                    {"wb", OpenWriters::Some}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    {
      // The inner block closes the file before the check after it. The "wb" row empties the file,
      // which does not matter, as only who holds it is asked.
      Opened open(f, row.mode);
      ASSERT_TRUE(open.f);
      EXPECT_EQ(WritersOf(f), row.held);
    }
    EXPECT_EQ(WritersOf(f), OpenWriters::None);  // closed: nobody
  }
}

TEST(WritersOf, SeesAWriterThroughAnotherName) {
  TempDir tmp;
  const std::string f = tmp.file("a_zeta.ini");
  const std::string other = tmp.file("other.ini");
  testenv::WriteFile(f, "[Friends]\r\n");
  std::error_code failed;
  std::filesystem::create_hard_link(f, other, failed);
  if (failed) GTEST_SKIP() << "no hard links here: " << failed.message();
  // The writer uses one name and the question below the other, so comparing paths would not find
  // it.
  Opened open(other, "ab");
  ASSERT_TRUE(open.f);
  EXPECT_EQ(WritersOf(f), OpenWriters::Some);
}

// A child that holds the file named in PALVANE_TEST_HELD open for writing
// until the file PALVANE_TEST_STOP appears (at most half a minute), and says
// it holds it by making PALVANE_TEST_READY.
const childproc::Role holdOpen("hold-open-for-writing", [] {
  const char* held = std::getenv("PALVANE_TEST_HELD");
  const char* ready = std::getenv("PALVANE_TEST_READY");
  const char* stop = std::getenv("PALVANE_TEST_STOP");
  if (!held || !ready || !stop) return false;
  // Opened before the ready file is made, so that whoever sees that file knows this one is held.
  Opened open(held, "ab");
  if (!open.f) return false;
  testenv::WriteFile(ready, "");
  // 3000 waits of 10 ms make the half minute, after which the child ends even if no stop file ever
  // comes.
  for (int i = 0; i < 3000 && !testenv::Exists(stop); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return true;
});

TEST(WritersOf, SeesAnotherProgramWriting) {
  TempDir tmp;
  const std::string f = tmp.file("a_zeta.ini");
  const std::string ready = tmp.file("ready");
  const std::string stop = tmp.file("stop");
  testenv::WriteFile(f, "[Friends]\r\n");
  const childproc::Child child = childproc::StartSelf(
      "hold-open-for-writing",
      {{"PALVANE_TEST_HELD", f}, {"PALVANE_TEST_READY", ready}, {"PALVANE_TEST_STOP", stop}});
  ASSERT_NE(child, -1);
  for (int i = 0; i < 3000 && !testenv::Exists(ready); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Not an ASSERT: after a failure the test must still go on to write the stop file and wait for
  // the child.
  EXPECT_TRUE(testenv::Exists(ready));
  EXPECT_EQ(WritersOf(f), OpenWriters::Some);
  testenv::WriteFile(stop, "");
  // The child has closed the file only once it has ended, so the last check must come after this
  // wait.
  EXPECT_EQ(childproc::WaitChild(child), childproc::kTrue);
  EXPECT_EQ(WritersOf(f), OpenWriters::None);
}

}  // namespace
