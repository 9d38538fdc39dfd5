#pragma once
// The window side of the hand-over between copies (platform/handover.h). The
// running copy brings its main window forward when a copy started later
// asks; a copy that gets no answer tells the player so before it ends.
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <memory>
#include <string>

namespace platform {
class ForwardListener;
struct ForwardRequest;
}

// How long a copy started later waits for the running one's answer.
inline constexpr std::chrono::milliseconds kForwardTimeout(1000);

// Serves the channel on the event loop of the thread that makes it, so the
// window is moved from its own thread; a copy whose event loop is stuck
// gives no answer, and the asking copy says so.
class ForwardServer : public QObject {
  Q_OBJECT
 public:
  explicit ForwardServer(std::unique_ptr<platform::ForwardListener> channel,
                         QObject* parent = nullptr);
  ~ForwardServer() override;
  // The window brought forward; none yet while the program starts (a request
  // is answered all the same: the window is about to show).
  void SetWindow(QWidget* window) { window_ = window; }

 signals:
  void cameForward();

 private:
  void Serve();

  std::unique_ptr<platform::ForwardListener> channel_;
  QObject* notifier_ = nullptr;
  QPointer<QWidget> window_;
};

// Shows `window` un-minimized, raised and active, or the modal dialog it has
// open, with the desktop's permission that the asking copy passed on.
void BringForward(QWidget* window, const platform::ForwardRequest& request);

// The box of a copy whose running copy (holding the lock at `lockPlace`)
// did not answer: this copy ends after it.
void TellRunningCopyDoesNotAnswer(const std::string& lockPlace);
