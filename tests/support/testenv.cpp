/*
 * Gives a test program surroundings of its own and the small file helpers its tests use. A global
 * googletest environment, registered before main starts, makes a temporary root folder and points
 * the PALVANE_* variables into it before the first test. On Windows it also maps two registry
 * roots to per-process keys, elsewhere it moves HOME; after the last test it removes the keys and
 * the folder. ResetRegistry empties the registry state between tests without undoing that set-up.
 * Paths are UTF-8 strings, which Path and Utf8 convert for std::filesystem.
 */
#include "support/testenv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#include <process.h>
#else
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace testenv {

// The char8_t string makes the library take the bytes as UTF-8; on Windows a plain narrow string
// would be read in the system's code page.
fs::path Path(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

namespace {

// The process id keeps programs running side by side apart, the counter the folders within one
// program. A name that already exists makes create_directory return false, so the next number is
// tried: after "-1" comes "-2". The result ends in a separator, so callers append a file name
// directly.
std::string MakeTempDir() {
  static int counter = 0;
  for (;;) {
    fs::path p = fs::temp_directory_path() /
                 ("palvane-test-" + std::to_string(
#ifdef _WIN32
                                        _getpid()
#else
                                        getpid()
#endif
                                            ) +
                  "-" + std::to_string(++counter));
    std::error_code ec;
    if (fs::create_directory(p, ec)) {
      std::string s = Utf8(p);
      s += static_cast<char>(fs::path::preferred_separator);
      return s;
    }
  }
}

std::string& RegistryDirStorage() {
  static std::string dir;
  return dir;
}

#ifdef _WIN32
// The real registry is shared by every process, and test programs run side
// by side: each one gets HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER mapped to
// keys of its own, HKEY_CURRENT_USER\Software\PalvaneTests\<process>\Machine
// and ...\User, which it empties at will and removes when it ends.
struct RegistryRoots {
  // Empty until IsolateRegistry sets it, which RemoveIsolatedRegistry takes to mean there is
  // nothing to undo.
  std::string path;  // the process's key below HKEY_CURRENT_USER
  HKEY machine = nullptr;
  HKEY user = nullptr;
};

RegistryRoots& Roots() {
  static RegistryRoots roots;
  return roots;
}

HKEY CreateKey(HKEY base, const std::string& path) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(base, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                      nullptr, &key, nullptr) != ERROR_SUCCESS)
    throw std::runtime_error("cannot create the test registry key " + path);
  return key;
}

// Both keys must exist before the mapping starts, since they are created through the real
// HKEY_CURRENT_USER. The tick count tells apart processes that get the same id at different times.
void IsolateRegistry() {
  RegistryRoots& r = Roots();
  r.path = "Software\\PalvaneTests\\" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(GetTickCount64());
  r.machine = CreateKey(HKEY_CURRENT_USER, r.path + "\\Machine");
  r.user = CreateKey(HKEY_CURRENT_USER, r.path + "\\User");
  if (RegOverridePredefKey(HKEY_LOCAL_MACHINE, r.machine) != ERROR_SUCCESS ||
      RegOverridePredefKey(HKEY_CURRENT_USER, r.user) != ERROR_SUCCESS)
    throw std::runtime_error("cannot redirect the registry for the tests");
}

// The mapping goes first: the path is relative to the real HKEY_CURRENT_USER, and while mapped the
// delete would look below the test's own User key. Clearing the record makes a second call do
// nothing.
void RemoveIsolatedRegistry() {
  RegistryRoots& r = Roots();
  if (r.path.empty()) return;
  RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
  RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  RegCloseKey(r.machine);
  RegCloseKey(r.user);
  RegDeleteTreeA(HKEY_CURRENT_USER, r.path.c_str());
  r = RegistryRoots();
}
#endif

class IsolatedEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    root_ = std::make_unique<TempDir>();
    std::string reg = root_->path() + "registry";
    std::string lock = root_->path() + "lock";
    // Just named, not created, unlike the registry and lock folders.
    std::string data = root_->path() + "data";
    fs::create_directories(Path(reg));
    fs::create_directories(Path(lock));
    RegistryDirStorage() = reg;
#ifdef _WIN32
    _putenv_s("PALVANE_REGISTRY_DIR", reg.c_str());
    _putenv_s("PALVANE_LOCK_DIR", lock.c_str());
    _putenv_s("PALVANE_DATA_DIR", data.c_str());
    IsolateRegistry();
#else
    setenv("PALVANE_REGISTRY_DIR", reg.c_str(), 1);
    setenv("PALVANE_LOCK_DIR", lock.c_str(), 1);
    setenv("PALVANE_DATA_DIR", data.c_str(), 1);
    // The game search looks for Wine prefixes and Steam libraries in the
    // home folder: an empty one of the test program's own.
    std::string home = root_->path() + "home";
    fs::create_directories(Path(home));
    setenv("HOME", home.c_str(), 1);
    unsetenv("WINEPREFIX");
#endif
  }
  // Runs once after all tests, in the test program's own process only.
  void TearDown() override {
#ifdef _WIN32
    RemoveIsolatedRegistry();
#endif
    root_.reset();
  }

 private:
  std::unique_ptr<TempDir> root_;
};

// googletest takes ownership of the environment and deletes it, so nothing here may.
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new IsolatedEnvironment);

}  // namespace

TempDir::TempDir() : path_(MakeTempDir()) {}

// Errors land in ec and are dropped, because an exception leaving a destructor would end the test
// program.
TempDir::~TempDir() {
  std::error_code ec;
  // Files made read-only or immutable by a test must not stop the clean-up.
  fs::remove_all(Path(path_), ec);
}

// A missing file reads as an empty string, just like an empty one; Exists tells them apart. Binary
// mode keeps "\r\n" as it is on Windows.
std::string ReadFile(const std::string& path) {
  std::ifstream in(Path(path), std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A failed open leaves the stream failed through the write, so the one check covers both.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(Path(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(Path(path), ec);
}

std::string RegistryDir() { return RegistryDirStorage(); }

void ResetRegistry() {
#ifdef _WIN32
  // Every key and value below the two roots goes; the roots stay mapped.
  RegDeleteTreeA(Roots().machine, nullptr);
  RegDeleteTreeA(Roots().user, nullptr);
#endif
  // Just the entries go; the folder stays, as PALVANE_REGISTRY_DIR still names it.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(Path(RegistryDirStorage()), ec))
    fs::remove_all(e.path(), ec);
}

namespace {
// A null value removes the variable.
void SetEnv(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value ? value : "");
#else
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
#endif
}
}  // namespace

// The old value is copied before SetEnv, which may invalidate the pointer getenv returned. had_
// keeps a variable that was unset distinct from one that was set but empty.
ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  const char* old = std::getenv(name);
  had_ = old != nullptr;
  if (had_) old_ = old;
  SetEnv(name, value);
}

ScopedEnv::~ScopedEnv() { SetEnv(name_.c_str(), had_ ? old_.c_str() : nullptr); }

#ifndef _WIN32
// The current flags are read first so that the file's other flags survive. Returns false if the
// file system lacks these flags or the process lacks the privilege, so callers must check. An
// immutable file cannot be deleted: turn the flag off before its TempDir ends.
bool SetImmutable(const std::string& path, bool on) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  close(fd);
  return ok;
}
#endif

}  // namespace testenv
