#pragma once
// What a save writes into the list files of one entry (a character, or every
// character of a server): the shown lists, or, where a file changed on disk
// since it was loaded, the user's changes applied to what the files hold now.
// A file that was emptied, cut off or removed says nothing about the names
// the user wants: it never removes a shown name.
#include <map>
#include <string>
#include <vector>

#include "gamefiles/listfile.h"
#include "platform/files.h"

namespace gamefiles {

// A list file as one whole read saw it; its bytes serve the merge, the backup
// and the new content alike.
struct ListFileState {
  std::string name;  // the bare file name, as the game folder lists it
  std::string path;  // where it is read and written
  platform::FileSnapshot file;
  ListNames lists;
  bool hasFriends = false;  // a [Friends] section is there
  bool hasIgnored = false;
  bool exists() const { return file.exists; }
};
ListFileState ListFileStateOf(std::string name, std::string path, platform::FileSnapshot file);
// Reads it at once (no waiting for a writer to finish: see listwrite.h).
ListFileState ReadListFileState(const std::string& gameDir, const std::string& name);

// What a list file held when its lists were last taken into the window (a
// load, or a save: what the written bytes read back).
struct LoadedFile {
  ListNames lists;
  bool existed = false;
  bool hadFriends = false;
  bool hadIgnored = false;
  bool operator==(const LoadedFile&) const = default;
};
LoadedFile LoadedFrom(const ListFileState& state);
// By file name.
using LoadedLists = std::map<std::string, LoadedFile>;

// How a file was damaged since it was loaded: it tells nothing of the names
// the user wants then.
enum class Damage {
  None,
  Vanished,     // it was there and is gone
  Emptied,      // it is there and holds nothing
  CutOff,       // it ends in the middle of a line
  SectionLost,  // a list section it had is gone
};
Damage DamageOf(const LoadedFile* loaded, const ListFileState& now);

// The lists a file contributes to a merge: what it holds now, but for a
// damaged file also every name it held when loaded, so that its damage
// removes nothing.
ListNames ListsForMerge(const LoadedFile* loaded, const ListFileState& now);

struct SavePlan {
  ListNames lists;                        // what every file receives
  std::vector<std::string> changedFiles;  // files that changed since loading
  std::vector<std::string> damagedFiles;  // files damaged since loading
  std::vector<std::string> vanishedFiles; // among them, those that are gone
  bool overLimit = false;                 // a merged list holds too many names
};

// The files' lists equal to what was loaded: the shown lists are written as
// they stand. Otherwise the user's changes are applied to the union of the
// files' current lists; a result that does not fit a list file is not to be
// written.
SavePlan PlanSave(const LoadedLists& loaded, const ListNames& shown,
                  const std::vector<ListFileState>& files);

// The names of the files whose lists differ from those loaded (a damaged
// file only by names it gained).
std::vector<std::string> ChangedFiles(const LoadedLists& loaded,
                                      const std::vector<ListFileState>& files);

}  // namespace gamefiles
