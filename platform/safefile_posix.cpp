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
//
// The new file takes the old one's owner, extended attributes (a POSIX ACL,
// Wine's DOS flags) and mode; when one of them cannot be given to it, the
// file is rewritten in place, so nothing the user set up is lost on the way.
//
// The caller may ask for the file to be replaced only while it still is what
// it read: the file is then read again and compared right before the rename
// (or, in place, before the first byte changes), since the game rewrites its
// files in place whenever it likes.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/openwriters.h"
#include "platform/stillasread.h"
#include "platform/systemerror.h"
#include "platform/tempname.h"

namespace platform {
namespace {

// Symbolic links are followed this many times at most (a loop fails).
constexpr int kMaxLinkDepth = 40;
// Reads of a file whose marks change under them before the last one is kept.
constexpr int kSnapshotTries = 4;

const char kReadOnly[] = "the file is read-only";

ReplaceResult Refused(std::string reason) {
  return {ReplaceOutcome::Unchanged, std::move(reason)};
}
ReplaceResult Failed(int err) { return Refused(SystemErrorText(static_cast<unsigned>(err))); }

FileMarks MarksOf(const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return {};
  return {true, static_cast<std::uint64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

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
  const ReadBuffer buffer(65536);
  for (;;) {
    ssize_t n = pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(bytes.size()));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    bytes.append(buffer.data(), static_cast<size_t>(n));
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
// changed, is written back. That old content is also what is checked against
// `expected`.
ReplaceResult RewriteInPlace(const std::string& target, std::string_view bytes,
                             const FileSnapshot* expected) {
  // Read access too: a file whose old content cannot be kept is not touched.
  int fd = open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return Failed(errno);
  struct stat st;
  FileSnapshot now;
  now.exists = true;
  std::string& original = now.bytes;
  if (fstat(fd, &st) != 0 || !ReadAll(fd, original)) {
    const int err = errno;
    close(fd);
    return Failed(err);
  }
  if (expected) {
    // Marks taken after the read: a write that came during it shows.
    struct stat after;
    if (fstat(fd, &after) != 0) {
      const int err = errno;
      close(fd);
      return Failed(err);
    }
    now.marks = MarksOf(after);
    ReplaceResult refusal;
    if (!StillAsRead(*expected, now, refusal)) {
      close(fd);
      return refusal;
    }
  }
  if (!bytes.empty()) {
    int err = posix_fallocate(fd, 0, static_cast<off_t>(bytes.size()));
    if (err != 0 && (IsOutOfSpace(err) || err == EBADF || err == EIO)) {
      // A failed reservation may still have grown the file; undo that.
      struct stat grown;
      if (fstat(fd, &grown) == 0 && grown.st_size != st.st_size)
        (void)ftruncate(fd, st.st_size);
      close(fd);
      return Failed(err);
    }
    // Any other error means the file system cannot reserve space; write
    // without a reservation.
  }
  ReplaceResult result{ReplaceOutcome::Replaced, ""};
  if (!WriteWhole(fd, bytes)) {
    result.reason = SystemErrorText(static_cast<unsigned>(errno));
    result.outcome =
        WriteWhole(fd, original) ? ReplaceOutcome::Unchanged : ReplaceOutcome::Damaged;
  }
  // After a successful sync the content is on the disk: close's result adds
  // nothing to it.
  close(fd);
  return result;
}

// Puts the temporary file in the target's place. When the caller read no
// file there, one that appeared since is not replaced: the rename refuses
// (EEXIST) where the file system can tell it to.
int RenameInto(const std::string& temp, const std::string& target, bool mustBeNew) {
#ifdef RENAME_NOREPLACE
  if (mustBeNew) {
    if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
      return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return -1;
  }
#else
  (void)mustBeNew;
#endif
  return rename(temp.c_str(), target.c_str());
}

// The names in a list of extended attributes as the system gives it (each
// ends in a zero byte).
std::vector<std::string_view> AttributeNames(const std::string& list) {
  std::vector<std::string_view> names;
  for (size_t at = 0; at < list.size();) {
    const size_t end = list.find('\0', at);
    if (end == std::string::npos) break;
    if (end > at) names.emplace_back(list.data() + at, end - at);
    at = end + 1;
  }
  return names;
}

// The names of the extended attributes of `path` (or of the open file `fd`
// when it is not -1); false on an error other than a file system without
// them, which has none.
bool ListAttributes(const std::string& path, int fd, std::string& list) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    const ssize_t size = fd >= 0 ? flistxattr(fd, nullptr, 0) : listxattr(path.c_str(), nullptr, 0);
    if (size < 0) {
      list.clear();
      return errno == ENOTSUP;
    }
    list.resize(static_cast<size_t>(size));
    if (size == 0) return true;
    const ssize_t got = fd >= 0 ? flistxattr(fd, list.data(), list.size())
                                : listxattr(path.c_str(), list.data(), list.size());
    if (got >= 0) {
      list.resize(static_cast<size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;  // ERANGE: it grew meanwhile
  }
  return false;
}

// One attribute's value; -1 (errno set) when it cannot be read.
int ReadAttribute(const std::string& path, int fd, const std::string& name, std::string& value) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    const ssize_t size = fd >= 0 ? fgetxattr(fd, name.c_str(), nullptr, 0)
                                 : getxattr(path.c_str(), name.c_str(), nullptr, 0);
    if (size < 0) return -1;
    value.resize(static_cast<size_t>(size));
    const ssize_t got = fd >= 0 ? fgetxattr(fd, name.c_str(), value.data(), value.size())
                                : getxattr(path.c_str(), name.c_str(), value.data(), value.size());
    if (got >= 0) {
      value.resize(static_cast<size_t>(got));
      return 0;
    }
    if (errno != ERANGE) return -1;
  }
  errno = ERANGE;
  return -1;
}

// Gives the temporary file `fd` the extended attributes of `target`: its
// POSIX ACL (system.posix_acl_access), the flags Wine keeps in
// user.DOSATTRIB, and whatever else is there. Attributes the new file got by
// itself (a folder's default ACL) that the old one lacks are dropped. False
// when one cannot be copied (a trusted.* or security.* attribute this user
// may not set): the caller then keeps the file itself and rewrites it in
// place, rather than lose the attribute.
bool CopyAttributes(const std::string& target, int fd) {
  std::string list, theirs;
  if (!ListAttributes(target, -1, list) || !ListAttributes("", fd, theirs)) return false;
  const std::vector<std::string_view> names = AttributeNames(list);
  std::string name, value, present;
  for (std::string_view own : AttributeNames(theirs)) {
    bool kept = false;
    for (std::string_view n : names) kept = kept || n == own;
    name.assign(own);
    if (!kept && fremovexattr(fd, name.c_str()) != 0 && errno != ENODATA) return false;
  }
  for (std::string_view n : names) {
    name.assign(n);
    if (ReadAttribute(target, -1, name, value) != 0) {
      if (errno == ENODATA) continue;  // removed since it was listed
      return false;
    }
    // The same value already there (a security label the system gave the
    // new file) needs no permission to set.
    if (ReadAttribute("", fd, name, present) == 0 && present == value) continue;
    if (fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) return false;
  }
  return true;
}

void SyncFolder(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)fsync(fd);
  close(fd);
}

// Waits (a while at most) until no program holds the file open as `fd` for
// writing and it has stopped changing: what a writer that slipped in past
// the check goes on writing must be put back whole, not half of it.
bool WaitForWritersOf(int fd) {
  constexpr int kLooks = 250;
  const struct timespec pause = {0, 20 * 1000 * 1000};
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  struct stat before;
  if (fstat(fd, &before) != 0) return false;
  for (int look = 0; look < kLooks; ++look) {
    nanosleep(&pause, nullptr);
    struct stat now;
    if (fstat(fd, &now) != 0) return false;
    const bool still = MarksOf(now) == MarksOf(before);
    before = now;
    if (still && WritersOf(path) != OpenWriters::Some) return true;
  }
  return true;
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

FileMarks StatFile(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return {};
  return MarksOf(st);
}

std::int64_t NowNanoseconds() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

FileSnapshot ReadFileSnapshot(const std::string& path) {
  FileSnapshot snap;
  for (int attempt = 0; attempt < kSnapshotTries; ++attempt) {
    snap = FileSnapshot();
    // Not blocking on open: a FIFO in place of the file must not hang us.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
      const int err = errno;
      struct stat st;
      // Missing, or something there that is no plain file (a folder without
      // read access): nothing to read. Anything else is a file we may not
      // read, or cannot tell: it is there, and the reason says why.
      if (err == ENOENT || err == ENOTDIR || (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)))
        return snap;
      snap.exists = true;
      snap.error = SystemErrorText(static_cast<unsigned>(err));
      return snap;
    }
    struct stat before, after;
    if (fstat(fd, &before) != 0 || !S_ISREG(before.st_mode)) {
      close(fd);
      return snap;
    }
    snap.exists = true;
    if (!ReadAll(fd, snap.bytes)) {
      snap.error = SystemErrorText(static_cast<unsigned>(errno));
      snap.bytes.clear();
      snap.marks = MarksOf(before);
      close(fd);
      return snap;
    }
    close(fd);
    // Marks of the path after the read: the file read may have been written
    // to, or renamed over (another inode), meanwhile.
    const bool found = stat(path.c_str(), &after) == 0;
    snap.marks = found ? MarksOf(after) : FileMarks();
    if (found && after.st_ino == before.st_ino && after.st_dev == before.st_dev &&
        snap.marks == MarksOf(before) && snap.marks.size == snap.bytes.size())
      break;
  }
  return snap;
}

