/*
 * Tests how a second copy of the program asks the running one to come forward: the message format,
 * the values taken from the environment, and the channel between asker and listener. Most tests
 * get a place from a held instance lock, open a listener there in this process and run the asking
 * side in a child process. The child's run blocks the test thread, so a Serving object answers on
 * a thread of its own meanwhile. The tests outside Windows add leftover sockets, a foreign file
 * and processes of another user.
 */
#include "platform/handover.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "platform/instancelock.h"
#include "support/testenv.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#endif

namespace {

using platform::ForwardRequest;
using namespace std::chrono_literals;

// A role takes no parameters, so the child gets its place and timeout through these two variables.
constexpr const char* kPlaceVar = "PALVANE_TEST_FORWARD_PLACE";
constexpr const char* kTimeoutVar = "PALVANE_TEST_FORWARD_MS";

// An unset variable reads as empty, since building a std::string from a null pointer is undefined.
std::string Var(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// A second copy: asks the copy at the place in the environment.
bool Ask() {
  std::string problem;
  const std::string ms = Var(kTimeoutVar);
  return platform::AskToComeForward(Var(kPlaceVar), platform::ForwardRequestFromEnvironment(),
                                    std::chrono::milliseconds(ms.empty() ? 1000 : std::atoi(ms.c_str())),
                                    problem);
}
// The name must equal the one AskInChild passes to RunSelf; the result of Ask is what the tests
// compare with kTrue and kFalse.
const childproc::Role kAsk("ask-forward", Ask);

int AskInChild(const std::string& place, childproc::Env env = {}, const char* timeoutMs = "2000") {
  env.emplace_back(kPlaceVar, place);
  env.emplace_back(kTimeoutVar, timeoutMs);
  return childproc::RunSelf("ask-forward", env);
}

// The place of a lock this test program now holds.
std::string HeldLock(const std::string& name) {
  // Nothing here gives the lock back, and asking again for a held name counts as a second copy
  // even within one process, so each test uses a lock name of its own.
  std::string problem;
  std::vector<std::string> places;
  EXPECT_EQ(platform::HoldInstanceLock(name, problem, &places), platform::InstanceLock::Held)
      << problem;
  // The EXPECT above lets the function go on after a failure, when there may be no place and
  // front() would be undefined.
  return places.empty() ? "" : places.front();
}

bool Signalled(std::intptr_t handle, int ms) {
#ifdef _WIN32
  return WaitForSingleObject(reinterpret_cast<HANDLE>(handle), ms) == WAIT_OBJECT_0;
#else
  // A timeout (0) and an error (-1) both count as not signalled.
  pollfd p{static_cast<int>(handle), POLLIN, 0};
  return poll(&p, 1, ms) > 0;
#endif
}

// Serves a listener on a thread of its own while it lives, as the window's
// thread would, and keeps what was asked.
class Serving {
 public:
  explicit Serving(platform::ForwardListener& listener)
      : thread_([this, &listener] {
          // The wait ends after at most 20 ms without a signal, so a change of stop_ is noticed
          // soon. The listener is captured by reference and must outlive this object; the tests
          // declare it first, so it is destroyed last.
          while (!stop_)
            if (Signalled(listener.WaitHandle(), 20))
              listener.Serve([this](const ForwardRequest& r) {
                // This runs on the serving thread while Requests() may copy the list on the test's
                // thread.
                std::lock_guard<std::mutex> hold(mutex_);
                requests_.push_back(r);
              });
        }) {}
  ~Serving() {
    // Must come before the join, which would otherwise wait for a loop that never ends.
    stop_ = true;
    thread_.join();
  }
  std::vector<ForwardRequest> Requests() {
    std::lock_guard<std::mutex> hold(mutex_);
    return requests_;
  }

 private:
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<ForwardRequest> requests_;
  // Declared last so that the flag, the mutex and the list exist before the thread starts using
  // them.
  std::thread thread_;
};

std::unique_ptr<platform::ForwardListener> Listen(const std::string& place) {
  std::string problem;
  auto listener = platform::ForwardListener::Open({place}, problem);
  // An ASSERT cannot be used in a function that returns a value, so callers check the pointer
  // themselves before using it.
  EXPECT_TRUE(listener) << problem;
  return listener;
}

// Sends bytes straight into the channel, as a peer that is no copy of the
// program might, and ends the connection.
void SendRaw(const std::string& channel, const std::string& bytes) {
#ifdef _WIN32
  HANDLE pipe = INVALID_HANDLE_VALUE;
  // The pipe may be busy with the connection before this one. Each of the 100 tries waits up to 50
  // ms for it to become free, about 5 seconds in all.
  for (int i = 0; i < 100 && pipe == INVALID_HANDLE_VALUE; ++i) {
    pipe = CreateFileA(channel.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                       nullptr);
    if (pipe == INVALID_HANDLE_VALUE) WaitNamedPipeA(channel.c_str(), 50);
  }
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  DWORD n;
  if (!bytes.empty()) WriteFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
  CloseHandle(pipe);
#else
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // Strictly less, so that a zero byte from the cleared address remains behind the copied name.
  ASSERT_LT(channel.size(), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, channel.data(), channel.size());
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << channel;
  // The listener may hang up before it has read everything. Without MSG_NOSIGNAL that would raise
  // SIGPIPE and end the test program; a failed or partial send is accepted.
  if (!bytes.empty()) (void)send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  close(fd);
#endif
}

TEST(HandOver, MessagesAreReadBackAndMalformedOnesRefused) {
  ForwardRequest read;
  const ForwardRequest both{"tok-123.abc", "host;1234_TIME5678"};
  ASSERT_TRUE(platform::DecodeForwardRequest(platform::EncodeForwardRequest(both), read));
  EXPECT_EQ(read.activationToken, both.activationToken);
  EXPECT_EQ(read.startupId, both.startupId);
  ASSERT_TRUE(platform::DecodeForwardRequest(platform::EncodeForwardRequest({}), read));
  EXPECT_EQ(read.activationToken + read.startupId, "");

  const std::string head = "palvane come forward 1\n";
  // A later version may say more: names it does not know are skipped.
  ASSERT_TRUE(platform::DecodeForwardRequest(head + "colour=blue\nstartup-id=x\n", read));
  EXPECT_EQ(read.startupId, "x");

  // The row with a zero byte needs its length of 15: 11 for "startup-id=", then a, the zero, b and
  // the line feed. Without it the string would end at the zero. The last row is longer than
  // kMaxForwardMessage by the length of head.
  const std::vector<std::string> malformed = {
      "",
      "palvane come forward 1",              // cut off in the first line
      "palvane come forward 2\n",            // another version
      "hello\n",
      head + "startup-id=x",                 // cut off in a line
      head + "activation-token=x\nstartup-id=y",  // good values, then cut off
      head + "startup-id=a b\n",             // blank in a value
      head + "startup-id=a\tb\n",
      head + "startup-id=\xe9\n",
      head + std::string("startup-id=a\0b\n", 15),
      head + "no value here\n",
      head + "=x\n",
      head + "startup-id=" + std::string(platform::kMaxForwardValue + 1, 'x') + "\n",
      head + std::string(platform::kMaxForwardMessage, '\n'),
  };
  for (const std::string& bytes : malformed) {
    EXPECT_FALSE(platform::DecodeForwardRequest(bytes, read)) << bytes.substr(0, 60);
    // Before the first row, read still holds the "x" decoded above, so this also shows that a
    // refused message clears the result rather than leaving old or half-read values.
    EXPECT_EQ(read.activationToken + read.startupId, "");
  }
}

TEST(HandOver, ValuesThatCouldBreakTheMessageAreNotPassedOn) {
  testenv::ScopedEnv token("XDG_ACTIVATION_TOKEN", "good-token");
  // Written out as it is, this value would add a second activation-token line to the message. It
  // is dropped whole, while the good token beside it is kept.
  testenv::ScopedEnv id("DESKTOP_STARTUP_ID", "bad\nactivation-token=forged");
  const ForwardRequest request = platform::ForwardRequestFromEnvironment();
  EXPECT_EQ(request.activationToken, "good-token");
  EXPECT_EQ(request.startupId, "");
}

TEST(HandOver, TheRunningCopyIsAskedEachTimeAndGetsWhatTheDesktopGave) {
  const std::string place = HeldLock("palvane-test-forward");
  auto listener = Listen(place);
  ASSERT_TRUE(listener);
  Serving serving(*listener);
  EXPECT_EQ(AskInChild(place, {{"XDG_ACTIVATION_TOKEN", "tok-1"},
                               {"DESKTOP_STARTUP_ID", "launcher-7_TIME42"}}),
            childproc::kTrue);
  EXPECT_EQ(AskInChild(place, {{"XDG_ACTIVATION_TOKEN", std::nullopt},
                               {"DESKTOP_STARTUP_ID", std::nullopt}}),
            childproc::kTrue);
  // The first child had ended before the second was started, so the order of the requests is
  // known.
  const auto requests = serving.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].activationToken, "tok-1");
  EXPECT_EQ(requests[0].startupId, "launcher-7_TIME42");
  EXPECT_EQ(requests[1].activationToken + requests[1].startupId, "");
}

