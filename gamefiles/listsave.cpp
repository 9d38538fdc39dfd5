/*
 * Judges how complete each list file on disk is and plans what a save should write. A file is read
 * into a ListFileState, checked against its last whole read, and compared with what was loaded
 * from it. DamageOf and ListsForMerge keep names lost to a partial write from passing for
 * deliberate removals, and PlanSave merges the user's edits with the files' real changes.
 * NoteWholeRead must run after a read for later reads to be measured against it.
 */
#include "gamefiles/listsave.h"

#include <string_view>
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

ListFileState ListFileStateOf(std::string name, std::string path, platform::FileSnapshot file,
                              const WholeRead* last) {
  ListFileState state;
  state.name = std::move(name);
  state.path = std::move(path);
  state.file = std::move(file);
  if (state.readable()) {
    // A file cut off in the middle of a line: that line is not whole, and a
    // name cut short there is nobody's.
    const std::string& bytes = state.file.bytes;
    // This view points into state.file.bytes, so the file has to be moved into `state` before it
    // is taken. A text ending in "Friend3=Bo" with no line end loses that line, and the size
    // comparison below then makes the read not whole.
    const std::string_view whole = WholeLines(bytes);
    state.lists = NamesOfSlots(ParseListFile(std::string(whole), &state.shape));
    // The game ends every line it writes, the last one too.
    state.whole = whole.size() == bytes.size() && !bytes.empty() &&
                  HoldsWhatWasThere(state.shape, last ? &last->shape : nullptr);
  }
  return state;
}

ListFileState ReadListFileState(const std::string& gameDir, const std::string& name,
                                const WholeRead* last) {
  std::string path = platform::FindFile(gameDir, name);
  platform::FileSnapshot file = platform::ReadFileSnapshot(path);
  return ListFileStateOf(name, std::move(path), std::move(file), last);
}

void NoteWholeRead(WholeReads& reads, const ListFileState& state) {
  // A partial read leaves the earlier record in place, so the last good bytes and shape stay at
  // hand.
  if (state.whole) reads[state.name] = {state.file.bytes, state.shape};
}

std::string ContentToWriteInto(const ListFileState& state, const WholeRead* last) {
  // Writing into a partial text would lose the sections it lacks, so the last whole bytes serve as
  // the base when there are any.
  if (state.whole || !last) return state.file.bytes;
  return last->bytes;
}

LoadedFile LoadedFrom(const ListFileState& state) {
  LoadedFile loaded{state.lists, state.exists(), state.shape.hasFriends, state.shape.hasIgnored};
  // A missing file is not unreadable; the two are told apart here because both give no names.
  loaded.unreadable = state.exists() && !state.readable();
  return loaded;
}

Damage DamageOf(const LoadedFile* loaded, const ListFileState& now) {
  if (!now.exists()) return loaded && loaded->existed ? Damage::Vanished : Damage::None;
  // Unreadable: nothing is known of it (the caller reports why).
  if (!now.readable()) return Damage::None;
  // A list section it had when loaded is gone, whatever reads came between.
  const bool sectionLost = loaded && ((loaded->hadFriends && !now.shape.hasFriends) ||
                                      (loaded->hadIgnored && !now.shape.hasIgnored));
  // A read made with no earlier one to compare against can count as whole while lacking [Ignored]
  // altogether. What was loaded still shows that the section has gone.
  if (now.whole && !sectionLost) return Damage::None;
  const std::string& bytes = now.file.bytes;
  // Must precede the next test, since back() needs at least one byte.
  if (bytes.empty()) return Damage::Emptied;
  if (bytes.back() != '\n') return Damage::CutOff;
  return Damage::Incomplete;
}

ListNames ListsForMerge(const LoadedFile* loaded, const ListFileState& now) {
  // A file that cannot be read says nothing: it changed nothing.
  if (now.exists() && !now.readable()) return loaded ? loaded->lists : ListNames{};
  // With nothing loaded there is nothing to restore, so even a damaged file's names are taken as
  // they are.
  if (DamageOf(loaded, now) == Damage::None || !loaded) return now.lists;
  // The names loaded, in their order, and after them any the file gained.
  const auto keep = [](std::vector<std::string> names, const std::vector<std::string>& more) {
    // `seen` serves for lookup alone. Returning `names` keeps the loaded order, which ChangedFiles
    // relies on: loaded Ann, Bob, Cy and a cut file holding Ann give Ann, Bob, Cy again, which
    // compares as unchanged.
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
    // The comparison is exact in order and spelling. A file that was not loaded counts as changed
    // once it holds a name.
    if (ListsForMerge(base, file) != (base ? base->lists : ListNames{}))
      changed.push_back(file.name);
  }
  return changed;
}

SavePlan PlanSave(const LoadedLists& loaded, const ListNames& shown,
                  const std::vector<ListFileState>& files) {
  SavePlan plan;
  for (const ListFileState& file : files) {
    // Damage is noted apart from change: a file that lost half its names is damaged but not
    // changed, while one that also gained a name is both.
    const Damage damage = DamageOf(Find(loaded, file.name), file);
    if (damage != Damage::None) plan.damagedFiles.push_back(file.name);
    if (damage == Damage::Vanished) plan.vanishedFiles.push_back(file.name);
  }
  plan.changedFiles = ChangedFiles(loaded, files);
  // With no change on disk the user's lists are taken as shown, without being sorted or merged
  // again.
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
  // Both unions cover the same files, so a name counts as gone from disk when no file holds it. If
  // Bob was loaded from two files and one drops him, he stays unless the user removed him.
  plan.lists = MergeLists(UnionOfLists(before), shown, UnionOfLists(now));
  plan.overLimit = !FitsListFile(static_cast<int>(plan.lists.friends.size())) ||
                   !FitsListFile(static_cast<int>(plan.lists.ignored.size()));
  return plan;
}

}  // namespace gamefiles
