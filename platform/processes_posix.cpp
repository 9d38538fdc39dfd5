#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "platform/asciicase.h"
#include "platform/processes.h"

namespace platform {
namespace {

// Reads the start of a small /proc file into `buffer`; its length, 0 when it
// cannot be read (the process may just have ended).
size_t ReadStart(int procFd, const std::string& file, char* buffer, size_t size) {
  const int fd = openat(procFd, file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  const ssize_t n = read(fd, buffer, size);
  close(fd);
  return n > 0 ? static_cast<size_t>(n) : 0;
}

bool IsOneOf(std::string_view name, const std::vector<std::string_view>& names) {
  for (std::string_view n : names)
    if (ascii::EqualIgnoringCase(name, n)) return true;
  return false;
}

}  // namespace

bool IsProgramRunning(const std::vector<std::string_view>& names) {
  std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir("/proc"), closedir);
  if (!proc) return false;
  const int procFd = dirfd(proc.get());
  char buffer[4096];
  while (const dirent* entry = readdir(proc.get())) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    const std::string pid = entry->d_name;
    size_t n = ReadStart(procFd, pid + "/comm", buffer, sizeof buffer);
    if (n > 0 && buffer[n - 1] == '\n') --n;
    if (n > 0 && IsOneOf(std::string_view(buffer, n), names)) return true;
    // The command name is cut at 15 characters and a loader may stand in
    // it; the command line names the program in full.
    n = ReadStart(procFd, pid + "/cmdline", buffer, sizeof buffer);
    std::string_view first(buffer, n);
    first = first.substr(0, first.find('\0'));
    if (const size_t sep = first.find_last_of("\\/"); sep != std::string_view::npos)
      first = first.substr(sep + 1);
    // A program may keep its whole command line in its first word.
    if (!first.empty() &&
        (IsOneOf(first, names) || IsOneOf(first.substr(0, first.find(' ')), names)))
      return true;
  }
  return false;
}

}  // namespace platform
