// File listing, case-blind lookup and shared reading on POSIX systems. The
// game's file names were made on a case-blind file system, so lookups and
// patterns here ignore ASCII letter case the way Windows does.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/systemerror.h"
#include "platform/wildcard.h"

namespace platform {
namespace {

using filename::EqualIgnoringCase;
using filename::LessIgnoringCase;
using filename::Matches;

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

DirHandle OpenFolder(const std::string& folder) {
  return DirHandle(opendir(folder.empty() ? "." : folder.c_str()));
}

}  // namespace

char PathSeparator() { return '/'; }

std::vector<std::string> ListFiles(const std::string& folderAndPattern) {
  const size_t slash = folderAndPattern.rfind('/');
  const std::string folder =
      slash == std::string::npos ? std::string() : folderAndPattern.substr(0, slash + 1);
  const std::string_view pattern =
      std::string_view(folderAndPattern).substr(folder.size());
  std::vector<std::string> names;
  DirHandle dir = OpenFolder(folder);
  if (!dir) return names;
  while (const dirent* e = readdir(dir.get())) {
    std::string name = e->d_name;
    if (name.empty() || name[0] == '.' || !Matches(name, pattern)) continue;
    // stat follows a symbolic link: a link to a plain file is listed like one.
    if (IsPlainFile(folder + name)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end(), LessIgnoringCase);
  return names;
}

std::string FindFile(const std::string& folder, const std::string& name) {
  const std::string exact = folder + name;
  struct stat st;
  if (lstat(exact.c_str(), &st) == 0) return exact;
  std::string found;
  if (DirHandle dir = OpenFolder(folder)) {
    while (const dirent* e = readdir(dir.get())) {
      std::string_view entry = e->d_name;
      // Several entries may differ from the name only in case; the smallest
      // in byte order is taken so the choice does not depend on the folder's
      // internal order.
      if (EqualIgnoringCase(entry, name) && (found.empty() || entry < found))
        found = entry;
    }
  }
  return folder + (found.empty() ? name : found);
}

bool SameFileName(std::string_view a, std::string_view b) {
  return a == b;
}

std::string ResolvedFolder(const std::string& folder) {
  std::string path = folder;
  if (path.empty() || path[0] != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd)) path = std::string(cwd) + "/" + path;
  }
  // Walks the names left to right: while each leads somewhere, what is there
  // so far is resolved by the system (links and all); once one leads nowhere,
  // the rest is only tidied, as a name that is not there is no link either,
  // so ".." takes the name before it away.
  std::string resolved;
  bool exists = true;
  size_t at = 0;
  while (at < path.size()) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    const std::string name = path.substr(at, end - at);
    at = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      resolved.erase(std::min(resolved.size(), resolved.rfind('/')));
      continue;
    }
    resolved += "/" + name;
    if (!exists) continue;
    std::unique_ptr<char, decltype(&std::free)> real(realpath(resolved.c_str(), nullptr),
                                                     &std::free);
    if (real)
      resolved = std::strcmp(real.get(), "/") == 0 ? std::string() : std::string(real.get());
    else
      exists = false;
  }
  return resolved + "/";
}

bool IsPlainFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ExecutablePath() {
  std::string path(256, '\0');
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0) return "";
    if (static_cast<size_t>(n) < path.size()) {
      path.resize(static_cast<size_t>(n));
      return path;
    }
    path.resize(path.size() * 2);  // the name may have been cut: try again
  }
}

SharedReader::~SharedReader() { Close(); }

bool SharedReader::Open(const std::string& path) {
  Close();
  int fd;
  // Non-blocking so that a FIFO named like a log cannot hang the program;
  // plain files read the same either way.
  do {
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return false;
  }
  // Logs are read from start to end: the kernel may read further ahead.
  if (S_ISREG(st.st_mode)) posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  fd_ = fd;
  return true;
}

size_t SharedReader::ReadAt(std::uint64_t offset, char* buffer, size_t size,
                            std::string* error) const {
  if (error) error->clear();
  size_t done = 0;
  while (fd_ >= 0 && done < size) {
    const ssize_t n = pread(fd_, buffer + done, size - done, static_cast<off_t>(offset + done));
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      if (error) *error = SystemErrorText(errno);
      break;
    }
  }
  return done;
}

size_t SharedReader::Read(char* buffer, size_t size, std::string* error) {
  if (error) error->clear();
  if (fd_ < 0 || size == 0) return 0;
  for (;;) {
    ssize_t n = read(fd_, buffer, size);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) {
      if (error) *error = SystemErrorText(errno);
      return 0;
    }
  }
}

void SharedReader::Close() {
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
}

bool SharedReader::IsOpen() const { return fd_ >= 0; }

}  // namespace platform
