#pragma once
// A step of the window's history of changes to the friends and ignored
// lists: what one command did to each list (gamefiles::ListChange), named
// by the kind of change ("Remove"), taken back and made again on the list
// controls.
#include <QUndoCommand>

#include <vector>

#include "gamefiles/listchange.h"

class NameListBox;

class ListsStep : public QUndoCommand {
 public:
  struct Part {
    NameListBox* list;
    gamefiles::ListChange change;
  };
  // The change is made on the lists already when the step is pushed.
  ListsStep(const QString& what, std::vector<Part> parts);

  void undo() override;
  void redo() override;

 private:
  std::vector<Part> parts_;
  bool made_ = true;
};

// Makes the steps on the list. `Changed` then selects what the user should
// see: the name put in last, else the name selected before, else the one
// that moved into the place of the last name taken out. `Kept` keeps the
// selected name selected if it stays, else selects none.
enum class StepSelection { Changed, Kept };
void MakeSteps(NameListBox* list, const std::vector<gamefiles::ListChange::Step>& steps,
               StepSelection selection = StepSelection::Changed);
