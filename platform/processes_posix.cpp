#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/asciicase.h"
#include "platform/processes.h"

namespace platform {
namespace {

// Reads the start of a small /proc file into `buffer`; its length, 0 when it
// cannot be read (the process may just have ended).
size_t ReadStart(int procFd, const char* pid, const char* file, char* buffer, size_t size) {
  char path[64];
  std::snprintf(path, sizeof path, "%s/%s", pid, file);
  const int fd = openat(procFd, path, O_RDONLY | O_CLOEXEC);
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
  // What each process was seen as at the last look. Reading a command line
  // costs more than the command name, and a process's command line changes
  // only with its name (exec, or a program naming itself as Wine does), so it
  // is read again only then. About 6 us a process instead of 14 here.
  struct Seen {
    std::string comm;
    std::string program;  // the command line's first word, without its folder
  };
  static std::mutex mutex;
  static std::unordered_map<long, Seen> seenBefore;
  std::lock_guard<std::mutex> lock(mutex);

  std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir("/proc"), closedir);
  if (!proc) return false;
  const int procFd = dirfd(proc.get());
  std::unordered_map<long, Seen> seen;
  seen.reserve(seenBefore.size() + 16);
  bool found = false;
  char buffer[4096];
  while (const dirent* entry = readdir(proc.get())) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    const long pid = std::strtol(entry->d_name, nullptr, 10);
    size_t n = ReadStart(procFd, entry->d_name, "comm", buffer, sizeof buffer);
    if (n > 0 && buffer[n - 1] == '\n') --n;
    Seen now{std::string(buffer, n), {}};
    // An empty command line is read again: a process caught in the middle
    // of exec has its new name before its new command line.
    if (const auto before = seenBefore.find(pid); before != seenBefore.end() &&
                                                  before->second.comm == now.comm &&
                                                  !before->second.program.empty()) {
      now.program = std::move(before->second.program);
    } else {
      n = ReadStart(procFd, entry->d_name, "cmdline", buffer, sizeof buffer);
      std::string_view first(buffer, n);
      first = first.substr(0, first.find('\0'));
      if (const size_t sep = first.find_last_of("\\/"); sep != std::string_view::npos)
        first = first.substr(sep + 1);
      now.program = first;
    }
    // A program may keep its whole command line in its first word.
    const std::string_view program = now.program;
    found = found || IsOneOf(now.comm, names) || IsOneOf(program, names) ||
            IsOneOf(program.substr(0, program.find(' ')), names);
    seen.emplace(pid, std::move(now));
  }
  seenBefore = std::move(seen);
  return found;
}

}  // namespace platform
