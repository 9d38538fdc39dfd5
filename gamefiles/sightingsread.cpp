#include "gamefiles/sightingsread.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "gamefiles/sightingline.h"

namespace gamefiles {

namespace {

// Enough of a line for its stamp and the rules' 255 characters after "] ",
// with room for status marks and a long bracket.
constexpr std::size_t kLineBytes = 1024;
// The wanted lines are read in pieces this large: most players' latest lines
// stand close together near the log's end.
constexpr std::size_t kPiece = 64 * 1024;

// Reads the lines at ascending offsets, a piece at a time.
class LineReader {
 public:
  explicit LineReader(const LogSource& source) : source_(source) {}

  std::string_view LineAt(std::uint64_t offset) {
    if (offset < start_ || offset + kLineBytes > start_ + size_) {
      if (!(offset >= start_ && atEnd_ && offset <= start_ + size_)) Fill(offset);
    }
    std::string_view line(buffer_.data(), size_);
    line.remove_prefix(std::min<std::uint64_t>(offset - start_, line.size()));
    line = line.substr(0, kLineBytes);
    const std::size_t end = line.find_first_of("\r\n\x1A");
    return end == std::string_view::npos ? line : line.substr(0, end);
  }

 private:
  void Fill(std::uint64_t offset) {
    std::string error;
    size_ = source_.ReadAt(offset, buffer_.data(), kPiece, &error);
    start_ = offset;
    atEnd_ = size_ < kPiece;
  }

