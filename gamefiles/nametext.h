#pragma once
// Names in a text that a user pastes or drops on a list: one name a line.
// A line ends at LF, CR LF or a lone CR; Ctrl-Z ends the text, as it ends
// the game's text files. Blanks (space, tab) around a line are dropped and
// empty lines skipped. A who-listing copied from a chat log gives the
// players the chat-log scanner would take from it: a line the one-line rule
// names gives that name, and from a listing's first line to its last, its
// entries give their players and its other lines nothing. Any other line is
// the name itself, unless it is longer than tarn::kMaxCut or cannot enter a
// list (IsAcceptableName).
#include <string>
#include <string_view>
#include <vector>

namespace gamefiles {

// The names in text order, repeats included: the list they go to decides.
std::vector<std::string> NamesInText(std::string_view text);
// The same for a text read in parts of whole lines: `inListing` says whether
// the parts before left a who-listing open, and is left so for the next.
std::vector<std::string> NamesInText(std::string_view text, bool& inListing);

}  // namespace gamefiles
