#pragma once
// Lists that changed on disk while the user edited them: the user's changes
// are applied to what the file holds now, so that neither the game's changes
// nor the user's are lost.
#include <string>
#include <vector>

#include "gamefiles/listfile.h"

namespace gamefiles {

// `current` with the user's changes since loading (`shown` against `base`):
// names the user removed are dropped, names the user added are added, and a
// name the user re-spelt keeps the user's spelling, as does a name both sides
// added. Names compare ignoring letter case, as in every list; the result is
// in list order, each name once.
std::vector<std::string> MergeNames(const std::vector<std::string>& base,
                                    const std::vector<std::string>& shown,
                                    const std::vector<std::string>& current);
ListNames MergeLists(const ListNames& base, const ListNames& shown, const ListNames& current);

// The lists of several files as one (a server's characters): each name once,
// in the spelling read first, in list order.
ListNames UnionOfLists(const std::vector<ListNames>& files);

}  // namespace gamefiles
