/*
 * Combines name lists by three-way merge and by union, leaning on NameList for order, case-blind
 * comparison and dropping repeats. MergeNames gathers the user's additions and then the surviving
 * current names in one vector, and the final AddMany settles which spelling stays. MergeLists and
 * UnionOfLists do this for friends and ignored names separately.
 */
#include "gamefiles/listmerge.h"

#include "gamefiles/namelist.h"

namespace gamefiles {
namespace {

NameList ListOf(const std::vector<std::string>& names) {
  NameList list;
  list.AddMany(names);
  return list;
}

}  // namespace

std::vector<std::string> MergeNames(const std::vector<std::string>& base,
                                    const std::vector<std::string>& shown,
                                    const std::vector<std::string>& current) {
  const NameList before = ListOf(base);
  const NameList after = ListOf(shown);
  std::vector<std::string> merged;
  merged.reserve(current.size() + shown.size());
  // The user's own spelling comes first, so it wins over the file's.
  for (int i = 0; i < after.Count(); ++i) {
    const std::string& name = after.At(i);
    const int was = before.IndexOf(name);
    // IndexOf ignores letter case, so the exact comparison is what catches a re-spelling.
    if (was < 0 || before.At(was) != name) merged.push_back(name);  // added or re-spelt
  }
  for (const std::string& name : current) {
    // With base Bob, Cy, shown bob, Di and current Bob, Cy, Ed, the first loop gives bob, Di; this
    // one skips Cy and adds Bob, Ed. The result holds bob, Di and Ed.
    if (before.Contains(name) && !after.Contains(name)) continue;  // removed by the user
    merged.push_back(name);
  }
  NameList result;
  result.AddMany(std::move(merged));
  return result.Names();
}

ListNames MergeLists(const ListNames& base, const ListNames& shown, const ListNames& current) {
  return {MergeNames(base.friends, shown.friends, current.friends),
          MergeNames(base.ignored, shown.ignored, current.ignored)};
}

ListNames UnionOfLists(const std::vector<ListNames>& files) {
  std::vector<std::string> friends, ignored;
  for (const ListNames& file : files) {
    friends.insert(friends.end(), file.friends.begin(), file.friends.end());
    ignored.insert(ignored.end(), file.ignored.begin(), file.ignored.end());
  }
  return {ListOf(friends).Names(), ListOf(ignored).Names()};
}

}  // namespace gamefiles
