#pragma once
// The backups of the list files a save replaces, kept in the program's data
// folder (never in the game folder) so that any save can be undone.
//
// Layout: <root>/<game folder's name>-<hash of its resolved path>/<save>/<list file>,
// where each save is a folder holding the files exactly as they were before
// that save, named by its time in UTC, a sequence number and what was saved:
// "2026-12-17 14-30-05Z.000007 Miri_zeta", "2026-12-17 14-31-10Z.000008 zeta
// all characters". The sequence is one more than the highest already there,
// so it orders the saves whatever the clock does (it may go back); the time
// is only shown. Anything else in the folder (files, folders named otherwise
// or numbered past what the program reaches, folders that cannot be read or
// hold no copy) is no save: passed over, never removed. Folders named the earlier way, by local time with ".2",
// ".3", ... for a second save in the same second ("2026-12-17 14-30-05.2
// Miri_zeta"), are still read: they are older than every numbered save.
#include <cstdint>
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
  // The saves go in a folder keyed by the game folder as the system resolves
  // it (platform::ResolvedFolder), so every spelling of one game folder
  // shares them; those kept under the key of the spelling itself, as
  // earlier versions did, are read too.
  Backups(const std::string& root, const std::string& gameDir);

  // Where this game folder's saves are kept.
  const std::string& Folder() const { return folder_; }

  struct File {
    std::string name;   // the list file's name in the game folder
    std::string bytes;  // its content before the save
  };
  // Keeps the files as one save made at `utcSeconds` (seconds since 1970,
  // UTC), `label` naming it. Throws PlatformError when they cannot all be
  // kept ("Unable to keep a copy of the lists in <folder>: <the system's
  // reason>"); nothing of this save is left behind then. Gives the save's
  // folder.
  std::string Keep(std::int64_t utcSeconds, const std::string& label,
                   const std::vector<File>& files);
  // Writes these copies into the existing save `folder`, replacing those of
  // the same names: a save that starts over keeps the first copies of the
  // files it already replaced and renews the others (`files` holds only
  // those). Throws like Keep; then every copy named in `files` is gone from
  // the save, written or not, and the other copies (those of the files
  // already replaced) stay untouched. The folder goes only when no copy at
  // all is left in it. A save that is gone is not made again.
  void Rekeep(const std::string& folder, const std::vector<File>& files);
  // Removes the save `folder` with its copies, so a save that replaced no
  // file leaves no restore point. Nothing happens when it is gone already.
  void Discard(const std::string& folder);

  struct Save {
    std::string folder;              // its full path
    std::string stamp;               // "YYYY-MM-DD HH-MM-SS", in UTC when `utc`
    std::string label;
    std::vector<std::string> files;  // list file names, as in the game folder
    bool utc = false;                // false: named the earlier way, local time
    std::uint64_t sequence = 0;      // its place in the order; 0 when not `utc`
  };
  // Every save, newest first.
  std::vector<Save> Saves() const;
  // The saves that hold the list file `name` (as platform::SameFileName
  // matches it), newest first.
  std::vector<Save> SavesOfFile(const std::string& name) const;
  // The saves labelled `label` (any letter case), newest first.
  std::vector<Save> SavesLabelled(const std::string& label) const;
  // False when the save holds no copy of `name` or it cannot be read.
  bool Read(const Save& save, const std::string& name, std::string& bytes) const;

  // Keeps the newest kKeptSaves saves of each of the list files `names`:
  // their copies in older saves go, and a save left empty goes too. The save
  // `keepFolder` (the one just made, as Keep gave it) stays whatever its place.
  void Prune(const std::vector<std::string>& names, const std::string& keepFolder) const;

 private:
  std::string folder_;
  std::string earlier_;  // the folder of the key of earlier versions, when another
};

}  // namespace gamefiles
