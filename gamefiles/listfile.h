#pragma once
// The character list file {name}_{server}.ini: sections [Friends] and
// [Ignored], keys Friend0..Friend99 and Ignored0..Ignored99, "*NULL*" in an
// empty slot. Other sections and lines are never touched.
#include <bitset>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gamefiles {

inline constexpr int MaxListEntries = 100;
inline constexpr const char* kEmptySlot = "*NULL*";

// Whether a list of `count` names fits the file's slots. A list that does not
// fit cannot be saved; where one more name would not fit (count + 1), none is
// added.
constexpr bool FitsListFile(int count) { return count <= MaxListEntries; }

// The names of one slot index; empty where the slot holds no name.
struct ListSlot {
  std::string friendName;
  std::string ignoredName;
};

// The 100 slots of a list file, read once. A missing or unreadable file gives
// 100 empty slots. Values holding a line break or NUL count as no name.
std::vector<ListSlot> ReadListFile(const std::string& path);
// The same from a list file's bytes (a backup kept elsewhere).
std::vector<ListSlot> ParseListFile(std::string bytes);

// A file's two lists: the names of its slots in slot order.
struct ListNames {
  std::vector<std::string> friends;
  std::vector<std::string> ignored;
  bool operator==(const ListNames&) const = default;
};
ListNames NamesOfSlots(const std::vector<ListSlot>& slots);

// The slots of a text that has a [Friends] or an [Ignored] section, as
// ReadListFile reads them; nothing for a text with neither.
std::optional<std::vector<ListSlot>> ListSlotsOfText(std::string_view bytes);

// What a list file holds beyond its names, to tell a later read of it that
// lacks part of what was there: the game always writes every slot of both
// lists, so a read without some of them, or without a section, caught the
// file part-way through a write (or a write that stopped part-way).
struct FileShape {
  std::vector<std::string> sections;  // every section, in ASCII lower case
  std::bitset<MaxListEntries> friendSlots, ignoredSlots;  // slot keys there
  bool hasFriends = false, hasIgnored = false;
  bool operator==(const FileShape&) const = default;
};
// Of the whole lines of `bytes` (a last line without its line end is left
// out).
FileShape ShapeOfListFile(std::string_view bytes);
// ParseListFile, also giving what the text holds beyond its names.
std::vector<ListSlot> ParseListFile(std::string bytes, FileShape* shape);
// Whether a read of shape `now` holds every section and list slot of `last`
// (the file's last whole read); with no last read, whether each list section
// there holds all its slots.
bool HoldsWhatWasThere(const FileShape& now, const FileShape* last);
// The whole lines of `bytes`: up to and with its last line end.
std::string_view WholeLines(std::string_view bytes);

// The bytes of a list file that held `bytes`, with both lists written in:
// Friend0, Ignored0, Friend1, ... Ignored99 (names packed from slot 0, the
// placeholder after them; names past the 100th are not written). Every other
// line keeps its bytes.
std::string ListFileText(std::string bytes, const std::vector<std::string>& friends,
                         const std::vector<std::string>& ignored);

// Writes Friend0, Ignored0, Friend1, ... Ignored99 (names packed from slot 0,
// the placeholder after them; names past the 100th are not written) in one
// safe replacement of the file. Throws PlatformError("Unable to write to " +
// path) when it cannot be written; the file is then unchanged.
void WriteListFile(const std::string& path,
                   const std::vector<std::string>& friends,
                   const std::vector<std::string>& ignored);

}  // namespace gamefiles
