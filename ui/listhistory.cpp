/*
 * Takes back and makes again a command's changes to the name lists. A ListsStep hands each part's
 * inverse or forward steps to MakeSteps, which edits the list control and then settles its
 * selection.
 */
#include "ui/listhistory.h"

#include <string>
#include <utility>

#include "gamefiles/listrules.h"
#include "ui/namelistbox.h"

ListsStep::ListsStep(const QString& what, std::vector<Part> parts)
    : QUndoCommand(what), parts_(std::move(parts)) {}

void ListsStep::undo() {
  for (Part& part : parts_) MakeSteps(part.list, part.change.Inverse());
}

void ListsStep::redo() {
  // The push itself asks for the change made already.
  if (made_) {
    // Cleared once, so each later redo does make the steps.
    made_ = false;
    return;
  }
  for (Part& part : parts_) MakeSteps(part.list, part.change.Steps());
}

void MakeSteps(NameListBox* list, const std::vector<gamefiles::ListChange::Step>& steps,
               StepSelection selection) {
  // No steps leave the selection as it is.
  if (steps.empty()) return;
  // Remembered by name, since inserts and deletes shift the indexes.
  const int selected = list->ItemIndex();
  const std::string selectedName = selected >= 0 ? list->Item(selected) : std::string();
  std::string inserted;
  int removedAt = -1;
  for (const gamefiles::ListChange::Step& step : steps) {
    // Looked up afresh for each step, because the steps before it have changed the list; a
    // negative index skips the step.
    const int at = gamefiles::StepIndex(list->Names(), step);
    if (at < 0) continue;
    if (step.insert) {
      list->InsertAt(at, step.name);
      inserted = step.name;
    } else {
      list->Delete(at);
      removedAt = at;
    }
  }
  int select = -1;
  if (selection == StepSelection::Kept)
    select = selectedName.empty() ? -1 : list->IndexOf(selectedName);
  else if (!inserted.empty())
    select = list->IndexOf(inserted);
  else if (!selectedName.empty() && list->IndexOf(selectedName) >= 0)
    select = list->IndexOf(selectedName);
  else if (removedAt >= 0)
    select = gamefiles::SelectionAfterRemoval(removedAt, list->Count());
  list->SetItemIndex(select);
}
