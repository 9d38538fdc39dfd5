// Whole-file reads and the safe replacement of a file's content.
//
// A file is replaced by writing the new content to a temporary file beside
// it and renaming that over the old name, so a reader (or a crash) sees
// either the old content or the new one, never a mixture. Where a rename
// would break something the user set up (several hard links share the file)
// or cannot be done (no new file can be made in the folder), the file is
// rewritten in place, with its space reserved first so that a full disk is
// found out before a single byte changes, and its old content kept to be
// written back should a write fail part-way all the same.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/tempname.h"

namespace platform {
namespace {

// Symbolic links are followed this many times at most (a loop fails).
constexpr int kMaxLinkDepth = 40;

bool WriteAll(int fd, std::string_view bytes, off_t offset) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done,
                       offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string DirName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file that writing to `path` really changes: the end of its chain of
// symbolic links. The result may not exist yet (a new file, or a link that
// points at a file still to be made).
bool ResolveLinks(const std::string& path, std::string& target) {
  std::string p = path;
  for (int depth = 0; depth <= kMaxLinkDepth; ++depth) {
    struct stat st;
    if (lstat(p.c_str(), &st) != 0) {
      if (errno != ENOENT) return false;
      target = p;
      return true;
    }
    if (!S_ISLNK(st.st_mode)) {
      target = p;
      return true;
    }
    std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1,
                     '\0');
    for (;;) {
      ssize_t n = readlink(p.c_str(), link.data(), link.size());
      if (n < 0) return false;
      if (static_cast<size_t>(n) < link.size()) {
        link.resize(static_cast<size_t>(n));
        break;
      }
      link.resize(link.size() * 2);  // the link changed while we looked
    }
    if (link.empty()) return false;
    p = link[0] == '/' ? link : DirName(p) + "/" + link;
  }
  errno = ELOOP;
  return false;
}

// A name for a temporary file; the caller retries when it is taken.
std::string TempName(const std::string& dir, const std::string& base) {
  static std::atomic<uint64_t> counter{0};
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  const uint64_t x = static_cast<uint64_t>(ts.tv_nsec) ^
               (static_cast<uint64_t>(ts.tv_sec) << 30) ^
               (static_cast<uint64_t>(getpid()) << 20) ^ (++counter * 0x9E3779B97F4A7C15ull);
  const std::string suffix = TempNameSuffix(x);
  // Stay well inside the 255-byte name limit whatever the file is called.
  std::string shortBase = base.substr(0, 200);
  return (dir == "/" ? std::string() : dir) + "/." + shortBase + suffix;
}

int CreateTemp(const std::string& dir, const std::string& base, mode_t mode,
               std::string& tempPath) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = TempName(dir, base);
    int fd = open(tempPath.c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0) return fd;
    if (errno != EEXIST && errno != EINTR) return -1;
  }
  errno = EEXIST;
  return -1;
}

bool IsOutOfSpace(int err) {
  return err == ENOSPC || err == EDQUOT || err == EFBIG;
}

// Reads the whole file open as fd from its start; false on a read error.
bool ReadAll(int fd, std::string& bytes) {
  bytes.clear();
  struct stat st;
  if (fstat(fd, &st) == 0 && st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t n = pread(fd, buffer, sizeof buffer, static_cast<off_t>(bytes.size()));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    bytes.append(buffer, static_cast<size_t>(n));
  }
}

// Makes the file open as fd hold exactly `bytes`, on the disk.
bool WriteWhole(int fd, std::string_view bytes) {
  return WriteAll(fd, bytes, 0) && ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 &&
         fsync(fd) == 0;
}

