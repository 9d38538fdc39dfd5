#include "ui/comeforward.h"

#include <QApplication>

#ifdef _WIN32
#include <QWinEventNotifier>
#else
#include <QSocketNotifier>
#endif

#include "platform/handover.h"
#include "ui/apptitle.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/text.h"

ForwardServer::ForwardServer(std::unique_ptr<platform::ForwardListener> channel, QObject* parent)
    : QObject(parent), channel_(std::move(channel)) {
#ifdef _WIN32
  auto* notifier =
      new QWinEventNotifier(reinterpret_cast<void*>(channel_->WaitHandle()), this);
  connect(notifier, &QWinEventNotifier::activated, this, &ForwardServer::Serve);
#else
  auto* notifier = new QSocketNotifier(static_cast<qintptr>(channel_->WaitHandle()),
                                       QSocketNotifier::Read, this);
  connect(notifier, &QSocketNotifier::activated, this, &ForwardServer::Serve);
#endif
}

ForwardServer::~ForwardServer() = default;

void ForwardServer::Serve() {
  Guarded([this] {
    channel_->Serve([this](const platform::ForwardRequest& request) {
      BringForward(window_, request);
      emit cameForward();
    });
  });
}

void BringForward(QWidget* window, const platform::ForwardRequest& request) {
  if (!window) return;
  // Wayland lets a window take the focus only with a token from the
  // desktop; Qt's activation takes it from here.
  if (!request.activationToken.empty())
    qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(request.activationToken));
  // Minimized comes back as it was before: maximized stays maximized.
  if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->raise();
  window->activateWindow();
  // A question the window is waiting on comes first.
  QWidget* modal = QApplication::activeModalWidget();
  if (modal && modal != window) {
    modal->raise();
    modal->activateWindow();
  }
}

void TellRunningCopyDoesNotAnswer(const std::string& lockPlace) {
  const QString text =
      QString("Palvane seems to be running already, but it does not answer.\n\n"
              "This copy ends now. If no Palvane window shows, end the running copy and "
              "start Palvane again.\n\nLock held by the running copy: %1")
          .arg(FromFileName(lockPlace));
  modal::Show(nullptr, ApplicationTitle(), text, modal::Icon::Warning, modal::Ok);
}
