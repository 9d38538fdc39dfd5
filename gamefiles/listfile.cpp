#include "gamefiles/listfile.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "gamefiles/namelist.h"
#include "platform/asciicase.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/profile.h"

namespace gamefiles {

namespace {

// The game writes "*NULL*" into unused slots; any other spelling, even in
// another letter case, is somebody's name.
std::string NameOfSlot(const std::string& value) {
  if (value.empty() || value == kEmptySlot) return {};
  // A value that holds a line break or NUL cannot be written back as one
  // line, so it is not taken as a name.
  if (!IsAcceptableName(value)) return {};
  return value;
}

// The slot a key stands for: the prefix in any letter case, then the slot's
// number as it is written ("Friend7", never "Friend07"); -1 for other keys.
int SlotOfKey(std::string_view key, std::string_view prefix) {
  if (key.size() <= prefix.size() ||
      !platform::ascii::EqualIgnoringCase(key.substr(0, prefix.size()), prefix))
    return -1;
  const std::string_view digits = key.substr(prefix.size());
  int slot = 0;
  for (char c : digits) {
    if (c < '0' || c > '9' || slot >= MaxListEntries) return -1;
    slot = slot * 10 + (c - '0');
  }
  if (slot >= MaxListEntries || std::to_string(slot) != digits) return -1;
  return slot;
}

}  // namespace

std::vector<ListSlot> ReadListFile(const std::string& path) {
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) return std::vector<ListSlot>(MaxListEntries);
  return ParseListFile(std::move(bytes));
}

ListNames NamesOfSlots(const std::vector<ListSlot>& slots) {
  ListNames names;
  for (const ListSlot& slot : slots) {
    if (!slot.friendName.empty()) names.friends.push_back(slot.friendName);
    if (!slot.ignoredName.empty()) names.ignored.push_back(slot.ignoredName);
  }
  return names;
}

std::vector<ListSlot> ParseListFile(std::string bytes) {
  return ParseListFile(std::move(bytes), nullptr);
}

std::vector<ListSlot> ParseListFile(std::string bytes, FileShape* shape) {
  std::vector<ListSlot> slots(MaxListEntries);
  const platform::ProfileText text(std::move(bytes));
  // One pass over each list section gives its names and, asked, its slots.
  for (const auto& entry : text.Entries("Friends")) {
    if (const int i = SlotOfKey(entry.key, "Friend"); i >= 0) {
      slots[i].friendName = NameOfSlot(entry.value);
      if (shape) shape->friendSlots.set(i);
    }
  }
  for (const auto& entry : text.Entries("Ignored")) {
    if (const int i = SlotOfKey(entry.key, "Ignored"); i >= 0) {
      slots[i].ignoredName = NameOfSlot(entry.value);
      if (shape) shape->ignoredSlots.set(i);
    }
  }
  if (shape) {
    for (std::string name : text.Sections()) {
      for (char& c : name) c = platform::ascii::Fold(c);
      if (name == "friends") shape->hasFriends = true;
      if (name == "ignored") shape->hasIgnored = true;
      if (std::find(shape->sections.begin(), shape->sections.end(), name) == shape->sections.end())
        shape->sections.push_back(std::move(name));
    }
  }
  return slots;
}

std::string_view WholeLines(std::string_view bytes) {
  const size_t lastEnd = bytes.find_last_of('\n');
  return bytes.substr(0, lastEnd == std::string_view::npos ? 0 : lastEnd + 1);
}

FileShape ShapeOfListFile(std::string_view bytes) {
  FileShape shape;
  ParseListFile(std::string(WholeLines(bytes)), &shape);
  return shape;
}

bool HoldsWhatWasThere(const FileShape& now, const FileShape* last) {
  if (!last)
    return (!now.hasFriends || now.friendSlots.all()) && (!now.hasIgnored || now.ignoredSlots.all());
  for (const std::string& section : last->sections)
    if (std::find(now.sections.begin(), now.sections.end(), section) == now.sections.end())
      return false;
  return (last->friendSlots & ~now.friendSlots).none() &&
         (last->ignoredSlots & ~now.ignoredSlots).none();
}

std::optional<std::vector<ListSlot>> ListSlotsOfText(std::string_view bytes) {
  std::string copy(bytes);
  const platform::ProfileText text{copy};
  if (!text.HasSection("Friends") && !text.HasSection("Ignored")) return std::nullopt;
  return ParseListFile(std::move(copy));
}

std::string ListFileText(std::string bytes, const std::vector<std::string>& friends,
                         const std::vector<std::string>& ignored) {
  platform::ProfileText text(std::move(bytes));
  const auto slot = [](const std::vector<std::string>& names, size_t i) {
    return i < names.size() ? std::string_view(names[i]) : std::string_view(kEmptySlot);
  };
  // Alternating keys: a file that held neither section gets [Friends] first,
  // each section's keys in index order, as the game itself lays it out.
  for (size_t i = 0; i < MaxListEntries; ++i) {
    const std::string index = std::to_string(i);
    text.Set("Friends", "Friend" + index, slot(friends, i));
    text.Set("Ignored", "Ignored" + index, slot(ignored, i));
  }
  return text.Bytes();
}

void WriteListFile(const std::string& path,
                   const std::vector<std::string>& friends,
                   const std::vector<std::string>& ignored) {
  const platform::FileSnapshot file = platform::ReadFileSnapshot(path);
  // A file that is there but cannot be read cannot keep its other lines.
  const platform::ReplaceOutcome outcome =
      file.error.empty()
          ? platform::ReplaceFileContentOutcome(path, ListFileText(file.bytes, friends, ignored))
          : platform::ReplaceOutcome::Unchanged;
  if (outcome == platform::ReplaceOutcome::Damaged)
    throw platform::DamagedFileError("Unable to write to " + path, path);
  if (outcome != platform::ReplaceOutcome::Replaced)
    throw platform::PlatformError("Unable to write to " + path);
}

}  // namespace gamefiles
