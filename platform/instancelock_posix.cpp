// The single-instance lock as flock on a per-user file. The kernel drops the
// lock when the process ends, however it ends, so a crash leaves no stale lock.
//
// The file lies in a folder no other user can write, so no one else can take
// the name first and keep the program from ever starting. A folder that
// cannot be used is reported, not taken for a running copy.
//
// Copies started from a desktop, from ssh, through sudo -u or a launcher
// differ in their environment ($XDG_RUNTIME_DIR above all), yet edit the same
// files: every copy takes the lock in one folder it finds without the
// environment, the program's own under the home folder, and a copy with a
// runtime folder takes it there as well, where earlier versions took it alone.
#include "platform/instancelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/homefolder.h"

namespace platform {
namespace {

std::string Env(const char* var) {
  const char* v = std::getenv(var);
  return v ? v : "";
}

std::string WithoutTrailingSlash(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

int OpenFolder(const std::string& dir) {
  int fd;
  do {
    fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Opens (making it when missing) the lock file `name` in the folder open as
// `dirFd`, and takes the lock on it. `shown` is the file's path for messages.
// A `sticky` file gets the sticky bit, which keeps the system's clean-up of
// the runtime folder from removing it while it is held.
InstanceLock LockIn(int dirFd, const std::string& shown, const std::string& name,
                    bool sticky, std::string& problem) {
  // No symbolic link is followed and a FIFO in its place cannot make the
  // open wait for a writer.
  int fd;
  do {
    fd = openat(dirFd, name.c_str(),
                O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    problem = shown + ": " + std::strerror(errno);
    return InstanceLock::Unavailable;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    problem = shown + ": not a plain file";
    return InstanceLock::Unavailable;
  }
  // Another user's file could be locked by that user at will.
  if (st.st_uid != geteuid()) {
    close(fd);
    problem = shown + ": belongs to another user";
    return InstanceLock::Unavailable;
  }
  int r;
  do {
    r = flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    const int err = errno;
    close(fd);
    if (err == EWOULDBLOCK) return InstanceLock::HeldByOther;
    problem = shown + ": " + std::strerror(err);
    return InstanceLock::Unavailable;
  }
  // Without the bit the lock still holds: it only lasts less surely.
  if (sticky && (st.st_mode & S_ISVTX) == 0) (void)fchmod(fd, (st.st_mode & 07777) | S_ISVTX);
  // Held until the process ends: the descriptor is deliberately never closed
  // (close-on-exec keeps programs started from here from inheriting it).
  return InstanceLock::Held;
}

// A folder named by the environment ($PALVANE_LOCK_DIR, $XDG_RUNTIME_DIR):
// the user's own by definition.
InstanceLock LockInNamedFolder(const std::string& dir, const std::string& name, bool sticky,
                               std::string& problem, std::string& place) {
  const std::string folder = WithoutTrailingSlash(dir);
  int dirFd = OpenFolder(folder);
  if (dirFd < 0) {
    problem = folder + ": " + std::strerror(errno);
    return InstanceLock::Unavailable;
  }
  place = folder + "/" + name;
  InstanceLock result = LockIn(dirFd, place, name, sticky, problem);
  close(dirFd);
  return result;
}

// ~/.cache by the home folder alone: $XDG_CACHE_HOME is one more variable a
// copy may have and another lack.
std::string CacheHome() {
  const std::string home = HomeFolder();
  if (home.empty()) return "";
  return (home == "/" ? "" : home) + "/.cache";
}

// Makes each missing folder of an absolute path, private to the user.
void MakeFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    (void)mkdir(path.substr(0, slash).c_str(), 0700);
    if (slash == std::string::npos) break;
  }
}

// The program's own folder under the cache folder, made 0700 when missing
// and used only while it is this user's and no one else can write to it.
InstanceLock LockInOwnFolder(const std::string& name, std::string& problem, std::string& place) {
  const std::string cache = CacheHome();
  if (cache.empty()) {
    problem = "no home folder";
    return InstanceLock::Unavailable;
  }
  const std::string folder = cache + "/palvane";
  MakeFolders(folder);
  int dirFd = OpenFolder(folder);
  if (dirFd < 0) {
    problem = folder + ": " + std::strerror(errno);
    return InstanceLock::Unavailable;
  }
  struct stat st;
  if (fstat(dirFd, &st) != 0) {
    problem = folder + ": " + std::strerror(errno);
    close(dirFd);
    return InstanceLock::Unavailable;
  }
  if (st.st_uid != geteuid()) {
    close(dirFd);
    problem = folder + ": belongs to another user";
    return InstanceLock::Unavailable;
  }
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    close(dirFd);
    problem = folder + ": other users can write to it";
    return InstanceLock::Unavailable;
  }
  place = folder + "/" + name;
  InstanceLock result = LockIn(dirFd, place, name, false, problem);
  close(dirFd);
  return result;
}

}  // namespace

InstanceLock HoldInstanceLock(const std::string& name, std::string& problem,
                              std::vector<std::string>* places) {
  problem.clear();
  std::vector<std::string> unused;
  if (!places) places = &unused;
  places->clear();
  // The name becomes a file name: nothing in it may lead elsewhere.
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of(std::string("/\0", 2)) != std::string::npos) {
    problem = "\"" + name + "\" cannot name a lock file";
    return InstanceLock::Unavailable;
  }
  // Tests name their own folder and nothing else is tried: they must never
  // meet the user's real lock.
  const std::string testDir = Env("PALVANE_LOCK_DIR");
  if (!testDir.empty()) {
    std::string place;
    const InstanceLock result = LockInNamedFolder(testDir, name, false, problem, place);
    if (result != InstanceLock::Unavailable) places->push_back(place);
    return result;
  }

  std::string ownProblem, runtimeProblem, ownPlace, runtimePlace;
  const InstanceLock own = LockInOwnFolder(name, ownProblem, ownPlace);
  if (own == InstanceLock::HeldByOther) {
    places->push_back(ownPlace);
    return own;
  }
  InstanceLock inRuntime = InstanceLock::Unavailable;
  const std::string runtime = Env("XDG_RUNTIME_DIR");
  if (!runtime.empty()) {
    inRuntime = LockInNamedFolder(runtime, name, true, runtimeProblem, runtimePlace);
    if (inRuntime == InstanceLock::HeldByOther) {
      places->push_back(runtimePlace);
      return inRuntime;
    }
  }
  if (own == InstanceLock::Held) places->push_back(ownPlace);
  if (inRuntime == InstanceLock::Held) places->push_back(runtimePlace);
  if (!places->empty()) return InstanceLock::Held;
  problem = runtimeProblem.empty() ? ownProblem : ownProblem + "; " + runtimeProblem;
  return InstanceLock::Unavailable;
}

}  // namespace platform
