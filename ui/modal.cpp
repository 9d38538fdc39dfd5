/*
 * Shows message boxes and the folder chooser through Show and ChooseFolder, which open the real
 * dialog or, while scripted, record the call and answer from a queue. Install hooks both into the
 * shared message routines and the folder dialog, so calls from there can be scripted too. The
 * script state is a set of plain globals that SetScripted empties, so answers and callbacks are to
 * be queued after it.
 */
#include "ui/modal.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QQueue>

#include <utility>

#include "folderdialog/folderdialog.h"
#include "folderdialog/systempicker.h"
#include "tarnlib/messages.h"
#include "ui/apptitle.h"
#include "ui/cursor.h"
#include "ui/text.h"

namespace modal {
namespace {

bool g_scripted = false;
QQueue<Button> g_answers;
QQueue<QString> g_folders;
QList<Shown> g_shown;
std::function<void()> g_whileShown;

// Records a box or chooser shown while scripted, and runs what a test asked
// to run while it is open.
void Record(const Shown& shown) {
  g_shown.append(shown);
  // The callback is taken out before it runs, so it serves one box only and a box it opens itself
  // does not run it again.
  if (std::function<void()> look = std::exchange(g_whileShown, nullptr)) look();
}

Button CloseAnswer(Buttons buttons) {
  // Cancel goes before No, and No before Ok: Yes with No gives No, Ok alone gives Ok.
  if (buttons & Cancel) return Cancel;
  if (buttons & No) return No;
  return Ok;
}

QMessageBox::Icon ToQt(Icon icon) {
  switch (icon) {
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Information: return QMessageBox::Information;
  }
  return QMessageBox::NoIcon;
}

class Presenter : public tarn::MessagePresenter {
 public:
  void ShowMessage(const std::string& caption, const std::string& text,
                   tarn::MessageIcon icon) override {
    Show(QApplication::activeWindow(), FromFileName(caption), FromFileName(text),
         icon == tarn::MessageIcon::Error ? Icon::Error : Icon::Warning, Ok);
  }
};

}  // namespace

Button Show(QWidget* parent, const QString& caption, const QString& text,
            Icon icon, Buttons buttons) {
  if (g_scripted) {
    Record({caption, text, icon, buttons, CurrentScreenCursor() != ScreenCursor::Default});
    // The queue is looked at after Record, so an answer queued by the WhileShown callback still
    // counts for this box.
    if (g_answers.isEmpty()) return CloseAnswer(buttons);
    return g_answers.dequeue();
  }
  QMessageBox box(ToQt(icon), caption, text, QMessageBox::NoButton, parent);
  struct Pair { Button ours; QMessageBox::StandardButton qt; };
  const Pair pairs[] = {{Yes, QMessageBox::Yes}, {No, QMessageBox::No},
                        {Ok, QMessageBox::Ok}, {Cancel, QMessageBox::Cancel}};
  for (const Pair& p : pairs)
    if (buttons & p.ours) box.addButton(p.qt);
  // As on Windows, the first button (Yes, or else OK) is the default one
  // and has the focus; closing gives the close answer.
  box.setDefaultButton((buttons & Yes) ? QMessageBox::Yes : QMessageBox::Ok);
  const Button close = CloseAnswer(buttons);
  for (const Pair& p : pairs)
    if (p.ours == close) box.setEscapeButton(box.button(p.qt));
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  for (const Pair& p : pairs)
    if (clicked && clicked == box.button(p.qt)) return p.ours;
  return close;
}

void ShowStandardError(const QString& message) {
  QString text = message;
  // "File not found" gains the dot; "Stop!" does not, as "!" sorts before ".".
  if (!text.isEmpty() && text.back().unicode() > u'.') text += u'.';
  Show(QApplication::activeWindow(), ApplicationTitle(), text, Icon::Error, Ok);
}

QString ChooseFolder(QWidget* parent, const QString& title) {
  if (g_scripted) {
    Record({title, QString(), Icon::Question, Ok | Cancel,
            CurrentScreenCursor() != ScreenCursor::Default});
    return g_folders.isEmpty() ? QString() : g_folders.dequeue();
  }
  return ShowSystemFolderPicker(parent, title);
}

void Install() {
  // Static, so that the pointer handed over stays valid after Install returns.
  static Presenter presenter;
  tarn::SetMessagePresenter(&presenter);
  TBrowseForFolderDialog::SetChooser(&ChooseFolder);
}

void SetScripted(bool scripted) {
  g_scripted = scripted;
  g_answers.clear();
  g_folders.clear();
  g_shown.clear();
  g_whileShown = nullptr;
}
bool Scripted() { return g_scripted; }
void QueueAnswer(Button button) { g_answers.enqueue(button); }
void QueueFolder(const QString& folder) { g_folders.enqueue(folder); }
// Box and folder answers are counted together, so zero means that both queues are used up.
int PendingAnswers() { return static_cast<int>(g_answers.size() + g_folders.size()); }
QList<Shown> TakeShown() {
  QList<Shown> shown = g_shown;
  g_shown.clear();
  return shown;
}
void WhileShown(std::function<void()> look) { g_whileShown = std::move(look); }

}  // namespace modal