bool ReplaceFileContent(const std::string& path, std::string_view bytes) {
  return ReplaceFileContentOutcome(path, bytes) == ReplaceOutcome::Replaced;
}

ReplaceOutcome ReplaceFileContentOutcome(const std::string& path, std::string_view bytes) {
  return ReplaceFileContentChecked(path, bytes, nullptr).outcome;
}

ReplaceResult ReplaceFileContentChecked(const std::string& path, std::string_view bytes,
                                        const FileSnapshot* expected) {
  if (path.empty()) return Failed(ENOENT);
  if (path.back() == '/') return Failed(EISDIR);
  std::string target;
  if (!ResolveLinks(path, target)) return Failed(errno);

  struct stat st;
  bool exists = stat(target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return Failed(errno);
  if (exists) {
    if (!S_ISREG(st.st_mode)) return Failed(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    // Read-only by its permission bits: refused, even where the system would
    // let this user write (root), as the read-only attribute is on Windows.
    if ((st.st_mode & 0222) == 0) return Refused(kReadOnly);
    // A rename would split the file from its other names.
    if (st.st_nlink > 1) return RewriteInPlace(target, bytes, expected);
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
      return RewriteInPlace(target, bytes, expected);
    return Failed(errno);
  }

  // Drops the temporary file; the reason is taken before that can change
  // errno.
  auto discard = [&](int openFd, ReplaceResult result) {
    if (openFd >= 0) close(openFd);
    unlink(temp.c_str());
    return result;
  };

  if (exists) {
    struct stat ts;
    if (fstat(fd, &ts) != 0) return discard(fd, Failed(errno));
    // Owner first: changing it may clear set-id bits that the mode restores.
    if ((ts.st_uid != st.st_uid || ts.st_gid != st.st_gid) &&
        fchown(fd, st.st_uid, st.st_gid) != 0) {
      // This user cannot give the new file the old owner; keep the file
      // itself instead.
      discard(fd, {});
      return RewriteInPlace(target, bytes, expected);
    }
    // The extended attributes after the owner (a change of owner drops some,
    // such as file capabilities) and before the mode, which an ACL copied
    // last would change again. One that cannot be copied keeps the file
    // itself too.
    if (!CopyAttributes(target, fd)) {
      discard(fd, {});
      return RewriteInPlace(target, bytes, expected);
    }
    if (fchmod(fd, st.st_mode & 07777) != 0) return discard(fd, Failed(errno));
  }

  if (!WriteAll(fd, bytes, 0) || fsync(fd) != 0) return discard(fd, Failed(errno));
  if (close(fd) != 0) return discard(-1, Failed(errno));
  // The file read is held open across the check and the rename: a write
  // into it that slips in between (the game opened it just before) shows
  // afterwards, instead of going unseen into a file no name leads to.
  const int held = expected && expected->exists
                       ? open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)
                       : -1;
  struct stat checked;
  const bool holding = held >= 0 && fstat(held, &checked) == 0;
  const auto letGo = [held] {
    if (held >= 0) close(held);
  };
  ReplaceResult refusal;
  if (expected && !StillAsRead(*expected, ReadFileSnapshot(target), refusal)) {
    letGo();
    return discard(-1, refusal);
  }
  if (RenameInto(temp, target, expected && !expected->exists) != 0) {
    const int err = errno;
    letGo();
    return discard(-1, err == EEXIST ? ReplaceResult{ReplaceOutcome::Changed, ""} : Failed(err));
  }
  SyncFolder(dir);
  if (holding) {
    struct stat after;
    std::string theirs;
    if (fstat(held, &after) == 0 && !(MarksOf(after) == MarksOf(checked)) &&
        WaitForWritersOf(held) && ReadAll(held, theirs)) {
      // Written after the check: what was written goes back in place, and
      // the caller starts over from it.
      letGo();
      const ReplaceResult back = ReplaceFileContentChecked(target, theirs, nullptr);
      return back.outcome == ReplaceOutcome::Replaced ? ReplaceResult{ReplaceOutcome::Changed, ""}
                                                      : ReplaceResult{ReplaceOutcome::Damaged, back.reason};
    }
  }
  letGo();
  return {ReplaceOutcome::Replaced, ""};
}

}  // namespace platform
