/*
 * Reads the list files that a save kept back into name lists. Both functions parse a copy through
 * KeptFrom but differ on failure: KeptCopyOf answers an unreadable copy with an empty result that
 * is not whole, while KeptListsOf throws, so its caller gets the full set of copies found or
 * nothing.
 */
#include "gamefiles/restore.h"

#include "gamefiles/filenames.h"
#include "gamefiles/listsave.h"
#include "platform/datafiles.h"
#include "platform/error.h"
#include "platform/files.h"

namespace gamefiles {

namespace {

// What a kept copy's bytes hold, read as a list file is.
KeptFile KeptFrom(const std::string& name, std::string bytes) {
  platform::FileSnapshot file;
  file.exists = true;
  file.bytes = std::move(bytes);
  const ListFileState state = ListFileStateOf(name, name, std::move(file));
  return {name, state.lists, state.whole};
}

}  // namespace

KeptFile KeptCopyOf(const Backups& backups, const Backups::Save& save, const std::string& name) {
  std::string bytes;
  if (!backups.Read(save, name, bytes)) return {name, {}, false};
  return KeptFrom(name, std::move(bytes));
}

std::vector<KeptFile> KeptListsOf(const Backups& backups, const Backups::Save& save,
                                  const std::vector<std::string>& entryFiles) {
  std::vector<KeptFile> kept;
  for (const std::string& name : entryFiles) {
    if (!IsListFileName(name)) continue;
    // A list file that the save lacks adds nothing, so the result can be shorter than entryFiles.
    for (const std::string& file : save.files) {
      if (!platform::SameFileName(file, name)) continue;
      const std::string copy = save.folder + platform::data::Separator() + file;
      std::string bytes;
      if (!backups.Read(save, file, bytes))
        throw platform::PlatformError("Unable to read the kept lists in " + copy);
      // Tested before KeptFrom, which takes the bytes away.
      if (!ListSlotsOfText(bytes))
        throw platform::PlatformError(copy + " holds no Friends or Ignored list");
      kept.push_back(KeptFrom(name, std::move(bytes)));
      break;
    }
  }
  return kept;
}

}  // namespace gamefiles
