#include "gamefiles/listsave.h"

#include "gamefiles/listmerge.h"
#include "platform/files.h"

namespace gamefiles {

ListFileState ReadListFileState(const std::string& gameDir, const std::string& name) {
  ListFileState state;
  state.name = name;
  state.path = platform::FindFile(gameDir, name);
  state.exists = platform::ReadWholeFile(state.path, state.bytes);
  state.lists = state.exists ? NamesOfSlots(ParseListFile(state.bytes)) : ListNames{};
  return state;
}

std::vector<std::string> ChangedFiles(const LoadedLists& loaded,
                                      const std::vector<ListFileState>& files) {
  std::vector<std::string> changed;
  for (const ListFileState& file : files) {
    const auto it = loaded.find(file.name);
    const ListNames none;
    if (file.lists != (it == loaded.end() ? none : it->second)) changed.push_back(file.name);
  }
  return changed;
}

SavePlan PlanSave(const LoadedLists& loaded, const ListNames& shown,
                  const std::vector<ListFileState>& files) {
  SavePlan plan;
  plan.changedFiles = ChangedFiles(loaded, files);
  if (plan.changedFiles.empty()) {
    plan.lists = shown;
    return plan;
  }
  std::vector<ListNames> before, now;
  for (const ListFileState& file : files) {
    const auto it = loaded.find(file.name);
    before.push_back(it == loaded.end() ? ListNames{} : it->second);
    now.push_back(file.lists);
  }
  plan.lists = MergeLists(UnionOfLists(before), shown, UnionOfLists(now));
  plan.overLimit = !FitsListFile(static_cast<int>(plan.lists.friends.size())) ||
                   !FitsListFile(static_cast<int>(plan.lists.ignored.size()));
  return plan;
}

}  // namespace gamefiles
