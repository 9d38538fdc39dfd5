// Who writes a file, read from /proc: every open descriptor of every process
// we may look at is matched against the file's device and inode; only a match
// costs the read of its fdinfo, where the open flags tell writing apart from
// reading. The walk asks for no memory: directory entries go into a buffer on
// the stack and names are built in fixed arrays, since the check runs before
// and after every replacement and a machine has thousands of descriptors.
#include "platform/openwriters.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifdef __linux__
#include <sys/syscall.h>
#endif

namespace platform {
namespace {

#ifdef __linux__

// Closes a descriptor when the scope ends.
struct Fd {
  int fd;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

bool AllDigits(const char* name) {
  if (*name == '\0') return false;
  for (; *name; ++name)
    if (*name < '0' || *name > '9') return false;
  return true;
}

// Calls `each` with the name of every entry of the open folder `dir` whose
// name is all digits (processes in /proc, descriptors in fd/); stops early
// when `each` returns true, and then returns true.
template <typename Each>
bool ForEachNumbered(int dir, Each&& each) {
  // The longest entry: 19 bytes before the name, 255 of name and its zero
  // byte, rounded up to 8.
  constexpr long kLongestEntry = 280;
  alignas(8) char buffer[16384];
  for (;;) {
    const long n = syscall(SYS_getdents64, dir, buffer, sizeof buffer);
    if (n <= 0) return false;  // the end, or a folder that went away
    for (long at = 0; at < n;) {
      // The layout of struct linux_dirent64: ino, off, reclen, type, name.
      unsigned short length;
      std::memcpy(&length, buffer + at + 16, sizeof length);
      const char* name = buffer + at + 19;
      if (AllDigits(name) && each(name)) return true;
      at += length;
    }
    // The system fills the buffer while the next entry fits: room left for
    // the longest one means there is none, and the call that would say so
    // is saved (a third of a process's cost where most have few files).
    if (n <= static_cast<long>(sizeof buffer) - kLongestEntry) return false;
  }
}

// The device and inode of what descriptor `fd` (a name in the open fd/
// folder `fds`) has open. statx asks for the inode alone and no syncing with
// a network file system's server; kernels without it take fstatat.
bool OpenFile(int fds, const char* fd, dev_t& device, ino_t& inode) {
#ifdef STATX_INO
  static std::atomic<bool> noStatx{false};
  if (!noStatx.load(std::memory_order_relaxed)) {
    struct statx x;
    if (statx(fds, fd, AT_STATX_DONT_SYNC, STATX_INO, &x) == 0) {
      device = makedev(x.stx_dev_major, x.stx_dev_minor);
      inode = static_cast<ino_t>(x.stx_ino);
      return true;
    }
    if (errno != ENOSYS) return false;
    noStatx.store(true, std::memory_order_relaxed);
  }
#endif
  struct stat st;
  if (fstatat(fds, fd, &st, 0) != 0) return false;
  device = st.st_dev;
  inode = st.st_ino;
  return true;
}

// Whether a descriptor was opened for writing, from the "flags:" line (octal)
// of its fdinfo, `path` below /proc. A descriptor closed meanwhile writes
// nothing.
bool OpenForWriting(int proc, const char* path) {
  Fd info(openat(proc, path, O_RDONLY | O_CLOEXEC));
  if (info.fd < 0) return false;
  char text[512];
  ssize_t got;
  do got = read(info.fd, text, sizeof text - 1);
  while (got < 0 && errno == EINTR);
  if (got <= 0) return false;
  text[got] = '\0';
  const char* flags = std::strstr(text, "flags:");
  if (!flags) return false;
  const unsigned long value = std::strtoul(flags + 6, nullptr, 8);
  const unsigned long mode = value & O_ACCMODE;
  return mode == O_WRONLY || mode == O_RDWR;
}

#endif  // __linux__

}  // namespace

std::vector<OpenWriters> WritersOfEach(const std::vector<std::string>& paths) {
  std::vector<OpenWriters> writers(paths.size(), OpenWriters::None);
  struct Wanted {
    dev_t device;
    ino_t inode;
    size_t index;
  };
  std::vector<Wanted> wanted;
  for (size_t i = 0; i < paths.size(); ++i) {
    struct stat file;
    if (stat(paths[i].c_str(), &file) == 0)
      wanted.push_back({file.st_dev, file.st_ino, i});
    else if (errno != ENOENT && errno != ENOTDIR)
      writers[i] = OpenWriters::Unknown;
  }
  if (wanted.empty()) return writers;
#ifdef __linux__
  const auto unknown = [&] {
    for (const Wanted& w : wanted) writers[w.index] = OpenWriters::Unknown;
    return writers;
  };
  Fd proc(open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (proc.fd < 0) return unknown();
  // /proc without processes in it is no proc file system.
  struct stat self;
  if (fstatat(proc.fd, "self/fd", &self, 0) != 0) return unknown();

  size_t left = wanted.size();  // files not yet known to be written
  ForEachNumbered(proc.fd, [&](const char* pid) {
    char name[64];
    std::snprintf(name, sizeof name, "%s/fd", pid);
    // Someone else's process, or one that ended: passed over.
    Fd fds(openat(proc.fd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fds.fd < 0) return false;
    return ForEachNumbered(fds.fd, [&](const char* fd) {
      dev_t device;
      ino_t inode;
      // Following the descriptor's link gives what it has open.
      if (!OpenFile(fds.fd, fd, device, inode)) return false;
      for (const Wanted& w : wanted) {
        if (w.inode != inode || w.device != device || writers[w.index] == OpenWriters::Some)
          continue;
        std::snprintf(name, sizeof name, "%s/fdinfo/%s", pid, fd);
        if (OpenForWriting(proc.fd, name)) {
          writers[w.index] = OpenWriters::Some;
          --left;
        }
      }
      return left == 0;
    });
  });
  return writers;
#else
  for (const Wanted& w : wanted) writers[w.index] = OpenWriters::Unknown;
  return writers;
#endif
}

OpenWriters WritersOf(const std::string& path) { return WritersOfEach({path}).front(); }

}  // namespace platform
