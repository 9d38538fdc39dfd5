#pragma once
// Names in a text that a user pastes or drops on a list: one name a line.
// A line ends at LF, CR LF or a lone CR; Ctrl-Z ends the text, as it ends
// the game's text files. Blanks (space, tab) around a line are dropped and
// empty lines skipped. A line that is a who-listing line of a chat log gives
// the name the chat-log scanner would take from it; any other line is the
// name itself, unless it is longer than tarn::kMaxCut or cannot enter a list
// (IsAcceptableName).
#include <string>
#include <string_view>
#include <vector>

namespace gamefiles {

// The names in text order, repeats included: the list they go to decides.
std::vector<std::string> NamesInText(std::string_view text);

}  // namespace gamefiles
