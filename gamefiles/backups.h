#pragma once
// The backups of the list files a save replaces, kept in the program's data
// folder (never in the game folder) so that any save can be undone.
//
// Layout: <root>/<game folder's name>-<hash of its path>/<save>/<list file>,
// where each save is a folder named by its local time and what was saved
// ("2026-12-17 14-30-05 Miri_zeta", "2026-12-17 14-31-10 zeta all characters")
// holding the files exactly as they were before that save. A second save in
// the same second gets ".2", ".3", ... after the time.
#include <string>
#include <vector>

#include "gamefiles/listfile.h"

namespace gamefiles {

inline constexpr size_t kKeptSaves = 50;  // per list file

// The label of a save of every character of a server.
std::string ServerSaveLabel(const std::string& server);

class Backups {
 public:
  // `root`: platform::data::BackupRoot(); `gameDir`: the game folder.
  Backups(const std::string& root, const std::string& gameDir);

  // Where this game folder's saves are kept.
  const std::string& Folder() const { return folder_; }

  struct File {
    std::string name;   // the list file's name in the game folder
    std::string bytes;  // its content before the save
  };
  // Keeps the files as one save, `stamp` ("YYYY-MM-DD HH-MM-SS", local time)
  // and `label` naming it. Throws PlatformError naming the folder when they
  // cannot all be kept; nothing of this save is left behind then. Gives the
  // save's folder.
  std::string Keep(const std::string& stamp, const std::string& label, const std::vector<File>& files);

  struct Save {
    std::string folder;              // its full path
    std::string stamp;               // "YYYY-MM-DD HH-MM-SS"
    std::string label;
    std::vector<std::string> files;  // list file names, as in the game folder
  };
  // Every save, newest first.
  std::vector<Save> Saves() const;
  // The saves that hold the list file `name` (any letter case), newest first.
  std::vector<Save> SavesOfFile(const std::string& name) const;
  // The saves labelled `label` (any letter case), newest first.
  std::vector<Save> SavesLabelled(const std::string& label) const;
  // The lists a kept file held; empty lists when it cannot be read.
  ListNames ListsOf(const Save& save, const std::string& name) const;
  bool Read(const Save& save, const std::string& name, std::string& bytes) const;

  // Keeps the newest kKeptSaves saves of each of the list files `names`:
  // their copies in older saves go, and a save left empty goes too.
  void Prune(const std::vector<std::string>& names) const;

 private:
  std::string folder_;
};

}  // namespace gamefiles
