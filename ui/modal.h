#pragma once
// Every modal question and message of the program goes through here: message
// boxes, confirmations, the standard error box and the folder chooser. Tests
// queue answers first in, first out, and read back what the user was shown.
#include <QFlags>
#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace modal {

enum Button { Ok = 0x1, Yes = 0x2, No = 0x4, Cancel = 0x8 };
Q_DECLARE_FLAGS(Buttons, Button)
enum class Icon { Error, Warning, Question, Information };

struct Shown {
  QString caption;
  QString text;
  Icon icon;
  Buttons buttons;
  bool busyCursor = false;  // shown while the screen cursor said busy
};

// Shows a modal box and gives the button pressed. Closing the box by its
// frame or Esc gives Cancel when offered, else No, else Ok.
Button Show(QWidget* parent, const QString& caption, const QString& text,
            Icon icon, Buttons buttons);

// The box for errors that end a handler: the message, then "." when its last
// character sorts after "."; captioned with the application title.
void ShowStandardError(const QString& message);

// A modal directory chooser with the title as its prompt; empty on Cancel.
QString ChooseFolder(QWidget* parent, const QString& title);

// Installs this module as the presenter of the shared message routines and
// as the folder dialog's chooser. Called once at start.
void Install();

// ---- test seam ----
// While scripted, boxes are not shown: each takes the next queued answer
// (none queued: the answer of closing the box) and is recorded.
void SetScripted(bool scripted);
bool Scripted();
void QueueAnswer(Button button);
void QueueFolder(const QString& folder);  // empty: Cancel
int PendingAnswers();
QList<Shown> TakeShown();
// Runs `look` when the next box or chooser is shown, while it is open (before
// it takes its answer), so a test can see what the windows show meanwhile.
void WhileShown(std::function<void()> look);

}  // namespace modal

Q_DECLARE_OPERATORS_FOR_FLAGS(modal::Buttons)