TEST(HandOver, ACopyThatDoesNotAnswerIsToldApart) {
  // An earlier version: the lock is held, no channel is open.
  const std::string place = HeldLock("palvane-test-forward-silent");
  EXPECT_EQ(AskInChild(place, {}, "300"), childproc::kFalse);
  // A hung copy: the channel is open, but nobody serves it.
  auto listener = Listen(place);
  ASSERT_TRUE(listener);
  // This wait is expected to run out, so a short timeout keeps the test quick.
  EXPECT_EQ(AskInChild(place, {}, "300"), childproc::kFalse);
}

TEST(HandOver, BadRequestsAreDroppedAndTheNextIsAnswered) {
  const std::string place = HeldLock("palvane-test-forward-bad");
  auto listener = Listen(place);
  ASSERT_TRUE(listener);
  Serving serving(*listener);
  const std::string channel = platform::ForwardChannelName(place);
  for (const std::string& bytes :
       {std::string(), std::string("GET / HTTP/1.0\r\n\r\n"), std::string("palvane come forward 1"),
        "palvane come forward 1\n" + std::string(3 * platform::kMaxForwardMessage, 'x')})
    SendRaw(channel, bytes);
  EXPECT_EQ(AskInChild(place), childproc::kTrue);
  // The one request is the child's; none of the four raw messages reached the callback.
  EXPECT_EQ(serving.Requests().size(), 1u);
}