  const LogSource& source_;
  std::vector<char> buffer_ = std::vector<char>(kPiece);
  std::size_t size_ = 0;
  std::uint64_t start_ = 0;
  bool atEnd_ = false;
};

// Every player of all tables, with their lines together: the latest of
// each, the counts added.
std::vector<std::pair<std::string, SeenLines>> Together(
    const std::vector<const SightingTable*>& tables, const SightingTable& unsure) {
  SightingTable all;
  const auto add = [&](std::string_view name, const std::uint64_t* v) {
    const SeenLines seen = SeenLinesOf(v);
    if (seen.count == 0) return;  // a name whose lines were all cut off
    bool added;
    std::uint64_t* held = all.Values(SightingTable::KeyOf(name), added);
    SeenLines sum = SeenLinesOf(held);
    sum.latest = std::max(sum.latest, seen.latest);
    if (seen.hasShown && (!sum.hasShown || seen.shown > sum.shown)) {
      sum.hasShown = true;
      sum.shown = seen.shown;
    }
    sum.count += seen.count;
    StoreSeenLines(held, sum);
  };
  for (const SightingTable* table : tables) table->ForEach(add);
  unsure.ForEach(add);
  std::vector<std::pair<std::string, SeenLines>> players;
  players.reserve(all.size());
  all.ForEach([&](std::string_view name, const std::uint64_t* v) {
    players.emplace_back(std::string(name), SeenLinesOf(v));
  });
  std::sort(players.begin(), players.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  return players;
}

// The last offset of `sorted` before `at`, or none.
bool LastBefore(const std::vector<std::uint64_t>& sorted, std::uint64_t at, std::uint64_t& found) {
  const auto it = std::lower_bound(sorted.begin(), sorted.end(), at);
  if (it == sorted.begin()) return false;
  found = *(it - 1);
  return true;
}

}  // namespace

void SightingParts::Take(const BlockNames& block, bool listingBefore) {
  if (listingBefore && !block.ifInListingAt.empty()) {
    for (std::size_t i = 0; i < block.ifInListing.size(); ++i) {
      const LineAt at = block.ifInListingAt[i];
      if (at == kNotWhole) continue;
      bool added;
      RecordLine(unsure.Values(SightingTable::KeyOf(block.names[block.ifInListing[i]]), added),
                 at);
    }
  }
  starts.insert(starts.end(), block.listingStarts.begin(), block.listingStarts.end());
  ends.insert(ends.end(), block.listingEnds.begin(), block.listingEnds.end());
  if (block.wholeTo > 0) wholeTo = block.wholeTo;
}

LogSightings AssembleSightings(const LogSource& source,
                               const std::vector<const SightingTable*>& tables,
                               const SightingParts& parts, const SightingsRequest& request) {
  const std::uint64_t from = request.from;
  const std::vector<std::pair<std::string, SeenLines>> players = Together(tables, parts.unsure);

  // The count line of the listing each player's latest line stands in, if it
  // stands in one that ended.
  const auto countLineOf = [&](std::uint64_t at, std::uint64_t& countLine) {
    std::uint64_t start = 0, end = 0;
    const bool hasStart = LastBefore(parts.starts, at, start);
    const bool hasEnd = LastBefore(parts.ends, at, end);
    const bool inside = hasStart ? !hasEnd || start > end : !hasEnd && request.inListing;
    if (!inside) return false;
    const auto next = std::upper_bound(parts.ends.begin(), parts.ends.end(), at);
    if (next == parts.ends.end()) return false;
    countLine = *next;
    return true;
  };

  // The lines to read, ascending; each player's count line, found once
  // (kNoCountLine: none).
  constexpr std::uint64_t kNoCountLine = ~std::uint64_t{0};
  std::vector<std::uint64_t> countLines(players.size(), kNoCountLine);
  std::vector<std::uint64_t> wanted;
  wanted.reserve(players.size() * 3 + 1);
  for (std::size_t i = 0; i < players.size(); ++i) {
    const SeenLines& seen = players[i].second;
    wanted.push_back(seen.latest);
    if (seen.hasShown) wanted.push_back(seen.shown);
    if (countLineOf(seen.latest, countLines[i])) wanted.push_back(countLines[i]);
  }
  // A listing left open by the earlier reading ends at the first count line,
  // unless a new listing begins first.
  const bool earlierEnds = request.inListing && !parts.ends.empty() &&
                           (parts.starts.empty() || parts.ends.front() < parts.starts.front());
  if (earlierEnds) wanted.push_back(parts.ends.front());
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  // The lines side by side in one text; `lineAt` finds one by its offset.
  std::string text;
  std::vector<std::size_t> placed;  // where each wanted line begins in `text`
  placed.reserve(wanted.size() + 1);
  LineReader reader(source);
  for (const std::uint64_t at : wanted) {
    placed.push_back(text.size());
    text.append(reader.LineAt(at));
  }
  placed.push_back(text.size());
  const auto lineAt = [&](std::uint64_t at) {
    const std::size_t i =
        static_cast<std::size_t>(std::lower_bound(wanted.begin(), wanted.end(), at) - wanted.begin());
    return std::string_view(text).substr(placed[i], placed[i + 1] - placed[i]);
  };

  LogSightings out;
  out.players.reserve(players.size());
  for (std::size_t i = 0; i < players.size(); ++i) {
    const auto& [name, seen] = players[i];
    Sighting s;
    s.name = name;
    const std::string_view latest = lineAt(seen.latest);
    s.lastSeen = StampTime(latest);
    s.lastOffset = from + seen.latest;
    s.zone = EntryZone(latest);
    if (s.zone.empty() && countLines[i] != kNoCountLine) {
      s.zone = CountLineZone(lineAt(countLines[i]));
    }
    if (seen.hasShown) {
      const std::string_view shown = lineAt(seen.shown);
      s.hasFields = true;
      s.fieldsSeen = StampTime(shown);
      s.fieldsOffset = from + seen.shown;
      s.fields = FieldsOfLine(shown);
    }
    s.listings = seen.count;
    out.players.push_back(std::move(s));
  }
  if (earlierEnds) out.zoneOfEarlierListing = CountLineZone(lineAt(parts.ends.front()));
  out.readTo = parts.wholeTo > 0 ? from + parts.wholeTo : from;
  out.inListing = parts.inListing;
  if (parts.inListing) {
    std::uint64_t lastStart = 0, lastEnd = 0;
    const bool hasStart = LastBefore(parts.starts, ~std::uint64_t{0}, lastStart);
    const bool hasEnd = LastBefore(parts.ends, ~std::uint64_t{0}, lastEnd);
    out.openListingStart =
        hasStart && (!hasEnd || lastStart > lastEnd) ? from + lastStart : request.openListingStart;
  }
  return out;
}

}  // namespace gamefiles
