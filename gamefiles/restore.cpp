#include "gamefiles/restore.h"

#include "gamefiles/filenames.h"
#include "platform/datafiles.h"
#include "platform/error.h"
#include "platform/files.h"

namespace gamefiles {

std::vector<KeptFile> KeptListsOf(const Backups& backups, const Backups::Save& save,
                                  const std::vector<std::string>& entryFiles) {
  std::vector<KeptFile> kept;
  for (const std::string& name : entryFiles) {
    if (!IsListFileName(name)) continue;
    for (const std::string& file : save.files) {
      if (!platform::SameFileName(file, name)) continue;
      const std::string copy = platform::data::Utf8ToGameName(
          save.folder + platform::data::Separator() + platform::data::GameNameToUtf8(file));
      std::string bytes;
      if (!backups.Read(save, file, bytes))
        throw platform::PlatformError("Unable to read the kept lists in " + copy);
      const auto slots = ListSlotsOfText(bytes);
      if (!slots) throw platform::PlatformError(copy + " holds no Friends or Ignored list");
      kept.push_back({name, NamesOfSlots(*slots)});
      break;
    }
  }
  return kept;
}

}  // namespace gamefiles
