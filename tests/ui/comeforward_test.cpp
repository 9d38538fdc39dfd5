// The hand-over between copies on the window side: a copy started later
// brings the running copy's window forward, or hears that it does not answer.
#include <QSignalSpy>

#include <cstdlib>
#include <thread>

#include "platform/child_process.h"
#include "platform/handover.h"
#include "platform/instancelock.h"
#include "ui/comeforward.h"
#include "window_fixture.h"

namespace {

constexpr const char* kLockVar = "PALVANE_TEST_FORWARD_LOCK";
constexpr const char* kReadyVar = "PALVANE_TEST_FORWARD_READY";

std::string Var(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// A second copy, as the program's start makes one: it finds the lock held
// and asks the copy holding it.
const childproc::Role kSecondCopy("second-copy", [] {
  std::string problem;
  std::vector<std::string> places;
  if (platform::HoldInstanceLock(Var(kLockVar), problem, &places) !=
      platform::InstanceLock::HeldByOther)
    return false;
  return platform::AskToComeForward(places.front(), platform::ForwardRequestFromEnvironment(),
                                    kForwardTimeout, problem);
});

// A running copy that never answers (an earlier version, or one that hangs):
// it holds the lock and nothing else until the test is done with it.
const childproc::Role kSilentCopy("silent-copy", [] {
  std::string problem;
  if (platform::HoldInstanceLock(Var(kLockVar), problem) != platform::InstanceLock::Held)
    return false;
  const std::string ready = Var(kReadyVar);
  testenv::WriteFile(ready, "held");
  for (int i = 0; i < 300 && testenv::Exists(ready); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return true;
});

class ComeForwardTest : public WindowTest {
 protected:
  // This test program as the running copy: it holds the lock and serves
  // the channel beside it on its event loop, for the main window.
  void RunAsFirstCopy(const std::string& lockName) {
    std::string problem;
    std::vector<std::string> places;
    ASSERT_EQ(platform::HoldInstanceLock(lockName, problem, &places), platform::InstanceLock::Held);
    auto channel = platform::ForwardListener::Open(places, problem);
    ASSERT_TRUE(channel) << problem;
    server = std::make_unique<ForwardServer>(std::move(channel));
    Start();
    server->SetWindow(fMain);
  }

  // A second copy started now; true when the running one answered it.
  bool StartSecondCopy(const std::string& lockName) {
    QSignalSpy cameForward(server.get(), &ForwardServer::cameForward);
    auto child = childproc::StartSelf("second-copy", {{kLockVar, lockName}});
    // The window's thread serves the request while the child waits.
    EXPECT_TRUE(WaitFor([&] { return cameForward.count() > 0; }));
    return childproc::WaitChild(child) == childproc::kTrue;
  }

  // Another program's window (the game's) takes the focus.
  void SwitchToAnotherWindow() {
    other.show();
    other.activateWindow();
    ASSERT_TRUE(WaitFor([this] { return QApplication::activeWindow() == &other; }));
  }

  void TearDown() override {
    other.hide();
    server.reset();
    WindowTest::TearDown();
  }

  std::unique_ptr<ForwardServer> server;
  QWidget other;
};

TEST_F(ComeForwardTest, AMinimizedMainWindowIsRestoredAndActivated) {
  RunAsFirstCopy("palvane-test-come-forward");
  fMain->showMaximized();
  SwitchToAnotherWindow();
  fMain->showMinimized();
  ASSERT_TRUE(WaitFor([] { return fMain->isMinimized(); }));

  ASSERT_TRUE(StartSecondCopy("palvane-test-come-forward"));
  EXPECT_TRUE(WaitFor([] { return QApplication::activeWindow() == fMain; }));
  EXPECT_FALSE(fMain->isMinimized());
  EXPECT_TRUE(fMain->isMaximized());  // as it was before
  EXPECT_TRUE(fMain->isVisible());
  EXPECT_TRUE(ShownTexts().isEmpty());

  // Each later copy is answered again.
  SwitchToAnotherWindow();
  fMain->showMinimized();
  ASSERT_TRUE(StartSecondCopy("palvane-test-come-forward"));
  EXPECT_TRUE(WaitFor([] { return QApplication::activeWindow() == fMain; }));
  EXPECT_FALSE(fMain->isMinimized());
}

TEST_F(ComeForwardTest, AnOpenDialogComesForwardOverTheMainWindow) {
  RunAsFirstCopy("palvane-test-come-forward-dialog");
  fEdit->setWindowModality(Qt::ApplicationModal);
  fEdit->show();
  ASSERT_TRUE(WaitFor([] { return QApplication::activeModalWidget() == fEdit; }));
  SwitchToAnotherWindow();
  fMain->showMinimized();

  ASSERT_TRUE(StartSecondCopy("palvane-test-come-forward-dialog"));
  EXPECT_TRUE(WaitFor([] { return QApplication::activeWindow() == fEdit; }));
  EXPECT_FALSE(fMain->isMinimized());
  fEdit->hide();
}

TEST_F(ComeForwardTest, ARunningCopyThatDoesNotAnswerIsToldOfAndNamesItsLock) {
  const std::string lockName = "palvane-test-come-forward-silent";
  const std::string ready = game.file("ready");
  auto holder = childproc::StartSelf("silent-copy", {{kLockVar, lockName}, {kReadyVar, ready}});
  ASSERT_TRUE(WaitFor([&] { return testenv::Exists(ready); }));

  // What the program's start does as a second copy.
  std::string problem;
  std::vector<std::string> places;
  ASSERT_EQ(platform::HoldInstanceLock(lockName, problem, &places),
            platform::InstanceLock::HeldByOther);
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(platform::AskToComeForward(places.front(), {}, kForwardTimeout, problem));
  std::printf("no answer told after %lld ms: %s\n", static_cast<long long>(clock.elapsed()),
              problem.c_str());
  TellRunningCopyDoesNotAnswer(places.front());

  const QList<modal::Shown> shown = modal::TakeShown();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown[0].caption, "Palvane");
  EXPECT_EQ(shown[0].icon, modal::Icon::Warning);
  EXPECT_EQ(shown[0].buttons, modal::Buttons(modal::Ok));
  EXPECT_TRUE(shown[0].text.startsWith(
      "Palvane seems to be running already, but it does not answer.\n\nThis copy ends now."));
  EXPECT_TRUE(shown[0].text.endsWith(QString::fromStdString(places.front())))
      << shown[0].text.toStdString();

  std::remove(ready.c_str());
  EXPECT_EQ(childproc::WaitChild(holder), childproc::kTrue);
}

}  // namespace
