#pragma once
// What a restore puts back: exactly the entry's own list files that a save
// kept, each read whole before any file is written.
#include <string>
#include <vector>

#include "gamefiles/backups.h"
#include "gamefiles/listfile.h"

namespace gamefiles {

struct KeptFile {
  std::string name;  // the list file's name in the game folder
  ListNames lists;   // of its whole lines
  // A save keeps what was on disk, also a file it found cut short or part-way
  // written: such a copy is not whole (see ListFileState).
  bool whole = true;
};

// What the save's copy of `name` held, for showing it; no names and not
// whole when it cannot be read.
KeptFile KeptCopyOf(const Backups& backups, const Backups::Save& save, const std::string& name);

// The copies in `save` of the files `entryFiles` (matched as the file system
// matches names), in the order of `entryFiles`; anything else the save folder
// holds is passed over. Throws PlatformError naming the copy when one cannot
// be read or holds no list section: nothing is to be written then.
std::vector<KeptFile> KeptListsOf(const Backups& backups, const Backups::Save& save,
                                  const std::vector<std::string>& entryFiles);

}  // namespace gamefiles
