// The single-instance lock as flock on a per-user file. The kernel drops the
// lock when the process ends, however it ends, so a crash leaves no stale lock.
#include "platform/instancelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace platform {
namespace {

std::string EnvDir(const char* var) {
  const char* v = std::getenv(var);
  if (!v || !*v) return "";
  std::string dir(v);
  if (dir.back() != '/') dir += '/';
  return dir;
}

std::string LockPath(const std::string& name) {
  std::string dir = EnvDir("PALVANE_LOCK_DIR");
  if (!dir.empty()) return dir + name;
  dir = EnvDir("XDG_RUNTIME_DIR");
  if (!dir.empty()) return dir + name;
  // The temporary folder is shared by all users: the user id in the name
  // keeps one user's copy from blocking another's.
  dir = EnvDir("TMPDIR");
  if (dir.empty()) dir = "/tmp/";
  return dir + name + "-" + std::to_string(static_cast<unsigned long>(getuid()));
}

}  // namespace

bool HoldInstanceLock(const std::string& name) {
  // The name becomes a file name: nothing in it may lead elsewhere.
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of(std::string("/\0", 2)) != std::string::npos)
    return false;
  // No symbolic link is followed (someone else may have planted one in a
  // shared folder) and a planted FIFO cannot make the open wait.
  int fd;
  do {
    fd = open(LockPath(name).c_str(),
              O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  int r;
  do {
    r = flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    close(fd);
    return false;
  }
  // Held until the process ends: the descriptor is deliberately never closed
  // (close-on-exec keeps programs started from here from inheriting it).
  return true;
}

}  // namespace platform
