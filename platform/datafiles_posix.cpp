// The data folder on POSIX systems: file names are already UTF-8 bytes.
#include "platform/datafiles.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "platform/files.h"
#include "platform/homefolder.h"
#include "platform/systemerror.h"

namespace platform::data {
namespace {

// An unset variable and one set to nothing both give an empty string, so callers test only for
// empty.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// Sets `error` to the system's words for errno, when asked for; false.
bool Fail(std::string* error) {
  if (error) *error = SystemErrorText(static_cast<unsigned>(errno));
  return false;
}

// Serves both Files and Folders. lstat does not follow symbolic links, so a link appears in
// neither list, whatever it points to. An entry that cannot be examined is skipped without setting
// `error`.
std::vector<std::string> Entries(const std::string& folder, bool wantFolders,
                                 std::string* error) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (!dir) {
    Fail(error);
    return names;
  }
  while (const dirent* entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    if (lstat((folder + "/" + name).c_str(), &st) != 0) continue;
    if (wantFolders ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)) names.push_back(name);
  }
  return names;
}

}  // namespace

std::string DataRoot() {
  // Taken as it stands, with no "palvane" added: "/tmp/x" gives "/tmp/x", while an XDG_DATA_HOME
  // of "/tmp/x" gives "/tmp/x/palvane".
  if (std::string dir = Env("PALVANE_DATA_DIR"); !dir.empty()) return dir;
  std::string data = Env("XDG_DATA_HOME");
  // The base-directory rules ignore a relative path.
  if (data.empty() || data[0] != '/') {
    const std::string home = HomeFolder();
    if (home.empty()) return {};
    data = home + "/.local/share";
  }
  return data + "/palvane";
}

std::string BackupRoot() {
  const std::string root = DataRoot();
  return root.empty() ? root : root + "/backups";
}

char Separator() { return '/'; }

// Works upwards until a folder exists, then creates downwards. For "/a/b/c" with only "/a"
// present, the calls for "/a/b" and "/a" come first, then "/a/b" and "/a/b/c" are made.
bool MakeFolders(const std::string& path, std::string* error) {
  if (path.empty()) {
    errno = ENOENT;
    return Fail(error);
  }
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    errno = ENOTDIR;  // a file in the way
    return Fail(error);
  }
  // A slash at position 0 is the root: recursing for "/a" would pass an empty path, which fails.
  const size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash), error))
    return false;
  // EEXIST is success because "/a/b/" first recurses on "/a/b", which already makes the same
  // folder.
  if (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) return true;
  return Fail(error);
}

bool MakeNewFolder(const std::string& path, std::string* error, bool* exists) {
  if (mkdir(path.c_str(), 0700) == 0) return true;
  if (exists) *exists = errno == EEXIST;
  return Fail(error);
}

bool WriteNewFile(const std::string& path, std::string_view bytes, std::string* error) {
  // O_EXCL refuses a taken name, so the unlink at the end can only hit a file this call created.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return Fail(error);
  size_t done = 0;
  bool ok = true;
  while (ok && done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    // A signal arrived before anything was written: `done` is unchanged, so the same part is tried
    // again.
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;  // a disk that takes nothing more
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  ok = ok && fsync(fd) == 0;
  // Reported before close, which may overwrite errno.
  if (!ok) Fail(error);
  if (close(fd) != 0 && ok) ok = Fail(error);
  if (!ok) unlink(path.c_str());
  return ok;
}

// File names are already UTF-8 here: the game files' reader serves.
bool ReadFile(const std::string& path, std::string& bytes) { return ReadWholeFile(path, bytes); }

std::vector<std::string> Files(const std::string& folder, std::string* error) {
  return Entries(folder, false, error);
}
std::vector<std::string> Folders(const std::string& folder, std::string* error) {
  return Entries(folder, true, error);
}

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }
bool RemoveFolder(const std::string& path) { return rmdir(path.c_str()) == 0; }

bool RenameFile(const std::string& from, const std::string& to, std::string* error) {
  // rename() would replace `to`; a hard link refuses a taken name, but not
  // every file system has them.
  if (link(from.c_str(), to.c_str()) == 0) {
    // Both names now lead to the same file. If the old one cannot go, the new one is withdrawn,
    // with errno kept across that second unlink.
    if (unlink(from.c_str()) == 0) return true;
    const int err = errno;
    unlink(to.c_str());
    errno = err;
    return Fail(error);
  }
  if (errno == EEXIST) return Fail(error);
  struct stat st;
  // lstat also finds a symbolic link whose target is gone, so such a name counts as taken.
  if (lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return Fail(error);
  }
  return rename(from.c_str(), to.c_str()) == 0 || Fail(error);
}

}  // namespace platform::data
