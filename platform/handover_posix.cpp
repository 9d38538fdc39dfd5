// The hand-over over a Unix-domain socket beside each lock file. The lock's
// folders are this user's alone, and each end checks that the other runs as
// this user too (SO_PEERCRED), so no other user can send a request or pose
// as the running copy.
#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/handover.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// How long the running copy waits for a request that has begun to arrive: a
// copy writes it at once, so only a stuck peer takes this long.
constexpr std::chrono::milliseconds kPeerWait(250);

std::string SocketName(const std::string& lockPlace) {
  const size_t slash = lockPlace.rfind('/');
  return lockPlace.substr(slash == std::string::npos ? 0 : slash + 1) + ".sock";
}

std::string FolderOf(const std::string& lockPlace) {
  const size_t slash = lockPlace.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : lockPlace.substr(0, slash);
}

int OpenFolder(const std::string& folder) {
  int fd;
  do {
    fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The socket's address. A path too long for an address (deep home folders)
// is reached through the open folder instead.
bool Address(const std::string& path, int dirFd, const std::string& name, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  std::string use = path;
  if (use.size() >= sizeof addr.sun_path)
    use = "/proc/self/fd/" + std::to_string(dirFd) + "/" + name;
  if (use.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, use.data(), use.size());
  return true;
}

// The user the process at the other end of a connected socket runs as.
bool PeerIsThisUser(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == geteuid();
}

// Waits until `fd` has `events` or the deadline passes.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    const int r = poll(&p, 1, static_cast<int>(left) + 1);
    if (r > 0) return true;
    if (r < 0 && errno != EINTR) return false;
  }
}

// Reads from a non-blocking socket until the peer ends its side, at most
// `limit` bytes (one more tells it was too long), or until the deadline.
bool ReadAll(int fd, size_t limit, Clock::time_point deadline, std::string& out) {
  char buffer[1024];
  for (;;) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n == 0) return true;
    if (n > 0) {
      out.append(buffer, static_cast<size_t>(n));
      if (out.size() > limit) return false;
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    if (!WaitFor(fd, POLLIN, deadline)) return false;
  }
}

bool WriteAll(int fd, std::string_view bytes, Clock::time_point deadline) {
  while (!bytes.empty()) {
    const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    if (!WaitFor(fd, POLLOUT, deadline)) return false;
  }
  return true;
}

class PosixListener : public ForwardListener {
 public:
  ~PosixListener() override {
    for (const Channel& c : channels_) {
      close(c.fd);
      // Only the socket made here goes: the lock is still held, so no other
      // copy has made one since.
      (void)unlinkat(c.dirFd, c.name.c_str(), 0);
      close(c.dirFd);
    }
    if (epoll_ >= 0) close(epoll_);
  }

  bool Open(const std::vector<std::string>& lockPlaces, std::string& problem) {
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    if (epoll_ < 0) {
      problem = std::string("epoll: ") + std::strerror(errno);
      return false;
    }
    for (const std::string& place : lockPlaces) {
      std::string why;
      if (!OpenBeside(place, why)) problem += (problem.empty() ? "" : "; ") + why;
    }
    if (channels_.empty()) return false;
    problem.clear();
    return true;
  }

  std::intptr_t WaitHandle() const override { return epoll_; }

