#include "gamefiles/listsave.h"

#include <utility>

#include "gamefiles/listmerge.h"
#include "gamefiles/namelist.h"
#include "platform/profile.h"

namespace gamefiles {
namespace {

const LoadedFile* Find(const LoadedLists& loaded, const std::string& name) {
  const auto it = loaded.find(name);
  return it == loaded.end() ? nullptr : &it->second;
}

}  // namespace

ListFileState ListFileStateOf(std::string name, std::string path, platform::FileSnapshot file) {
  ListFileState state;
  state.name = std::move(name);
  state.path = std::move(path);
  state.file = std::move(file);
  if (state.file.exists && state.file.error.empty()) {
    // A file cut off in the middle of a line: that line is not whole, and a
    // name cut short there is nobody's.
    const std::string& bytes = state.file.bytes;
    std::string whole = bytes.substr(0, bytes.empty() || bytes.back() == '\n'
                                            ? bytes.size()
                                            : bytes.find_last_of('\n') + 1);
    const platform::ProfileText text(whole);
    state.hasFriends = text.HasSection("Friends");
    state.hasIgnored = text.HasSection("Ignored");
    state.lists = NamesOfSlots(ParseListFile(std::move(whole)));
  }
  return state;
}

ListFileState ReadListFileState(const std::string& gameDir, const std::string& name) {
  std::string path = platform::FindFile(gameDir, name);
  platform::FileSnapshot file = platform::ReadFileSnapshot(path);
  return ListFileStateOf(name, std::move(path), std::move(file));
}

LoadedFile LoadedFrom(const ListFileState& state) {
  return {state.lists, state.exists(), state.hasFriends, state.hasIgnored};
}

Damage DamageOf(const LoadedFile* loaded, const ListFileState& now) {
  if (!now.exists()) return loaded && loaded->existed ? Damage::Vanished : Damage::None;
  const std::string& bytes = now.file.bytes;
  if (bytes.empty()) return Damage::Emptied;
  // The game ends every line it writes, the last one too.
  if (bytes.back() != '\n') return Damage::CutOff;
  if (loaded && ((loaded->hadFriends && !now.hasFriends) ||
                 (loaded->hadIgnored && !now.hasIgnored)))
    return Damage::SectionLost;
  return Damage::None;
}

ListNames ListsForMerge(const LoadedFile* loaded, const ListFileState& now) {
  if (DamageOf(loaded, now) == Damage::None || !loaded) return now.lists;
  // The names loaded, in their order, and after them any the file gained.
  const auto keep = [](std::vector<std::string> names, const std::vector<std::string>& more) {
    NameList seen;
    seen.AddMany(names);
    for (const std::string& name : more)
      if (!seen.Contains(name)) names.push_back(name);
    return names;
  };
  return {keep(loaded->lists.friends, now.lists.friends),
          keep(loaded->lists.ignored, now.lists.ignored)};
}

std::vector<std::string> ChangedFiles(const LoadedLists& loaded,
                                      const std::vector<ListFileState>& files) {
  std::vector<std::string> changed;
  for (const ListFileState& file : files) {
    const LoadedFile* base = Find(loaded, file.name);
    if (ListsForMerge(base, file) != (base ? base->lists : ListNames{}))
      changed.push_back(file.name);
  }
  return changed;
}

SavePlan PlanSave(const LoadedLists& loaded, const ListNames& shown,
                  const std::vector<ListFileState>& files) {
  SavePlan plan;
  for (const ListFileState& file : files) {
    const Damage damage = DamageOf(Find(loaded, file.name), file);
    if (damage != Damage::None) plan.damagedFiles.push_back(file.name);
    if (damage == Damage::Vanished) plan.vanishedFiles.push_back(file.name);
  }
  plan.changedFiles = ChangedFiles(loaded, files);
  if (plan.changedFiles.empty()) {
    plan.lists = shown;
    return plan;
  }
  std::vector<ListNames> before, now;
  for (const ListFileState& file : files) {
    const LoadedFile* base = Find(loaded, file.name);
    before.push_back(base ? base->lists : ListNames{});
    now.push_back(ListsForMerge(base, file));
  }
  plan.lists = MergeLists(UnionOfLists(before), shown, UnionOfLists(now));
  plan.overLimit = !FitsListFile(static_cast<int>(plan.lists.friends.size())) ||
                   !FitsListFile(static_cast<int>(plan.lists.ignored.size()));
  return plan;
}

}  // namespace gamefiles
