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

// The last whole read of a list file: what a later read must still hold to
// be whole, and what a damaged file's lists are written back into, so the
// game's other sections and keys survive the damage.
struct WholeRead {
  std::string bytes;
  FileShape shape;
};
// By file name.
using WholeReads = std::map<std::string, WholeRead>;

// A list file as one read saw it; its bytes serve the merge, the backup
// and the new content alike.
struct ListFileState {
  std::string name;  // the bare file name, as the game folder lists it
  std::string path;  // where it is read and written
  platform::FileSnapshot file;
  ListNames lists;  // of its whole lines: a name cut short is nobody's
  // Whole: read, ending with a line end, and holding every section and list
  // slot of its last whole read (with none: every slot of each list section
  // there). A file that is not whole is being written, or was left cut.
  bool whole = false;
  FileShape shape;  // of its whole lines
  bool exists() const { return file.exists; }
  bool readable() const { return file.exists && file.error.empty(); }
};
// `last`: the file's last whole read, if any.
ListFileState ListFileStateOf(std::string name, std::string path, platform::FileSnapshot file,
                              const WholeRead* last = nullptr);
// Reads it at once (no waiting for a writer to finish: see listwrite.h).
ListFileState ReadListFileState(const std::string& gameDir, const std::string& name,
                                const WholeRead* last = nullptr);
// Keeps the read as the file's last whole one when it is whole.
void NoteWholeRead(WholeReads& reads, const ListFileState& state);
// Where a save writes a file's lists into: the file as read when it is whole
// (or never read whole: a cut last line then is no name, but keeps its bytes
// unless a list slot takes its place); else, cut, emptied or gone, its last
// whole read, so the game's other sections and settings survive.
std::string ContentToWriteInto(const ListFileState& state, const WholeRead* last);

// What a list file held when its lists were last taken into the window (a
// load, or a save: what the written bytes read back).
struct LoadedFile {
  ListNames lists;
  bool existed = false;
  bool hadFriends = false;
  bool hadIgnored = false;
  bool unreadable = false;  // it was there but could not be read: no names taken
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
  Incomplete,   // a section or list slot of its last whole read is gone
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
