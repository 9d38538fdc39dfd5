#include "support/readfault.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

// The file whose reads fail, told by its device and inode, whichever
// descriptor reads it; read from the scanning threads.
std::atomic<bool> armed{false};
std::atomic<dev_t> failingDevice{0};
std::atomic<ino_t> failingInode{0};
std::atomic<std::uint64_t> failFrom{0};

bool IsFailingFile(int fd) {
  if (!armed.load()) return false;
  struct stat st;
  return fstat(fd, &st) == 0 && st.st_dev == failingDevice.load() &&
         st.st_ino == failingInode.load();
}

}  // namespace

extern "C" {
ssize_t __real_pread(int fd, void* buf, size_t n, off_t offset);

ssize_t __wrap_pread(int fd, void* buf, size_t n, off_t offset) {
  if (!IsFailingFile(fd)) return __real_pread(fd, buf, n, offset);
  const std::uint64_t from = failFrom.load();
  const auto at = static_cast<std::uint64_t>(offset);
  if (at >= from) {
    errno = EIO;
    return -1;
  }
  // The bytes before the failing place come, as a disk gives what it read.
  return __real_pread(fd, buf, static_cast<size_t>(std::min<std::uint64_t>(n, from - at)),
                      offset);
}
}

namespace readfault {

FailingReads::FailingReads(const std::string& path, std::uint64_t offset) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) throw std::runtime_error("no file to fail: " + path);
  failingDevice = st.st_dev;
  failingInode = st.st_ino;
  failFrom = offset;
  armed = true;
}

FailingReads::~FailingReads() { armed = false; }

std::string FailureText() { return std::strerror(EIO); }

}  // namespace readfault
