#pragma once
// A character's list file as the game writes it (both lists in full, then a
// section of its own that a save must keep), and the places where a write of
// it that stopped after a whole line leaves it.
#include <string>
#include <tuple>
#include <vector>

#include "gamefiles/listfile.h"

namespace gamelists {

// What the game keeps after the lists; a save never owns it.
inline const std::string kSocials =
    "[Socials]\r\nPage1Button1Name=Camp\r\nPage1Button1Line1=/camp\r\n";

inline std::string GameText(const gamefiles::ListNames& lists) {
  std::string text;
  for (const auto& [section, key, names] :
       {std::tuple{"[Friends]", "Friend", &lists.friends}, std::tuple{"[Ignored]", "Ignored", &lists.ignored}}) {
    text += std::string(section) + "\r\n";
    for (size_t i = 0; i < gamefiles::MaxListEntries; ++i)
      text += key + std::to_string(i) + "=" +
              (i < names->size() ? (*names)[i] : std::string(gamefiles::kEmptySlot)) + "\r\n";
  }
  return text + kSocials;
}

inline gamefiles::ListNames ListsOf(const std::string& bytes) {
  return gamefiles::NamesOfSlots(gamefiles::ParseListFile(bytes));
}

// Just after each line end of the lists of `text` (a GameText): from the
// [Friends] line to the last slot of [Ignored].
inline std::vector<size_t> ListLineEnds(const std::string& text) {
  std::vector<size_t> ends;
  const size_t lists = text.find("[Friends]\r\n"), after = text.find("[Socials]");
  for (size_t at = text.find('\n', lists); at != std::string::npos && at < after;
       at = text.find('\n', at + 1))
    ends.push_back(at + 1);
  return ends;
}

// Ends with a line end, holds every slot of both lists and the game's own
// section.
inline bool IsWhole(const std::string& bytes) {
  const gamefiles::FileShape shape = gamefiles::ShapeOfListFile(bytes);
  return !bytes.empty() && bytes.back() == '\n' && bytes.find(kSocials) != std::string::npos &&
         shape.friendSlots.all() && shape.ignoredSlots.all();
}

}  // namespace gamelists
