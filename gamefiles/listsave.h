#pragma once
// What a save writes into the list files of one entry (a character, or every
// character of a server): the shown lists, or, where a file changed on disk
// since it was loaded, the user's changes applied to what the files hold now.
#include <map>
#include <string>
#include <vector>

#include "gamefiles/listfile.h"

namespace gamefiles {

// A list file as it is on disk now.
struct ListFileState {
  std::string name;   // the bare file name, as the game folder lists it
  std::string path;   // where it is read and written
  bool exists = false;
  std::string bytes;  // its content, kept for the backup
  ListNames lists;
};
ListFileState ReadListFileState(const std::string& gameDir, const std::string& name);

// The lists each file held when the entry was loaded, by file name.
using LoadedLists = std::map<std::string, ListNames>;

struct SavePlan {
  ListNames lists;                        // what every file receives
  std::vector<std::string> changedFiles;  // files that changed since loading
  bool overLimit = false;                 // a merged list holds too many names
};

// The files' lists equal to what was loaded: the shown lists are written as
// they stand. Otherwise the user's changes are applied to the union of the
// files' current lists; a result that does not fit a list file is not to be
// written.
SavePlan PlanSave(const LoadedLists& loaded, const ListNames& shown,
                  const std::vector<ListFileState>& files);

// The names of the files whose lists differ from those loaded.
std::vector<std::string> ChangedFiles(const LoadedLists& loaded,
                                      const std::vector<ListFileState>& files);

}  // namespace gamefiles
