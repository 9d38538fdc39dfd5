// The hand-over over a named pipe. The name carries the lock's name, the
// session and the user's SID, so copies of other sessions and users never
// meet; the pipe's access list admits this user alone, and each end checks
// the user of the process at the other end, so a pipe another user made
// first under this name is never trusted.
//
// The running copy keeps one pipe instance and drives it with overlapped
// calls whose completions signal one event: the window's thread watches the
// event and takes each step as it signals, never waiting on a peer for long.
#include <windows.h>

#include <sddl.h>

#include <algorithm>
#include <thread>

#include "platform/handover.h"

#ifndef PIPE_REJECT_REMOTE_CLIENTS
#define PIPE_REJECT_REMOTE_CLIENTS 0x00000008
#endif

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr DWORD kPeerWaitMs = 250;

std::string ErrorText(const std::string& what, DWORD err) {
  return what + ": error " + std::to_string(err);
}

// The user this process runs as, as the bytes of its SID; empty on failure.
std::string UserSidOf(HANDLE process) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return "";
  std::string sid;
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::string buffer(size, '\0');
  if (size && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
    PSID s = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    if (IsValidSid(s)) sid.assign(static_cast<const char*>(s), GetLengthSid(s));
  }
  CloseHandle(token);
  return sid;
}

const std::string& OwnSid() {
  static const std::string sid = UserSidOf(GetCurrentProcess());
  return sid;
}

bool ProcessIsThisUser(ULONG pid) {
  if (OwnSid().empty()) return false;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return false;
  const bool same = UserSidOf(process) == OwnSid();
  CloseHandle(process);
  return same;
}

std::string SidText() {
  std::string sid = OwnSid();
  char* text = nullptr;
  if (sid.empty() || !ConvertSidToStringSidA(reinterpret_cast<PSID>(sid.data()), &text))
    return "";
  std::string out = text;
  LocalFree(text);
  return out;
}


class WinListener : public ForwardListener {
 public:
  ~WinListener() override {
    if (pipe_ != INVALID_HANDLE_VALUE) {
      // The call under way must end before its buffer and event go.
      if (state_ != State::Idle && state_ != State::Broken) {
        CancelIo(pipe_);
        DWORD n;
        GetOverlappedResult(pipe_, &ov_, &n, TRUE);
      }
      CloseHandle(pipe_);
    }
    if (event_) CloseHandle(event_);
    if (writeEvent_) CloseHandle(writeEvent_);
  }

  bool Open(const std::vector<std::string>& lockPlaces, std::string& problem) {
    if (lockPlaces.empty()) {
      problem = "no lock to open a channel beside";
      return false;
    }
    const std::string name = ForwardChannelName(lockPlaces.front());
    if (name.empty()) {
      problem = "this user's identity is not known";
      return false;
    }
    // This user alone, with full access.
    const std::string sddl = "D:P(A;;GA;;;" + SidText() + ")";
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1, &sd,
                                                              nullptr)) {
      problem = ErrorText("pipe access list", GetLastError());
      return false;
    }
    SECURITY_ATTRIBUTES sa{sizeof sa, sd, FALSE};
    pipe_ = CreateNamedPipeA(
        name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
        kMaxForwardMessage, kMaxForwardMessage, 0, &sa);
    const DWORD err = GetLastError();
    LocalFree(sd);
    if (pipe_ == INVALID_HANDLE_VALUE) {
      problem = ErrorText(name, err);
      return false;
    }
    event_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    writeEvent_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!event_ || !writeEvent_) {
      problem = ErrorText("event", GetLastError());
      return false;
    }
    Listen(false);
    return true;
  }

  std::intptr_t WaitHandle() const override { return reinterpret_cast<std::intptr_t>(event_); }

  void Serve(const Handler& handler) override {
    if (WaitForSingleObject(event_, 0) != WAIT_OBJECT_0) return;
    DWORD n = 0;
    const bool done = GetOverlappedResult(pipe_, &ov_, &n, FALSE);
    const DWORD err = done ? ERROR_SUCCESS : GetLastError();
    switch (state_) {
      case State::Connecting:
        if (!done && err != ERROR_PIPE_CONNECTED) return Listen(true);
        if (ULONG pid = 0; !GetNamedPipeClientProcessId(pipe_, &pid) || !ProcessIsThisUser(pid))
          return Listen(true);
        return Start(State::Reading);
      case State::Reading: {
        // A message longer than any request comes as ERROR_MORE_DATA.
        ForwardRequest request;
        if (!done || !DecodeForwardRequest(std::string_view(buffer_, n), request))
          return Listen(true);
        handler(request);
        WriteAnswer();
        // The answer is read before the client closes its end; cutting the
        // connection sooner would throw the unread answer away.
        return Start(State::Draining);
      }
      case State::Draining:
      case State::Idle:
        return Listen(true);
      case State::Broken:
        return;
    }
  }

 private:
  // Idle: no call under way, the next Serve starts over. Broken: the pipe
  // takes no more clients, and this copy answers no more.
  enum class State { Idle, Connecting, Reading, Draining, Broken };

  // Waits for the next client; `disconnect` ends the current one first.
  void Listen(bool disconnect) {
    if (disconnect) DisconnectNamedPipe(pipe_);
    Begin();
    state_ = State::Connecting;
    if (ConnectNamedPipe(pipe_, &ov_)) return SetEventNow();
    switch (GetLastError()) {
      case ERROR_IO_PENDING:
        return;
      case ERROR_PIPE_CONNECTED:  // a client came between the two calls
        return SetEventNow();
      case ERROR_NO_DATA:  // a client came and left: the next Serve starts over
        state_ = State::Idle;
        return SetEventNow();
      default:
        state_ = State::Broken;
        ResetEvent(event_);
        return;
    }
  }

  // Reads the request, or (draining) waits for the client to close its end.
  void Start(State next) {
    Begin();
    state_ = next;
    if (ReadFile(pipe_, buffer_, sizeof buffer_, nullptr, &ov_)) return SetEventNow();
    if (GetLastError() != ERROR_IO_PENDING) SetEventNow();  // the step after sees the failure
  }

  void WriteAnswer() {
    OVERLAPPED wov{};
    wov.hEvent = writeEvent_;
    ResetEvent(writeEvent_);
    if (WriteFile(pipe_, kForwardAnswer.data(), static_cast<DWORD>(kForwardAnswer.size()), nullptr,
                  &wov) ||
        GetLastError() != ERROR_IO_PENDING)
      return;
    // The answer fits the pipe's buffer: only a peer that reads nothing
    // keeps it waiting.
    if (WaitForSingleObject(writeEvent_, kPeerWaitMs) != WAIT_OBJECT_0) CancelIo(pipe_);
    DWORD n;
    GetOverlappedResult(pipe_, &wov, &n, TRUE);
  }

  void Begin() {
    ov_ = OVERLAPPED{};
    ov_.hEvent = event_;
    ResetEvent(event_);
  }
  void SetEventNow() { SetEvent(event_); }

  HANDLE pipe_ = INVALID_HANDLE_VALUE;
  HANDLE event_ = nullptr;
  HANDLE writeEvent_ = nullptr;
  OVERLAPPED ov_{};
  State state_ = State::Idle;
  char buffer_[kMaxForwardMessage];
};