#ifndef _WIN32

TEST(HandOver, ChannelInALongFolderAndOverWhatAnEndedCopyLeft) {
  testenv::TempDir dir;
  // Each round adds 26 characters. The result is longer than a Unix socket address can hold (108
  // bytes on Linux), so the channel's path does not fit into one directly.
  std::string folder = dir.path();
  while (folder.size() < 150) folder += "a-rather-long-folder-name/";
  ASSERT_EQ(system(("mkdir -p '" + folder + "'").c_str()), 0);
  const std::string place = folder + "KS_TEST";

  // A socket left by a copy that ended without removing it.
  {
    auto ended = Listen(place);
    ASSERT_TRUE(ended);
    // The second name keeps the socket file alive when the listener removes its own at the end of
    // this block. The rename then puts it back: a socket with nobody listening.
    ASSERT_EQ(link(platform::ForwardChannelName(place).c_str(), dir.file("kept").c_str()), 0);
  }
  ASSERT_EQ(rename(dir.file("kept").c_str(), platform::ForwardChannelName(place).c_str()), 0);

  auto listener = Listen(place);
  ASSERT_TRUE(listener);
  struct stat st {};
  ASSERT_EQ(stat(platform::ForwardChannelName(place).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 01600u);  // sticky: the runtime folder's clean-up leaves it
  {
    // The block ends the serving thread before the listener it refers to is reset.
    Serving serving(*listener);
    EXPECT_EQ(AskInChild(place), childproc::kTrue);
  }
  listener.reset();
  EXPECT_FALSE(testenv::Exists(platform::ForwardChannelName(place)));

  // Something else of that name is not the program's to remove.
  testenv::WriteFile(platform::ForwardChannelName(place), "a user's file");
  std::string problem;
  EXPECT_FALSE(platform::ForwardListener::Open({place}, problem));
  EXPECT_EQ(problem, platform::ForwardChannelName(place) + ": not a socket");
  EXPECT_EQ(testenv::ReadFile(platform::ForwardChannelName(place)), "a user's file");
}

// Another user, made with root's right to become anyone.
constexpr uid_t kOtherUser = 4321;
// The group goes first, because after setuid the process has no right left to change it. There is
// no way back, so only child processes call this.
bool BecomeOtherUser() { return setgid(kOtherUser) == 0 && setuid(kOtherUser) == 0; }

const childproc::Role kAskAsOther("ask-as-other-user", [] { return BecomeOtherUser() && Ask(); });

// Listens as another user and serves the first request that comes.
const childproc::Role kListenAsOther("listen-as-other-user", [] {
  if (!BecomeOtherUser()) return false;
  std::string problem;
  auto listener = platform::ForwardListener::Open({Var(kPlaceVar)}, problem);
  if (!listener || !Signalled(listener->WaitHandle(), 5000)) return false;
  // A request handed over ends the child at once with kFalse. It returns true only if something
  // connected and Serve passed no request on.
  listener->Serve([](const ForwardRequest&) { std::_Exit(childproc::kFalse); });
  return true;
});

TEST(HandOver, AnotherUsersProgramIsRefusedBothWays) {
  if (geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
  testenv::TempDir dir;
  // Lets the other user's child reach the socket here and later make its own in this folder.
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  const std::string place = dir.file("KS_TEST");

  // Its request, should it reach the socket at all.
  {
    auto listener = Listen(place);
    ASSERT_TRUE(listener);
    // With the socket's usual mode of 0600 the system itself would turn the other user away, and
    // the listener's own refusal would not be tried.
    ASSERT_EQ(chmod(platform::ForwardChannelName(place).c_str(), 0777), 0);
    Serving serving(*listener);
    EXPECT_EQ(childproc::RunSelf("ask-as-other-user", {{kPlaceVar, place}, {kTimeoutVar, "500"}}),
              childproc::kFalse);
    EXPECT_TRUE(serving.Requests().empty());
  }

  // Its channel in the running copy's place: nothing is sent there.
  auto child = childproc::StartSelf("listen-as-other-user", {{kPlaceVar, place}});
  std::string problem;
  EXPECT_FALSE(platform::AskToComeForward(place, {}, 3s, problem));
  EXPECT_EQ(problem, platform::ForwardChannelName(place) + ": held by another user's program");
  // kTrue shows that the asker did connect, yet sent no request that was handed on.
  EXPECT_EQ(childproc::WaitChild(child), childproc::kTrue);
}

#endif

}  // namespace
