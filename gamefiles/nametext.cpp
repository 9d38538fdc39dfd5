/*
 * Splits a text at its line ends and turns a line into one name or none. NamesInText searches the
 * text group by group and hands the lines to TakeLine, which has WhoLine::Read sort them into
 * names, listing bounds and the rest. Whether a who-listing is open passes from line to line, and
 * through the caller's inListing from one call to the next, so the parts of a text must come in
 * order.
 */
#include "gamefiles/nametext.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "gamefiles/wholine.h"
#include "gamefiles/lineend.h"
#include "gamefiles/namelist.h"
#include "platform/asciicase.h"
#include "tarnlib/cut.h"

namespace gamefiles {

namespace {

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && platform::ascii::IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && platform::ascii::IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

void TakeLine(std::string_view line, bool& inListing, std::vector<std::string>& names) {
  line = TrimBlanks(line);
  std::string_view name = line;
  const wholine::Reading who = WhoLine::Read(line, inListing);
  switch (who.kind) {
    case wholine::Kind::Name:
    case wholine::Kind::Entry:
      name = who.name;
      break;
    case wholine::Kind::ListingStart:
      inListing = true;
      return;
    case wholine::Kind::ListingEnd:
      inListing = false;
      return;
    case wholine::Kind::Nothing:
      // A listing's other lines (its dashes, a tell meanwhile) are the
      // log's, not names.
      if (inListing || line.size() > tarn::kMaxCut) return;
      break;
  }
  // An empty line ends here, and a name taken from a who-line has to pass the list's rule too.
  if (!name.empty() && IsAcceptableName(name)) names.emplace_back(name);
}

}  // namespace

std::vector<std::string> NamesInText(std::string_view text) {
  bool inListing = false;
  return NamesInText(text, inListing);
}

std::vector<std::string> NamesInText(std::string_view text, bool& inListing) {
  std::vector<std::string> names;
  const LineEndSearch& search = LineEndSearches()[0];
  const std::unique_ptr<std::uint32_t[]> ends(new std::uint32_t[kLineEndGroup]);
  bool crBefore = false;
  std::size_t lineStart = 0;
  for (std::size_t group = 0; group < text.size(); group += kLineEndGroup) {
    const std::size_t length = std::min(kLineEndGroup, text.size() - group);
    const std::size_t count = search.find(text.data() + group, length, crBefore, ends.get());
    for (std::size_t k = 0; k < count; ++k) {
      // The search gives places within its group; lineStart is a place in the whole text, so a
      // line may run across groups.
      const std::size_t end = group + ends[k];
      TakeLine(text.substr(lineStart, end - lineStart), inListing, names);
      // Tested after TakeLine, so the line that Ctrl-Z ends still gives its name.
      if (text[end] == kCtrlZ) return names;
      lineStart = end + 1;
      // The LF of a CR LF ends no line of its own.
      if (text[end] == '\r' && lineStart < text.size() && text[lineStart] == '\n') ++lineStart;
    }
  }
  if (lineStart < text.size()) TakeLine(text.substr(lineStart), inListing, names);
  return names;
}

}  // namespace gamefiles