// Waits for an overlapped call on `h` until the deadline; cancels it then.
bool Finish(HANDLE h, OVERLAPPED& ov, Clock::time_point deadline, DWORD& n) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  if (WaitForSingleObject(ov.hEvent, left.count() > 0 ? static_cast<DWORD>(left.count()) : 0) !=
      WAIT_OBJECT_0)
    CancelIo(h);
  return GetOverlappedResult(h, &ov, &n, TRUE);
}

}  // namespace

// Empty when the user cannot be told, which leaves no hand-over at all.
std::string ForwardChannelName(const std::string& lockName) {
  const std::string sid = SidText();
  DWORD session = 0;
  if (sid.empty() || !ProcessIdToSessionId(GetCurrentProcessId(), &session)) return "";
  return "\\\\.\\pipe\\Palvane-" + lockName + "-" + std::to_string(session) + "-" + sid;
}

std::unique_ptr<ForwardListener> ForwardListener::Open(const std::vector<std::string>& lockPlaces,
                                                       std::string& problem) {
  problem.clear();
  auto listener = std::make_unique<WinListener>();
  if (!listener->Open(lockPlaces, problem)) return nullptr;
  return listener;
}

bool AskToComeForward(const std::string& lockPlace, const ForwardRequest& request,
                      std::chrono::milliseconds timeout, std::string& problem) {
  problem.clear();
  const Clock::time_point deadline = Clock::now() + timeout;
  const std::string name = ForwardChannelName(lockPlace);
  if (name.empty()) {
    problem = "this user's identity is not known";
    return false;
  }
  // The running copy opens its pipe just after it takes the lock, and serves
  // one client at a time: try again until the time is up.
  HANDLE pipe = INVALID_HANDLE_VALUE;
  for (;;) {
    // Identification only: the running copy may not act as this one.
    pipe = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION,
                       nullptr);
    if (pipe != INVALID_HANDLE_VALUE) break;
    const DWORD err = GetLastError();
    problem = ErrorText(name, err);
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || (err != ERROR_FILE_NOT_FOUND && err != ERROR_PIPE_BUSY)) return false;
    if (err == ERROR_PIPE_BUSY)
      WaitNamedPipeA(name.c_str(), static_cast<DWORD>(left.count()));
    else
      std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(20)));
  }

  bool answered = false;
  ULONG pid = 0;
  DWORD mode = PIPE_READMODE_MESSAGE, n = 0;
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  OVERLAPPED ov{};
  ov.hEvent = event;
  const std::string bytes = EncodeForwardRequest(request);
  char answer[64];
  if (!event) {
    problem = ErrorText("event", GetLastError());
  } else if (!GetNamedPipeServerProcessId(pipe, &pid) || !ProcessIsThisUser(pid)) {
    problem = name + ": held by another user's program";
  } else if (!SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr)) {
    problem = ErrorText(name, GetLastError());
  } else {
    // Only a program the user started just now may give the foreground away:
    // without this the running copy's window could only flash.
    AllowSetForegroundWindow(pid);
    if ((!WriteFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &ov) &&
         GetLastError() != ERROR_IO_PENDING) ||
        !Finish(pipe, ov, deadline, n) || n != bytes.size()) {
      problem = name + ": the request could not be sent";
    } else {
      ResetEvent(event);
      ov = OVERLAPPED{};
      ov.hEvent = event;
      if ((!ReadFile(pipe, answer, sizeof answer, nullptr, &ov) &&
           GetLastError() != ERROR_IO_PENDING) ||
          !Finish(pipe, ov, deadline, n) || std::string_view(answer, n) != kForwardAnswer)
        problem = name + ": no answer within " + std::to_string(timeout.count()) + " ms";
      else
        answered = true;
    }
  }
  if (event) CloseHandle(event);
  CloseHandle(pipe);
  return answered;
}

}  // namespace platform
