#include "ui/comeforward.h"

#include <QApplication>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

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
  notifier_ = notifier;
}

// The handle is watched no more before the channel closes it.
ForwardServer::~ForwardServer() { delete notifier_; }

void ForwardServer::Serve() {
  Guarded([this] {
    channel_->Serve([this](const platform::ForwardRequest& request) {
      BringForward(window_, request);
      emit cameForward();
    });
  });
}

#if QT_CONFIG(xcb)
namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

// The launcher shows a start in progress until the program started says it
// is done. The program started was the copy that asked, which shows no
// window: this one says it in its place.
void EndStartupFeedback(xcb_connection_t* c, xcb_window_t root, xcb_window_t window,
                        const std::string& id) {
  std::string message = "remove: ID=";
  for (char ch : id) {
    if (ch == '"' || ch == '\\') message += '\\';
    message += ch;
  }
  message += '\0';
  const xcb_atom_t begin = Atom(c, "_NET_STARTUP_INFO_BEGIN"), more = Atom(c, "_NET_STARTUP_INFO");
  for (size_t at = 0; at < message.size(); at += 20) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 8;
    event.window = window;
    event.type = at == 0 ? begin : more;
    std::memcpy(event.data.data8, message.data() + at, std::min<size_t>(20, message.size() - at));
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<char*>(&event));
  }
}

// Asks the window manager to activate the window as of the moment the
// player started the asking copy ("..._TIME<n>" in its startup id): a
// manager that keeps programs from stealing the focus lets a window that the
// player asked for just now through, which it would refuse to a request
// dated by this copy's last input.
void ActivateAsOfLaunch(xcb_connection_t* c, xcb_window_t root, xcb_window_t window,
                        const std::string& id) {
  const size_t at = id.rfind("_TIME");
  if (at == std::string::npos) return;
  char* end = nullptr;
  const unsigned long time = std::strtoul(id.c_str() + at + 5, &end, 10);
  if (end == id.c_str() + at + 5 || *end != '\0' || time == 0) return;
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = Atom(c, "_NET_ACTIVE_WINDOW");
  event.data.data32[0] = 1;  // asked for by an application
  event.data.data32[1] = static_cast<uint32_t>(time);
  xcb_send_event(c, 0, root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<char*>(&event));
}

// X11: the startup id the asking copy got from its launcher.
void UseStartupId(QWidget* window, const std::string& id) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || id.empty()) return;
  xcb_connection_t* c = x11->connection();
  const xcb_window_t w = static_cast<xcb_window_t>(window->winId());
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  if (!screen) return;
  ActivateAsOfLaunch(c, screen->root, w, id);
  EndStartupFeedback(c, screen->root, w, id);
  xcb_flush(c);
}

}  // namespace
#endif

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
#if QT_CONFIG(xcb)
  UseStartupId(modal && modal != window ? modal : window, request.startupId);
#endif
}

void TellRunningCopyDoesNotAnswer(const std::string& lockPlace) {
  const QString text =
      QString("Palvane seems to be running already, but it does not answer.\n\n"
              "This copy ends now. If no Palvane window shows, end the running copy and "
              "start Palvane again.\n\nLock held by the running copy: %1")
          .arg(FromFileName(lockPlace));
  modal::Show(nullptr, ApplicationTitle(), text, modal::Icon::Warning, modal::Ok);
}