// Overwrites the file where it stands: its inode, links, mode and owner stay
// as they are. The space for the new content is reserved first, so a full
// disk fails here with the old content intact; when a write, truncation or
// sync fails all the same, the old content, read before the first byte
// changed, is written back.
ReplaceOutcome RewriteInPlace(const std::string& target, std::string_view bytes) {
  constexpr ReplaceOutcome kUnchanged = ReplaceOutcome::Unchanged;
  // Read access too: a file whose old content cannot be kept is not touched.
  int fd = open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return kUnchanged;
  struct stat st;
  std::string original;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !ReadAll(fd, original)) {
    close(fd);
    return kUnchanged;
  }
  if (!bytes.empty()) {
    int err = posix_fallocate(fd, 0, static_cast<off_t>(bytes.size()));
    if (err != 0 && (IsOutOfSpace(err) || err == EBADF || err == EIO)) {
      // A failed reservation may still have grown the file; undo that.
      struct stat now;
      if (fstat(fd, &now) == 0 && now.st_size != st.st_size)
        (void)ftruncate(fd, st.st_size);
      close(fd);
      return kUnchanged;
    }
    // Any other error means the file system cannot reserve space; write
    // without a reservation.
  }
  ReplaceOutcome outcome = ReplaceOutcome::Replaced;
  if (!WriteWhole(fd, bytes))
    outcome = WriteWhole(fd, original) ? kUnchanged : ReplaceOutcome::Damaged;
  // After a successful sync the content is on the disk: close's result adds
  // nothing to it.
  close(fd);
  return outcome;
}

void SyncFolder(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)fsync(fd);
  close(fd);
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  // Not blocking on open: a FIFO in place of the file must not hang us.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  const bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ReadAll(fd, bytes);
  close(fd);
  if (!ok) bytes.clear();
  return ok;
}

bool ReplaceFileContent(const std::string& path, std::string_view bytes) {
  return ReplaceFileContentOutcome(path, bytes) == ReplaceOutcome::Replaced;
}

ReplaceOutcome ReplaceFileContentOutcome(const std::string& path, std::string_view bytes) {
  constexpr ReplaceOutcome kUnchanged = ReplaceOutcome::Unchanged;
  if (path.empty() || path.back() == '/') return kUnchanged;
  std::string target;
  if (!ResolveLinks(path, target)) return kUnchanged;

  struct stat st;
  bool exists = stat(target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return kUnchanged;
  if (exists) {
    if (!S_ISREG(st.st_mode)) return kUnchanged;
    // Read-only by its permission bits: refused, even where the system would
    // let this user write (root), as the read-only attribute is on Windows.
    if ((st.st_mode & 0222) == 0) return kUnchanged;
    // A rename would split the file from its other names.
    if (st.st_nlink > 1) return RewriteInPlace(target, bytes);
  }

  const std::string dir = DirName(target);
  std::string temp;
  // A new file gets 0666 less the umask from the kernel; the temporary file
  // of an existing one stays private until it carries the old mode.
  int fd = CreateTemp(dir, BaseName(target), exists ? 0600 : 0666, temp);
  if (fd < 0) {
    // No new file can be made here (a folder without write access, no free
    // inodes): rewrite in place. A missing folder fails.
    if (exists && errno != ENOENT && errno != ENOTDIR)
      return RewriteInPlace(target, bytes);
    return kUnchanged;
  }

  auto discard = [&](int openFd) {
    if (openFd >= 0) close(openFd);
    unlink(temp.c_str());
    return kUnchanged;
  };

  if (exists) {
    struct stat ts;
    if (fstat(fd, &ts) != 0) return discard(fd);
    // Owner first: changing it may clear set-id bits that the mode restores.
    if ((ts.st_uid != st.st_uid || ts.st_gid != st.st_gid) &&
        fchown(fd, st.st_uid, st.st_gid) != 0) {
      // This user cannot give the new file the old owner; keep the file
      // itself instead.
      discard(fd);
      return RewriteInPlace(target, bytes);
    }
    if (fchmod(fd, st.st_mode & 07777) != 0) return discard(fd);
  }

  if (!WriteAll(fd, bytes, 0) || fsync(fd) != 0) return discard(fd);
  if (close(fd) != 0) return discard(-1);
  if (rename(temp.c_str(), target.c_str()) != 0) return discard(-1);
  SyncFolder(dir);
  return ReplaceOutcome::Replaced;
}

}  // namespace platform
