#pragma once
// The hand-over between copies: a copy started while another runs asks the
// running one to bring its window forward, and ends. The channel lies beside
// the instance lock and accepts only this user's copies.
//
// Linux: a Unix-domain socket "<lock file>.sock" beside each lock file the
// running copy holds (so in the same private folders), the peer's user
// checked on both ends. Windows: a named pipe whose name carries the lock's
// name, the session and the user, open to this user alone, the peer's user
// checked on both ends; the asking copy lets the running one take the
// foreground (AllowSetForegroundWindow).
//
// The running copy's side needs no thread: it hands out one system handle to
// watch and serves a request when that handle signals, on the thread that
// owns the window.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What the asking copy passes on: the desktop's permission for a program
// started just now to bring a window forward, as the desktop gave it to the
// asking copy (each empty when it gave none).
struct ForwardRequest {
  std::string activationToken;  // Wayland: $XDG_ACTIVATION_TOKEN
  std::string startupId;        // X11 startup notification: $DESKTOP_STARTUP_ID
};

// The request of a copy started now, from its environment.
ForwardRequest ForwardRequestFromEnvironment();

// The message on the wire: a first line naming the request and its version,
// then "name=value" lines; unknown names are skipped, so a later version may
// say more. Values are printable ASCII without blanks, at most
// kMaxForwardValue bytes. Decoding refuses anything else.
inline constexpr size_t kMaxForwardValue = 512;
inline constexpr size_t kMaxForwardMessage = 4096;
std::string EncodeForwardRequest(const ForwardRequest& request);
bool DecodeForwardRequest(std::string_view bytes, ForwardRequest& request);
// The running copy's answer once its window came forward.
inline constexpr std::string_view kForwardAnswer = "palvane came forward\n";

// Where the channel of the lock at `lockPlace` lies: the socket's path
// (Linux), the pipe's name (Windows; empty when the user cannot be told).
std::string ForwardChannelName(const std::string& lockPlace);

// The running copy's side.
class ForwardListener {
 public:
  using Handler = std::function<void(const ForwardRequest&)>;

  // Opens the channel beside each place of the lock this process holds (the
  // places HoldInstanceLock gave for Held). Null, with `problem` told, when
  // none could be opened.
  static std::unique_ptr<ForwardListener> Open(const std::vector<std::string>& lockPlaces,
                                               std::string& problem);
  virtual ~ForwardListener() = default;

  // The handle to watch: a descriptor that turns readable (Linux), an event
  // that turns signalled (Windows, a HANDLE).
  virtual std::intptr_t WaitHandle() const = 0;
  // Once the handle signals: takes what has arrived, calls `handler` for
  // each well-formed request of this user's copies and answers it. Never
  // waits long for a peer; bad or foreign requests are dropped unanswered.
  virtual void Serve(const Handler& handler) = 0;
};

// The asking side: asks the copy that holds the lock found at `lockPlace`
// (the place HoldInstanceLock gave for HeldByOther) to come forward, and
// waits at most `timeout` for its answer, trying again meanwhile while its
// channel is not open yet. False, with `problem` told, when it did not
// answer in time (hung, an earlier version without a hand-over, another
// user's program in its place).
bool AskToComeForward(const std::string& lockPlace, const ForwardRequest& request,
                      std::chrono::milliseconds timeout, std::string& problem);

}  // namespace platform