  void Serve(const Handler& handler) override {
    for (const Channel& c : channels_) {
      for (;;) {
        const int peer = accept4(c.fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (peer < 0) {
          if (errno == EINTR || errno == ECONNABORTED) continue;
          break;  // none left (or a failure that the next one may not have)
        }
        Answer(peer, handler);
        close(peer);
      }
    }
  }

 private:
  struct Channel {
    int fd;
    int dirFd;
    std::string name;
  };

  bool OpenBeside(const std::string& place, std::string& problem) {
    const std::string path = ForwardChannelName(place), name = SocketName(place);
    const int dirFd = OpenFolder(FolderOf(place));
    if (dirFd < 0) {
      problem = FolderOf(place) + ": " + std::strerror(errno);
      return false;
    }
    // A socket left by a copy that ended without removing it; anything else
    // of that name is not the program's to remove.
    struct stat st;
    if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (!S_ISSOCK(st.st_mode)) {
        problem = path + ": not a socket";
        close(dirFd);
        return false;
      }
      (void)unlinkat(dirFd, name.c_str(), 0);
    }
    sockaddr_un addr;
    int err = 0;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
      err = errno;
    else if (!Address(path, dirFd, name, addr))
      err = ENAMETOOLONG;
    else if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
             // The sticky bit keeps the runtime folder's clean-up away from it.
             fchmodat(dirFd, name.c_str(), 01600, 0) != 0 || listen(fd, 8) != 0)
      err = errno;
    if (err != 0) {
      problem = path + ": " + std::strerror(err);
      if (fd >= 0) close(fd);
      (void)unlinkat(dirFd, name.c_str(), 0);
      close(dirFd);
      return false;
    }
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    if (epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev) != 0) {
      problem = path + ": " + std::strerror(errno);
      close(fd);
      (void)unlinkat(dirFd, name.c_str(), 0);
      close(dirFd);
      return false;
    }
    channels_.push_back({fd, dirFd, name});
    return true;
  }

  static void Answer(int peer, const Handler& handler) {
    if (!PeerIsThisUser(peer)) return;
    const Clock::time_point deadline = Clock::now() + kPeerWait;
    std::string bytes;
    ForwardRequest request;
    if (!ReadAll(peer, kMaxForwardMessage, deadline, bytes) ||
        !DecodeForwardRequest(bytes, request))
      return;
    handler(request);
    (void)WriteAll(peer, kForwardAnswer, Clock::now() + kPeerWait);
  }

  int epoll_ = -1;
  std::vector<Channel> channels_;
};

}  // namespace

std::string ForwardChannelName(const std::string& lockPlace) { return lockPlace + ".sock"; }

std::unique_ptr<ForwardListener> ForwardListener::Open(const std::vector<std::string>& lockPlaces,
                                                       std::string& problem) {
  problem.clear();
  auto listener = std::make_unique<PosixListener>();
  if (!listener->Open(lockPlaces, problem)) {
    if (problem.empty()) problem = "no lock to open a channel beside";
    return nullptr;
  }
  return listener;
}

bool AskToComeForward(const std::string& lockPlace, const ForwardRequest& request,
                      std::chrono::milliseconds timeout, std::string& problem) {
  problem.clear();
  const Clock::time_point deadline = Clock::now() + timeout;
  const std::string path = ForwardChannelName(lockPlace), name = SocketName(lockPlace);
  const int dirFd = OpenFolder(FolderOf(lockPlace));
  sockaddr_un addr;
  if (dirFd < 0 || !Address(path, dirFd, name, addr)) {
    problem = path + ": " + std::strerror(dirFd < 0 ? errno : ENAMETOOLONG);
    if (dirFd >= 0) close(dirFd);
    return false;
  }
  // The running copy opens its channel just after it takes the lock: until
  // then there is nothing to reach, so try again until the time is up.
  int fd = -1;
  for (;;) {
    fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
      problem = std::string("socket: ") + std::strerror(errno);
      break;
    }
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) break;
    const int err = errno;
    close(fd);
    fd = -1;
    problem = path + ": " + std::strerror(err);
    if (err != ENOENT && err != ECONNREFUSED && err != EAGAIN && err != EINTR) break;
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) break;
    std::this_thread::sleep_for(std::min<Clock::duration>(left, std::chrono::milliseconds(20)));
  }
  close(dirFd);
  if (fd < 0) return false;

  bool answered = false;
  std::string answer;
  if (!PeerIsThisUser(fd)) {
    problem = path + ": held by another user's program";
  } else if (!WriteAll(fd, EncodeForwardRequest(request), deadline) ||
             shutdown(fd, SHUT_WR) != 0) {
    problem = path + ": the request could not be sent";
  } else if (!ReadAll(fd, kForwardAnswer.size(), deadline, answer) || answer != kForwardAnswer) {
    problem = path + ": no answer within " + std::to_string(timeout.count()) + " ms";
  } else {
    answered = true;
    problem.clear();
  }
  close(fd);
  return answered;
}

}  // namespace platform
