#pragma once
// The rules of the edited lists that need no window: the character
// selector's entries and their order, which row is selected after a removal,
// and what an import adds and reports.
#include <string>
#include <vector>

#include "gamefiles/namelist.h"

namespace gamefiles {

// The selector's order: each server's entry first, then its characters by
// name; servers in alphabetical order.
bool EntryBefore(const std::string& a, const std::string& b);

// The selector's entries from the names of the game's UI files, in selector
// order: one per character, and one "server: All Characters" per server
// whose name does not read as a number.
std::vector<std::string> SelectorEntries(const std::vector<std::string>& uiFileNames);

// The entry shown at start: the stored one (ignoring case), else the first;
// -1 when there are none.
int StartSelection(const std::vector<std::string>& entries, const std::string& stored);

// The characters among `entries` that share the server of `selected`.
std::vector<std::string> CharactersOfServer(const std::vector<std::string>& entries,
                                            const std::string& selected);

// The row to select after removing row `removed` from a list that now holds
// `remaining` names: the one that moved up into its place, else the new last
// one; -1 when the list is empty.
int SelectionAfterRemoval(int removed, int remaining);

struct ImportResult {
  std::vector<std::string> added;  // new to the list, in import order
  int duplicates = 0;              // picked names the list held already
  std::string lastDuplicate;       // the last of them
  bool limitReached = false;       // the list filled up before the import list ended
};

// Imports the picked rows of the import list (ascending indexes into
// `entries`, a marker in front of a name dropped) into `list`, which may
// hold at most `limit` names. The import stops where the list is full.
ImportResult ImportPicked(const NameList& list, const NameList& entries,
                          const std::vector<int>& picked, int limit);

}  // namespace gamefiles
