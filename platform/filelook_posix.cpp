// A look at a file on POSIX systems.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/filelook.h"
#include "platform/systemerror.h"

namespace platform {

FileLook LookAtFile(const std::string& path) {
  FileLook look;
  // Non-blocking: a FIFO named like a log must not hold the look.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // Nothing at the path is no error: `exists` stays false and `error` empty, as for a folder or
    // FIFO further down.
    if (errno != ENOENT && errno != ENOTDIR) look.error = SystemErrorText(errno);
    return look;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    look.error = SystemErrorText(errno);
  } else if (S_ISREG(st.st_mode)) {
    // Taken before the head is read, so a file growing meanwhile can give a head longer than
    // `size`.
    look.size = static_cast<std::uint64_t>(st.st_size);
    look.identity = std::to_string(static_cast<unsigned long long>(st.st_dev)) + ":" +
                    std::to_string(static_cast<unsigned long long>(st.st_ino));
    look.head.resize(kFileHeadBytes);
    size_t got = 0;
    // One pread may give less than asked. A 100-byte file gives 100, then 0, which ends the loop,
    // and the head is cut to 100.
    while (got < look.head.size()) {
      const ssize_t n = pread(fd, look.head.data() + got, look.head.size() - got,
                              static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) look.error = SystemErrorText(errno);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    look.head.resize(got);
    look.exists = look.error.empty();
    // A failed read drops the partial head, but `size` and `identity` stay filled.
    if (!look.exists) look.head.clear();
  }
  close(fd);
  return look;
}

}  // namespace platform
