#include "platform/processes.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "support/testenv.h"
#endif

namespace {

// The running test program is found by its own file's name, in any case.
TEST(IsProgramRunning, FindsThisProgramByItsFileName) {
  std::string exe = platform::ExecutablePath();
  exe = exe.substr(exe.find_last_of("\\/") + 1);
  std::string upper = exe;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(platform::IsProgramRunning({"nothing.exe", upper}));
  EXPECT_FALSE(platform::IsProgramRunning({"no-such-program-here.exe"}));
}

#ifndef _WIN32
// A process started as `argv0` running `program`; ended when this goes.
class Child {
 public:
  Child(const std::string& program, const std::string& argv0) : argv0_(argv0) {
    pid_ = fork();
    if (pid_ == 0) {
      execl(program.c_str(), argv0.c_str(), "60", static_cast<char*>(nullptr));
      _exit(127);
    }
    // Until the child has run exec, it still carries this program's names.
    for (int i = 0; i < 500 && !Exec(); ++i) usleep(2000);
  }
  ~Child() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }

 private:
  // Done once its program and its new command line are in place.
  bool Exec() const {
    const std::string proc = "/proc/" + std::to_string(pid_);
    std::error_code ec;
    if (std::filesystem::read_symlink(proc + "/exe", ec).filename() ==
        std::filesystem::path(platform::ExecutablePath()).filename())
      return false;
    return testenv::ReadFile(proc + "/cmdline").rfind(argv0_, 0) == 0;
  }
  std::string argv0_;
  pid_t pid_;
};

TEST(IsProgramRunning, TakesTheCommandNameAndTheCommandLinesFirstWord) {
  testenv::TempDir dir;
  {
    // How Wine names a Windows program's process.
    std::filesystem::copy_file("/bin/sleep", dir.file("eqgame.exe"));
    Child game(dir.file("eqgame.exe"), "eqgame.exe");
    EXPECT_TRUE(platform::IsProgramRunning({"EverQuest.exe", "EQGAME.EXE"}));
  }
  EXPECT_FALSE(platform::IsProgramRunning({"EverQuest.exe", "eqgame.exe"}));
  {
    // A loader's command name, the Windows path in the command line.
    Child game("/bin/sleep", "C:\\Program Files\\EverQuest\\EverQuest.exe");
    EXPECT_TRUE(platform::IsProgramRunning({"everquest.exe"}));
  }
  {
    Child game("/bin/sleep", "/games/eq/eqgame.exe -patchme");
    EXPECT_TRUE(platform::IsProgramRunning({"eqgame.exe"}));
  }
}
#endif

}  // namespace
