#pragma once
// A change to a name list, kept so that it can be taken back and made again:
// the names it took out and put in, each with its place. It holds only the
// names that changed, never a copy of the list, and it reproduces the list's
// order exactly (an edited name may stand out of order).
#include <string>
#include <vector>

#include "gamefiles/namelist.h"

namespace gamefiles {

class ListChange {
 public:
  struct Step {
    bool insert;  // the name put in at the index, else taken out from it
    int index;
    std::string name;
  };

  // The change that turns `before` into `after` (names compared exactly,
  // letter case included): every name that is gone or moved is taken out,
  // from the last, then every new or moved one put in at its place, from the
  // first. Names that keep their order among each other are not touched.
  static ListChange Between(const std::vector<std::string>& before,
                            const std::vector<std::string>& after);

  // A step made on the list, after those recorded before it.
  void Record(Step step) { steps_.push_back(std::move(step)); }

  bool Empty() const { return steps_.empty(); }
  const std::vector<Step>& Steps() const { return steps_; }
  // The steps that take the change back: the inverse of each, last first.
  std::vector<Step> Inverse() const;

 private:
  std::vector<Step> steps_;
};

// Where a step takes effect in `list`: at its own index while the list is as
// the step expects, else where the name stands (taking out) or at the index
// kept within the list (putting in); -1 when there is nothing to do (a name
// to take out that the list does not hold, one to put in that it holds).
// A list changed some other way is thus never broken by a step.
int StepIndex(const NameList& list, const ListChange::Step& step);

}  // namespace gamefiles
