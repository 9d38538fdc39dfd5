#include "gamefiles/listfile.h"

#include <optional>
#include <string>
#include <utility>

#include "gamefiles/namelist.h"
#include "platform/files.h"
#include "platform/profile.h"

namespace gamefiles {

namespace {

// The game writes "*NULL*" into unused slots; any other spelling, even in
// another letter case, is somebody's name.
std::string NameOfSlot(const std::optional<std::string>& value) {
  if (!value || value->empty() || *value == kEmptySlot) return {};
  // A value that holds a line break or NUL cannot be written back as one
  // line, so it is not taken as a name.
  if (!IsAcceptableName(*value)) return {};
  return *value;
}

}  // namespace

std::vector<ListSlot> ReadListFile(const std::string& path) {
  std::vector<ListSlot> slots(MaxListEntries);
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) return slots;

  const platform::ProfileText text(std::move(bytes));
  for (int i = 0; i < MaxListEntries; ++i) {
    const std::string index = std::to_string(i);
    slots[i].friendName = NameOfSlot(text.Value("Friends", "Friend" + index));
    slots[i].ignoredName =
        NameOfSlot(text.Value("Ignored", "Ignored" + index));
  }
  return slots;
}

void WriteListFile(const std::string& path,
                   const std::vector<std::string>& friends,
                   const std::vector<std::string>& ignored) {
  platform::ProfileEdit edit(path);
  const auto slot = [](const std::vector<std::string>& names, size_t i) {
    return i < names.size() ? std::string_view(names[i])
                            : std::string_view(kEmptySlot);
  };
  // Alternating keys: a file that held neither section gets [Friends] first,
  // each section's keys in index order, as the game itself lays it out.
  for (size_t i = 0; i < MaxListEntries; ++i) {
    const std::string index = std::to_string(i);
    edit.WriteString("Friends", "Friend" + index, slot(friends, i));
    edit.WriteString("Ignored", "Ignored" + index, slot(ignored, i));
  }
  edit.Commit();
}

}  // namespace gamefiles
